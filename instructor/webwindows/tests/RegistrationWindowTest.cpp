// The account window against the simulated service: it opens with the saved account's
// details, Lookup lists the schools decoded once, and Submit registers the course.
#include "instructor/app/tests/ShellTestSupport.h"

#include "framework/crypto/SecretStore.h"
#include "framework/ui/Controls.h"
#include "common/ui/DialogUtils.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/RadioButton.h"
#include "instructor/web/WebClient.h"
#include "instructor/webwindows/frmInstructorRegistration.h"
#include "instructor/webwindows/winGoPassword.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace fw::ui;
namespace mg = modGeneralFunctions;
using websim::WebPollingSim;

namespace {

// Each test starts with a running simulator, a client with no saved account, and a course
// configuration whose web voting switch is off. Tests save an account themselves when they need
// one.
struct RegistrationWindowTest : ::testing::Test {
    RegistrationWindowTest() : sim(testserver::sharedTestCa().ca, websim::Store::sample(0)) {}
    void SetUp() override
    {
        env = std::make_unique<ShellEnv>();
        ASSERT_TRUE(sim.start());
        ASSERT_FALSE(sim.writeSetup(env->dir.path()).isEmpty());
        (void)0;
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(env->dir.path()), web::ConfigProfile::instructor(), &store),
                                                 mg::WebClientContext{}, testserver::sharedTestCa().caFile);
        // Sends the client's own messages through the ordinary message window, where
        // ScriptedAnswers can record and answer them. The title "Vottle" that the lookup test
        // expects is set here.
        client->context().showMessage = [](const QString &m, const QString &e) { DialogUtils::ShowMessage(m, QStringLiteral("Vottle"), nullptr, e); };
        mg::setClient(client.get());
        config = env->dir.file("Config.csv");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts as FALSE so that a successful Submit shows up as a change in the file. The file
        // is closed when f goes out of scope at the end of SetUp.
        f.write("\"EnableWebVoting\",\"FALSE\"\r\n");
    }
    void TearDown() override
    {
        mg::setClient(nullptr);
        // Ends the shell here, while the simulator, the store and the client still exist; left to
        // the member order it would go last.
        env.reset();
    }

    std::unique_ptr<ShellEnv> env;
    WebPollingSim sim;
    fw::crypto::MemorySecretStore store;
    std::unique_ptr<mg::WebClient> client;
    QString config;
};

TEST_F(RegistrationWindowTest, ANewTeacherLooksUpTheSchoolAndRegisters)
{
    // The ampersand is there to show that the name reaches the service's record intact, neither
    // escaped nor cut.
    env->app->strCurrentCourseName = QStringLiteral("Bio & Lab");
    auto w = Window::create<frmInstructorRegistration>();
    // The window does not find this file itself: it has to be set before Submit, which rewrites
    // the switch in it.
    w->ConfigFile = fw::FolderItem(config);
    EXPECT_TRUE(w->txtEmailID->text().isEmpty()); // nothing saved yet: no request
    EXPECT_FALSE(w->cmdEdit->enabled());

    ScriptedAnswers answers;
    // A code without schools is no error here: the list keeps its prompt row and no message
    // appears, as the empty answer log confirms further down.
    w->txtZipCode->setText(QStringLiteral("99999")); // no school there: only the first row
    w->cmdGetUniv->push();
    EXPECT_EQ(w->cmbUnivName->listCount(), 1);
    EXPECT_EQ(w->cmbUnivName->text(), QStringLiteral("<Select University Name>"));
    w->txtZipCode->setText(QStringLiteral("02139"));
    w->cmdGetUniv->push();
    // Two schools and the prompt row in front of them make three, so the first school is row 1.
    ASSERT_EQ(w->cmbUnivName->listCount(), 3);
    EXPECT_EQ(w->cmbUnivName->listIndex(), 0);
    EXPECT_EQ(w->cmbUnivName->list(1), QStringLiteral("Institut Polytechnique & Arts"));
    EXPECT_EQ(w->cmbUnivName->list(2), QStringLiteral("St. Mary's \"Old\" College"));
    EXPECT_TRUE(answers.shown().empty());
    w->cmbUnivName->setListIndex(1);

    w->txtFirstName->setText(QStringLiteral("Pat"));
    w->txtLastName->setText(QStringLiteral("Newcomer"));
    // The two addresses differ in case alone and are accepted, while the passwords below are
    // refused for the same difference. The account is found, and later shown, in lower case.
    w->txtEmailID->setText(QStringLiteral("New.Teacher@Example.edu"));
    w->txtConfirmEmail->setText(QStringLiteral("new.teacher@example.edu"));
    w->txtPwd->setText(QStringLiteral("Secret-1"));
    w->txtConfirmPwd->setText(QStringLiteral("secret-1")); // case differs: refused
    w->rdbAllowed->setValue(true);
    answers.then("OK");
    w->cmdSyncData->push();
    EXPECT_EQ(answers.shown().back().explanation, QStringLiteral("Your password confirmation does not match; Please check your password"));
    w->txtConfirmPwd->setText(QStringLiteral("Secret-1"));
    // The teacher cancels the secret store's own prompt: the message that the course is synced
    // says so.
    store.setCancelsPrompts(true);
    answers.then("OK"); // "Sync with Server Successful"
    w->cmdSyncData->push();
    EXPECT_EQ(answers.shown().back().message, QStringLiteral("Sync with Server Successful"));
    // Only the end of the explanation is compared, as the note about the password is appended to
    // the usual success text.
    EXPECT_TRUE(answers.shown().back().explanation.endsWith(
        QStringLiteral(" Your password could not be kept on this computer (the secret store's prompt was cancelled): "
                       "Vottle holds it until it quits and asks for it again the first time it needs it after the next "
                       "start.")))
        << answers.shown().back().explanation.toStdString();
    store.setCancelsPrompts(false);
    // The switch is written as "True", and the quotes and the CRLF line end stay as they were.
    EXPECT_EQ(env->dir.read("Config.csv"), QByteArray("\"EnableWebVoting\",\"True\"\r\n"));
    const websim::Account *a = sim.store().account(QStringLiteral("new.teacher@example.edu"));
    ASSERT_TRUE(a);
    // value(0) yields an empty course when the list is empty, so a missing registration fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(a->courses.value(0).name, QStringLiteral("Bio & Lab"));
    EXPECT_EQ(a->courses.value(0).univName, QStringLiteral("Institut Polytechnique & Arts"));

    // Opened again: the saved account fills the window from the service.
    auto again = Window::create<frmInstructorRegistration>();
    // The password was never stored, so these details rest on the one the client holds until it
    // quits. No prompt is wired up in this test.
    EXPECT_EQ(again->txtEmailID->text(), QStringLiteral("new.teacher@example.edu"));
    EXPECT_EQ(again->txtConfirmEmail->text(), QStringLiteral("new.teacher@example.edu"));
    EXPECT_EQ(again->txtLastName->text(), QStringLiteral("Newcomer"));
    EXPECT_EQ(again->txtZipCode->text(), QStringLiteral("02139"));
    EXPECT_EQ(again->cmbUnivName->text(), QStringLiteral("Institut Polytechnique & Arts"));
    EXPECT_TRUE(again->cmdEdit->enabled());
    EXPECT_EQ(answers.unanswered(), 0);
}

// A computer that keeps no password: opening the window asks for it ("Vottle GO Password"),
// and the account's details come from the service; Cancel leaves only the address.
TEST_F(RegistrationWindowTest, WithoutAKeptPasswordTheWindowAsksForIt)
{
    // Switched off before the account is saved, so the address is kept but the password is not,
    // although one is passed in.
    store.setAvailable(false);
    ASSERT_TRUE(client->config().SaveInstructorDetails(WebPollingSim::sampleTeacherEmail(), WebPollingSim::sampleTeacherPassword(), true));
    // Connects the client to the real password window; the client calls this when it needs a
    // password it does not have.
    client->context().askPassword = [](const QString &email, bool kept) { return winGoPassword::ask(email, kept); };
    env->app->strCurrentCourseName = QStringLiteral("Chimie G\u00e9n\u00e9rale");

    ScriptedAnswers answers;
    // Queued before the window is created, because the prompt appears during creation.
    answers.then("Cancel");
    auto declined = Window::create<frmInstructorRegistration>();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("Vottle GO Password"));
    EXPECT_EQ(declined->txtEmailID->text(), WebPollingSim::sampleTeacherEmail());
    EXPECT_TRUE(declined->txtPwd->text().isEmpty());
    // Without a password the service is not able to give the account's details, so the name stays
    // empty although the address is known.
    EXPECT_TRUE(declined->txtLastName->text().isEmpty());

    // The second argument is the text typed into the prompt before OK is pressed.
    answers.then("OK", WebPollingSim::sampleTeacherPassword());
    auto w = Window::create<frmInstructorRegistration>();
    EXPECT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(w->txtPwd->text(), WebPollingSim::sampleTeacherPassword());
    EXPECT_FALSE(w->txtLastName->text().isEmpty());
    EXPECT_EQ(w->txtConfirmEmail->text(), WebPollingSim::sampleTeacherEmail());
    // No answer is queued for this window: a second prompt would raise the count of two.
    auto again = Window::create<frmInstructorRegistration>(); // kept for the run: not asked again
    EXPECT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(again->txtPwd->text(), WebPollingSim::sampleTeacherPassword());
    EXPECT_EQ(answers.unanswered(), 0);
}

// The prompt says what becomes of the password: with a secret service the answer is kept
// there, as Submit keeps it (a later run finds it), and the prompt says nothing of its not
// being kept; without one the prompt says so and nothing is kept.
TEST_F(RegistrationWindowTest, ThePasswordPromptKeepsTheAnswerWhereASecretServiceIs)
{
    // The first pass runs with a secret service and the second without; the prompt's text and the
    // stored password must differ accordingly.
    for (const bool secretService : {true, false}) {
        SCOPED_TRACE(secretService);
        // Available in both passes while the empty password is saved, so the second pass does not
        // start with the password kept by the first. The state under test is set right after.
        store.setAvailable(true);
        ASSERT_TRUE(client->config().SaveInstructorDetails(WebPollingSim::sampleTeacherEmail(), QString(), false));
        store.setAvailable(secretService);
        // A client keeps a password it was given for as long as it lives, so each pass needs a new
        // one, or the second would not be asked.
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(env->dir.path()), web::ConfigProfile::instructor(), &store),
                                                 mg::WebClientContext{}, testserver::sharedTestCa().caFile);
        client->context().askPassword = [](const QString &email, bool kept) { return winGoPassword::ask(email, kept); };
        mg::setClient(client.get());
        // Created anew in each pass, so the counts and indexes below start from zero.
        ScriptedAnswers answers;
        answers.then("OK", WebPollingSim::sampleTeacherPassword());
        auto w = Window::create<frmInstructorRegistration>();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].title, QStringLiteral("Vottle GO Password"));
        // The warning must appear exactly when there is no secret service, hence the comparison
        // with the negated flag.
        EXPECT_EQ(answers.shown()[0].message.contains(QStringLiteral("does not keep")), !secretService)
            << answers.shown()[0].message.toStdString();
        EXPECT_EQ(w->txtPwd->text(), WebPollingSim::sampleTeacherPassword());
        EXPECT_EQ(client->config().FetchPassword(), secretService ? WebPollingSim::sampleTeacherPassword() : QString());
        EXPECT_EQ(answers.unanswered(), 0);
    }
}

// Lookup by the service's replies: what the teacher is told (once), what the list holds, and
// the code sent as typed.
TEST_F(RegistrationWindowTest, LookupTellsEachReplyOnceAndSendsTheCodeAsTyped)
{
    auto w = Window::create<frmInstructorRegistration>();
    ScriptedAnswers answers;
    struct Case
    {
        const char *zip;
        // An empty byte array is not the same as none: it makes the service reply with nothing,
        // which the teacher sees as an invalid code.
        std::optional<QByteArray> reply; // none: the service's own answer
        const char *message;             // "" for none
        const char *explanation;
        // Rows expected afterwards, the prompt row included; 0 means that even that row is absent.
        int rows;
    };
    // In the third case the message outweighs both the SUCCESS status and the school sent with it:
    // it is shown trimmed and no row is added. In the last, reading the XML turns the doubly
    // escaped ampersand into a singly escaped one, and one more decoding gives "A & B". The
    // nameless school and the duplicate both keep their rows, so three schools and the prompt row
    // make four.
    const Case cases[] = {
        {"   ", std::nullopt, "Institution ZIP/Postal Code cannot be blank",
         "Please enter your Institution ZIP/Postal Code to select the university name", 0},
        {" 02139 ", std::nullopt, "", "", 3},
        {"02139", QByteArray("<Universities Status=\"SUCCESS\" Message=\" Try later. \"><Univ UnivName=\"X\"/></Universities>"),
         "Error fetching data from server the below error message was returned", "Try later.", 0},
        {"02139", QByteArray(), "Invalid Institution ZIP/Postal Code",
         "Please check the Institution ZIP/Postal Code entered; or contact support if you feel the information is "
         "correct but does not exist in the database.",
         0},
        {"02139", QByteArray("<Universities><Univ UnivName=\" A &amp;amp; B \"/><Univ/><Univ UnivName=\"A &amp;amp; B\"/></Universities>"),
         "", "", 4},
    };
    for (const Case &c : cases) {
        w->cmbUnivName->deleteAllRows();
        // A leftover row from an earlier lookup: a case that expects 0 rows thus proves that the
        // old list is cleared, even when the code is blank and nothing is sent.
        w->cmbUnivName->addRow(QStringLiteral("Earlier School"));
        // Removes the previous case's reply, so a case without its own gets the service's real
        // answer.
        sim.clearFaults();
        if (c.reply) {
            websim::Fault f;
            f.payload = *c.reply;
            sim.fault(QStringLiteral("GetUnivMAC"), f);
        }
        // The logs run on through all cases, so each case compares against the counts taken just
        // before its push.
        const qsizetype asked = sim.requests().size();
        const size_t shown = answers.shown().size();
        if (*c.message)
            answers.then("OK");
        w->txtZipCode->setText(QString::fromLatin1(c.zip));
        w->cmdGetUniv->push();
        // Exactly one more message, or none: a failure reported by both the client and the window
        // would be caught here.
        ASSERT_EQ(answers.shown().size(), shown + (*c.message ? 1 : 0)) << c.zip;
        if (*c.message) {
            EXPECT_EQ(answers.shown().back().message, QString::fromLatin1(c.message));
            EXPECT_EQ(answers.shown().back().title, QStringLiteral("Vottle"));
            EXPECT_EQ(answers.shown().back().explanation, QString::fromLatin1(c.explanation));
        }
        EXPECT_EQ(w->cmbUnivName->listCount(), c.rows) << c.message;
        if (c.rows > 0) {
            EXPECT_EQ(w->cmbUnivName->listIndex(), 0);
            EXPECT_EQ(w->cmbUnivName->list(0), QStringLiteral("<Select University Name>"));
        }
        if (QByteArray(c.zip).trimmed().isEmpty()) {
            EXPECT_EQ(sim.requests().size(), asked) << "a blank code asks nothing";
        }
    }
    bool sentAsTyped = false;
    // The code travels as Base64, so the spaces show in the encoded text: " 02139 " gives
    // IDAyMTM5IA==, while a trimmed 02139 would give MDIxMzk=.
    for (const auto &r : sim.requests())
        sentAsTyped = sentAsTyped || r.body.contains(">" + QByteArray(" 02139 ").toBase64() + "</ns1:pVarZipCode>");
    EXPECT_TRUE(sentAsTyped);
    EXPECT_EQ(w->cmbUnivName->list(1), QStringLiteral("A & B")); // the earlier list's last reply
    // The school without a name keeps an empty row, so the rows stay in step with the reply.
    EXPECT_EQ(w->cmbUnivName->list(2), QString());

    // Typed letters leave the chosen school alone; Tab, Return and the arrows pass.
    for (const char *key : {"a", "7", " "})
        EXPECT_TRUE(w->cmbUnivName_KeyDown(QString::fromLatin1(key))) << key;
    // True swallows the key and false lets it through to the menu: 9 is Tab, 13 Return, 30 and 31
    // the up and down arrows.
    for (int code : {9, 13, 30, 31})
        EXPECT_FALSE(w->cmbUnivName_KeyDown(QString(QChar(code)))) << code;

    // The service out of reach: the connection message without a title, and the window closes.
    ASSERT_TRUE(QFile::remove(env->dir.file("Resources/Web_Voting_Config.Xml")));
    {
        // This second simulator writes its own setup into the folder and stops at the end of the
        // block, which leaves the client with a well-formed address where nothing answers.
        WebPollingSim gone(testserver::sharedTestCa().ca, websim::Store::sample(0));
        ASSERT_TRUE(gone.start());
        ASSERT_FALSE(gone.writeSetup(env->dir.path()).isEmpty());
    }
    answers.then("OK");
    w->txtZipCode->setText(QStringLiteral("02139"));
    w->cmdGetUniv->push();
    EXPECT_EQ(answers.shown().back().message, QStringLiteral("Vottle GO Network Connection Error"));
    // The empty title tells this message apart from the lookup's other ones, which carry "Vottle".
    EXPECT_EQ(answers.shown().back().title, QString());
    // A failed connection closes the window, whereas after the bad replies above it stayed open
    // for another try.
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(answers.unanswered(), 0);
}

} // namespace
