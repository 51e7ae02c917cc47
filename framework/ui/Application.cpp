#include "framework/ui/Application.h"

#include "framework/ui/Window.h"

#include <QEvent>

namespace fw::ui {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // A deferred delete is no call of the window: it must reach the window's own check.
    if (event->type() == QEvent::DeferredDelete)
        return QApplication::notify(receiver, event);
    const Window::CallGuard inCall(Window::owning(receiver));
    return QApplication::notify(receiver, event);
}

} // namespace fw::ui
