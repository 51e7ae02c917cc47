#pragma once
// The instructor program's application object: its program-wide state (one instance,
// reached through App::instance() or the free function app()), its start-up and shutdown
// steps, the unhandled-exception funnel, and a few services for the rest of the program
// (the "Classes" folder, the guides, the old-base test, the key filters of text fields and
// the question-list points check).
//
// What the application object needs of later parts of the program (the current session,
// event scripts, the registration table, question lists, help) it reaches through
// App::Services, which those parts fill in when they start. Every service may be left empty:
// the step that uses it is then skipped.
#include "instructor/app/ProgramState.h"

#include "framework/io/FolderItem.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fw {
class NamedMutex;
class TextOutputStream;
}
namespace fw::ui {
class Label;
class Window;
}

// One question of a question list, as the points check reads it.
struct QuestionPointsInfo {
    QString QuestionType;                    // "MULTIPLE" for multiple choice
    QStringList Points;                      // PointsA to PointsE, texts
    std::vector<double> CorrectAnswersV2Points;
};

// What the course chooser leaves behind.
struct CourseChoice {
    bool blnQuitNow = true;
    fw::FolderItem selectedFolder;
    QString courseName; // the list entry's name, web mark removed and trimmed
};

class App {
public:
    struct Services {
        // The course chooser, shown modally; returns when it has closed.
        std::function<CourseChoice()> chooseCourse;
        // Is there a current session, is one of its polls running, save it (plain save).
        std::function<bool()> hasCurrentSession;
        std::function<bool()> runningPoll;
        std::function<void()> saveCurrentSession;
        // Runs the user script of an event ("SessionStop") with a minimum interval in ticks.
        std::function<void(const QString &event, int minTicks)> triggerEvent;
        // Rewrites "RemoteID.csv" of the current course.
        std::function<void()> saveRemotes;
        // Moves stray session pictures into place after a course is chosen.
        std::function<void()> relocatePictures;
        // Opens a help topic.
        std::function<void(const QString &topic)> showHelp;
        // Reads a question list (empty on failure).
        std::function<std::vector<QuestionPointsInfo>(const fw::FolderItem &file)> loadQuestionList;
        // The error report dialog (message, no parent); returns when the user closes it.
        std::function<void(const QString &message)> errorReport;
        // This station plays as a satellite of a host course.
        std::function<bool()> playAsSat;
        // Ends the program with an exit code (the event loop's exit).
        std::function<void(int code)> quit;
    };

    App();
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    // The one application object (created by the program before its event loop starts).
    static App &instance();
    static bool exists();

    Services services;

    // ---- start-up and shutdown ----
    // Start-up. Returns an exit code when the program is to quit now (a second instance, or
    // the chooser closed without a course), nothing when it runs on with a course.
    std::optional<int> Event_Open();
    // Shutdown work; nothing unless a course was opened.
    void Event_Close();
    // Reports the error once, saves an existing session, quits with 0. Always false.
    bool Event_UnhandledException(std::exception_ptr error);
    // The name of an exception's kind as the report shows it ("" for other kinds).
    static QString exceptionKindName(std::exception_ptr error);

    fw::FolderItem classesFolder() const;
    // "Quick", "User" or "Support" (trimmed, any case); anything else does nothing.
    void LaunchDoc(const QString &keyword) const;
    bool IsOldBase() const;

    // ---- key filters and the question-list points check ----
    // true = swallow the key. The help key opens the help of "winCreateFolder".
    bool HandleKeyPressAlphaNumericAndSpace(const QString &key) const;
    bool HandleKeyPress(const QString &key) const; // lets "_" through
    void FigureMaxPoints(const fw::FolderItem &questionList) const;
    // The most points that a list's questions can give together.
    static double maxPointsOf(const std::vector<QuestionPointsInfo> &questions);

    // The program folder: the programs and their own files (fw::places::installRoot).
    static fw::FolderItem programFolder();

    // ---- course, files, help and documents ----
    fw::FolderItem RootFolder;
    fw::FolderItem helpFolder;
    QString gStrQuickStartGuide = QStringLiteral("QuickStartGuide.pdf");
    QString gStrUserGuide = QStringLiteral("UserGuide.pdf");
    QString gStrOnlineSupport = QStringLiteral("https://www.vottle.example/support");
    QString strDownloadURL = QStringLiteral("https://www.vottle.example/downloads");
    QString thisPackageInfo;
    fw::FolderItem fiChosenQuestionList;
    // The course chooser's choice: its name (web mark removed, trimmed).
    QString strCurrentCourseName;
    // DontSavePrefs is the settings store's flag: Preferences::store().DontSavePrefs.
    bool dontSavePrefs() const;
    void setDontSavePrefs(bool b);

    // ---- start-up and shutdown ----
    bool bClassSelectionIsClosing = false;
    bool Debug = false;
    std::unique_ptr<fw::TextOutputStream> DebugFile;

    // ---- values shared with the base link, the sessions and the vote routing ----
    // The program's one ProgramState: its own until the program hands it the object that
    // the session context, the link and the routing share (setState).
    ProgramState &state() { return *m_state; }
    const ProgramState &state() const { return *m_state; }
    void setState(ProgramState *state) { m_state = state ? state : &m_ownState; }

    // ---- base station ----
    fw::ui::Label *StaticTextPointer = nullptr;
    QByteArray GlobalMemoryBlock;
    fw::ui::Window *winFrequencyChangeScreen = nullptr;
    QString strOldFrequency;

    // ---- vote intake ----
    double dblNetvottleStartMicroseconds = 0;

    // ---- polls, command bar and result windows ----
    bool blnMCOnly = false;
    int intCountDownIncValue = 20;
    bool winChartsisOpen = false;
    bool blnChartIsUpdating = false;
    bool blnCheckedChart = false;
    bool bUpdatingAggregates = false;
    bool blnShowingQuestionInformation = false;
    bool winQuestionInformationIsOpen = false;
    bool blnIsQuestionListLoaded = false;
    bool ShowingStatistics = false;

    // ---- self-paced tests ----
    // (The test itself is the session context's SelfPacedObject.)

    // ---- windows and placement ----
    int WinWelcomeLeft = -3000;
    int WinWelcomeTop = -1;
    int WinDebugOptionsLeft = -3000;
    int WinDebugOptionsTop = -3000;
    bool blnDisplayedOnSecondScreen = false;

    // ---- logging switches and text input ----
    const QString rbInvalidCharacterSet =
        QStringLiteral("`,~,!,@,#,$,^,&,*,(,),+,=,{,},[,],|,\\,:,;,\",',<,>,?,/");
    // The character code the key filters took for the help key F1 in older versions. The
    // filters now recognise F1 by its key (keyF1 below), so that "È" (200) can be typed.
    const int rbKeyF1 = 200;
    // The key text that text fields receive for the help key F1.
    static QString keyF1();

    bool handledException() const { return m_handledException; }
    bool courseOpened() const { return m_courseOpened; }

protected:
    std::unique_ptr<fw::NamedMutex> Mutecks;

private:
    ProgramState m_ownState;
    ProgramState *m_state = &m_ownState;

    bool filterKey(const QString &key, bool allowUnderscore) const;

    bool m_handledException = false;
    bool m_courseOpened = false;
    bool m_closed = false;
};

inline App &app() { return App::instance(); }

namespace AppType {
// True in this program (the gradebook's answers false).
inline bool davider() { return true; }
} // namespace AppType

// AssigningRemote, Registering and ShowingGraph are fields of ProgramState (App::state()).
namespace AppState {
extern int ClientMilliseconds;
extern int ServerMilliseconds;
extern int ServerStartTimeMilliseconds;
// True while a poll of the current session is running (false without a session).
bool InQuestion();
} // namespace AppState
