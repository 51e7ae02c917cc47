// PontivoAdmin, the administrator's set-up wizard of the sync program.
#include "syncadmin/app/App.h"
#include "syncadmin/app/mnuLogin.h"

#include "framework/io/Places.h"
#include "framework/rt/GraphicalSession.h"
#include "framework/rt/TerminationSignals.h"
#include "framework/ui/MenuBar.h"

#include "framework/ui/Application.h"

#include <QApplication>
#include <QProcessEnvironment>

int main(int argc, char **argv)
{
    if (!fw::requireGraphicalSession(QStringLiteral("PontivoAdmin")))
        return 1;
    fw::ui::Application qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PontivoAdmin"));
    QApplication::setApplicationVersion(QStringLiteral(PONTIVOADMIN_VERSION_TEXT)); // and so "PontivoAdmin/<version> (Linux)"
    QApplication::setQuitOnLastWindowClosed(false);
    fw::ui::MenuBar::setCurrent(&pontivoadmin::mnuLogin::instance());
    fw::ui::MenuBar::setQuitAction([] { QCoreApplication::exit(0); });
    fw::quitOnTerminationSignals([] { QCoreApplication::exit(0); });

    pontivoadmin::App::Hooks hooks;
    // The installation's values: "Resources/Installation.ini" beside the program.
    const fw::FolderItem resources = fw::places::installRoot().child(QStringLiteral("Resources"));
    hooks.profile = pontivo::StoreProfile{}.withInstallation(resources.child(QStringLiteral("Installation.ini")));
    // A CA to trust in place of the system's (the simulated campus), as for Pontivo.
    hooks.web.caFile = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PONTIVO_CA_FILE"));
    int exitCode = -1;
    hooks.quit = [&exitCode](int code) {
        exitCode = code;
        QCoreApplication::exit(code);
    };
    pontivoadmin::App app(std::move(hooks));
    if (!app.Event_Open())
        return 0;
    if (exitCode >= 0)
        return exitCode;
    return QApplication::exec();
}
