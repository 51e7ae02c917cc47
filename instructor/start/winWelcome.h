#pragma once
// The start window, the hub to which the program returns between classes: it shows the
// chosen course and starts or resumes a session, lends remotes, offers question lists,
// starts self-paced tests, changes the course, and opens the settings window, the roster,
// the gradebook and help. There is one at a time, reached through winWelcome::instance().
//
// A session start runs in two stages: HandleStartSessionPush sets up the base (asking about
// another base on the same frequency and offering the course's question list), then
// HandleSessionStart runs the "SessionStart" script, opens the web answering session when
// the course uses it, closes the start window and shows the command bar. While it runs,
// bfreeze makes every button, link and menu command of the window do nothing.
//
// Windows of other parts (settings, remote loan, question list and answer key editors,
// self-paced settings) are reached through WelcomeServices; a missing one says that it is
// not available yet, and the start window stays up.
#include "framework/rt/Timer.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

#include <vector>

#include <functional>
#include <memory>

class Voting;
namespace instructor {
struct InstructorContext;
}

// What the start window needs of the rest of the program. Window hooks return true when a
// window opened that brings the start window back when it closes.
struct WelcomeServices {
    Voting *voting = nullptr;
    instructor::InstructorContext *context = nullptr;
    // Forgets the course's roster (and registrations) so that the next course reads its own.
    std::function<void()> dropRoster;
    // A new settings window, shown not modally; on its "Vottle GO" tab when webTab.
    std::function<bool(bool webTab)> openSettings;
    // The remote registration window opened from the start window (term registration only).
    std::function<bool()> openLoanWindow;
    // The question list editor, modal, on App::fiChosenQuestionList (empty when unset).
    std::function<void()> questionListEditor;
    // The answer key editor: shown modally on a new key; loading a key (false: none loaded);
    // closing it.
    std::function<void()> answerKeyEditor;
    std::function<bool(fw::ui::Window *parent)> loadAnswerKey;
    std::function<void()> closeAnswerKeyEditor;
    // The self-paced settings window, modal; afterwards whether the test it set up is to
    // start now (its blnStartAsSoonAsPossible).
    std::function<void()> selfPacedSettings;
    // True also when the context's test is marked to start as soon as possible.
    std::function<bool()> selfPacedStartNow;
    // Brings the self-paced progress window to the front.
    std::function<void()> selfPacedStatisticsToFront;
    // The command bar; shown by the session start (default: the command bar link's).
    std::function<fw::ui::Window *()> commandBar;
};

// A picture button of the start window: its picture as a fixed backdrop, a focus ring while
// it has the keyboard focus.
class WelcomeButton : public fw::ui::Canvas {
    Q_OBJECT
public:
    explicit WelcomeButton(fw::ui::Window *window);
    void paint(fw::ui::Graphics &g) override;
};

class winWelcome : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    winWelcome();
    ~winWelcome() override;

    // The open start window, created (and opened) when none is open.
    static winWelcome &instance();
    static winWelcome *existing();
    // Forgets the window (tests); an open one is discarded.
    static void reset();
    static WelcomeServices &services();

    bool bfreeze = false;
    bool clickedStart = false;

    fw::ui::Label *lblCourse, *StaticText2, *StaticText1;
    WelcomeButton *clkStartSession, *clkResumeSession, *clkLoanDaviders, *clkQuestionList;
    fw::Timer tmrCheckSession;
    // The window's mouse pointer (the pointing hand over a button or the link).
    fw::ui::MouseCursor mouseCursor = fw::ui::MouseCursor::Arrow;

    // ---- the label rules ----
    static int labelTextSize(int length);
    static QString shortenedLabel(const QString &text);

    void FireOnOpen();

    // ---- session start ----
    bool HandleStartSessionPush();
    void HandleSessionStart();
    void Check_QuestionList();
    bool vtGo_CheckForSPP();

    // ---- commands ----
    void HandleResumeSession();
    void HandleLoanDaviders();
    void GoPreferences(bool webTab);
    void HandleChangeCourse_Push();

    // ---- control handlers ----
    bool clkStartSession_MouseDown(int x, int y);
    bool clkStartSession_KeyDown(const QString &key);
    bool clkResumeSession_MouseDown(int x, int y);
    bool clkResumeSession_KeyDown(const QString &key);
    bool clkLoanDaviders_MouseDown(int x, int y);
    bool clkLoanDaviders_KeyDown(const QString &key);
    bool clkQuestionList_MouseDown(int x, int y);
    bool clkQuestionList_KeyDown(const QString &key);
    bool StaticText2_MouseDown(int x, int y);
    void button_MouseEnter(WelcomeButton *button);
    void button_MouseExit();
    // A satellite station: once the host course is in session, its own class session starts
    // (the host's polls are then followed by the command bar).
    void tmrCheckSession_Action();

    // ---- menu handlers ----
    bool m_satelliteStarting = false;
    // While the "SessionStart" script runs, My Settings and the Help commands chosen meanwhile
    // are kept, each once, and carried out when it ends: the Help ones beside the start, My
    // Settings in place of the class (as the start's "Settings" answers do). Every other
    // command does nothing while the start is under way.
    bool m_sessionStartScript = false;
    std::vector<bool (winWelcome::*)()> m_keptCommands;
    // Keeps a command while the "SessionStart" script runs (My Settings from its button too).
    void keepForScriptEnd(bool (winWelcome::*handler)());
    // Carries out the kept commands; true when My Settings took the class start's place.
    bool carryOutKeptCommands();
    bool _CourseChangeCourse_Action();
    bool _CourseChooseCourse_Action();
    bool _CourseNewCourse_Action();
    bool _CourseOpenRoster_Action();
    bool _EditMySettings_Action();
    bool _FileOpenScorva_Action();
    bool _HelpCustomerSupport_Action();
    bool _HelpDownloads_Action();
    bool _HelpVottleHelp_Action();
    bool _HelpQuickStartGuide_Action();
    bool _HelpUserGuide_Action();
    bool _HelpVideoTutorials_Action();
    bool _QuestionNewQuestionList_Action();
    bool _QuestionOpenQuestionList_Action();
    bool _SelfPacedPollingStartSelfPacedPoll_Action();
    bool _SelfPacedTestingNewAnswerKey_Action();
    bool _SelfPacedTestingOpenAnswerKey_Action();
    bool _SessionLoanDaviders_Action();
    bool _SessionResumeSession_Action();
    bool _SessionStartSession_Action();

    void EnableMenuItems(fw::ui::MenuBar &bar) override;

    // The addresses of the maker's pages (host a setting).
    static QString videoTutorialsUrl();

protected:
    void Open() override;
    void Activate() override;
    bool KeyDown(const QString &key) override;
    void Close() override;
    void Paint(fw::ui::Graphics &g) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The bodies of the session start and of the self-paced start (see runStart).
    bool startSession();
    bool startSelfPaced();
    void resumeSession();
    void dropResumedSession();
    void setLabelFromSettings();
    void showHelp();
    void showSearchLabel();
    void hideSearchLabel();
    void notAvailable(const QString &what);
    bool buttonDown(const std::function<void()> &command);
    bool buttonKey(const QString &key, const std::function<bool()> &command);
    void AddMenuHandlers();
};

// The settings window's variant of the session start, run when a settings window opened
// from the command bar closes: `window` is that settings window (the parent of its dialogs).
namespace frmPrefsSessionStart {
// bOpenedOnZeroQuestionsDoNotResume: the session had no polls; then no session is resumed.
void HandleResumeSession(fw::ui::Window *window, bool &bOpenedOnZeroQuestionsDoNotResume);
// A start that does not reach the command bar leaves no session current, as the start
// window's does.
bool HandleStartSessionPush(fw::ui::Window *window);
void HandleSessionStart(fw::ui::Window *window);
} // namespace frmPrefsSessionStart
