#include "instructor/start/winWelcome.h"

#include "common/base/Preferences.h"
#include "common/roster/StudentRoster.h"
#include "common/ui/HelpLinks.h"
#include "framework/core/Text.h"
#include "framework/io/Places.h"
#include "framework/rt/Launch.h"
#include "framework/ui/FileDialog.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"
#include "instructor/courses/winDebugOptions.h"
#include "instructor/device/DaviderExtensions.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/Lecture.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/MenuBarWelcomeScreen.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"
#include "instructor/web/WebClient.h"
#include "instructor/web/modGeneralFunctions.h"
#include "common/web/HtmlText.h"
#include "common/web/WebVotingConfig.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

using namespace fw::ui;

namespace {

constexpr int kWidth = 681;
constexpr int kHeight = 457;

QPointer<winWelcome> &current()
{
    static QPointer<winWelcome> window;
    return window;
}

QString prefText(const QString &key, const QString &defaultValue)
{
    return Preferences::PrefsValue(key, defaultValue).toText();
}

bool prefBool(const QString &key, bool defaultValue)
{
    const QString text = fw::upper(fw::trim(prefText(key, defaultValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))));
    return text == QLatin1String("TRUE");
}

bool isActivationKey(const QString &key)
{
    return key == QLatin1String("\r") || key == QLatin1String(" ");
}

const std::vector<FileType> questionListTypes{{QStringLiteral("Comma Seperated Values"), QStringLiteral("csv")}};

const QString duplicateBaseExplanation =
    QStringLiteral("Your base frequency is the same as another base nearby.\r\nThis could cause you to receive votes "
                   "from students that are not in your course.\r\nWould you like to go to My Settings now to change "
                   "your base frequency? (Recommended)");

// The same-frequency question; true for "Yes".
bool askDuplicateBase(Window *parent)
{
    return DialogUtils::ShowMessageResult(QStringLiteral("Another base is using this frequency!"),
                                          QStringLiteral("Base Found"), parent, duplicateBaseExplanation,
                                          QStringLiteral("No"), QStringLiteral("Yes"), 1, QString(), QString())
           == 1;
}

void showNotAQuestionList(const fw::FolderItem &file, Window *parent)
{
    DialogUtils::ShowMessage(fw::trim(file.name()), QStringLiteral("Vottle"), parent,
                             QStringLiteral("Is not a valid question list file."), QString());
}

DaviderExtensions *link() { return DaviderExtensions::instance(); }

VTDWrapperRef lookForBase(bool handleLoss)
{
    return link() ? link()->DaviderBase(handleLoss) : VTDWrapperRef();
}

void alertNoBase()
{
    if (link())
        link()->AlertNoBase(false);
}

fw::ui::Window *commandBar()
{
    WelcomeServices &s = winWelcome::services();
    return s.commandBar ? s.commandBar() : CommandBarLink::commandBar();
}

// How many session starts have handed over to the command bar: a start tells by it whether it
// happened.
int &handOvers()
{
    static int count = 0;
    return count;
}

// The end of every session start that happens, in either variant.
void handOver(fw::ui::Window *bar)
{
    ++handOvers();
    bar->show();
}

// Runs a session start (either variant, from any road, a Resume with its reading of the last
// session included). One that stops before it hands over to the command bar (another base's
// question answered Yes, no base on the second look, a "SessionStart" script that kept My
// Settings, a web answering dialog answered Cancel or Settings, no base at all, a Resume
// refused) leaves no session current, whoever made one current meanwhile: the Resume, the base
// set-up's vote queue, a script asking for the session's ID. Such a session holds nothing of
// this start's, so it is dropped unsaved and its file stays as the class left it; the next
// Start Session, Resume Session or self-paced test does what the teacher then chooses, and
// never writes over an ended class that was not resumed. The question count goes back to none
// with it, as when the start window opens (reading a session counts its polls; a test would
// otherwise number its questions after them).
template <class Start>
auto runStart(Start &&start)
{
    const int before = handOvers();
    auto result = start();
    if (handOvers() == before) {
        Voting *voting = winWelcome::services().voting;
        if (voting && voting->haveSession())
            voting->SetCurrentSession(nullptr);
        if (App::exists())
            App::instance().state().intQuestionCounter = 0;
    }
    return result;
}

QString versionTitle()
{
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    return QStringLiteral("Vottle v%1.%2.%3").arg(parts.at(0).toInt()).arg(parts.at(1).toInt()).arg(parts.at(2).toInt());
}

} // namespace

// ---- picture buttons -------------------------------------------------------------------

WelcomeButton::WelcomeButton(Window *window) : Canvas(window) { setAcceptFocus(true); }

void WelcomeButton::paint(Graphics &g)
{
    Canvas::paint(g);
    if (hasFocus()) {
        g.setForeColor(QColor(0, 139, 200));
        g.setPenWidth(2);
        g.drawRect(1, 1, width() - 2, height() - 2);
    }
}

// ---- the window ------------------------------------------------------------------------

winWelcome::winWelcome() : Window(FrameKind::Document, kWidth, kHeight + MenuBar::barHeight()),
                           tmrCheckSession(fw::Timer::Mode::Multiple, 1000)
{
    setResizable(false);
    setZoomBox(false);
    setMinimizeBox(true);
    const int y = MenuBar::barHeight();
    lblCourse = add<Label>(QStringLiteral("lblCourse"), 58, y + 73, 347, 29);
    lblCourse->setBold(true);
    lblCourse->setTextSize(22);
    lblCourse->setTextColor(QColor(51, 51, 51));
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 58, y + 112, 104, 20);
    StaticText2->setText(QStringLiteral("Change Course"));
    StaticText2->setTextColor(QColor(0, 139, 200));
    StaticText2->setUnderline(true);
    const struct {
        WelcomeButton **button;
        const char *name;
        int left, top, width, height;
        const char *picture;
    } buttons[] = {
        {&clkStartSession, "clkStartSession", 58, 164, 313, 129, "button_start_up.png"},
        {&clkResumeSession, "clkResumeSession", 376, 164, 127, 129, "button_resume_up.png"},
        {&clkLoanDaviders, "clkLoanDaviders", 509, 164, 126, 129, "button_loan_up.png"},
        {&clkQuestionList, "clkQuestionList", 376, 323, 259, 49, "button_set_up.png"},
    };
    for (const auto &b : buttons) {
        *b.button = add<WelcomeButton>(QString::fromLatin1(b.name), b.left, y + b.top, b.width, b.height);
        (*b.button)->setBackdrop(Picture::named(QString::fromLatin1(b.picture)));
        WelcomeButton *button = *b.button;
        button->MouseEnter = [this, button] { button_MouseEnter(button); };
        button->MouseExit = [this] { button_MouseExit(); };
    }
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 191, y + 409, 332, 28);
    StaticText1->setText(QStringLiteral("Searching for bases using the same frequency"));
    StaticText1->setBold(true);
    StaticText1->setTextColor(Qt::black);
    StaticText1->setVisible(false);

    clkStartSession->MouseDown = [this](int x, int yy) { return clkStartSession_MouseDown(x, yy); };
    clkStartSession->KeyDown = [this](const QString &k) { return clkStartSession_KeyDown(k); };
    clkResumeSession->MouseDown = [this](int x, int yy) { return clkResumeSession_MouseDown(x, yy); };
    clkResumeSession->KeyDown = [this](const QString &k) { return clkResumeSession_KeyDown(k); };
    clkLoanDaviders->MouseDown = [this](int x, int yy) { return clkLoanDaviders_MouseDown(x, yy); };
    clkLoanDaviders->KeyDown = [this](const QString &k) { return clkLoanDaviders_KeyDown(k); };
    clkQuestionList->MouseDown = [this](int x, int yy) { return clkQuestionList_MouseDown(x, yy); };
    clkQuestionList->KeyDown = [this](const QString &k) { return clkQuestionList_KeyDown(k); };
    tmrCheckSession.setAction([this] { tmrCheckSession_Action(); });
    tmrCheckSession.setEnabled(false);

    AddMenuHandlers();
    MenuBarWelcomeScreen::instance().attach(this);
}

winWelcome::~winWelcome()
{
    if (App::exists() && App::instance().StaticTextPointer == StaticText1)
        App::instance().StaticTextPointer = nullptr;
}

winWelcome &winWelcome::instance()
{
    if (current() && !current()->isClosed())
        return *current();
    if (current())
        current()->deleteLater(); // a closed window may still be on the stack
    winWelcome *window = Window::create<winWelcome>().release();
    current() = window;
    return *window;
}

winWelcome *winWelcome::existing() { return current() && !current()->isClosed() ? current().data() : nullptr; }

void winWelcome::reset()
{
    if (current()) {
        winWelcome *window = current().data();
        current() = nullptr;
        if (!window->isClosed())
            window->clickedStart = true; // discarded, not closed by the teacher
        delete window;
    }
}

WelcomeServices &winWelcome::services()
{
    static WelcomeServices s;
    return s;
}

// ---- the label and the window's events -------------------------------------------------

int winWelcome::labelTextSize(int length)
{
    int size = 22;
    if (length > 27)
        size = 20;
    if (length > 30)
        size = 18;
    if (length > 33)
        size = 16;
    if (length > 36)
        size = 14;
    if (length > 43)
        size = 12;
    if (length > 48)
        size = 10;
    if (length > 58)
        size = 8;
    return size;
}

QString winWelcome::shortenedLabel(const QString &text)
{
    return text.size() > 60 ? text.left(60) + QStringLiteral("...") : text;
}

void winWelcome::FireOnOpen()
{
    App &app = App::instance();
    setTitle(versionTitle());
    tmrCheckSession.setEnabled(false);
    if (modGeneralFunctions::blnPlayAsSat)
        tmrCheckSession.setEnabled(true);
    const QString chosen = app.strCurrentCourseName;
    const QString setting = fw::trim(prefText(QStringLiteral("CourseName"), QString()));
    if (!chosen.isEmpty() && !fw::equals(chosen, setting))
        Preferences::PrefsSaveSingleValue(QStringLiteral("CourseName"), chosen);
    QString text = fw::trim(prefText(QStringLiteral("CourseName"), QString()));
    if (text.isEmpty())
        text = QStringLiteral("[") + fw::trim(chosen) + QStringLiteral("]");
    lblCourse->setTextSize(labelTextSize(int(text.size())));
    lblCourse->setText(shortenedLabel(text));

    if (app.WinWelcomeTop != -1 && app.WinWelcomeLeft != -3000) {
        setTop(app.WinWelcomeTop);
        setLeft(app.WinWelcomeLeft);
    } else if (!app.blnDisplayedOnSecondScreen) {
        const ScreenInfo main = screen(0);
        setTop(int(main.height / 2.0 - height() / 2.0));
        setLeft(int(main.width / 2.0 - width() / 2.0));
    } else {
        setLeft(modGraphics::getDynamicLeft(*this, false));
        setTop(modGraphics::getDynamicTop(*this, false));
    }
}

void winWelcome::Open()
{
    App &app = App::instance();
    app.state().blnSelfPacedRunning = false;
    if (services().context)
        services().context->SelfPacedObject.reset();
    app.state().intQuestionCounter = 0;
    if (app.bClassSelectionIsClosing) {
        close();
        return;
    }
    FireOnOpen();
    if (app.ShowingStatistics && services().selfPacedStatisticsToFront)
        services().selfPacedStatisticsToFront();
}

void winWelcome::Activate()
{
    setLabelFromSettings();
    if (App::instance().ShowingStatistics && services().selfPacedStatisticsToFront)
        services().selfPacedStatisticsToFront();
}

bool winWelcome::KeyDown(const QString &key)
{
    if (key == App::keyF1())
        showHelp();
    return false;
}

void winWelcome::Close()
{
    App &app = App::instance();
    app.WinWelcomeTop = int(top() - (kHeight + MenuBar::barHeight() - height()) / 2.0);
    app.WinWelcomeLeft = int(left() - (kWidth - width()) / 2.0);
    tmrCheckSession.setEnabled(false);
    if (clickedStart)
        return;
    for (Window *w : Window::windows())
        if (w != this && !w->isClosed())
            w->close();
    if (app.services.quit)
        app.services.quit(0);
}

void winWelcome::Paint(Graphics &g)
{
    static const Picture backdrop = Picture::named(QStringLiteral("background_image_full.png"));
    if (!backdrop.isNull())
        g.drawPicture(backdrop, 0, MenuBar::barHeight());
}

void winWelcome::showHelp()
{
    if (App::instance().services.showHelp)
        App::instance().services.showHelp(QStringLiteral("frmWelcome"));
}

void winWelcome::setLabelFromSettings() { lblCourse->setText(fw::trim(prefText(QStringLiteral("CourseName"), QString()))); }

void winWelcome::showSearchLabel()
{
    App::instance().StaticTextPointer = StaticText1;
    StaticText1->setVisible(true);
    refresh(true);
    fw::ui::doEvents(10);
}

void winWelcome::hideSearchLabel()
{
    StaticText1->setVisible(false);
    App::instance().StaticTextPointer = nullptr;
}

void winWelcome::notAvailable(const QString &what)
{
    DialogUtils::ShowMessage(DialogUtils::notAvailableYet(what), QStringLiteral("Vottle"), this, QString(),
                             QString());
}

// ---- buttons and the link --------------------------------------------------------------

void winWelcome::button_MouseEnter(WelcomeButton *button)
{
    if (bfreeze)
        return;
    mouseCursor = MouseCursor::Finger;
    widget()->setCursor(Qt::PointingHandCursor);
    if (button)
        button->setFocus();
}

void winWelcome::button_MouseExit()
{
    if (bfreeze)
        return;
    mouseCursor = MouseCursor::Arrow;
    widget()->setCursor(Qt::ArrowCursor);
}

// A button's command runs on mouse-down and on Return or Space; while frozen nothing runs and
// every key counts as handled.
bool winWelcome::buttonDown(const std::function<void()> &command)
{
    if (!bfreeze)
        command();
    return false;
}

bool winWelcome::buttonKey(const QString &key, const std::function<bool()> &command)
{
    if (bfreeze)
        return true;
    return isActivationKey(key) && command();
}

bool winWelcome::clkStartSession_MouseDown(int, int) { return buttonDown([this] { HandleStartSessionPush(); }); }
bool winWelcome::clkStartSession_KeyDown(const QString &key)
{
    return buttonKey(key, [this] { return HandleStartSessionPush(); });
}
bool winWelcome::clkResumeSession_MouseDown(int, int) { return buttonDown([this] { HandleResumeSession(); }); }
bool winWelcome::clkResumeSession_KeyDown(const QString &key)
{
    return buttonKey(key, [this] { return HandleResumeSession(), true; });
}
bool winWelcome::clkLoanDaviders_MouseDown(int, int) { return buttonDown([this] { HandleLoanDaviders(); }); }
bool winWelcome::clkLoanDaviders_KeyDown(const QString &key)
{
    return buttonKey(key, [this] { return HandleLoanDaviders(), true; });
}
bool winWelcome::clkQuestionList_MouseDown(int, int)
{
    if (bfreeze)
        keepForScriptEnd(&winWelcome::_EditMySettings_Action);
    return buttonDown([this] { GoPreferences(false); });
}
bool winWelcome::clkQuestionList_KeyDown(const QString &key)
{
    if (bfreeze && isActivationKey(key))
        keepForScriptEnd(&winWelcome::_EditMySettings_Action);
    return buttonKey(key, [this] { return GoPreferences(false), true; });
}
bool winWelcome::StaticText2_MouseDown(int, int) { return buttonDown([this] { HandleChangeCourse_Push(); }); }

// ---- session start ---------------------------------------------------------------------

void winWelcome::tmrCheckSession_Action()
{
    if (!modGeneralFunctions::blnPlayAsSat || m_satelliteStarting || !visible())
        return;
    tmrCheckSession.setEnabled(false);
    const QString query = QStringLiteral("<InstCourseDetails><InstHdr ID=\"") + modGeneralFunctions::HtmlEncode(fw::trim(modGeneralFunctions::gSatInstCode))
                          + QStringLiteral("\"><Cd CourseName=\"") + modGeneralFunctions::HtmlEncode(fw::trim(modGeneralFunctions::gSatCourseName))
                          + QStringLiteral("\"/></InstHdr></InstCourseDetails>");
    const auto reply = web::WebVotingConfig::parse(fw::trim(modGeneralFunctions::CheckInSession(query)).toUtf8());
    if (!reply || !reply->root() || !reply->root()->hasAttribute(QStringLiteral("ID")) || !visible()) {
        tmrCheckSession.setEnabled(true); // not yet: asked again in a second
        return;
    }
    m_satelliteStarting = true;
    HandleStartSessionPush();
    m_satelliteStarting = false;
}

bool winWelcome::HandleStartSessionPush()
{
    return runStart([this] { return startSession(); });
}

bool winWelcome::startSession()
{
    if (modGeneralFunctions::blnPlayAsSat && !m_satelliteStarting)
        return false;
    App &app = App::instance();
    ProgramState &st = app.state();
    if (!st.blnSelfPacedRunning && link())
        link()->lastBase.reset();
    st.VoteType = QStringLiteral("Multiple");
    bfreeze = true;
    modGraphics::WhereAmIDisplayed(*this);
    if (fw::upper(prefText(QStringLiteral("RunBaseless"), QStringLiteral("FALSE"))) == QLatin1String("TRUE"))
        st.RunBaseless = true;
    if (prefBool(QStringLiteral("CheckFreqInUse"), true) && !st.RunBaseless)
        showSearchLabel();
    if (st.blnSelfPacedRunning) {
        Check_QuestionList();
        HandleSessionStart();
    } else {
        VTDWrapperRef base = lookForBase(true);
        if (!base && !st.RunBaseless) {
            hideSearchLabel();
            alertNoBase();
            // "Retry" came back with the base set up: the start goes on with it ("Quit" has
            // ended the program).
            if (link() && !link()->quiting)
                base = link()->lastBase;
        }
        if (base || st.RunBaseless) {
            if (!st.blnFreqChanged && !st.RunBaseless && link())
                link()->SetBaseFrequency(lookForBase(true));
            hideSearchLabel();
            if (!fw::trim(st.strDuplicateBase).isEmpty() && !st.RunBaseless) {
                st.strDuplicateBase.clear();
                if (askDuplicateBase(this)) {
                    bfreeze = false;
                    GoPreferences(false);
                    hideSearchLabel();
                    return false;
                }
            }
            Check_QuestionList();
            HandleSessionStart();
        }
    }
    st.blnFreqChanged = false;
    bfreeze = false;
    MenuBarWelcomeScreen::instance().setEnabled(true);
    return true;
}

void winWelcome::HandleSessionStart()
{
    App &app = App::instance();
    ProgramState &st = app.state();
    if (!st.blnSelfPacedRunning) {
        if (!lookForBase(true) && !st.RunBaseless) {
            clkStartSession->setFocus();
            return;
        }
        if (app.services.triggerEvent) {
            m_sessionStartScript = true;
            app.services.triggerEvent(QStringLiteral("SessionStart"), 0);
            m_sessionStartScript = false;
            if (carryOutKeptCommands())
                return;
        }
        modGeneralFunctions::tempDisableGO = false;
        if (fw::upper(fw::trim(prefText(QStringLiteral("EnableWebVoting"), QString()))) == QLatin1String("TRUE")
            && !modGeneralFunctions::blnPlayAsSat) {
            modGeneralFunctions::download_WebVotingConfig();
            if (!modGeneralFunctions::pingServer()) {
                if (prefBool(QStringLiteral("RunBaseless"), false)) {
                    DialogUtils::ShowMessage(QStringLiteral("Vottle GO Network Connection Error"), QString(), this,
                                             QStringLiteral("There was an error connecting to the network. Check your "
                                                            "connection then try again."),
                                             QString());
                    return;
                }
                if (DialogUtils::ShowMessageResult(
                        QStringLiteral("Vottle GO Network Connection Error"), QString(), this,
                        QStringLiteral("There was an error connecting to the network. If you continue, Vottle GO will "
                                       "be temporarily disabled for the session and only students with physical "
                                       "clickers may vote."),
                        QStringLiteral("Cancel"), QStringLiteral("Disable and Continue"), 0, QString(), QString())
                    != 1)
                    return;
                modGeneralFunctions::tempDisableGO = true;
            } else if (!modGeneralFunctions::matchCourseName(app.strCurrentCourseName)) {
                // The teacher cancelled the password prompt: that is what stopped the session,
                // not the settings.
                const bool noPassword = modGeneralFunctions::passwordDeclined();
                const QString cause = noPassword
                                          ? QStringLiteral("No password was given for your Vottle GO account, so the Vottle "
                                                           "GO session could not be started. Start the session again to "
                                                           "enter it")
                                          : QStringLiteral("There was an error initiating an Vottle GO session. Verify your "
                                                           "Vottle GO settings");
                if (prefBool(QStringLiteral("RunBaseless"), false)) {
                    const int answer = DialogUtils::ShowMessageResult(
                        QStringLiteral("Vottle GO Session Error"), QString(), this, cause + QStringLiteral(" or cancel."),
                        QStringLiteral("Cancel"), QStringLiteral("Settings"), 0, QString(), QStringLiteral("Settings"));
                    if (answer == 1)
                        GoPreferences(true);
                    return;
                }
                const int answer = DialogUtils::ShowMessageResult(
                    QStringLiteral("Vottle GO Session Error"), QString(), this,
                    cause
                        + QStringLiteral(" or temporarily disable Vottle GO and continue with the session. If you "
                                         "continue, only students with physical clickers may vote."),
                    QStringLiteral("Cancel"), QStringLiteral("Disable and Continue"), 0, QStringLiteral("Settings"),
                    QStringLiteral("Settings"));
                if (answer == 2)
                    GoPreferences(true);
                if (answer != 1)
                    return;
                modGeneralFunctions::tempDisableGO = true;
            } else if (!modGeneralFunctions::WsStartSession(modGeneralFunctions::sessionPayload(app.strCurrentCourseName))) {
                DialogUtils::ShowMessage(QStringLiteral("Vottle GO session error"), QStringLiteral("Vottle GO"), this,
                                         modGeneralFunctions::WsError, QString());
            }
        }
    }
    fw::ui::Window *bar = commandBar();
    if (!bar) {
        // Without a command bar there is nothing to hand over to: the start window stays.
        notAvailable(QStringLiteral("The command bar"));
        return;
    }
    clickedStart = true;
    close();
    handOver(bar);
}

// ---- the question-list offer -----------------------------------------------------------

void winWelcome::Check_QuestionList()
{
    App &app = App::instance();
    if (app.state().blnSelfPacedRunning)
        return;
    app.fiChosenQuestionList = fw::FolderItem();
    if (!prefBool(QStringLiteral("ShowQuestionListAlert"), true))
        return;
    const fw::FolderItem folder = app.RootFolder;
    if (folder.isNull() || !folder.isFolder())
        return;
    bool found = false;
    const QList<fw::FolderItem> entries = folder.items();
    for (int i = 0; i < entries.size() && !found; ++i) {
        const QString name = entries.at(i).name();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = fw::upper(fw::trim(dot >= 0 ? name.mid(dot + 1) : name));
        if (extension == QLatin1String("CSV") && modGraphics::isQuestionListFile(entries.at(i)))
            found = true;
        else
            fw::ui::doEvents(0);
    }
    if (!found)
        return;
    const fw::FolderItem config = folder.child(QStringLiteral("SessionData")).child(QStringLiteral("Config.csv"));
    const int answer = DialogUtils::ShowMessageResult(
        QStringLiteral("There is a Question List(s) available for this course. Would you like to open it now?"),
        QStringLiteral("Vottle"), this, QString(), QStringLiteral("No"), QStringLiteral("Yes"), 0,
        QStringLiteral("Don't ask me again"), QString());
    if (answer == 1) {
        Preferences::PrefsSaveSingleValueGivenFile(QStringLiteral("ShowQuestionListAlert"), QStringLiteral("True"), config);
        OpenFileDialog dialog;
        dialog.initialFolder = folder;
        dialog.promptText = QStringLiteral("You may choose to change the location\\name of the file if required");
        dialog.suggestedFileName = QStringLiteral("QuestionList.csv");
        dialog.title = QStringLiteral("Open Question List File:");
        dialog.filter = questionListTypes;
        app.fiChosenQuestionList = dialog.showModalWithin(this);
        if (!app.fiChosenQuestionList.isNull() && !modGraphics::isQuestionListFile(app.fiChosenQuestionList)) {
            showNotAQuestionList(app.fiChosenQuestionList, this);
            app.fiChosenQuestionList = fw::FolderItem();
        }
        app.FigureMaxPoints(app.fiChosenQuestionList);
    } else if (answer == 2) {
        Preferences::PrefsSaveSingleValueGivenFile(QStringLiteral("ShowQuestionListAlert"), QStringLiteral("False"),
                                                   config);
        Preferences::PrefsSave();
    } else {
        Preferences::PrefsSaveSingleValueGivenFile(QStringLiteral("ShowQuestionListAlert"), QStringLiteral("True"), config);
    }
}

bool winWelcome::vtGo_CheckForSPP()
{
    if (fw::upper(fw::trim(prefText(QStringLiteral("EnableWebVoting"), QString()))) != QLatin1String("TRUE"))
        return false;
    const int answer = DialogUtils::ShowMessageResult(
        QStringLiteral("Vottle GO Not Supported"), QString(), this,
        QStringLiteral("This version of Vottle does not support Vottle GO voting with Self-Paced Polling. If you "
                       "continue, Vottle GO will be temporarily disabled for the session and only students with "
                       "physical clickers may vote."),
        QStringLiteral("Cancel"), QStringLiteral("Disable and Continue"), 0, QString(), QString());
    if (answer != 1)
        return true;
    modGeneralFunctions::tempDisableGO = true;
    return false;
}

// ---- commands --------------------------------------------------------------------------

namespace {

// A last session whose file could not be read whole: resuming it replaces the file with what
// was read of it and the polls to come, so the teacher decides.
bool mayResumeDamagedSession(instructor::Lecture &session)
{
    MessageDialog d;
    d.icon = MessageDialog::Icon::Caution;
    d.title = QStringLiteral("Session File Damaged");
    d.message = QStringLiteral("The last session's file could not be read whole.");
    d.explanation = session.dataFile().name() + QStringLiteral(": ") + session.readDamage() + QStringLiteral("; ")
        + QString::number(session.pollCount()) + QStringLiteral(" question(s) and ")
        + QString::number(session.participantCount())
        + QStringLiteral(" student(s) of it were read. Resuming the session replaces the file with what was read and "
                         "the polls to come; Cancel leaves the file as it is.");
    d.actionButton.caption = QStringLiteral("Resume Anyway");
    d.cancelButton = {QStringLiteral("Cancel"), true, false, true};
    return d.showModal() == &d.actionButton;
}

} // namespace

void winWelcome::HandleResumeSession()
{
    runStart([this] { return resumeSession(), true; });
}

void winWelcome::resumeSession()
{
    if (modGeneralFunctions::blnPlayAsSat)
        return;
    WelcomeServices &s = services();
    std::unique_ptr<instructor::Lecture> session =
        s.context ? instructor::Lecture::mostRecentLecture(*s.context) : nullptr;
    auto notice = [this](const QString &title, const QString &message) {
        hide();
        MessageDialog d;
        d.icon = MessageDialog::Icon::Note;
        d.title = title;
        d.message = message;
        d.showModal();
        show();
    };
    if (!session) {
        notice(QString(), QStringLiteral("You cannot resume this session.\r\rYou have not yet run a polling session for "
                                         "this course.  \rClick OK and then click the Start Session button to \r begin "
                                         "a polling session."));
        return;
    }
    const fw::FolderItem logs = instructor::Lecture::lectureLogsFolder(*s.context);
    if (logs.child(session->lectureID() + QStringLiteral("-0.spp")).exists()) {
        notice(QStringLiteral("Resume Session Not Available"),
               QStringLiteral("The previous session used Self-Paced Polling and cannot be resumed."));
        return;
    }
    if (session->damagedFile()) {
        hide();
        const bool resume = mayResumeDamagedSession(*session);
        show();
        if (!resume)
            return;
    }
    session->pollIndex = session->pollCount() - 1;
    if (s.voting)
        s.voting->SetCurrentSession(std::move(session));
    HandleStartSessionPush();
}

void winWelcome::HandleLoanDaviders()
{
    WelcomeServices &s = services();
    if (!s.openLoanWindow || !s.openLoanWindow()) {
        if (!s.openLoanWindow)
            notAvailable(QStringLiteral("The remote registration window"));
        return;
    }
    hide();
}

void winWelcome::GoPreferences(bool webTab)
{
    if (modGeneralFunctions::blnPlayAsSat)
        return;
    WelcomeServices &s = services();
    if (!s.openSettings || !s.openSettings(webTab)) {
        if (!s.openSettings)
            notAvailable(QStringLiteral("The settings window"));
        return;
    }
    hide();
}

void winWelcome::HandleChangeCourse_Push()
{
    App &app = App::instance();
    hide();
    if (services().dropRoster)
        services().dropRoster();
    app.state().blnLogBase = false;
    dropResumedSession();
    // A question list chosen in this course is not the next course's.
    app.fiChosenQuestionList = fw::FolderItem();
    winDebugOptions &chooser = winDebugOptions::instance();
    modGraphics::MoveToCenter(chooser);
    app.WinDebugOptionsLeft = chooser.left();
    app.WinDebugOptionsTop = chooser.top();
    chooser.ChangeClassOriginal = lblCourse->text();
    chooser.cmdExit->setCaption(QStringLiteral("C&ancel"));
    chooser.loadClasses(lblCourse->text());
    if (chooser.bFireNew)
        chooser.NewCourse();
    chooser.runModal();
}

void winWelcome::dropResumedSession()
{
    Voting *voting = services().voting;
    if (!voting)
        return;
    if (instructor::Lecture *session = voting->CurrentSession(false)) {
        session->log.reset();
        session->logshort.reset();
        // A session made current by a Resume whose start then stopped holds nothing unsaved;
        // it belongs to the course being left and must not be continued in another.
        voting->SetCurrentSession(nullptr);
    }
}

bool winWelcome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StaticText2->widget()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            StaticText2_MouseDown(0, 0);
            return true;
        case QEvent::Enter:
            if (!bfreeze) {
                mouseCursor = MouseCursor::Finger;
                widget()->setCursor(Qt::PointingHandCursor);
            }
            break;
        case QEvent::Leave:
            button_MouseExit();
            break;
        default:
            break;
        }
    }
    return Window::eventFilter(watched, event);
}

// ---- menu handlers ---------------------------------------------------------------------

void winWelcome::AddMenuHandlers()
{
    const struct {
        const char *name;
        bool (winWelcome::*handler)();
    } table[] = {
        {"CourseChangeCourse", &winWelcome::_CourseChangeCourse_Action},
        {"CourseChooseCourse", &winWelcome::_CourseChooseCourse_Action},
        {"CourseNewCourse", &winWelcome::_CourseNewCourse_Action},
        {"CourseOpenRoster", &winWelcome::_CourseOpenRoster_Action},
        {"EditMySettings", &winWelcome::_EditMySettings_Action},
        {"FileOpenScorva", &winWelcome::_FileOpenScorva_Action},
        {"HelpCustomerSupport", &winWelcome::_HelpCustomerSupport_Action},
        {"HelpDownloads", &winWelcome::_HelpDownloads_Action},
        {"HelpVottleHelp", &winWelcome::_HelpVottleHelp_Action},
        {"HelpQuickStartGuide", &winWelcome::_HelpQuickStartGuide_Action},
        {"HelpUserGuide", &winWelcome::_HelpUserGuide_Action},
        {"HelpVideoTutorials", &winWelcome::_HelpVideoTutorials_Action},
        {"QuestionNewQuestionList", &winWelcome::_QuestionNewQuestionList_Action},
        {"QuestionOpenQuestionList", &winWelcome::_QuestionOpenQuestionList_Action},
        {"SelfPacedPollingStartSelfPacedPoll", &winWelcome::_SelfPacedPollingStartSelfPacedPoll_Action},
        {"SelfPacedTestingNewAnswerKey", &winWelcome::_SelfPacedTestingNewAnswerKey_Action},
        {"SelfPacedTestingOpenAnswerKey", &winWelcome::_SelfPacedTestingOpenAnswerKey_Action},
        {"SessionLoanDaviders", &winWelcome::_SessionLoanDaviders_Action},
        {"SessionResumeSession", &winWelcome::_SessionResumeSession_Action},
        {"SessionStartSession", &winWelcome::_SessionStartSession_Action},
    };
    for (const auto &entry : table) {
        auto handler = entry.handler;
        const bool keptDuringScript = handler == &winWelcome::_EditMySettings_Action
                                      || QByteArray(entry.name).startsWith("Help");
        // The guard of every command: nothing runs while a session start is under way, but
        // some are kept while its script runs.
        onMenu(QString::fromLatin1(entry.name), [this, handler, keptDuringScript] {
            if (!bfreeze)
                return (this->*handler)();
            if (keptDuringScript)
                keepForScriptEnd(handler);
            return true;
        });
    }
    StaticText2->widget()->installEventFilter(this);
}

void winWelcome::EnableMenuItems(MenuBar &bar)
{
    const bool baseless = prefBool(QStringLiteral("RunBaseless"), false);
    for (const char *name :
         {"SelfPacedPollingStartSelfPacedPoll", "SelfPacedTestingNewAnswerKey", "SelfPacedTestingOpenAnswerKey"})
        if (MenuItem *item = bar.find(QString::fromLatin1(name)))
            item->setEnabled(!baseless);
}

void winWelcome::keepForScriptEnd(bool (winWelcome::*handler)())
{
    if (m_sessionStartScript && std::find(m_keptCommands.begin(), m_keptCommands.end(), handler) == m_keptCommands.end())
        m_keptCommands.push_back(handler);
}

bool winWelcome::carryOutKeptCommands()
{
    const std::vector<bool (winWelcome::*)()> kept = std::exchange(m_keptCommands, {});
    bool settings = false;
    for (const auto handler : kept) {
        if (handler == &winWelcome::_EditMySettings_Action)
            settings = true;
        else
            (this->*handler)();
    }
    if (!settings)
        return false;
    GoPreferences(false);
    return true;
}

bool winWelcome::_SessionStartSession_Action()
{
    HandleStartSessionPush();
    return true;
}

bool winWelcome::_SessionResumeSession_Action()
{
    HandleResumeSession();
    return true;
}

bool winWelcome::_SessionLoanDaviders_Action()
{
    HandleLoanDaviders();
    return true;
}

bool winWelcome::_EditMySettings_Action()
{
    GoPreferences(false);
    return true;
}

bool winWelcome::_CourseChangeCourse_Action()
{
    HandleChangeCourse_Push();
    return true;
}

bool winWelcome::_CourseNewCourse_Action()
{
    winDebugOptions::instance().bFireNew = true;
    HandleChangeCourse_Push();
    return true;
}

bool winWelcome::_CourseChooseCourse_Action()
{
    App &app = App::instance();
    winDebugOptions &chooser = winDebugOptions::instance();
    app.WinDebugOptionsLeft = int(left() + (width() - chooser.width()) / 2.0);
    app.WinDebugOptionsTop = int(top() + (height() - chooser.height()) / 2.0);
    hide();
    // The course left keeps its registrations, as with Change Course.
    if (services().dropRoster)
        services().dropRoster();
    dropResumedSession();
    chooser.loadClasses(QString());
    chooser.runModal();
    if (app.bClassSelectionIsClosing || chooser.blnQuitNow || isClosed())
        return true;
    FireOnOpen();
    show();
    return true;
}

bool winWelcome::_CourseOpenRoster_Action()
{
    const QString name = StudentRoster::rosterFileName(
        StudentRoster::typeForSetting(prefText(QStringLiteral("CMS"), QStringLiteral("General"))));
    const fw::FolderItem root = App::instance().RootFolder;
    const fw::FolderItem file = root.isNull() ? fw::FolderItem() : root.child(name);
    if (!file.isNull() && file.exists()) {
        fw::launchDocument(file);
        return true;
    }
    DialogUtils::ShowMessage(QStringLiteral("Roster file not found"), QStringLiteral("Vottle"), this,
                             name + QStringLiteral(" file does not exist in your class folder"), QString());
    return true;
}

bool winWelcome::_FileOpenScorva_Action()
{
    const fw::FolderItem program = fw::places::installRoot().child(QStringLiteral("Scorva"));
    if (!program.exists()) {
        DialogUtils::ShowMessage(QStringLiteral("The gradebook program Scorva was not found."), QStringLiteral("Vottle"),
                                 this, QStringLiteral("It belongs in ") + fw::places::installRoot().path(), QString());
        return true;
    }
    (void)fw::startProgram(program, {});
    return true;
}

bool winWelcome::_HelpVottleHelp_Action()
{
    showHelp();
    return true;
}

bool winWelcome::_HelpUserGuide_Action()
{
    App::instance().LaunchDoc(QStringLiteral("User"));
    return true;
}

bool winWelcome::_HelpQuickStartGuide_Action()
{
    App::instance().LaunchDoc(QStringLiteral("Quick"));
    return true;
}

bool winWelcome::_HelpCustomerSupport_Action()
{
    App::instance().LaunchDoc(QStringLiteral("Support"));
    return true;
}

bool winWelcome::_HelpDownloads_Action()
{
    HelpLinks::openWebPage(App::instance().strDownloadURL, this);
    return true;
}

QString winWelcome::videoTutorialsUrl()
{
    // The maker's host is a setting: the same host as the support page.
    const QUrl support(App::instance().gStrOnlineSupport);
    QUrl url;
    url.setScheme(support.scheme().isEmpty() ? QStringLiteral("https") : support.scheme());
    url.setHost(support.host());
    url.setPath(QStringLiteral("/dnn/Support/OnlineTrainingTutorials/tabid/245/Default.aspx"));
    return url.toString();
}

bool winWelcome::_HelpVideoTutorials_Action()
{
    HelpLinks::openWebPage(videoTutorialsUrl(), this);
    return true;
}

bool winWelcome::_QuestionNewQuestionList_Action()
{
    App::instance().fiChosenQuestionList = fw::FolderItem();
    if (services().questionListEditor)
        services().questionListEditor();
    else
        notAvailable(QStringLiteral("The question list editor"));
    return true;
}

bool winWelcome::_QuestionOpenQuestionList_Action()
{
    App &app = App::instance();
    OpenFileDialog dialog;
    dialog.initialFolder = app.RootFolder;
    dialog.suggestedFileName = QStringLiteral("QuestionList.csv");
    dialog.title = QStringLiteral("Open Question List File:");
    dialog.filter = questionListTypes;
    const ScreenInfo main = screen(0);
    dialog.top = main.availableHeight / 2 - 200;
    dialog.left = main.availableWidth / 2 - 250;
    const fw::FolderItem chosen = dialog.showModalWithin(this);
    if (chosen.isNull())
        return true;
    app.fiChosenQuestionList = chosen;
    if (!modGraphics::isQuestionListFile(chosen)) {
        showNotAQuestionList(chosen, this);
        app.fiChosenQuestionList = fw::FolderItem();
        return true;
    }
    if (services().questionListEditor)
        services().questionListEditor();
    else
        notAvailable(QStringLiteral("The question list editor"));
    return true;
}

bool winWelcome::_SelfPacedTestingNewAnswerKey_Action()
{
    if (services().answerKeyEditor)
        services().answerKeyEditor();
    else
        notAvailable(QStringLiteral("The answer key editor"));
    return true;
}

bool winWelcome::_SelfPacedTestingOpenAnswerKey_Action()
{
    WelcomeServices &s = services();
    if (!s.loadAnswerKey) {
        notAvailable(QStringLiteral("The answer key editor"));
        return false;
    }
    if (!s.loadAnswerKey(this)) {
        if (s.closeAnswerKeyEditor)
            s.closeAnswerKeyEditor();
        return false;
    }
    if (s.answerKeyEditor)
        s.answerKeyEditor();
    return true;
}

bool winWelcome::_SelfPacedPollingStartSelfPacedPoll_Action()
{
    // The test's own steps may make a session current before its start (the base's vote
    // queue); a test cancelled or refused leaves none, as a stopped start does.
    return runStart([this] { return startSelfPaced(); });
}

bool winWelcome::startSelfPaced()
{
    App &app = App::instance();
    ProgramState &st = app.state();
    if (fw::upper(prefText(QStringLiteral("RunBaseless"), QStringLiteral("FALSE"))) == QLatin1String("TRUE"))
        st.RunBaseless = true;
    StaticText1->setVisible(true);
    refresh(true);
    const VTDWrapperRef base = lookForBase(true);
    if (!base) {
        StaticText1->setVisible(false);
        StaticText1->setAlignment(TextAlign::Left);
        refresh(true);
        alertNoBase();
        return true;
    }
    if (!fw::trim(st.strDuplicateBase).isEmpty()) {
        st.strDuplicateBase.clear();
        if (askDuplicateBase(this)) {
            GoPreferences(false);
            hideSearchLabel();
            return true;
        }
    }
    StaticText1->setVisible(false);
    refresh(true);
    if (vtGo_CheckForSPP())
        return true;
    WelcomeServices &s = services();
    if (!s.selfPacedSettings) {
        notAvailable(QStringLiteral("Self-paced polling"));
        return true;
    }
    clickedStart = true;
    s.selfPacedSettings();
    if (!s.context || !s.context->SelfPacedObject) {
        // No test was set up: the close box must end the program again.
        clickedStart = false;
        return true;
    }
    if (st.blnBaseIsLost) {
        (void)lookForBase(false);
        st.blnBaseIsLost = false;
    }
    if (s.context->SelfPacedObject->blnStartAsSoonAsPossible || (s.selfPacedStartNow && s.selfPacedStartNow()))
        return HandleStartSessionPush();
    clickedStart = false;
    return true;
}

// ---- the settings window's variant -----------------------------------------------------

namespace frmPrefsSessionStart {

void HandleResumeSession(fw::ui::Window *window, bool &bOpenedOnZeroQuestionsDoNotResume)
{
    if (modGeneralFunctions::blnPlayAsSat)
        return;
    const int before = handOvers();
    runStart([window, &bOpenedOnZeroQuestionsDoNotResume] {
        WelcomeServices &s = winWelcome::services();
        if (!bOpenedOnZeroQuestionsDoNotResume && s.context) {
            if (std::unique_ptr<instructor::Lecture> session = instructor::Lecture::mostRecentLecture(*s.context)) {
                if (session->damagedFile() && !mayResumeDamagedSession(*session))
                    return false;
                session->pollIndex = session->pollCount() - 1;
                if (s.voting)
                    s.voting->SetCurrentSession(std::move(session));
            }
        }
        bOpenedOnZeroQuestionsDoNotResume = false;
        return HandleStartSessionPush(window);
    });
    // A class taken up again from the settings window that did not start has no window left
    // to go on from (the command bar and the settings window have closed): the start window
    // comes back, where the teacher resumes it, starts another or ends the program.
    if (handOvers() == before && !(link() && link()->quiting)) {
        winWelcome &start = winWelcome::instance();
        start.show();
        start.activate();
    }
}

bool HandleStartSessionPush(fw::ui::Window *window)
{
    return runStart([window] {
        if (modGeneralFunctions::blnPlayAsSat)
            return false;
        ProgramState &st = App::instance().state();
        if (window)
            modGraphics::WhereAmIDisplayed(*window);
        if (fw::upper(prefText(QStringLiteral("RunBaseless"), QStringLiteral("FALSE"))) == QLatin1String("TRUE"))
            st.RunBaseless = true;
        if (lookForBase(true) || st.RunBaseless)
            HandleSessionStart(window);
        else
            alertNoBase(); // no window would be left: the teacher is told, as the start window does
        return true;
    });
}

void HandleSessionStart(fw::ui::Window *window)
{
    modGeneralFunctions::tempDisableGO = false;
    if (fw::upper(fw::trim(prefText(QStringLiteral("EnableWebVoting"), QString()))) == QLatin1String("TRUE")
        && !modGeneralFunctions::blnPlayAsSat) {
        if (!modGeneralFunctions::pingServer()) {
            if (DialogUtils::ShowMessageResult(
                    QStringLiteral("Vottle GO Network Connection Error"), QStringLiteral("Vottle"), window,
                    QStringLiteral("There was an error connecting to the network. If you continue, Vottle GO will be "
                                   "temporarily disabled for the session and only students with physical clickers "
                                   "may vote."),
                    QStringLiteral("Cancel"), QStringLiteral("Disable and Continue"), 0, QString(), QString())
                != 1)
                return;
            modGeneralFunctions::tempDisableGO = true;
        } else if (!modGeneralFunctions::WsStartSession(
                       modGeneralFunctions::sessionPayload(App::instance().strCurrentCourseName))) {
            DialogUtils::ShowMessage(QStringLiteral("Vottle GO session error"), QStringLiteral("Vottle GO"), window,
                                     modGeneralFunctions::WsError, QString());
        }
    }
    if (fw::ui::Window *bar = commandBar())
        handOver(bar);
}

} // namespace frmPrefsSessionStart
