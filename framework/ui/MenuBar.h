#pragma once
// Menus: menu bars, their menus and items, and pop-up menus.
//
// An item has a name (how code finds it and how windows handle it), a caption ("&" marks
// the access letter, "-" makes a separator), a shortcut written as the framework wrote it
// ("Cmd+Z"; Cmd becomes Ctrl, Option Alt) and a tag. Items with automatic enabling are
// enabled, each time a menu is about to show, when the front window handles them (or, for
// the Edit items, when the focused text field can); then the front window's
// EnableMenuItems runs and may change any item.
//
// Choosing an item routes it by name: first to the front window, when it is a
// MenuHandlers with a handler for that name that reports it handled; then to the
// application's handler; then the framework's own handling (Edit items on the focused text
// field, the quit item quits).
//
// A pop-up menu shows at a point and answers the chosen item (or none); it runs through
// ModalHook (kind PopupMenu, buttons = the captions of the enabled items, without "&"), so
// tests answer it by setting ModalRun::chosenButton to a caption.
#include "framework/core/Variant.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QKeySequence;
class QMenu;
class QMenuBar;
class QWidget;

namespace fw::ui {

class Window;
class MenuBar;

class MenuItem {
public:
    enum class Kind { Item, Separator, Quit };

    explicit MenuItem(const QString &name, const QString &caption = {}, const QString &shortcut = {},
                      Kind kind = Kind::Item);
    virtual ~MenuItem();

    QString name() const { return name_; }
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    // The caption without access marks ("Cu&t" -> "Cut"; "&&" stays one "&").
    QString text() const;
    QString shortcut() const { return shortcut_; }
    Kind kind() const { return kind_; }
    bool isSeparator() const { return kind_ == Kind::Separator; }

    bool autoEnable = true;
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool checked() const { return checked_; }
    void setChecked(bool c);
    fw::Variant tag;

    // Children (a menu's items, a submenu's items).
    MenuItem *append(std::unique_ptr<MenuItem> item);
    MenuItem *append(const QString &name, const QString &caption, const QString &shortcut = {},
                     Kind kind = Kind::Item);
    MenuItem *appendSeparator(const QString &name = {});
    int count() const { return int(children_.size()); }
    MenuItem *item(int index) const;
    // This item or a descendant with that name (case-blind).
    MenuItem *find(const QString &name);
    MenuItem *parent() const { return parent_; }

    // The Qt key sequence of a framework shortcut ("Cmd+Q" -> Ctrl+Q); empty for none.
    static QKeySequence keySequence(const QString &shortcut);

private:
    friend class MenuBar;
    friend class PopupMenu;
    QString name_;
    QString caption_;
    QString shortcut_;
    Kind kind_;
    bool enabled_ = true;
    bool checked_ = false;
    MenuItem *parent_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> children_;
};

// What a window adds to handle menu items. A window class derives from Window and from
// MenuHandlers and binds handlers by item name in its constructor:
//     onMenu("HelpUserGuide", [] { App::instance().LaunchDoc("User"); return true; });
class MenuHandlers {
public:
    virtual ~MenuHandlers() = default;
    void onMenu(const QString &itemName, std::function<bool()> handler);
    bool handlesMenu(const QString &itemName) const;
    // Runs the handler; false when there is none or it does not report the item handled.
    bool handleMenu(const QString &itemName);
    // Runs before a menu shows, after automatic enabling.
    virtual void EnableMenuItems(MenuBar &bar) { (void)bar; }

private:
    std::map<QString, std::function<bool()>> handlers_; // by case-blind key
};

class MenuBar {
public:
    MenuBar();
    virtual ~MenuBar();
    MenuBar(const MenuBar &) = delete;
    MenuBar &operator=(const MenuBar &) = delete;

    MenuItem *append(std::unique_ptr<MenuItem> menu);
    int count() const { return int(menus_.size()); }
    MenuItem *menu(int index) const;
    // A menu or item anywhere in the bar, by name (case-blind).
    MenuItem *find(const QString &name) const;

    // The application's menu bar (shown by windows without one of their own).
    static MenuBar *current();
    static void setCurrent(MenuBar *bar);
    // The application's handler, asked when the front window does not handle an item.
    static void setApplicationHandler(std::function<bool(const QString &itemName)> handler);
    // What the quit item does when nobody handles it (default: quit the event loop).
    static void setQuitAction(std::function<void()> action);

    // Chooses an item by name, as a click or its shortcut would: enabling runs first and a
    // disabled item does nothing. True when somebody handled it.
    bool choose(const QString &itemName);
    // Routes an item by name (see above) without the enabled check.
    bool dispatch(const QString &itemName);
    // The enabling pass (automatic enabling, then the front window's EnableMenuItems).
    void enableMenuItems();

    // Shows the bar along the top edge of a window (the window leaves that strip free of
    // controls; barHeight() tells how high it is). The Qt menu bar follows the items.
    QMenuBar *attach(Window *window);
    static int barHeight();

private:
    void rebuild(QMenuBar *qbar);
    std::vector<std::unique_ptr<MenuItem>> menus_;
    struct Attached {
        QMenuBar *bar;
        QMetaObject::Connection forget; // takes the bar out of attached_ when it goes
    };
    std::vector<Attached> attached_;
};

class PopupMenu : public MenuItem {
public:
    PopupMenu();
    // Shows the menu at a point of the window (global screen coordinates without one) and
    // answers the chosen item, or nullptr.
    MenuItem *popUp(Window *window = nullptr, int x = 0, int y = 0);
};

} // namespace fw::ui
