// Pontivo, the course-system sync program.
#include "sync/app/App.h"
#include "sync/app/MenuOptions.h"

#include "framework/io/Places.h"
#include "framework/rt/GraphicalSession.h"
#include "framework/rt/TerminationSignals.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MessageDialog.h"

#include "framework/ui/Application.h"

#include <QApplication>

#include <exception>

namespace {

// An error that leaves an event handler is shown and the program goes on: the windows stay
// usable.
class PontivoApplication : public fw::ui::Application
{
public:
    using fw::ui::Application::Application;
    // Qt hands every event through here, so an exception from a handler is caught before it
    // reaches the event loop. The false tells Qt that the event was not handled.
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return fw::ui::Application::notify(receiver, event);
        } catch (const std::exception &e) {
            show(QString::fromUtf8(e.what()));
        } catch (...) {
            show(QStringLiteral("An unexpected error occurred."));
        }
        return false;
    }

private:
    static void show(const QString &text)
    {
        fw::ui::MessageDialog d;
        d.title = QStringLiteral("Pontivo");
        d.message = text;
        d.showModal();
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (!fw::requireGraphicalSession(QStringLiteral("Pontivo")))
        return 1;
    PontivoApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pontivo"));
    QApplication::setApplicationVersion(QStringLiteral(PONTIVO_VERSION_TEXT)); // and so "Pontivo/<version> (Linux)"
    // With Qt's default the loop would end when the last window closes. Here it ends through the
    // quit action, a termination signal or the quit hook.
    QApplication::setQuitOnLastWindowClosed(false);
    fw::ui::MenuBar::setCurrent(&pontivo::MenuOptions::instance());
    fw::ui::MenuBar::setQuitAction([] { QCoreApplication::exit(0); });
    fw::quitOnTerminationSignals([] { QCoreApplication::exit(0); });

    pontivo::App::Hooks hooks;
    // The installation's values: "Resources/Installation.ini" beside the program.
    hooks.profile = pontivo::StoreProfile{}.withInstallation(
        fw::places::installRoot().child(QStringLiteral("Resources")).child(QStringLiteral("Installation.ini")));
    // Stays -1 until the hook is called. It is declared before app, whose hook keeps a reference
    // to it.
    int exitCode = -1;
    // QCoreApplication::exit does nothing while no event loop runs, so the code is stored too. If
    // Event_Open calls quit(3) and returns true, main returns 3 below; without that check exec()
    // would start and the request would be lost.
    hooks.quit = [&exitCode](int code) {
        exitCode = code;
        QCoreApplication::exit(code);
    };
    pontivo::App app(std::move(hooks));
    if (!app.Event_Open())
        return 0;
    if (exitCode >= 0)
        return exitCode;
    return QApplication::exec();
}
