// Vottle, the instructor program.
#include "common/base/LogFileUtils.h"
#include "common/ui/DialogUtils.h"
#include "framework/plugin/PluginHost.h"
#include "framework/ui/MenuBar.h"
#include "instructor/app/App.h"
#include "instructor/app/CourseChooser.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/app/PrefsHelpers.h"

#if __has_include("instructor/ui/modHelp.h")
#include "instructor/ui/BugReporting.h"
#include "instructor/ui/InstructorUI.h"
#include "instructor/ui/modHelp.h"
#define VOTTLE_WITH_UI_FOUNDATION 1
#endif

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Every event is delivered through notify(): an exception that leaves a handler ends here
// and goes to the application object's funnel.
class VottleApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            App::instance().Event_UnhandledException(std::current_exception());
            return false;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    VottleApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vottle"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    // Until a course is open, closing the chooser must not end the run by itself.
    QApplication::setQuitOnLastWindowClosed(false);

    App app;
    PrefsHelpers::installSettingsStore();
    DialogUtils::setProfile(DialogProfile::instructor());
    app.services.chooseCourse = chooseCourseFromList;
    app.services.quit = [](int code) { QCoreApplication::exit(code); };
#ifdef VOTTLE_WITH_UI_FOUNDATION
    app.services.showHelp = [](const QString &topic) { modHelp::showHelp(topic); };
    app.services.errorReport = [](const QString &message) { DialogUtils::FErrBox(message, nullptr); };
    // The instructor's dialog hooks, theme profile and picture relocation.
    InstructorUI::install(app);
#endif

    // The plug-ins (base station, display capture).
    fw::plugin::PluginHost &host = fw::plugin::PluginHost::instance();
    for (const QString &error : host.loadFolder(fw::plugin::PluginHost::defaultPluginFolder())) {
        LogFileUtils::LogError(error);
        std::fprintf(stderr, "%s\n", qPrintable(error));
    }

    fw::ui::MenuBar::setCurrent(&MenuBar1::instance());
    fw::ui::MenuBar::setQuitAction([] { QCoreApplication::quit(); });

    std::unique_ptr<winCourseOpen> mainWindow;
    QObject::connect(&qapp, &QCoreApplication::aboutToQuit, [&app] { app.Event_Close(); });
    QTimer::singleShot(0, &qapp, [&] {
        if (std::optional<int> code = app.Event_Open()) {
            QCoreApplication::exit(*code);
            return;
        }
        mainWindow = fw::ui::Window::create<winCourseOpen>(app.strCurrentCourseName, host.plugins());
        mainWindow->show();
        QApplication::setQuitOnLastWindowClosed(true);
    });
    const int code = qapp.exec();
    mainWindow.reset();
    return code;
}
