#include "instructor/app/App.h"

#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/HelpLinks.h"
#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/Places.h"
#include "framework/io/TextStreams.h"
#include "framework/rt/Launch.h"
#include "framework/rt/NamedMutex.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Picture.h"

#include <QCoreApplication>

#include <new>
#include <regex>
#include <stdexcept>
#include <typeinfo>
#include <variant>

namespace {

App *g_app = nullptr;

void plainMessageBox(const QString &text)
{
    fw::ui::MessageDialog d;
    d.message = text;
    d.showModal();
}

} // namespace

App::App()
{
    g_app = this;
    modHelp::setProfile(modHelp::HelpProfile::instructor([] { return App::instance().helpFolder; }));
    modGraphics::setSecondScreenTest([] { return App::exists() && App::instance().blnDisplayedOnSecondScreen; });
}

App::~App()
{
    if (g_app == this)
        g_app = nullptr;
}

App &App::instance()
{
    if (!g_app) {
        // A program without an application object (a tool or a test) gets one that lives
        // as long as the process.
        static App fallback;
        g_app = &fallback;
    }
    return *g_app;
}

bool App::exists() { return g_app != nullptr; }

fw::FolderItem App::programFolder() { return fw::places::installRoot(); }

bool App::dontSavePrefs() const { return Preferences::store().DontSavePrefs; }
void App::setDontSavePrefs(bool b) { Preferences::store().DontSavePrefs = b; }

QString App::keyF1() { return QString(QChar(0xF704)); }

// ---- start-up and shutdown ---------------------------------------------------------------

std::optional<int> App::Event_Open()
{
    // 1. One instance at a time.
    Mutecks = std::make_unique<fw::NamedMutex>(QStringLiteral("Mutecksvt"));
    if (!Mutecks->tryEnter()) {
        plainMessageBox(QStringLiteral(
            "Vottle is already running.  Only one instance of Vottle can run at a time."));
        return 0;
    }

    // 2. Package information.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    thisPackageInfo = QStringLiteral("Vottle ") + version;

    // 4. Recent actions.
    LogFileUtils::LogAction(QStringLiteral("\n"));
    LogFileUtils::LogAction(QStringLiteral("Starting up") + QString(42, QLatin1Char('.')));

    // 5. The alert windows' icon: the program's logo, when the resources hold it.
    if (const fw::ui::Picture logo = fw::ui::Picture::named(QStringLiteral("Vottle_48.png")))
        DialogUtils::setAlertIcon(logo);

    // 6., 7. Folders.
    RootFolder = programFolder();
    helpFolder = programFolder().child(QStringLiteral("Vottle help"));

    // 8. The base-station trace, only for developers.
    if (Debug) {
        auto stream = fw::TextOutputStream::replace(classesFolder().child(QStringLiteral("base.log")));
        if (stream)
            DebugFile = std::make_unique<fw::TextOutputStream>(std::move(stream).value());
    }

    // 9.-11. The course chooser.
    CourseChoice choice;
    if (services.chooseCourse)
        choice = services.chooseCourse();
    if (choice.blnQuitNow) {
        bClassSelectionIsClosing = true;
        return 0;
    }
    if (!choice.selectedFolder.isNull()) {
        RootFolder = choice.selectedFolder;
        strCurrentCourseName = fw::trim(choice.courseName);
        Preferences::PrefsClose();
    }
    m_courseOpened = true;

    // 12. Stray session pictures.
    if (services.relocatePictures)
        services.relocatePictures();
    return std::nullopt;
}

void App::Event_Close()
{
    // Only a run that opened a course has anything to finish: a second instance and a quit
    // from the chooser run no script and leave the registration table alone.
    if (m_closed || bClassSelectionIsClosing || !m_courseOpened)
        return;
    m_closed = true;
    if (services.triggerEvent)
        services.triggerEvent(QStringLiteral("SessionStop"), 0);
    if (services.saveRemotes)
        services.saveRemotes();
}

QString App::exceptionKindName(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("OutOfMemoryException");
    } catch (const std::bad_cast &) {
        return QStringLiteral("IllegalCastException");
    } catch (const std::out_of_range &) {
        return QStringLiteral("OutOfBoundsException");
    } catch (const std::regex_error &) {
        return QStringLiteral("RegExException");
    } catch (const std::bad_variant_access &) {
        return QStringLiteral("TypeMismatchException");
    } catch (...) {
    }
    return {};
}

bool App::Event_UnhandledException(std::exception_ptr error)
{
    if (m_handledException)
        return false;
    m_handledException = true;

    const QString message = QStringLiteral("An unexpected error occurred : ") + exceptionKindName(error)
        + QStringLiteral("\n\nThis application will now quit but will attempt to save the current "
                         "session before closing.\n\nTo help improve Vottle for everyone this error "
                         "should be reported.");

    // The votes come first: save the session that exists (never create an empty one), and
    // let neither a failing save nor a failing report stop the other.
    std::optional<QString> unsaved; // why the save failed, when it did
    if (services.saveCurrentSession && services.hasCurrentSession) {
        try {
            if (services.hasCurrentSession())
                services.saveCurrentSession();
        } catch (const std::exception &e) {
            unsaved = QString::fromLocal8Bit(e.what());
        } catch (...) {
            unsaved = QString();
        }
    }
    if (unsaved) {
        // The program ends next: the teacher learns now that the class since its last save is
        // not in its file.
        const QString text = QStringLiteral("The session could not be saved after an unexpected error.");
        LogFileUtils::LogError(text);
        try {
            DialogUtils::ShowMessage(text, QStringLiteral("Vottle"), nullptr, *unsaved);
        } catch (...) {
        }
    }
    try {
        if (services.errorReport)
            services.errorReport(message);
        else
            plainMessageBox(message);
    } catch (...) {
    }
    if (services.quit)
        services.quit(0);
    return false;
}

fw::FolderItem App::classesFolder() const
{
    const fw::FolderItem classes = fw::places::classesFolder();
    if (!classes.exists())
        (void)classes.createFolder(true); // a failure shows when a file in it is written
    return classes;
}

void App::LaunchDoc(const QString &keyword) const
{
    const QString k = fw::upper(fw::trim(keyword));
    QString name;
    if (k == QLatin1String("QUICK"))
        name = gStrQuickStartGuide;
    else if (k == QLatin1String("USER"))
        name = gStrUserGuide;
    else if (k == QLatin1String("SUPPORT")) {
        HelpLinks::openWebPage(gStrOnlineSupport);
        return;
    } else
        return;
    const fw::FolderItem doc = programFolder().child(name);
    if (doc.exists())
        HelpLinks::openGuide(doc);
    else
        DialogUtils::MsgBox(QStringLiteral("\"") + name + QStringLiteral("\" is not installed with this copy of Vottle. "
                                                                   "\"Vottle Help\" in the Help menu opens the program's own pages."));
}

bool App::IsOldBase() const
{
    return state().IsOldBase();
}

// ---- key filters --------------------------------------------------------------------------

bool App::filterKey(const QString &key, bool allowUnderscore) const
{
    if (key.isEmpty())
        return false;
    // The help key is told by its key, never by a character code that a letter also has.
    if (key == keyF1()) {
        if (services.showHelp)
            services.showHelp(QStringLiteral("winCreateFolder"));
        return true;
    }
    const QString k = fw::upper(fw::trim(key));
    static const QString swallowed = QStringLiteral("-></\\|,=+)(*&^%$#@!~`{}[]_:;'.?");
    if (k.size() == 1 && swallowed.contains(k.at(0))) {
        if (k.at(0) == QLatin1Char('_') && allowUnderscore)
            return false;
        return true;
    }
    if (key.at(0).unicode() == 34)
        return true;
    return false;
}

bool App::HandleKeyPressAlphaNumericAndSpace(const QString &key) const { return filterKey(key, false); }
bool App::HandleKeyPress(const QString &key) const { return filterKey(key, true); }

// ---- the question-list points check -------------------------------------------------------

double App::maxPointsOf(const std::vector<QuestionPointsInfo> &questions)
{
    double total = 0;
    for (const QuestionPointsInfo &q : questions) {
        double best = 0;
        if (fw::upper(q.QuestionType) == QLatin1String("MULTIPLE")) {
            for (int i = 0; i < 5 && i < q.Points.size(); ++i)
                if (fw::isNumeric(q.Points.at(i)) && fw::val(q.Points.at(i)) > best)
                    best = fw::val(q.Points.at(i));
        } else {
            for (double p : q.CorrectAnswersV2Points)
                if (p > best)
                    best = p;
        }
        total += best;
    }
    return total;
}

void App::FigureMaxPoints(const fw::FolderItem &questionList) const
{
    // Only a session scored against its maximum has a cap: no list is read for the others.
    const QString rule =
        fw::upper(fw::trim(Preferences::PrefsValue(QStringLiteral("SessionPoints"), QStringLiteral("MAX")).toText()));
    if (rule != QLatin1String("MAX"))
        return;
    std::vector<QuestionPointsInfo> questions;
    if (services.loadQuestionList)
        questions = services.loadQuestionList(questionList);
    const double total = maxPointsOf(questions);
    const double cap = Preferences::PrefsValue(QStringLiteral("PerformanceMaxPoints"), 0).toDouble();
    if (cap < total)
        plainMessageBox(QStringLiteral("The maximum points possible in this question list are more than the "
                                       "maximum points possible in this session."));
}

// ---- AppState ------------------------------------------------------------------------------

namespace AppState {
int ClientMilliseconds = 0;
int ServerMilliseconds = 0;
int ServerStartTimeMilliseconds = 0;

bool InQuestion()
{
    const App::Services &s = App::instance().services;
    return s.runningPoll ? s.runningPoll() : false;
}
} // namespace AppState
