#include "framework/ui/MenuBar.h"

#include "framework/core/Text.h"

#include "framework/ui/ApplicationEnd.h"

#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace fw::ui {

namespace {

MenuBar *g_current = nullptr;
std::function<bool(const QString &)> &appHandler()
{
    static std::function<bool(const QString &)> h;
    return h;
}
std::function<void()> &quitAction()
{
    static std::function<void()> q;
    return q;
}

// The framework's own handling of the Edit items on the focused text field: whether it can
// (perform false) or does (perform true).
bool editCommand(const QString &name, bool perform)
{
    const auto is = [&name](const char *command) { return fw::equals(name, QString::fromLatin1(command)); };
    QWidget *focus = QApplication::focusWidget();
    if (auto *le = qobject_cast<QLineEdit *>(focus)) {
        const bool rw = !le->isReadOnly();
        if (is("EditUndo")) {
            if (perform && le->isUndoAvailable())
                le->undo();
            return rw && le->isUndoAvailable();
        }
        if (is("EditCut")) {
            if (perform && rw && le->hasSelectedText())
                le->cut();
            return rw && le->hasSelectedText();
        }
        if (is("EditCopy")) {
            if (perform && le->hasSelectedText())
                le->copy();
            return le->hasSelectedText();
        }
        if (is("EditPaste")) {
            const bool can = rw && !QApplication::clipboard()->text().isEmpty();
            if (perform && can)
                le->paste();
            return can;
        }
        if (is("EditClear")) {
            if (perform && rw && le->hasSelectedText())
                le->del();
            return rw && le->hasSelectedText();
        }
        if (is("EditSelectAll")) {
            if (perform)
                le->selectAll();
            return !le->text().isEmpty();
        }
        return false;
    }
    QTextEdit *te = qobject_cast<QTextEdit *>(focus);
    QPlainTextEdit *pe = qobject_cast<QPlainTextEdit *>(focus);
    if (!te && !pe)
        return false;
    const bool rw = te ? !te->isReadOnly() : !pe->isReadOnly();
    const bool sel = te ? te->textCursor().hasSelection() : pe->textCursor().hasSelection();
    auto call = [&](auto fn) {
        if (perform) {
            if (te)
                fn(te);
            else
                fn(pe);
        }
    };
    if (is("EditUndo")) {
        call([](auto *w) { w->undo(); });
        return rw;
    }
    if (is("EditCut")) {
        if (rw && sel)
            call([](auto *w) { w->cut(); });
        return rw && sel;
    }
    if (is("EditCopy")) {
        if (sel)
            call([](auto *w) { w->copy(); });
        return sel;
    }
    if (is("EditPaste")) {
        if (rw)
            call([](auto *w) { w->paste(); });
        return rw;
    }
    if (is("EditClear")) {
        if (rw && sel)
            call([](auto *w) { w->textCursor().removeSelectedText(); });
        return rw && sel;
    }
    if (is("EditSelectAll")) {
        call([](auto *w) { w->selectAll(); });
        return true;
    }
    return false;
}

MenuHandlers *frontHandlers()
{
    return dynamic_cast<MenuHandlers *>(Window::frontmost());
}

void collectEnabled(MenuItem *menu, std::vector<MenuItem *> &out)
{
    for (int i = 0; i < menu->count(); ++i) {
        MenuItem *it = menu->item(i);
        if (it->isSeparator() || !it->enabled())
            continue;
        if (it->count() > 0)
            collectEnabled(it, out);
        else
            out.push_back(it);
    }
}

} // namespace

// ---- MenuItem -------------------------------------------------------------------------------

MenuItem::MenuItem(const QString &name, const QString &caption, const QString &shortcut, Kind kind)
    : name_(name), caption_(caption), shortcut_(shortcut), kind_(kind)
{
    if (caption_ == QLatin1String("-"))
        kind_ = Kind::Separator;
}

MenuItem::~MenuItem() = default;

void MenuItem::setCaption(const QString &c)
{
    caption_ = c;
}

QString MenuItem::text() const
{
    QString out;
    for (int i = 0; i < caption_.size(); ++i) {
        if (caption_.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption_.size() && caption_.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption_.at(i);
    }
    return out;
}

void MenuItem::setEnabled(bool e)
{
    enabled_ = e;
}

void MenuItem::setChecked(bool c)
{
    checked_ = c;
}

MenuItem *MenuItem::append(std::unique_ptr<MenuItem> item)
{
    item->parent_ = this;
    children_.push_back(std::move(item));
    return children_.back().get();
}

MenuItem *MenuItem::append(const QString &name, const QString &caption, const QString &shortcut, Kind kind)
{
    return append(std::make_unique<MenuItem>(name, caption, shortcut, kind));
}

MenuItem *MenuItem::appendSeparator(const QString &name)
{
    return append(name, QStringLiteral("-"), {}, Kind::Separator);
}

MenuItem *MenuItem::item(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return children_[size_t(index)].get();
}

MenuItem *MenuItem::find(const QString &name)
{
    if (!name.isEmpty() && fw::equals(name_, name))
        return this;
    for (auto &c : children_)
        if (MenuItem *f = c->find(name))
            return f;
    return nullptr;
}

QKeySequence MenuItem::keySequence(const QString &shortcut)
{
    if (shortcut.trimmed().isEmpty())
        return {};
    QStringList parts = shortcut.split(QLatin1Char('+'));
    // "Cmd++" would split into empty parts; keep the key itself whole.
    QString keyPart = parts.takeLast();
    if (keyPart.isEmpty() && !parts.isEmpty() && parts.last().isEmpty()) {
        parts.removeLast();
        keyPart = QStringLiteral("+");
    }
    QStringList mods;
    for (const QString &p : parts) {
        const QString m = p.trimmed().toLower();
        if (m == QLatin1String("cmd") || m == QLatin1String("command") || m == QLatin1String("ctrl")
            || m == QLatin1String("control"))
            mods << QStringLiteral("Ctrl");
        else if (m == QLatin1String("option") || m == QLatin1String("opt") || m == QLatin1String("alt"))
            mods << QStringLiteral("Alt");
        else if (m == QLatin1String("shift"))
            mods << QStringLiteral("Shift");
        else if (m == QLatin1String("macctrl"))
            mods << QStringLiteral("Meta");
    }
    mods << keyPart.trimmed();
    return QKeySequence::fromString(mods.join(QLatin1Char('+')), QKeySequence::PortableText);
}

// ---- MenuHandlers ---------------------------------------------------------------------------

void MenuHandlers::onMenu(const QString &itemName, std::function<bool()> handler)
{
    handlers_[fw::caseKey(itemName)] = std::move(handler);
}

bool MenuHandlers::handlesMenu(const QString &itemName) const
{
    auto it = handlers_.find(fw::caseKey(itemName));
    return it != handlers_.end() && it->second;
}

bool MenuHandlers::handleMenu(const QString &itemName)
{
    auto it = handlers_.find(fw::caseKey(itemName));
    if (it == handlers_.end() || !it->second)
        return false;
    const std::function<bool()> h = it->second; // the handler may rebind itself
    return h();
}

// ---- MenuBar --------------------------------------------------------------------------------

MenuBar::MenuBar() = default;

MenuBar::~MenuBar()
{
    if (g_current == this)
        g_current = nullptr;
    // A bar shared by windows is often a static, which goes after the application object, with
    // windows still open: their Qt bars are left to the process's end then.
    const bool ended = detail::applicationEnded();
    for (const Attached &a : std::exchange(attached_, {})) {
        QObject::disconnect(a.forget);
        if (ended)
            detail::keepToProcessEnd(a.bar);
        else
            delete a.bar;
    }
}

MenuItem *MenuBar::append(std::unique_ptr<MenuItem> menu)
{
    menus_.push_back(std::move(menu));
    for (const Attached &a : attached_)
        rebuild(a.bar);
    return menus_.back().get();
}

MenuItem *MenuBar::menu(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return menus_[size_t(index)].get();
}

MenuItem *MenuBar::find(const QString &name) const
{
    for (auto &m : menus_)
        if (MenuItem *f = m->find(name))
            return f;
    return nullptr;
}

namespace {
bool isEditItem(const QString &name)
{
    for (const char *edit : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
        if (fw::equals(name, QString::fromLatin1(edit)))
            return true;
    return false;
}

MenuItem *itemForKeys(MenuItem *menu, const QKeySequence &keys)
{
    for (int i = 0; i < menu->count(); ++i) {
        MenuItem *it = menu->item(i);
        if (it->isSeparator())
            continue;
        if (it->count() > 0) {
            if (MenuItem *found = itemForKeys(it, keys))
                return found;
        } else if (!it->shortcut().trimmed().isEmpty() && MenuItem::keySequence(it->shortcut()) == keys) {
            return it;
        }
    }
    return nullptr;
}

// The application's menu bar is the whole program's, not one window's: its shortcuts also
// work in windows that show no menu bar (a tool bar, a palette), as they would with the bar
// along the top of the screen. Windows that show it get the shortcuts from their own bar.
// Text editing keys stay with the focused field.
class ApplicationShortcuts : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !g_current || QApplication::activeModalWidget()
            || QApplication::activePopupWidget())
            return false;
        auto *target = qobject_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!target || target != focus)
            return false; // only once, where the key first arrives
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & Qt::ControlModifier) || key->key() == Qt::Key_Control)
            return false;
        if (!target->window()->findChildren<QMenuBar *>(Qt::FindDirectChildrenOnly).isEmpty())
            return false;
        MenuItem *item = nullptr;
        for (int i = 0; i < g_current->count() && !item; ++i)
            item = itemForKeys(g_current->menu(i), QKeySequence(key->keyCombination()));
        if (!item || isEditItem(item->name()))
            return false;
        g_current->choose(item->name());
        return true;
    }
};
} // namespace

MenuBar *MenuBar::current() { return g_current; }
void MenuBar::setCurrent(MenuBar *bar)
{
    g_current = bar;
    static QPointer<ApplicationShortcuts> filter;
    if (bar && !filter && qApp) {
        filter = new ApplicationShortcuts;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}
void MenuBar::setApplicationHandler(std::function<bool(const QString &)> handler) { appHandler() = std::move(handler); }
void MenuBar::setQuitAction(std::function<void()> action) { quitAction() = std::move(action); }

void MenuBar::enableMenuItems()
{
    MenuHandlers *front = frontHandlers();
    std::function<void(MenuItem *)> walk = [&](MenuItem *it) {
        if (!it->isSeparator() && it->autoEnable && it->count() == 0) {
            bool on = it->kind() == MenuItem::Kind::Quit || (front && front->handlesMenu(it->name()))
                || editCommand(it->name(), false);
            it->setEnabled(on);
        }
        for (int i = 0; i < it->count(); ++i)
            walk(it->item(i));
    };
    for (auto &m : menus_)
        walk(m.get());
    if (front)
        front->EnableMenuItems(*this);
}

bool MenuBar::dispatch(const QString &itemName)
{
    if (MenuHandlers *front = frontHandlers(); front && front->handleMenu(itemName))
        return true;
    if (appHandler() && appHandler()(itemName))
        return true;
    MenuItem *item = find(itemName);
    if (item && item->kind() == MenuItem::Kind::Quit) {
        if (quitAction())
            quitAction()();
        else
            QCoreApplication::quit();
        return true;
    }
    return editCommand(itemName, true);
}

bool MenuBar::choose(const QString &itemName)
{
    MenuItem *item = find(itemName);
    if (!item || item->isSeparator())
        return false;
    enableMenuItems();
    if (!item->enabled())
        return false;
    return dispatch(item->name());
}

int MenuBar::barHeight()
{
    static int h = 0;
    if (h == 0) {
        QMenuBar probe;
        probe.addMenu(QStringLiteral("X"));
        h = std::max(20, probe.sizeHint().height());
    }
    return h;
}

namespace {
// Keeps an attached Qt menu bar as wide as its window.
class BarWidthKeeper : public QObject {
public:
    BarWidthKeeper(QWidget *window, QMenuBar *bar) : QObject(bar), window_(window), bar_(bar)
    {
        window->installEventFilter(this);
        fit();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit()
    {
        if (window_ && bar_)
            bar_->setGeometry(0, 0, window_->width(), MenuBar::barHeight());
    }
    QPointer<QWidget> window_;
    QPointer<QMenuBar> bar_;
};
} // namespace

QMenuBar *MenuBar::attach(Window *window)
{
    auto *qbar = new QMenuBar(window->widget());
    qbar->setNativeMenuBar(false);
    const QMetaObject::Connection forget = QObject::connect(qbar, &QObject::destroyed, [this, qbar] {
        std::erase_if(attached_, [qbar](const Attached &a) { return a.bar == qbar; });
    });
    attached_.push_back({qbar, forget});
    rebuild(qbar);
    new BarWidthKeeper(window->widget(), qbar);
    qbar->raise();
    qbar->show();
    return qbar;
}

void MenuBar::rebuild(QMenuBar *qbar)
{
    qbar->clear();
    std::function<void(QMenu *, MenuItem *)> fill = [&](QMenu *qm, MenuItem *menu) {
        for (int i = 0; i < menu->count(); ++i) {
            MenuItem *it = menu->item(i);
            if (it->isSeparator()) {
                qm->addSeparator();
                continue;
            }
            if (it->count() > 0) {
                fill(qm->addMenu(it->caption()), it);
                continue;
            }
            QAction *a = qm->addAction(it->caption());
            a->setShortcut(MenuItem::keySequence(it->shortcut()));
            a->setShortcutContext(Qt::WindowShortcut);
            a->setEnabled(it->enabled());
            a->setCheckable(it->checked());
            a->setChecked(it->checked());
            a->setData(it->name());
            const QString name = it->name();
            QObject::connect(a, &QAction::triggered, qbar, [this, name] { choose(name); });
        }
        QObject::connect(qm, &QMenu::aboutToShow, qm, [this, qm] {
            enableMenuItems();
            for (QAction *a : qm->actions())
                if (MenuItem *it = find(a->data().toString()); it && !a->isSeparator() && !a->menu()) {
                    // The items may have changed since the bar was built.
                    a->setText(it->caption());
                    a->setEnabled(it->enabled());
                    a->setCheckable(it->checked());
                    a->setChecked(it->checked());
                }
        });
    };
    for (auto &m : menus_)
        fill(qbar->addMenu(m->caption()), m.get());
}

// ---- PopupMenu ------------------------------------------------------------------------------

PopupMenu::PopupMenu() : MenuItem(QString()) {}

MenuItem *PopupMenu::popUp(Window *window, int x, int y)
{
    const ModalHook::RunScope modalRunOpen;
    std::vector<MenuItem *> choices;
    collectEnabled(this, choices);

    ModalRun run;
    run.kind = ModalRun::Kind::PopupMenu;
    run.parent = window;
    for (MenuItem *it : choices)
        run.buttons << it->text();
    if (ModalHook::dispatch(run)) {
        if (run.chosenButton.isEmpty())
            return nullptr;
        for (MenuItem *it : choices)
            if (fw::equals(it->text(), run.chosenButton))
                return it;
        return nullptr;
    }

    QMenu qm;
    std::map<QAction *, MenuItem *> byAction;
    std::function<void(QMenu *, MenuItem *)> fill = [&](QMenu *m, MenuItem *menu) {
        for (int i = 0; i < menu->count(); ++i) {
            MenuItem *it = menu->item(i);
            if (it->isSeparator())
                m->addSeparator();
            else if (it->count() > 0)
                fill(m->addMenu(it->caption()), it);
            else {
                QAction *a = m->addAction(it->caption());
                a->setEnabled(it->enabled());
                a->setCheckable(it->checked());
                a->setChecked(it->checked());
                byAction[a] = it;
            }
        }
    };
    fill(&qm, this);
    QPoint at(x, y);
    if (window && window->widget())
        at = window->widget()->mapToGlobal(at);
    else if (x == 0 && y == 0)
        at = QCursor::pos();
    QAction *chosen = qm.exec(at);
    auto found = byAction.find(chosen);
    return found == byAction.end() ? nullptr : found->second;
}

} // namespace fw::ui
