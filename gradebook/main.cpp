// Scorva, the gradebook.
#include "gradebook/app/App.h"
#include "gradebook/app/CourseArgument.h"
#include "gradebook/app/MenuBar1.h"
#include "gradebook/app/SampleCourse.h"
#include "gradebook/sidewindows/winDebugOptions.h"

#include "common/ui/DialogUtils.h"

#include "framework/core/Text.h"
#include "framework/io/Places.h"
#include "framework/rt/GraphicalSession.h"
#include "framework/rt/TerminationSignals.h"
#include "framework/ui/MessageDialog.h"

#include "framework/ui/Application.h"

#include <QApplication>
#include <QImageReader>
#include <QSettings>

#include <cstdio>
#include <exception>

namespace {

// Every event is delivered through notify(): an error that leaves a handler shows its
// message and ends the program.
class ScorvaApplication : public fw::ui::Application
{
public:
    using fw::ui::Application::Application;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return fw::ui::Application::notify(receiver, event);
        } catch (const std::exception &e) {
            DialogUtils::MsgBox(QString::fromUtf8(e.what()));
        } catch (...) {
            DialogUtils::MsgBox(QStringLiteral("An unexpected error occurred."));
        }
        QCoreApplication::exit(1);
        return false;
    }
};

// The program's exit status: not 0 when it ends on an error (a course named that is none).
int g_exitCode = 0;

// The course to open: "--course <name>" names it by its folder or its shown name; else the
// chooser, after a first run has received the sample course.
std::optional<fw::FolderItem> chooseCourse()
{
    const fw::FolderItem classes = fw::places::classesFolder();
    const QStringList arguments = QCoreApplication::arguments();
    // "--course" names the course of the first start only; ReLoadApp shows the chooser.
    static bool named = false;
    if (!named && arguments.contains(QStringLiteral("--course"))) {
        named = true;
        const gradebook::NamedCourse named = gradebook::findCourse(classes, gradebook::courseArgument(arguments));
        if (named.folder.isNull()) {
            g_exitCode = 2;
            std::fprintf(stderr, "Scorva: %s\n", named.problem.toLocal8Bit().constData());
            DialogUtils::MsgBox(named.problem);
            return std::nullopt;
        }
        (void)gradebook::rememberCourse(classes, named.folder.name(), true); // a failure is told; the course opens
        return named.folder;
    }
    gradebook::SampleCourse::createIfNoCourse(classes);
    return gradebook::chooseCourseWithChooser();
}

} // namespace

int main(int argc, char **argv)
{
    if (!fw::requireGraphicalSession(QStringLiteral("Scorva")))
        return 1;
    ScorvaApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scorva"));
    QApplication::setApplicationVersion(QStringLiteral(SCORVA_VERSION_TEXT));
    QApplication::setQuitOnLastWindowClosed(false);
    // A session's pictures come from files that may be copied in: one past 64 MB of pixels
    // is not decoded (and shows none).
    QImageReader::setAllocationLimit(64);
    DialogUtils::setProfile(DialogProfile::gradebook());
    fw::ui::MenuBar::setCurrent(&gradebook::MenuBar1::instance());

    bool quitting = false;
    gradebook::App::Hooks hooks;
    hooks.chooseCourse = chooseCourse;
    hooks.msgBox = [](const QString &message) { DialogUtils::MsgBox(message); };
    hooks.askRegistration = [](const modRegistrationCheck::Question &q) {
        fw::ui::MessageDialog d;
        d.title = q.title;
        d.message = q.message;
        d.explanation = q.explanation;
        d.icon = fw::ui::MessageDialog::Icon::Question;
        d.actionButton.caption = QStringLiteral("Yes");
        d.cancelButton = {QStringLiteral("No"), true, false, true};
        return d.showModal() == &d.actionButton;
    };
    hooks.quit = [&quitting] {
        quitting = true;
        QCoreApplication::exit(0);
    };
    fw::quitOnTerminationSignals([] { QCoreApplication::exit(0); });

    gradebook::App app(std::move(hooks));
    app.versionMajor = SCORVA_VERSION_MAJOR;
    app.versionMinor = SCORVA_VERSION_MINOR;
    app.versionPatch = SCORVA_VERSION_PATCH;
    app.shortVersion = QStringLiteral(SCORVA_VERSION_TEXT);
    // The installation's hosts: "Resources/Installation.ini", section [Gradebook].
    const QSettings ini(app.GetResourcesFolder().child(QStringLiteral("Installation.ini")).path(), QSettings::IniFormat);
    app.updateHost = fw::trim(ini.value(QStringLiteral("Gradebook/UpdateHost")).toString());
    app.supportHost = fw::trim(ini.value(QStringLiteral("Gradebook/SupportHost")).toString());
    app.supportEmail = fw::trim(ini.value(QStringLiteral("Gradebook/SupportEmail")).toString());
    app.registrationHost = fw::trim(ini.value(QStringLiteral("Gradebook/RegistrationHost")).toString());
    app.webHost = fw::trim(ini.value(QStringLiteral("Gradebook/WebHost")).toString());
    app.webCaFile = fw::trim(ini.value(QStringLiteral("Gradebook/CaFile")).toString());

    if (!app.Event_Open() || quitting)
        return g_exitCode;
    return QApplication::exec();
}
