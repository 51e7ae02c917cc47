#include "instructor/web/Registration.h"
#include "instructor/web/VottleGoCheck.h"

#include "framework/crypto/SecretStore.h"
#include "instructor/web/WebClient.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace mg = modGeneralFunctions;
using websim::WebPollingSim;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(SetWebVoting, SwitchFileTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.csv"));
    struct Case
    {
        const char *before;
        bool on;
        const char *after;
    } cases[] = {
        {"\"A\",\"1\"\r\n\"EnableWebVoting\",\"FALSE\"\r\n\"B\",\"2\"\r\n", true, "\"A\",\"1\"\r\n\"EnableWebVoting\",\"True\"\r\n\"B\",\"2\"\r\n"},
        {" enablewebvoting , true\n\"EnableWebVoting\",\"TRUE\"\n", false, "\"EnableWebVoting\",\"False\"\r\n\"EnableWebVoting\",\"TRUE\"\r\n"},
        {"\"A\",\"1\"\r\n\r\n\r\n", false, "\"A\",\"1\"\r\n\"EnableWebVoting\",\"False\"\r\n"},
        {"\"EnableRemoteVoting\",\"TRUE\"\r", true, "\"EnableRemoteVoting\",\"TRUE\"\r\n\"EnableWebVoting\",\"True\"\r\n"},
    };
    for (const Case &c : cases) {
        writeAll(path, c.before);
        EXPECT_TRUE(mg::SetWebVoting(fw::FolderItem(path), c.on)) << c.before;
        EXPECT_EQ(readAll(path), QByteArray(c.after)) << c.before;
    }
    EXPECT_FALSE(mg::SetWebVoting(fw::FolderItem(dir.filePath(QStringLiteral("none.csv"))), true));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.csv"))));
}

mg::RegistrationForm goodForm()
{
    mg::RegistrationForm f;
    f.firstName = QStringLiteral("Pat");
    f.lastName = QStringLiteral("O'Teacher");
    f.univName = QStringLiteral("Institut Polytechnique & Arts");
    f.zip = QStringLiteral("02139");
    f.email = f.confirmEmail = QStringLiteral(" Pat.Teacher@Example.edu ");
    f.password = f.confirmPassword = WebPollingSim::sampleTeacherPassword();
    return f;
}

TEST(Registration, FormChecksInOrder)
{
    struct Case
    {
        std::function<void(mg::RegistrationForm &)> change;
        const char *focus;
        const char *explanation;
    } cases[] = {
        {[](mg::RegistrationForm &f) { f.firstName = QStringLiteral("  "); }, "txtFirstName", "Please enter your first name"},
        {[](mg::RegistrationForm &f) { f.lastName.clear(); f.zip.clear(); }, "txtLastName", "Please enter your Last name"},
        {[](mg::RegistrationForm &f) { f.univName.clear(); }, "cmbUnivName", "Please enter your School name"},
        {[](mg::RegistrationForm &f) { f.zip.clear(); }, "txtZipCode", "Please enter your Institution ZIP/Postal Code"},
        {[](mg::RegistrationForm &f) { f.confirmEmail = QStringLiteral("x@y"); }, "txtEmailID",
         "Please enter your valid email id, Your email id does not match with confirm email."},
        {[](mg::RegistrationForm &f) { f.email = f.confirmEmail = QStringLiteral("nobody"); }, "txtEmailID", "Please enter your valid email id"},
        {[](mg::RegistrationForm &f) { f.confirmPassword = QStringLiteral(" "); }, "txtConfirmPwd", "Please enter your password confirmation"},
        // Letter case counts: "Secret" is not "secret".
        {[](mg::RegistrationForm &f) { f.password = QStringLiteral("Secret"); f.confirmPassword = QStringLiteral("secret"); }, "txtPwd",
         "Your password confirmation does not match; Please check your password"},
        {[](mg::RegistrationForm &f) { f.univName = QStringLiteral("<select university name>"); }, "cmbUnivName",
         "Please select your university name from the drop down"},
    };
    for (const Case &c : cases) {
        mg::RegistrationForm f = goodForm();
        c.change(f);
        const auto fault = mg::checkRegistrationForm(f);
        ASSERT_TRUE(fault) << c.focus;
        EXPECT_EQ(fault->focus, QString::fromLatin1(c.focus));
        EXPECT_EQ(fault->explanation, QString::fromLatin1(c.explanation));
    }
    mg::RegistrationForm f = goodForm();
    EXPECT_FALSE(mg::checkRegistrationForm(f));
    EXPECT_EQ(f.email, QStringLiteral(" pat.teacher@example.edu "));
}

class SubmitTest : public ::testing::Test
{
protected:
    SubmitTest() : sim(testserver::sharedTestCa().ca, websim::Store::sample(0)) {}
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        ASSERT_FALSE(sim.writeSetup(dir.path()).isEmpty());
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store),
                                                 mg::WebClientContext{}, testserver::sharedTestCa().caFile);
        client->context().showMessage = [this](const QString &m, const QString &e) { shown << m + QStringLiteral(" | ") + e; };
        mg::setClient(client.get());
        config = dir.filePath(QStringLiteral("Config.csv"));
        writeAll(config, "\"EnableWebVoting\",\"FALSE\"\r\n");
        hooks.ping = [this] { return client->ping(); };
        hooks.saveCourseSettings = [this](bool on) { saved << on; };
    }
    void TearDown() override { mg::setClient(nullptr); }

    WebPollingSim sim;
    QTemporaryDir dir;
    fw::crypto::MemorySecretStore store;
    std::unique_ptr<mg::WebClient> client;
    QString config;
    mg::SubmitHooks hooks;
    QList<bool> saved;
    QStringList shown;
};

TEST_F(SubmitTest, OnlyATakenRegistrationSwitchesTheCourse)
{
    // Unreachable: a warning, nothing written.
    mg::SubmitHooks down = hooks;
    down.ping = [] { return false; };
    EXPECT_EQ(mg::submitRegistration(goodForm(), QStringLiteral("Bio & \"Lab\""), fw::FolderItem(config), down).kind,
              mg::SubmitResult::Kind::Unreachable);
    // Refused (the account exists with another password): the service's message, nothing written.
    mg::RegistrationForm wrong = goodForm();
    wrong.password = wrong.confirmPassword = QStringLiteral("not-it");
    EXPECT_EQ(mg::submitRegistration(wrong, QStringLiteral("Bio & \"Lab\""), fw::FolderItem(config), hooks).kind,
              mg::SubmitResult::Kind::Refused);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(readAll(config), QByteArray("\"EnableWebVoting\",\"FALSE\"\r\n"));
    EXPECT_TRUE(saved.isEmpty());

    mg::RegistrationForm form = goodForm();
    form.savePassword = true;
    const mg::SubmitResult done = mg::submitRegistration(form, QStringLiteral("Bio & \"Lab\""), fw::FolderItem(config), hooks);
    ASSERT_EQ(done.kind, mg::SubmitResult::Kind::Done);
    EXPECT_EQ(done.explanation, QStringLiteral("Vottle GO is now allowed for this course."));
    EXPECT_EQ(readAll(config), QByteArray("\"EnableWebVoting\",\"True\"\r\n"));
    EXPECT_EQ(saved, QList<bool>{true});
    // The course reached the service with its name and institution intact, and the account is kept.
    const websim::Account *a = sim.store().account(WebPollingSim::sampleTeacherEmail());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->courses.last().name, QStringLiteral("Bio & \"Lab\""));
    EXPECT_EQ(a->courses.last().univName, QStringLiteral("Institut Polytechnique & Arts"));
    EXPECT_EQ(client->config().FetchUserName(), WebPollingSim::sampleTeacherEmail());
    EXPECT_TRUE(client->matchCourse(QStringLiteral("bio & \"lab\"")));

    // Without a secret store the registration still holds, and the teacher is told the
    // password was not kept.
    store.setAvailable(false);
    const mg::SubmitResult unkept = mg::submitRegistration(form, QStringLiteral("Bio & \"Lab\""), fw::FolderItem(config), hooks);
    ASSERT_EQ(unkept.kind, mg::SubmitResult::Kind::Done);
    EXPECT_TRUE(unkept.explanation.contains(QStringLiteral("could not be kept")));
}

// What became of the password follows the sync message: nothing more when the store took it,
// no store, or the store's own prompt (the password of a new keyring) cancelled by the teacher;
// in each case the password the service took carries the run.
TEST_F(SubmitTest, TheTeacherIsToldWhyThePasswordWasNotKept)
{
    const QString allowed = QStringLiteral("Vottle GO is now allowed for this course.");
    struct Case
    {
        bool available, cancels;
        QString told;
    } cases[] = {
        {false, false,
         allowed + QStringLiteral(" Your password could not be kept on this computer (no secret store answered): Vottle "
                                  "asks for it again the first time it needs it after the next start.")},
        {true, true,
         allowed + QStringLiteral(" Your password could not be kept on this computer (the secret store's prompt was "
                                  "cancelled): Vottle holds it until it quits and asks for it again the first time it "
                                  "needs it after the next start.")},
        {true, false, allowed},
    };
    mg::RegistrationForm form = goodForm();
    form.savePassword = true;
    for (const Case &c : cases) {
        store.setAvailable(c.available);
        store.setCancelsPrompts(c.cancels);
        const mg::SubmitResult r = mg::submitRegistration(form, QStringLiteral("Bio"), fw::FolderItem(config), hooks);
        ASSERT_EQ(r.kind, mg::SubmitResult::Kind::Done);
        EXPECT_EQ(r.explanation, c.told);
        EXPECT_EQ(client->config().FetchPassword().isEmpty(), c.cancels || !c.available);
        EXPECT_TRUE(client->holdsRunPassword());
    }
}

// A computer without a secret service: the password the service took at Submit carries the
// run (the tab shows the account and the course, the session start reaches the service); a
// later run asks for it once when it is first needed, and asks again after a wrong one.
TEST_F(SubmitTest, WithoutASecretStoreThePasswordIsAskedForWhenNeeded)
{
    store.setAvailable(false);
    mg::RegistrationForm form = goodForm();
    form.savePassword = true;
    ASSERT_EQ(mg::submitRegistration(form, QStringLiteral("Bio"), fw::FolderItem(config), hooks).kind, mg::SubmitResult::Kind::Done);
    const auto ping = [this] { return client->ping(); };
    const mg::VottleGoDisplay tab = mg::checkVottleGo(QStringLiteral("Bio"), {}, ping);
    EXPECT_EQ(tab.status, QStringLiteral("Allowed"));
    EXPECT_NE(tab.instructor, mg::VottleGoDisplay::notRegistered);
    EXPECT_EQ(tab.zip, QStringLiteral("02139"));
    EXPECT_TRUE(client->matchCourse(QStringLiteral("Bio")));

    // The next run: nothing kept, so the teacher is asked, once.
    QStringList typed = {QStringLiteral("not-it"), WebPollingSim::sampleTeacherPassword()};
    QStringList askedFor;
    client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store),
                                             mg::WebClientContext{}, testserver::sharedTestCa().caFile);
    client->context().askPassword = [&](const QString &email, bool kept) -> std::optional<QString> {
        EXPECT_FALSE(kept);
        askedFor << email;
        return typed.isEmpty() ? std::nullopt : std::optional<QString>(typed.takeFirst());
    };
    mg::setClient(client.get());
    EXPECT_FALSE(client->matchCourse(QStringLiteral("Bio"))); // a wrong password: refused, forgotten
    EXPECT_FALSE(client->holdsRunPassword());
    EXPECT_FALSE(mg::passwordDeclined()); // one was given
    EXPECT_TRUE(client->matchCourse(QStringLiteral("Bio")));
    EXPECT_EQ(mg::checkVottleGo(QStringLiteral("Bio"), {}, ping).status, QStringLiteral("Allowed"));
    EXPECT_EQ(askedFor, QStringList({WebPollingSim::sampleTeacherEmail(), WebPollingSim::sampleTeacherEmail()}));
    EXPECT_EQ(store.size(), 0u); // never written anywhere

    // Another run whose teacher cancels the prompt: the check fails for want of a password,
    // which the session start tells; a password given later clears it.
    client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store),
                                             mg::WebClientContext{}, testserver::sharedTestCa().caFile);
    std::optional<QString> answer;
    client->context().askPassword = [&](const QString &, bool) { return answer; };
    mg::setClient(client.get());
    EXPECT_FALSE(mg::matchCourseName(QStringLiteral("Bio")));
    EXPECT_TRUE(mg::passwordDeclined());
    answer = WebPollingSim::sampleTeacherPassword();
    EXPECT_TRUE(mg::matchCourseName(QStringLiteral("Bio")));
    EXPECT_FALSE(mg::passwordDeclined());
}

// With a secret service the password typed when it is first needed is kept there: the next
// run is not asked. A wrong one, refused by the service, is taken out again and asked anew.
TEST_F(SubmitTest, WithASecretStoreThePasswordTypedIsKept)
{
    ASSERT_EQ(mg::submitRegistration(goodForm(), QStringLiteral("Bio"), fw::FolderItem(config), hooks).kind, mg::SubmitResult::Kind::Done);
    ASSERT_TRUE(client->config().SaveInstructorDetails(WebPollingSim::sampleTeacherEmail(), QString(), false)); // none kept
    QStringList typed = {QStringLiteral("not-it"), WebPollingSim::sampleTeacherPassword()};
    int asked = 0;
    const auto newRun = [&] {
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store),
                                                 mg::WebClientContext{}, testserver::sharedTestCa().caFile);
        client->context().askPassword = [&](const QString &, bool kept) -> std::optional<QString> {
            EXPECT_TRUE(kept);
            ++asked;
            return typed.isEmpty() ? std::nullopt : std::optional<QString>(typed.takeFirst());
        };
        mg::setClient(client.get());
    };
    newRun();
    EXPECT_FALSE(client->matchCourse(QStringLiteral("Bio"))); // refused: taken out of the store
    EXPECT_TRUE(client->config().FetchPassword().isEmpty());
    EXPECT_TRUE(client->matchCourse(QStringLiteral("Bio")));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(client->config().FetchPassword(), WebPollingSim::sampleTeacherPassword());
    newRun();
    EXPECT_TRUE(client->matchCourse(QStringLiteral("Bio")));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store.size(), 1u);
}

} // namespace
