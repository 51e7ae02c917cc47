// The Desire2Learn page: the address checks before a login, the callback's values and the
// student role, Finish before and after the callback, and the Valence login end to end with
// the browser played by the test.
#include "WizardFixture.h"

#include "sync/settings/ModXML.h"

#include "framework/io/IoFault.h"
#include "framework/rt/Launch.h"
#include "framework/testing/SystemReason.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace pontivoadmin;
using namespace pontivoadmin::testing;
using fw::ui::ScriptedAnswers;

namespace {

// Roles 110 and 111 differ in the case of their names alone. Asking for "Student" has to give 110,
// which shows both that case is ignored and that the first match wins.
const char *kRoles = R"([{"Identifier":"101","DisplayName":"Instructor"},{"Identifier":"110","DisplayName":"student"},)"
                     R"({"Identifier":"111","DisplayName":"Student"}])";

// Takes the place of the browser login. It opens nothing and keeps the callback it was given, so a
// test plays the user's return from the browser by calling that callback with an id and a key.
struct FakeLogin : D2LBrowserLogin
{
    // Kept apart from the login object, which goes to the wizard in a unique_ptr. Through the
    // shared pointer the test can read and change these values no matter when the wizard drops
    // that object.
    struct Shared
    {
        int starts = 0;
        Server server;
        // The one from the latest start; a second Login or Finish replaces it.
        Callback callback;
        // What getRoles answers. A test that wants another answer has to set it before it calls
        // the callback, because the roles are asked for from there.
        QString roles = QString::fromUtf8(kRoles);
        // One "id/key" text for each call of getRoles.
        QStringList roleRequests;
    };
    explicit FakeLogin(std::shared_ptr<Shared> s) : shared(std::move(s)) {}
    // Reports success at once and leaves the error text alone, so the page goes on as if the
    // browser had been opened.
    bool start(const Server &server, Callback onCallback, QString *) override
    {
        ++shared->starts;
        shared->server = server;
        shared->callback = std::move(onCallback);
        return true;
    }
    QString getRoles(const QString &id, const QString &key) override
    {
        shared->roleRequests << id + u'/' + key;
        return shared->roles;
    }
    std::shared_ptr<Shared> shared;
};

// A GET sent to the login's callback server, as the browser sends it; what came back ("" when
// the server no longer listens).
QByteArray callbackGet(quint16 port, const QString &pathAndQuery)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Waits up to two seconds. No connection gives an empty answer, so a caller's check that the
    // text contains something simply fails.
    if (!s.waitForConnected(2000))
        return QByteArray();
    s.write("GET " + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Events are processed between the reads, which lets a server that lives in this same thread
    // accept the request and answer it. The loop ends when the server closes the connection, or
    // after five seconds.
    while (s.state() != QAbstractSocket::UnconnectedState && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        s.waitForReadyRead(10);
        // Read after the waiting, in the same round, so that the last bytes are still taken when
        // the connection closes during the wait.
        got += s.readAll();
    }
    return got;
}

class WizardD2L : public WizardFixture
{
protected:
    WizardD2L()
    {
        // Every login made this way shares the one fake below, which is initialised before this
        // body runs. A test that wants the program's own login empties d2lLogin before it calls
        // start().
        d2lLogin = [this] { return std::make_unique<FakeLogin>(fake); };
    }
    // Needs a started wizard, as it chooses the row on its way. Tests that already have the page
    // open use app->d2lPage() instead.
    winDetails_D2L &page()
    {
        choose(QStringLiteral("Desire2Learn"));
        EXPECT_NE(app->openD2LPage(), nullptr);
        return app->d2lPage();
    }
    // Starts the wizard, fills the page with the campus's address and presses Login: the
    // address the browser was sent to.
    QString pressLogin()
    {
        QString loginAddress;
        // Catches the address instead of opening a browser and answers true, as if one had opened.
        // It has to be in place before Login is pressed.
        const auto old = fw::setOpenUrlHook([&](const QUrl &url) {
            loginAddress = url.toString(QUrl::FullyEncoded);
            return true;
        });
        start();
        winDetails_D2L &d = page();
        d.txtCMSURL->setText(sim.baseUrl() + QStringLiteral("/"));
        d.cmdLogin->push();
        // The hook writes to a local variable of this function, so the old one must be back before
        // the function returns.
        fw::setOpenUrlHook(old);
        return loginAddress;
    }
    std::shared_ptr<FakeLogin::Shared> fake = std::make_shared<FakeLogin::Shared>();
};

TEST(WizardRoles, TheFirstRoleOfTheWantedNameIsTheStudentRole)
{
    // Answer, wanted name, expected identifier; "" means that no role is found. A numeric 7 is
    // taken as the text "7". An answer with the word "Forbidden" in it gives nothing even though a
    // Student role follows, and neither does a single object where a list is due.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {kRoles, "Student", "110"},
        {kRoles, "Instructor", "101"},
        {kRoles, "Learner", ""},
        {R"([{"Identifier":7,"DisplayName":"Student"}])", "Student", "7"},
        {R"([{"Identifier":"1","DisplayName":"Forbidden"},{"Identifier":"2","DisplayName":"Student"}])", "Student", ""},
        {"Too many clock skew errors: TimeStampOutOfRange", "Student", ""},
        {"  ", "Student", ""},
        {"the page cannot be displayed [{}]", "Student", ""},
        {"<html>not json</html>", "Student", ""},
        {R"({"Identifier":"1","DisplayName":"Student"})", "Student", ""},
    };
    for (const auto &[answer, name, id] : cases)
        EXPECT_EQ(studentRoleIn(QString::fromUtf8(answer), QString::fromUtf8(name)), QString::fromUtf8(id)) << answer;
}

TEST_F(WizardD2L, LoginChecksTheAddressThenTheCallbackFillsThePage)
{
    start();
    winDetails_D2L &d = page();
    EXPECT_EQ(d.txtCmsDescription->text(), "Desire2Learn");
    // There is nothing to finish before a login has been started.
    EXPECT_FALSE(d.cmdVerify->enabled());
    EXPECT_EQ(d.lblRoleID, "Untitled");
    {
        ScriptedAnswers answers;
        d.txtCMSURL->setText(QStringLiteral("   "));
        d.cmdLogin->push();
        // The address would be good but for the space in front, which is not trimmed here and
        // makes it invalid.
        d.txtCMSURL->setText(QStringLiteral(" https://d2l.example.edu/"));
        d.cmdLogin->push();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[0].message, "LMS URL cannot be blank.");
        EXPECT_EQ(answers.shown()[1].message, "Invalid LMS URL.");
        // Both refusals come before the login, so no browser would have been opened.
        EXPECT_EQ(fake->starts, 0);
    }
    d.txtCMSURL->setText(QStringLiteral("HTTPS://d2l.example.edu/portal"));
    // Calls the handler directly, as leaving the field would. The path "portal" is cut off and the
    // scheme keeps its capitals.
    d.txtCMSURL->LostFocus();
    EXPECT_EQ(d.txtCMSURL->text(), "HTTPS://d2l.example.edu/");
    d.cmdLogin->push();
    EXPECT_EQ(fake->starts, 1);
    EXPECT_EQ(fake->server.address, "HTTPS://d2l.example.edu/");
    // With the login under way the two buttons have changed places: Login is off and Finish is on.
    EXPECT_FALSE(d.cmdLogin->enabled());
    EXPECT_TRUE(d.cmdVerify->enabled());

    // Plays the return from the browser. The page fills its labels and asks for the roles within
    // this call, so the checks can follow at once.
    fake->callback(QStringLiteral("uid-1"), QStringLiteral("ukey-1"));
    EXPECT_EQ(d.lblUserId, "uid-1");
    EXPECT_EQ(d.lblUserKey, "ukey-1");
    EXPECT_TRUE(d.lblConfirm->visible());
    EXPECT_EQ(d.lblRoleID, "110");
    // The roles were asked for once, with the values the callback brought.
    EXPECT_EQ(fake->roleRequests, QStringList{"uid-1/ukey-1"});

    // With the description left empty Finish makes one up that begins with "Desire2Learn_", as the
    // registry check below expects.
    d.txtCmsDescription->setText(QString());
    d.cmdVerify->push();
    EXPECT_NE(app->openMessagePage(), nullptr);
    const QString file = QString::fromUtf8(registry());
    EXPECT_TRUE(file.contains(QStringLiteral("wsURL=\"https://auth.example.com/auth/D2L.asmx\" wsNameSpace=\"urn:example:d2l\"")));
    // The role id is stored encoded, while the user's id and key stay empty: they belong to the
    // person who logged in and are not written, as the last check confirms.
    EXPECT_TRUE(file.contains(QStringLiteral("<CMS Key=\"1\" Type=\"D2L\" D2L_Userid=\"\" D2L_Userkey=\"\" D2L_StudentRoleId=\"MTEw\" "
                                             "Desc=\"Desire2Learn_")))
        << file.toStdString();
    EXPECT_FALSE(file.contains("ssoKey"));
    EXPECT_FALSE(file.contains("uid-1"));
}

TEST_F(WizardD2L, FinishBeforeTheCallbackWaitsForItAndThenRegisters)
{
    start();
    winDetails_D2L &d = page();
    d.txtCMSURL->setText(QStringLiteral("https://d2l.example.edu/"));
    d.cmdLogin->push();
    ScriptedAnswers answers;
    // No callback has come yet. Finish tells so, starts the login a second time and turns itself
    // off until the values are there.
    d.cmdVerify->push();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "There was an error getting the userid and userkey information from D2L server");
    EXPECT_EQ(fake->starts, 2);
    EXPECT_FALSE(d.cmdVerify->enabled());
    EXPECT_TRUE(registry().isEmpty());

    // Set before the callback, which asks for the roles straight away.
    fake->roles = QStringLiteral("Forbidden");
    fake->callback(QStringLiteral("uid"), QStringLiteral("key"));
    EXPECT_TRUE(d.cmdVerify->enabled()); // both values came: Finish works again
    // A role that could not be found does not hold up the registration; the entry is written with
    // an empty D2L_StudentRoleId.
    EXPECT_EQ(d.lblRoleID, "");
    d.cmdVerify->push();
    EXPECT_TRUE(registry().contains("D2L_StudentRoleId=\"\" Desc=\"Desire2Learn\""));
    EXPECT_EQ(app->openD2LPage(), nullptr);
}

TEST_F(WizardD2L, AFinishOnAFullDiskStaysOnThePageAndTheNextRegistersOnce)
{
    writeConfig(QStringLiteral("ShowSavePasswordOption=\"True\""));
    const QByteArray config = program.read(QStringLiteral("Config.xml"));
    start();
    winDetails_D2L &d = page();
    d.txtCMSURL->setText(QStringLiteral("https://d2l.example.edu/"));
    d.cmdLogin->push();
    fake->callback(QStringLiteral("uid"), QStringLiteral("key"));
    // A change against the "True" in Config.xml, so that Finish has to write that file and meets
    // the fault below.
    d.chkSaveFlag->setValue(false);
    {
        // Ends with the closing brace, so the second Finish finds room again.
        const fw::ScopedIoFault noRoom(fw::FolderItem(program.file(QStringLiteral("Config.xml"))), fw::IoFault::Write, ENOSPC);
        ScriptedAnswers answers;
        d.cmdVerify->push();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, "The course system could not be registered.");
        EXPECT_TRUE(answers.shown()[0].explanation.startsWith(QStringLiteral("Cannot write %1: %2. Nothing has been written")
                                                                  .arg(program.file(QStringLiteral("Config.xml")),
                                                                       fw::testing::systemReason(ENOSPC))));
    }
    EXPECT_EQ(program.read(QStringLiteral("Config.xml")), config);
    // Config.xml is the file that cannot be written, yet the registry must stay empty too, or the
    // next Finish would add a second entry.
    EXPECT_TRUE(registry().isEmpty());
    EXPECT_EQ(app->openD2LPage(), &d);
    EXPECT_EQ(app->openMessagePage(), nullptr);
    // The button is still on and the values of the callback are kept, so the retry needs no new
    // login.
    ASSERT_TRUE(d.cmdVerify->enabled());

    d.cmdVerify->push();
    EXPECT_NE(app->openMessagePage(), nullptr);
    EXPECT_EQ(registry().count("<CMS "), 1);
    EXPECT_TRUE(program.read(QStringLiteral("Config.xml")).contains("ShowSavePasswordOption=\"False\""));
}

TEST_F(WizardD2L, TheValenceLoginTakesOneCallbackAtTheTrustedAddressAndAsksForTheRoles)
{
    // Without the factory the wizard uses its own Valence login, with a real callback server on
    // this computer.
    d2lLogin = {};
    // The roles under the highest lp version the campus offers that the client fits.
    sim.addRoute(QStringLiteral("test-d2l-roles"), "/d2l/api/lp/1.53/roles/", [](const testserver::RecordedRequest &r) {
        // The roles are handed out for uid-9 alone, so their arrival shows that the id from the
        // callback was passed on. The names change meaning on the way: the callback has the id in
        // x_a, the roles request in x_b.
        const QUrlQuery q(QString::fromLatin1(r.query));
        return testserver::Reply::text(q.queryItemValue("x_b") == u"uid-9" ? 200 : 403, kRoles);
    });
    const QString loginAddress = pressLogin();
    winDetails_D2L &d = app->d2lPage();
    ASSERT_TRUE(loginAddress.startsWith(sim.baseUrl() + QStringLiteral("/d2l/auth/api/token?x_a="))) << loginAddress.toStdString();
    // The address to come back to travels percent-encoded inside the login address and has to be
    // decoded before it can be compared or called.
    const QString target = QUrlQuery(QUrl(loginAddress)).queryItemValue(QStringLiteral("x_target"), QUrl::FullyDecoded);
    // The registered Trusted URL itself, port from "Config.xml".
    EXPECT_EQ(target, sim.institution().d2lTrustedUrl());
    const QUrl callback(target);
    ASSERT_EQ(callback.host(), "127.0.0.1");

    const auto get = [&](const QString &pathAndQuery) { return callbackGet(quint16(callback.port()), pathAndQuery); };
    // Another path changes nothing; the callback is taken once.
    EXPECT_TRUE(get(QStringLiteral("/favicon.ico?x_a=evil&x_b=evil")).startsWith("HTTP/1.0 404"));
    // The request for the other path carried values under the right names, and still none of them
    // reached the page.
    EXPECT_TRUE(d.lblUserId.isEmpty());
    const QString withValues = callback.path() + QStringLiteral("?x_a=uid-9&x_b=key-9");
    EXPECT_TRUE(get(withValues).contains("window.close()"));
    // The browser's answer comes back before the roles do, so events are processed until the role
    // id appears. After 200 rounds of at most 10 ms the loop gives up and the checks below fail.
    for (int i = 0; i < 200 && d.lblRoleID != u"110"; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(d.lblUserId, "uid-9");
    EXPECT_EQ(d.lblUserKey, "key-9");
    EXPECT_EQ(d.lblRoleID, "110");
    // A second callback: the server has stopped (refused, or not found); nothing changes.
    EXPECT_FALSE(get(QStringLiteral("/secret?x_a=b&x_b=c")).contains("window.close()"));
    // The first values stay, although the second request named the same parameters.
    EXPECT_EQ(d.lblUserId, "uid-9");
}

// The roles request is this computer's own: a campus certificate it does not trust is named
// once the browser's login comes back, and the page stays usable.
TEST_F(WizardD2L, ARolesRequestRefusedForItsCertificateIsNamed)
{
    d2lLogin = {};
    const testserver::TestCa other(QStringLiteral("another CA"));
    const fw::testing::TempDir caDir;
    // Set before pressLogin(), which starts the wizard.
    trustedCa = other.writeCertificate(caDir.path());
    const QString loginAddress = pressLogin();
    winDetails_D2L &d = app->d2lPage();
    const QUrl callback(QUrlQuery(QUrl(loginAddress)).queryItemValue(QStringLiteral("x_target"), QUrl::FullyDecoded));
    ASSERT_TRUE(callback.isValid()) << loginAddress.toStdString();
    // In place before the callback, because the message can come while callbackGet is still
    // processing events.
    ScriptedAnswers answers;
    // This leg is plain HTTP within the computer and does not depend on the trusted CA. The
    // certificate matters first for the roles request that follows.
    EXPECT_TRUE(callbackGet(quint16(callback.port()), callback.path() + QStringLiteral("?x_a=uid-9&x_b=key-9")).contains("window.close()"));
    for (int i = 0; i < 300 && answers.shown().empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(answers.shown().size(), 1u);
    const QString server = QStringLiteral("127.0.0.1:%1").arg(QUrl(sim.baseUrl()).port());
    EXPECT_TRUE(answers.shown()[0].explanation.startsWith(
        "The secure connection to " + server + " was refused: the server's certificate is not one this computer trusts"))
        << answers.shown()[0].explanation.toStdString();
    // The id from the browser is kept, but the login does not count as confirmed, and Login is on
    // again for another try.
    EXPECT_EQ(d.lblUserId, "uid-9");
    EXPECT_FALSE(d.lblConfirm->visible());
    EXPECT_TRUE(d.cmdLogin->enabled());
    EXPECT_TRUE(d.lblRoleID.isEmpty());
    // The connection was refused before a request went out, so the campus has recorded none.
    EXPECT_TRUE(sim.requests().isEmpty());
}

// Servers retire old API versions and answer 404 under them: with no version to ask under
// (the versions answer cannot be read, or offers none the client fits), the roles are not
// asked, the page says why, as the sync program does, and Login can be pressed again.
TEST_F(WizardD2L, WithoutAVersionToAskUnderTheRolesAreNotAskedAndThePageSaysWhy)
{
    d2lLogin = {};
    const struct {
        const char *what;
        int status;       // the versions answer's status; 0: as the server gives it
        const char *body; // the versions answer's body; null: as the server gives it
        // The lp versions the campus is to offer; an empty list keeps the default ones.
        QStringList lp;
        QString said;
    } cases[] = {
        {"refused", 404, nullptr, {},
         "The Desire2Learn server's API versions could not be read. The server answered with status 404."},
        {"not a versions list", 0, "<html>Down for maintenance</html>", {},
         "The Desire2Learn server's API versions could not be read."},
        {"none fits", 0, nullptr, {"2.0", "2.1"}, "The Desire2Learn server offers none of the API versions this program can use."},
    };
    // One wizard goes through all the cases, so from the second case on the press of Login also
    // shows that the failure before it left the page usable.
    start();
    winDetails_D2L &d = page();
    d.txtCMSURL->setText(sim.baseUrl() + QStringLiteral("/"));
    for (const auto &c : cases) {
        sim.clearFaults();
        if (c.status)
            sim.fault(QStringLiteral("d2l-versions"), coursesim::Fault{.status = c.status});
        if (c.body)
            sim.fault(QStringLiteral("d2l-versions"), coursesim::Fault{.body = QByteArray(c.body)});
        // Undoes the versions set by an earlier case before this one sets its own.
        sim.institution().d2lVersions = coursesim::Institution::defaultD2LVersions();
        if (!c.lp.isEmpty())
            sim.institution().d2lVersions.insert(QStringLiteral("lp"), c.lp);
        QString loginAddress;
        // The same catch as in pressLogin(), which cannot be used here because it would start a
        // new wizard.
        const auto old = fw::setOpenUrlHook([&](const QUrl &url) {
            loginAddress = url.toString(QUrl::FullyEncoded);
            return true;
        });
        ASSERT_TRUE(d.cmdLogin->enabled()) << c.what;
        d.cmdLogin->push();
        fw::setOpenUrlHook(old);
        const QUrl callback(QUrlQuery(QUrl(loginAddress)).queryItemValue(QStringLiteral("x_target"), QUrl::FullyDecoded));
        ASSERT_TRUE(callback.isValid()) << c.what;
        // From here on the list holds just what the program sends once the browser has come back.
        sim.clearRequests();
        ScriptedAnswers answers;
        EXPECT_TRUE(callbackGet(quint16(callback.port()), callback.path() + QStringLiteral("?x_a=uid-9&x_b=key-9"))
                        .contains("window.close()"));
        for (int i = 0; i < 300 && answers.shown().empty(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(answers.shown().size(), 1u) << c.what;
        EXPECT_EQ(answers.shown()[0].message, "Validation Error") << c.what;
        EXPECT_EQ(answers.shown()[0].explanation, c.said) << c.what;
        // Guards against asking under a guessed version: no path with "/roles/" may appear,
        // whatever its version.
        for (const auto &r : sim.requests())
            EXPECT_FALSE(r.path.contains("/roles/")) << c.what << " " << r.path.constData();
        EXPECT_FALSE(d.lblConfirm->visible()) << c.what;
        EXPECT_TRUE(d.cmdLogin->enabled()) << c.what;
        EXPECT_TRUE(d.lblRoleID.isEmpty()) << c.what;
    }
}

} // namespace
