// The login window: start-up and one instance, the checks before a login, each page's state,
// the gradebook's marker files, the automatic login, and the login thread with its saves,
// its locks and its errors.
#include "AppTestSupport.h"

#include "sync/app/MenuOptions.h"
#include "sync/app/winWhatisthis.h"

#include "tools/coursesystem-sim/CourseSystemSim.h"
#include "tools/testserver/TestCa.h"

#include "framework/io/IoFault.h"
#include "framework/io/Markers.h"
#include "framework/rt/NamedMutex.h"
#include "framework/testing/SystemReason.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

using namespace pontivo;
using namespace pontivo::testing;
using fw::ui::ScriptedAnswers;

namespace {

class LoginWindowTest : public PontivoFixture
{
public:
    QString programFile(const QString &name) const { return program.file(name); }
};

TEST_F(LoginWindowTest, ASecondInstanceSaysSoAndEndsWithoutAWindow)
{
    writeRegistry(entry("1", "MOODLE"));
    fw::NamedMutex running(QStringLiteral("Ridediveda"));
    ASSERT_TRUE(running.tryEnter());
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    start();
    EXPECT_FALSE(app->Event_Open());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message,
              "Pontivo is already running.  Only one instance of Pontivo can run at a time.");
    EXPECT_EQ(answers.shown()[0].title, "Pontivo");
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_EQ(app->openLoginWindow(), nullptr);
}

TEST_F(LoginWindowTest, StartUpTakesTheMutexReadsTheTimeOutAndFillsThePopup)
{
    writeConfig(QStringLiteral("LMS_ConnectionTimeOut=\"45\""));
    writeRegistry(entry("1", "MOODLE") + entry("  ", "SAKAI") + entry(" 3 ", "BB91"),
                  QStringLiteral("Last_Selected_Index=\"\" AutoLogin=\"False\""));
    startOpen();
    EXPECT_TRUE(app->Mutecks->isHeld());
    EXPECT_EQ(app->gLms_ConnectionTimeOut, 45);
    EXPECT_TRUE(data.path().isEmpty() == false && QFileInfo::exists(data.file("SessionData")));
    winLogin &w = login();
    ASSERT_EQ(w.cmbCMS->listCount(), 2);
    EXPECT_EQ(w.cmbCMS->rowTag(1), "3");
    EXPECT_EQ(w.cmbCMS->listIndex(), 0); // an empty remembered index counts as 0
    EXPECT_EQ(app->state().CmsID, "1");
    EXPECT_TRUE(w.lblmsg->text().isEmpty());
    EXPECT_FALSE(w.Timer1.isEnabled());
    EXPECT_FALSE(w.Pgw->visible());
    EXPECT_EQ(w.title(), "Pontivo");
    EXPECT_FALSE(w.closeBox());
    EXPECT_FALSE(w.resizable());
    EXPECT_TRUE(w.cmdLogin->isDefault());
    EXPECT_FALSE(w.cmdCancel->isCancel());
    ASSERT_NE(MenuOptions::instance().find(QStringLiteral("mnuOptions")), nullptr);
    EXPECT_TRUE(MenuOptions::instance().find(QStringLiteral("FileQuit"))->kind() == fw::ui::MenuItem::Kind::Quit);
}

// An unreadable settings file, the entries' or the options': the store's message names it,
// the login window still opens, and the file is left as it was.
struct UnreadableCase
{
    const char *file;
    const char *how; // "malformed" or "folder" (a folder where the file should be)
};

class UnreadableSettingsTest : public LoginWindowTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableSettingsTest, IsToldNamingTheFileAndTheWindowStillOpens)
{
    const UnreadableCase c = GetParam();
    const QString name = QString::fromLatin1(c.file);
    writeRegistry(entry("1", "MOODLE"));
    QFile::remove(program.file(name));
    const QByteArray broken = name == "Config.xml" ? "<Config LMS_ConnectionTimeOut=" : "<Root><CmsInfo";
    if (QByteArray(c.how) == "folder")
        ASSERT_TRUE(QDir().mkpath(program.file(name)));
    else
        program.write(name, broken);
    ScriptedAnswers answers;
    for (int i = 0; i < 4; ++i)
        answers.then(QStringLiteral("OK"));
    startOpen();
    ASSERT_FALSE(answers.shown().empty());
    EXPECT_TRUE(answers.shown()[0].message.contains(program.file(name))) << answers.shown()[0].message.toStdString();
    int naming = 0;
    for (const auto &shown : answers.shown())
        naming += shown.message.contains(name) ? 1 : 0;
    EXPECT_EQ(naming, 1) << "told once";
    ASSERT_NE(app->openLoginWindow(), nullptr);
    EXPECT_TRUE(app->openLoginWindow()->visible());
    if (QByteArray(c.how) == "folder")
        EXPECT_TRUE(QFileInfo(program.file(name)).isDir());
    else
        EXPECT_EQ(program.read(name), broken);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableSettingsTest,
                         ::testing::Values(UnreadableCase{"Pontivo.xml", "malformed"}, UnreadableCase{"Pontivo.xml", "folder"},
                                           UnreadableCase{"Config.xml", "malformed"}, UnreadableCase{"Config.xml", "folder"}),
                         [](const ::testing::TestParamInfo<UnreadableCase> &info) {
                             return QString::fromLatin1(info.param.file).section(u'.', 0, 0).toStdString() + "_"
                                 + info.param.how;
                         });

// The windows have no close button, but a window manager may still close them: the program
// must not go on without a window, holding its one-instance lock. Closing the last window
// quits as "Cancel" does; closing one while another stands does not.
TEST_F(LoginWindowTest, ClosingTheLastWindowQuitsTheProgram)
{
    writeRegistry(entry("1", "MOODLE"));
    startOpen();
    (void)app->whatIsThisWin();
    ASSERT_NE(app->openLoginWindow(), nullptr);
    login().close();
    EXPECT_TRUE(quits.isEmpty()) << "the help window still stands";
    for (fw::ui::Window *w : fw::ui::Window::windows())
        if (w->visible())
            w->close();
    EXPECT_EQ(quits, QList<int>{0});
}

TEST_F(LoginWindowTest, NoEntriesLeaveThePopupAndLogInDisabled)
{
    writeRegistry(QString());
    startOpen();
    EXPECT_FALSE(login().cmbCMS->enabled());
    EXPECT_FALSE(login().cmdLogin->enabled());
}

// Each kind of entry shows its page and its fields' state.
TEST_F(LoginWindowTest, EachTypeShowsItsPage)
{
    struct Case
    {
        const char *type;
        const char *activate; // ActivateSSO of "Config.xml"
        int page;
        bool passwordEnabled;
        bool keyShown;
    };
    const Case cases[] = {
        {"MOODLE", "", 0, true, false},       {"BB91", "BB91", 0, false, true},
        {"sakai", " Sakai ", 0, false, true}, {" canvas ", "", 1, true, false},
        {"D2L", "", 2, true, false},          {"WHATEVER", "WHATEVER", 0, false, true},
        {"", "", 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        writeConfig(QStringLiteral("ActivateSSO=\"%1\"").arg(c.activate));
        writeRegistry(entry("1", c.type, QStringLiteral("ssoKey=\"%1\"").arg(ModXML::encode76("shared"))));
        startOpen();
        winLogin &w = login();
        EXPECT_EQ(w.PagePanel1->value(), c.page);
        if (c.page == 0) {
            EXPECT_EQ(w.txtPassword->enabled(), c.passwordEnabled);
            EXPECT_EQ(w.txtSSOKey->visible(), c.keyShown);
            EXPECT_EQ(w.lblWhatIsThis->enabled(), c.keyShown);
            EXPECT_EQ(w.txtPassword->password(), c.passwordEnabled);
            if (!c.passwordEnabled) {
                EXPECT_EQ(w.txtPassword->text(), winLogin::kSsoPasswordText);
            }
        }
        app.reset();
    }
}

TEST_F(LoginWindowTest, ASavedCanvasTokenShowsTheHintAndTheTokenFieldIsMasked)
{
    writeRegistry(entry("1", "MOODLE") + entry("2", "CANVAS", QStringLiteral("ssoKey=\"%1\"").arg(ModXML::encode76("tok"))));
    startOpen();
    winLogin &w = login();
    EXPECT_TRUE(w.txtAuthToken->password());
    w.cmbCMS->setListIndex(1);
    EXPECT_EQ(w.PagePanel1->value(), 1);
    EXPECT_EQ(w.txtAuthToken->text(), winLogin::kTokenHint);
    EXPECT_FALSE(w.txtAuthToken->password());
    EXPECT_FALSE(w.txtAuthToken->enabled());
    EXPECT_EQ(app->state().strAdminSSOKey, "tok");
    EXPECT_EQ(app->state().gCmsType, "CANVAS");
}

// The checks before a login: the first failing one is told, with its focus.
TEST_F(LoginWindowTest, ValidateReportsTheFirstFailingCheck)
{
    struct Case
    {
        const char *name;
        QString type;
        QString activate;
        std::function<void(LoginWindowTest &)> prepare;
        std::function<void(winLogin &)> fill;
        QString message; // empty: the login starts
        QString explanation;
    };
    auto none = [](LoginWindowTest &) {};
    auto noFill = [](winLogin &) {};
    auto credentials = [](const QString &user, const QString &password, const QString &key = {}) {
        return [=](winLogin &w) {
            w.txtUsername->setText(user);
            if (w.txtPassword->enabled())
                w.txtPassword->setText(password);
            w.txtSSOKey->setText(key);
        };
    };
    const Case cases[] = {
        {"everything missing", "MOODLE", "",
         [](LoginWindowTest &f) {
             QFile::remove(f.programFile("Vottle"));
             QFile::remove(f.programFile("Scorva"));
             QFile::remove(f.programFile("Config.xml"));
         },
         noFill, "Vottle not found", "Please verify '"},
        {"gradebook missing", "MOODLE", "", [](LoginWindowTest &f) { QFile::remove(f.programFile("Scorva")); }, noFill,
         "Scorva not found", "Please verify if '"},
        {"registry missing", "MOODLE", "", [](LoginWindowTest &f) { QFile::remove(f.programFile("Pontivo.xml")); },
         noFill, "LMS Defination file not found", "Pontivo.xml file does not exist in '"},
        {"options missing", "MOODLE", "", [](LoginWindowTest &f) { QFile::remove(f.programFile("Config.xml")); },
         noFill, "LMS Defination file not found", "Config.xml file does not exist in '"},
        {"blank user", "MOODLE", "", none, credentials("   ", "pw"), "Username cannot be blank.",
         "Please enter instructor username and then try again."},
        {"blank password", "BB70", "", none, credentials("me", "  "), "Password cannot be blank.",
         "Please enter instructor password and then try again."},
        {"password login", "BB70", "", none, credentials("me", "pw"), "", ""},
        {"sso blank user", "MOODLE", "MOODLE", none, credentials("", "", "k"), "Username cannot be blank",
         "Username required to log into the LMS server"},
        {"sso blank key", "SAKAI", "SAKAI", none, credentials("me", "", " "), "SSO Key cannot be blank",
         "SSO Key is required to log into the LMS server"},
        {"sso key not needed", "BB91", "BB91", none, credentials("me", "", ""), "", ""},
        {"canvas id", "CANVAS", "", none, noFill, "Email ID cannot be blank.",
         "Please enter instructor Email ID and then try again."},
        {"canvas token", "CANVAS", "", none, [](winLogin &w) { w.txtCanvasUsername->setText("me@x"); },
         "Authentication Token cannot be blank.", "Please enter Authentication Token and then try again."},
        {"canvas key", "CANVAS", "", none,
         [](winLogin &w) {
             w.txtCanvasUsername->setText("me@x");
             w.txtAuthToken->setText("t");
         },
         "Security Key cannot be blank.", "Please enter Security Key and then try again."},
        {"desire2learn", "D2L", "", none, noFill, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(QStringLiteral("ActivateSSO=\"%1\"").arg(c.activate));
        // (a Canvas entry's shared key is its saved token)
        writeRegistry(entry("1", c.type,
                            c.type == "CANVAS" ? QString()
                                               : QStringLiteral("ssoKey=\"%1\"").arg(ModXML::encode76("shared"))));
        program.write(QStringLiteral("Vottle"), "");
        program.write(QStringLiteral("Scorva"), "");
        startOpen();
        winLogin &w = login();
        c.prepare(*this);
        c.fill(w);
        cms.authenticate = [] { return false; };
        ScriptedAnswers answers;
        answers.then(QStringLiteral("OK"));
        w.cmdLogin->push();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(runUntil([&] { return cms.authenticateCalls > 0; }));
        } else {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].message, c.message);
            EXPECT_TRUE(answers.shown()[0].explanation.startsWith(c.explanation)) << answers.shown()[0].explanation.toStdString();
            EXPECT_TRUE(w.cmdLogin->enabled());
        }
        runUntil([&] { return !w.thLogin.isRunning(); });
        app.reset();
        cms.authenticateCalls = 0;
        writeConfig(QString());
    }
}

TEST_F(LoginWindowTest, TheSaveBoxesAreCoupledOneWayEach)
{
    writeRegistry(entry("1", "MOODLE"));
    startOpen();
    winLogin &w = login();
    EXPECT_TRUE(w.chkPassword->value());
    w.chkAutoLogin->setValue(false);
    w.chkPassword->setValue(false);
    w.chkAutoLogin->setValue(true);
    EXPECT_TRUE(w.chkPassword->value());
    w.chkPassword->setValue(false);
    EXPECT_FALSE(w.chkAutoLogin->value());
}

// "Save my login credentials" cleared at a login stays cleared at the next start, and ticked
// again it comes back ticked; a Desire2Learn entry whose user ID and key are kept shows it
// ticked; an installation that hides the box changes nothing of the choice.
TEST_F(LoginWindowTest, TheSaveBoxStartsAsTheLastLoginLeftIt)
{
    writeRegistry(entry("1", "MOODLE") + entry("2", "D2L"));
    cms.authenticate = [] { return true; };
    cms.getCourses = [this](const QString &) {
        app->courseWindow()->addCourse("Biology", "b1");
        return true;
    };
    const auto logInWithTheBox = [&](bool ticked) {
        startOpen();
        winLogin &w = login();
        w.cmbCMS->setListIndex(0);
        w.txtUsername->setText("teacher");
        w.txtPassword->setText("secret");
        w.chkPassword->setValue(ticked);
        w.cmdLogin->push();
        ASSERT_TRUE(runUntil([&] { return app->openLoginWindow() == nullptr; }));
        app.reset();
    };
    const auto boxAtTheNextStart = [&] {
        startOpen();
        const bool ticked = login().chkPassword->value();
        app.reset();
        return ticked;
    };
    logInWithTheBox(false);
    EXPECT_FALSE(boxAtTheNextStart());
    EXPECT_FALSE(boxAtTheNextStart()); // a start without a login keeps it
    logInWithTheBox(true);
    EXPECT_TRUE(boxAtTheNextStart());

    // Hidden by the installation for one login, then offered again: as the teacher left it.
    logInWithTheBox(false);
    writeConfig(QStringLiteral("ShowSavePasswordOption=\"FALSE\""));
    logInWithTheBox(false);
    writeConfig(QString());
    EXPECT_FALSE(boxAtTheNextStart());
    logInWithTheBox(true);
    writeConfig(QStringLiteral("ShowSavePasswordOption=\"FALSE\""));
    logInWithTheBox(false);
    writeConfig(QString());
    EXPECT_TRUE(boxAtTheNextStart());

    // Cleared, then the start opens on a Desire2Learn entry whose user ID and key are kept.
    logInWithTheBox(false);
    start();
    ASSERT_TRUE(app->settings().Save_D2L_Userid(QStringLiteral("u-1"), QStringLiteral("2")).ok());
    ASSERT_TRUE(app->settings().Save_D2L_Userkey(QStringLiteral("k-1"), QStringLiteral("2")).ok());
    ASSERT_TRUE(app->settings().SaveSelectedIndex(1).ok());
    app.reset();
    EXPECT_TRUE(boxAtTheNextStart());
}

TEST_F(LoginWindowTest, ForbiddenSavedLoginsHideBothBoxesAndClearAutoLogin)
{
    writeConfig(QStringLiteral("ShowSavePasswordOption=\" false \""));
    writeRegistry(entry("1", "MOODLE"), QStringLiteral("Last_Selected_Index=\"0\" AutoLogin=\"True\""));
    startOpen();
    EXPECT_FALSE(login().chkPassword->visible());
    EXPECT_FALSE(login().chkAutoLogin->value());
    EXPECT_FALSE(login().Timer1.isEnabled());
    EXPECT_FALSE(app->settings().FetchAutoLogin());
}

TEST_F(LoginWindowTest, TheGradebooksMarkersChooseTheActionOnce)
{
    writeRegistry(entry("1", "MOODLE"));
    ASSERT_TRUE(fw::markers::create(QStringLiteral("Roster.socket")).ok());
    ASSERT_TRUE(fw::markers::create(QStringLiteral("UploadGrades.socket")).ok());
    startOpen();
    EXPECT_TRUE(app->state().blnShowDownloadRoster);
    EXPECT_FALSE(app->state().blnShowUploadGrades);
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("Roster.socket")));
    EXPECT_TRUE(fw::markers::exists(QStringLiteral("UploadGrades.socket")));
    app.reset();

    // A Desire2Learn entry leaves the markers alone.
    writeRegistry(entry("1", "D2L"));
    startOpen();
    EXPECT_TRUE(fw::markers::exists(QStringLiteral("UploadGrades.socket")));
}

TEST_F(LoginWindowTest, AutoLoginLogsInOnceUnlessTheUserJustLoggedOut)
{
    writeRegistry(entry("1", "MOODLE", QStringLiteral("UserName=\"me\"")),
                  QStringLiteral("Last_Selected_Index=\"0\" AutoLogin=\"True\""));
    ASSERT_TRUE(app == nullptr);
    start();
    app->state().blnLoggedOut = true;
    ASSERT_TRUE(app->Event_Open());
    EXPECT_TRUE(login().chkAutoLogin->value());
    EXPECT_FALSE(login().Timer1.isEnabled());
    EXPECT_FALSE(app->state().blnLoggedOut);
    app.reset();

    startOpen();
    winLogin &w = login();
    EXPECT_TRUE(w.Timer1.isEnabled());
    w.txtPassword->setText("pw");
    cms.getCourses = [this](const QString &) {
        app->courseWindow()->addCourse("Course", "c1");
        return true;
    };
    clock.advance(1000);
    EXPECT_TRUE(runUntil([&] { return app->openLoginWindow() == nullptr; }));
    EXPECT_EQ(cms.authenticateCalls, 1);
    clock.advance(3000);
    fw::doEvents();
    EXPECT_EQ(cms.authenticateCalls, 1);
}

TEST_F(LoginWindowTest, AnAcceptedLoginSavesWhatWasTypedWhenItStartedAndOpensTheCourses)
{
    writeRegistry(entry("1", "MOODLE") + entry("2", "BB70"));
    startOpen();
    winLogin &w = login();
    w.txtUsername->setText(" teacher ");
    w.txtPassword->setText("secret");
    bool lockedDuringLogin = false;
    cms.authenticate = [&] {
        lockedDuringLogin = !w.cmbCMS->enabled() && !w.txtUsername->enabled() && !w.txtPassword->enabled();
        // Whatever happens to the window now is not what is saved.
        w.txtUsername->setText("someone else");
        fw::yield();
        return true;
    };
    cms.getCourses = [this](const QString &) {
        app->courseWindow()->addCourse("Biology && Chemistry", "b1");
        return true;
    };
    w.cmdLogin->push();
    ASSERT_TRUE(runUntil([&] { return app->openLoginWindow() == nullptr; }));
    EXPECT_TRUE(lockedDuringLogin);
    EXPECT_EQ(cms.passwords, QStringList{"secret"});
    EXPECT_EQ(app->settings().FetchUserName("1"), "teacher");
    EXPECT_EQ(app->settings().FetchPassword("1"), "secret");
    EXPECT_EQ(app->settings().FetchUserName("2"), "");
    EXPECT_EQ(app->state().gCmsDescription, "Entry 1");
    EXPECT_FALSE(app->state().blnLoginProcess);
    ASSERT_NE(app->openGradesWindow(), nullptr);
    EXPECT_EQ(app->openGradesWindow()->cmbCourse->text(), "Biology && Chemistry");
}

// A login kept by request that the secret store does not take (none answers, or the teacher
// cancels its prompt): the teacher is told once, naming why, the login goes on, and the file
// holds no password.
struct UnkeptCase
{
    const char *name;
    const char *type;
    bool storeAnswers; // false: no store; true: its prompt is cancelled
    const char *explanation;
};

class UnkeptLoginTest : public LoginWindowTest, public ::testing::WithParamInterface<UnkeptCase>
{
};

TEST_P(UnkeptLoginTest, IsToldWhyAndTheLoginGoesOn)
{
    const UnkeptCase c = GetParam();
    writeRegistry(entry("1", QString::fromLatin1(c.type)));
    secrets.setAvailable(c.storeAnswers);
    secrets.setCancelsPrompts(c.storeAnswers);
    startOpen();
    winLogin &w = login();
    w.txtUsername->setText("teacher");
    w.txtPassword->setText("secret");
    w.txtCanvasUsername->setText("me@x");
    w.txtAuthToken->setText("typed token");
    w.txtCanvasSecurityKey->setText("secret");
    ASSERT_TRUE(w.chkPassword->value());
    cms.authenticate = [] { return true; };
    cms.getCourses = [this](const QString &) {
        app->courseWindow()->addCourse("Biology", "b1");
        return true;
    };
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    w.cmdLogin->push();
    ASSERT_TRUE(runUntil([&] { return app->openLoginWindow() == nullptr; }));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Your login could not be saved.");
    EXPECT_EQ(answers.shown()[0].explanation, QString::fromUtf8(c.explanation));
    EXPECT_EQ(app->settings().FetchPassword("1"), "");
    EXPECT_EQ(app->settings().FetchSSOKey("1"), "");
    EXPECT_FALSE(program.read(QStringLiteral("Pontivo.xml")).contains("secret"));
    ASSERT_NE(app->openGradesWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, UnkeptLoginTest,
    ::testing::Values(UnkeptCase{"NoStore", "MOODLE", false,
                                 "Your password or key could not be kept on this computer (no secret store answered): you "
                                 "will be asked for it again next time."},
                      UnkeptCase{"PromptCancelled", "MOODLE", true,
                                 "Your password or key could not be kept on this computer (the secret store's prompt was "
                                 "cancelled): you will be asked for it again next time."},
                      UnkeptCase{"CanvasPromptCancelled", "CANVAS", true,
                                 "Your password or key could not be kept on this computer (the secret store's prompt was "
                                 "cancelled): you will be asked for it again next time."}),
    [](const ::testing::TestParamInfo<UnkeptCase> &info) { return std::string(info.param.name); });

TEST_F(LoginWindowTest, ALoginWhoseSettingsCannotBeWrittenSaysSoOnceAndGoesOn)
{
    // Kept or forgotten, the login's choices go into "Pontivo.xml", here on a full disk.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        writeRegistry(entry("1", "MOODLE"));
        const QByteArray before = program.read(QStringLiteral("Pontivo.xml"));
        startOpen();
        winLogin &w = login();
        w.txtUsername->setText("teacher");
        w.txtPassword->setText("secret");
        w.chkPassword->setValue(keep);
        cms.getCourses = [this](const QString &) {
            app->courseWindow()->addCourse("Biology", "b1");
            return true;
        };
        const fw::ScopedIoFault noRoom(fw::FolderItem(programFile(QStringLiteral("Pontivo.xml"))), fw::IoFault::Write, ENOSPC);
        ScriptedAnswers answers;
        answers.then(QStringLiteral("OK"));
        w.cmdLogin->push();
        ASSERT_TRUE(runUntil([&] { return app->openLoginWindow() == nullptr; }));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, "Your login settings could not be saved.");
        EXPECT_EQ(answers.shown()[0].explanation,
                  QStringLiteral("Cannot write %1: %2. The next login starts from the settings kept before.")
                      .arg(programFile(QStringLiteral("Pontivo.xml")), fw::testing::systemReason(ENOSPC)));
        EXPECT_EQ(program.read(QStringLiteral("Pontivo.xml")), before);
        EXPECT_NE(app->openGradesWindow(), nullptr);
        app.reset();
    }
}

TEST_F(LoginWindowTest, AnUntickedCanvasLoginForgetsTheLoginAndTheKey)
{
    writeRegistry(entry("1", "CANVAS"));
    startOpen();
    ASSERT_TRUE(app->settings().SaveInstructorSSOKey("old key", "1").ok());
    winLogin &w = login();
    w.txtCanvasUsername->setText("me@x");
    w.txtAuthToken->setText("typed token");
    w.txtCanvasSecurityKey->setText("key");
    w.chkPassword->setValue(false);
    cms.getCourses = [](const QString &) { return false; };
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    w.cmdLogin->push();
    ASSERT_TRUE(runUntil([&] { return !w.thLogin.isRunning(); }));
    EXPECT_EQ(app->state().strAdminSSOKey, "typed token");
    EXPECT_EQ(app->settings().FetchSSOKey("1"), "");
    EXPECT_EQ(app->settings().FetchUserName("1"), "");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "No courses found for :");
    EXPECT_TRUE(w.cmdLogin->enabled());
    EXPECT_TRUE(w.cmbCMS->enabled());
}

TEST_F(LoginWindowTest, ARefusalOrAnErrorGivesTheWindowBack)
{
    struct Case
    {
        const char *name;
        std::function<bool(ModGeneralDeclarations &)> authenticate;
        QString message;
        QString explanation;
    };
    const Case cases[] = {
        {"refused with a reason",
         [](ModGeneralDeclarations &s) {
             s.strCMSError = " Invalid user ";
             return false;
         },
         "Login Error", "Invalid user"},
        {"refused", [](ModGeneralDeclarations &) { return false; }, "Validation Error",
         "There was a problem validating the information provided. Please check your entries and try again."},
        {"an error", [](ModGeneralDeclarations &) -> bool { throw std::runtime_error("<b>bad answer</b>"); },
         "Login Error", "<b>bad answer</b>"},
    };
    writeRegistry(entry("1", "MOODLE"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOpen();
        winLogin &w = login();
        w.txtUsername->setText("me");
        w.txtPassword->setText("pw");
        cms.authenticate = [&] { return c.authenticate(app->state()); };
        ScriptedAnswers answers;
        answers.then(QStringLiteral("OK"));
        w.cmdLogin->push();
        ASSERT_TRUE(runUntil([&] { return !w.thLogin.isRunning(); }));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, c.message);
        EXPECT_EQ(answers.shown()[0].explanation, c.explanation);
        EXPECT_TRUE(w.cmdLogin->enabled());
        EXPECT_TRUE(w.cmbCMS->enabled());
        EXPECT_FALSE(w.Pgw->visible());
        EXPECT_TRUE(app->state().strCMSError.isEmpty());
        EXPECT_FALSE(app->state().blnLoginProcess);
        EXPECT_EQ(app->settings().FetchUserName("1"), "");
        app.reset();
    }
}

// The program's own course-system code against the simulated campus: a Moodle teacher's
// password login lists the courses, the login window closes and the course window stays.
TEST_F(LoginWindowTest, ATeacherLogsInToTheSimulatedCampus)
{
    testserver::TestCa ca(QStringLiteral("test CA"));
    coursesim::CourseSystemSim sim(ca);
    ASSERT_TRUE(sim.start());
    const QByteArray oldCa = qgetenv("PONTIVO_CA_FILE");
    qputenv("PONTIVO_CA_FILE", ca.writeCertificate(data.path()).toUtf8());
    writeRegistry(QStringLiteral("<CMS Key=\"1\" Desc=\"Moodle\" URL=\"%1\" Type=\"MOODLE\"/>").arg(sim.systemUrl("MOODLE")));
    App::Hooks h;
    h.programFolder = fw::FolderItem(program.path());
    h.baseFolder = fw::FolderItem(data.path());
    h.secrets = &secrets;
    h.quit = [this](int code) { quits << code; };
    App real(std::move(h));
    ASSERT_TRUE(real.Event_Open());
    winLogin &w = real.loginWin();
    w.txtUsername->setText("mteacher");
    w.txtPassword->setText("m-pass");
    ScriptedAnswers answers;
    w.cmdLogin->push();
    const bool closed = runUntil([&] { return real.openLoginWindow() == nullptr || !answers.shown().empty(); });
    qputenv("PONTIVO_CA_FILE", oldCa);
    ASSERT_TRUE(closed);
    ASSERT_TRUE(answers.shown().empty()) << answers.shown()[0].message.toStdString() << ": "
                                         << answers.shown()[0].explanation.toStdString();
    ASSERT_NE(real.openGradesWindow(), nullptr);
    EXPECT_GT(real.openGradesWindow()->courseCount(), 0);
    EXPECT_FALSE(real.openGradesWindow()->cmbCourse->text().isEmpty());
    EXPECT_EQ(real.settings().FetchUserName("1"), "mteacher");

    // Import Roster goes to the course system's own download, not to a seam.
    data.write(QStringLiteral("Classes/Options.csv"), "\"SelectedClass\",\"Physics 101\"\r\n");
    QDir(data.path()).mkpath(QStringLiteral("Classes/Physics 101"));
    winGrades &g = *real.openGradesWindow();
    sim.clearRequests();
    ScriptedAnswers later;
    for (int i = 0; i < 4; ++i)
        later.then(QStringLiteral("OK"));
    g.cmdImportRoster->push();
    ASSERT_TRUE(runUntil([&] { return !g.actionRunning(); }));
    for (const auto &shown : later.shown())
        EXPECT_NE(shown.message, "The roster download is not available yet.");
    bool asked = false;
    for (const auto &request : sim.requests())
        asked = asked || request.path.startsWith("/moodle/blocks/Vottle/rest.php/students/");
    EXPECT_TRUE(asked);
}

TEST_F(LoginWindowTest, HelpLabelsExplainAndTheHelpWindowPicksItsPage)
{
    writeRegistry(entry("1", "CANVAS"));
    startOpen();
    winLogin &w = login();
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK")).then(QStringLiteral("OK")).then(QStringLiteral("OK"));
    w.lblWhatIsThisLoginID_Canvas->click();
    w.lblWhatIsThis_Canvas->click();
    w.lblChangeSSO->click();
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].message, "Your Login ID");
    EXPECT_EQ(answers.shown()[0].title, "Pontivo");
    EXPECT_EQ(answers.shown()[2].title, "");
    EXPECT_TRUE(answers.shown()[2].explanation.contains("\"Vottle Security Key\""));

    const std::pair<const char *, int> pages[] = {{" moodle ", 1}, {"BB91", 2}, {"BB70", 0}, {"", 0}};
    for (const auto &[type, page] : pages) {
        app->state().gCmsType = type;
        winWhatisthis &help = app->whatIsThisWin();
        EXPECT_EQ(help.PagePanel1->value(), page) << type;
        EXPECT_FALSE(help.Canvas1->backdrop().isNull());
        help.cmdOK->push();
        EXPECT_TRUE(help.isClosed());
    }
}

} // namespace
