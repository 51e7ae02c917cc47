#include "framework/ui/ModalHook.h"

#include "framework/core/Text.h"

#include "framework/ui/Controls.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace fw::ui {

namespace {

ModalHook::Handler &currentHandler()
{
    static ModalHook::Handler h;
    return h;
}

std::vector<MessageDialogButton *> dialogButtons(MessageDialog *d)
{
    std::vector<MessageDialogButton *> out;
    for (MessageDialogButton *b : {&d->actionButton, &d->cancelButton, &d->alternateButton})
        if (b->visible)
            out.push_back(b);
    return out;
}

bool sendKey(Window *w, int qtKey, const QString &text)
{
    QWidget *target = w->widget()->focusWidget();
    if (!target || !w->widget()->isAncestorOf(target))
        target = w->widget();
    QKeyEvent ev(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &ev);
    return true;
}

// The window's own class name, without namespaces.
QString className(const Window &w)
{
    const char *mangled = typeid(w).name();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name.section(QLatin1String("::"), -1);
}

} // namespace

bool ModalRun::press(const QString &caption)
{
    if (kind == Kind::Window && window) {
        for (Control *c : window->controls())
            if (auto *b = dynamic_cast<PushButton *>(c);
                b && b->visible() && b->enabled() && fw::equals(b->caption(), caption)) {
                answered_ = true;
                b->push();
                return true;
            }
        return false;
    }
    if (kind == Kind::MessageDialog && dialog) {
        for (MessageDialogButton *b : dialogButtons(dialog))
            if (fw::equals(b->caption, caption)) {
                chosenButton = b->caption;
                answered_ = true;
                return true;
            }
        return false;
    }
    // Pop-up menus and other runs that list their choices in buttons.
    for (const QString &b : buttons)
        if (fw::equals(b, caption)) {
            chosenButton = b;
            answered_ = true;
            return true;
        }
    return false;
}

bool ModalRun::pressReturn()
{
    if (kind == Kind::Window && window) {
        answered_ = true;
        return sendKey(window, Qt::Key_Return, QStringLiteral("\r"));
    }
    if (kind == Kind::MessageDialog && dialog) {
        for (MessageDialogButton *b : dialogButtons(dialog))
            if (b->isDefault) {
                chosenButton = b->caption;
                answered_ = true;
                return true;
            }
    }
    if (kind == Kind::FileDialog) {
        chosenButton = buttons.isEmpty() ? QStringLiteral("Open") : buttons.constFirst();
        answered_ = true;
        return true;
    }
    return false;
}

bool ModalRun::pressEscape()
{
    if (kind == Kind::Window && window) {
        answered_ = true;
        return sendKey(window, Qt::Key_Escape, QStringLiteral("\x1b"));
    }
    if (kind == Kind::PopupMenu || kind == Kind::FileDialog) {
        chosenButton.clear();
        answered_ = true;
        return true;
    }
    if (kind == Kind::MessageDialog && dialog) {
        for (MessageDialogButton *b : dialogButtons(dialog))
            if (b->cancel) {
                chosenButton = b->caption;
                answered_ = true;
                return true;
            }
    }
    return false;
}

bool ModalRun::type(const QString &text)
{
    if (kind == Kind::FileDialog) {
        typedText = text;
        return true;
    }
    if (kind != Kind::Window || !window)
        return false;
    TextField *field = dynamic_cast<TextField *>(window->focusControl());
    if (!field)
        for (Control *c : window->controls())
            if (auto *t = dynamic_cast<TextField *>(c); t && t->visible()) {
                field = t;
                break;
            }
    if (!field)
        return false;
    field->setFocus();
    field->selectAll();
    field->type(text);
    return true;
}

void ModalHook::install(Handler h) { currentHandler() = std::move(h); }
void ModalHook::uninstall() { currentHandler() = nullptr; }
bool ModalHook::isInstalled() { return static_cast<bool>(currentHandler()); }

namespace {
int &openRuns()
{
    static int n = 0;
    return n;
}
} // namespace

int ModalHook::runsOpen() { return openRuns(); }
ModalHook::RunScope::RunScope() { ++openRuns(); }
ModalHook::RunScope::~RunScope() { --openRuns(); }

bool ModalHook::dispatch(ModalRun &run)
{
    if (!currentHandler())
        return false;
    // Copy: the handler may install another hook while it runs.
    Handler h = currentHandler();
    h(run);
    return true;
}

namespace {
std::vector<ModalHook::Handler> &savedHandlers()
{
    static std::vector<ModalHook::Handler> saved;
    return saved;
}
} // namespace

ScriptedAnswers::ScriptedAnswers()
{
    savedHandlers().push_back(currentHandler());
    ModalHook::install([this](ModalRun &run) {
        Shown s{run.kind, run.title, run.message, run.explanation, run.buttons, {}};
        if (run.window)
            s.className = className(*run.window);
        shown_.push_back(s);
        if (queue_.empty()) {
            ++unanswered_;
            return;
        }
        auto next = std::move(queue_.front());
        queue_.erase(queue_.begin());
        next(run);
    });
}

ScriptedAnswers::~ScriptedAnswers()
{
    currentHandler() = savedHandlers().back();
    savedHandlers().pop_back();
}

ScriptedAnswers &ScriptedAnswers::then(const QString &button, const QString &text)
{
    queue_.push_back([button, text](ModalRun &run) {
        if (!text.isEmpty())
            run.type(text);
        if (button == Return)
            run.pressReturn();
        else if (button == Escape)
            run.pressEscape();
        else
            run.press(button);
    });
    return *this;
}

ScriptedAnswers &ScriptedAnswers::then(std::function<void(ModalRun &)> fn)
{
    queue_.push_back(std::move(fn));
    return *this;
}

} // namespace fw::ui
