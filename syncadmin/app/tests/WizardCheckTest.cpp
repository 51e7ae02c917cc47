// Finish against the simulated campus: each check's acceptance and refusals, the written
// "Pontivo.xml" as the sync program reads it, and what happens when it cannot be written.
#include "WizardFixture.h"

#include "sync/settings/ModXML.h"

#include "framework/crypto/SecretStore.h"
#include "framework/io/IoFault.h"
#include "framework/testing/SystemReason.h"
#include "framework/testing/TempDir.h"

#include <QUrl>

using namespace pontivoadmin;
using namespace pontivoadmin::testing;
using coursesim::Fault;
using fw::ui::ScriptedAnswers;

namespace {

// What a test types into the details page. Cases name just the fields they need through designated
// initializers; the others keep these defaults, so a case without .universal leaves that box
// unticked.
struct Entries
{
    QString description = QStringLiteral("Our LMS");
    QString url = {};
    bool sso = false;
    QString key = {}, token = {}, user = {}, password = {};
    bool universal = false;
};

// Drives Finish through the page's own controls. The helpers fill the fields, the push on
// cmdVerify runs the check, and the tests then compare three things: the messages shown, the
// requests the simulated campus recorded, and the registry file on disk.
class WizardCheck : public WizardFixture
{
protected:
    // Fills the details page of the row and presses Finish; the messages shown.
    std::vector<ScriptedAnswers::Shown> finish(const QString &row, const Entries &e)
    {
        winDetails &d = details(row);
        d.txtCmsDescription->setText(e.description);
        d.txtCMSURL->setText(e.url);
        // The option is switched on here but not off, so sso = false keeps whatever the page
        // opened with.
        if (e.sso)
            d.optYes->setValue(true);
        d.txtSSOKey->setText(e.key);
        d.txtAuthenticationToken->setText(e.token);
        d.chkToken->setValue(e.universal);
        d.txtUsername->setText(e.user);
        d.txtPassword->setText(e.password);
        // Set up after the fields are filled and right before the push, so that it is in place
        // when Finish shows its messages. The list is returned by value and outlives this object.
        ScriptedAnswers answers;
        d.cmdVerify->push();
        return answers.shown();
    }
    // The Sakai page filled with the campus's administrator, the save-login box unticked.
    winDetails &sakaiAdmin()
    {
        // Returns without pressing Finish, so that a test can first put a disk fault or its own
        // ScriptedAnswers in place.
        winDetails &d = details(QStringLiteral("Sakai"));
        d.txtCMSURL->setText(systemUrl(QStringLiteral("sakai")));
        d.txtUsername->setText(QStringLiteral("admin"));
        d.txtPassword->setText(QStringLiteral("admin-pass"));
        // Against a Config.xml that says ShowSavePasswordOption="True" this is a change, so Finish
        // has two files to write: the registry and Config.xml. The tests of failed writes depend
        // on that.
        d.chkSaveFlag->setValue(false);
        return d;
    }
    // Counts the recorded requests whose path is exactly the given one; the comparison adds 1 for
    // a match and 0 otherwise.
    int requestsTo(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : sim.requests())
            n += r.path == path;
        return n;
    }
};

// The explanation expected when a refusal comes without a more exact reason, as for Blackboard's
// wrong password in the table below.
const QString kGeneric =
    QStringLiteral("There was a problem validating the information provided. Please check your entries and try again.");

// Each case runs a wizard of its own over its own Config.xml and without a registry. That is why
// an acceptance can expect key 1 and a refusal an empty registry.
TEST_F(WizardCheck, EachCourseSystemAcceptsTheAdministratorAndRefusesWithItsReason)
{
    struct Case
    {
        const char *row;
        // Attributes for Config.xml. The cases that use single sign-on name their course system in
        // ActivateSSO here; for the others it is not needed.
        const char *config;
        Entries e;
        const char *message;     // "" when accepted
        // Read together with the message. For a refusal, "" stands for kGeneric and "insecure" for
        // ModWebService::insecureMessage, while other text has to match in full. For an accepted
        // case it is not looked at.
        const char *explanation;
    };
    const QString moodle = systemUrl(QStringLiteral("moodle"));
    const QString sakai = systemUrl(QStringLiteral("sakai"));
    const QString bb = systemUrl(QStringLiteral("bb91"));
    const QString canvas = systemUrl(QStringLiteral("canvas"));
    const QString key = QStringLiteral("sim-shared-key");
    const Case cases[] = {
        {"Moodle", "", {.url = moodle, .user = "admin", .password = "admin-pass"}, "", ""},
        {"Moodle", "", {.url = moodle, .user = "admin", .password = "wrong"}, "Validation Error",
         "The login credentials entered are not valid. Please check your entries and try again."},
        {"Moodle", "ActivateSSO=\"Moodle\"", {.url = moodle, .sso = true, .key = key}, "", ""},
        {"Moodle", "ActivateSSO=\"Moodle\"", {.url = moodle, .sso = true, .key = "other"}, "Validation Error",
         "The key entered does not match the shared key on the LMS. Please check your entry and try again."},
        {"Sakai", "", {.url = sakai, .user = "admin", .password = "admin-pass"}, "", ""},
        {"Sakai", "ActivateSSO=\"sakai\"", {.url = sakai, .sso = true, .key = key}, "", ""},
        {"Sakai", "ActivateSSO=\"sakai\"", {.url = sakai, .sso = true, .key = "other"}, "Validation Error",
         "The key entered does not match the shared key on the LMS. Please check your entry and try again."},
        {"Blackboard Learn", "ActivateSSO=\"BB91\"", {.url = bb, .sso = true, .key = key}, "", ""},
        {"Blackboard Learn", "", {.url = bb, .user = "admin", .password = "admin-pass"}, "", ""},
        {"Blackboard Learn", "", {.url = bb, .user = "admin", .password = "wrong"}, "Validation Error", ""},
        // A universal token is an administrator's, teaching nothing: taken as such only.
        {"Canvas", "", {.url = canvas, .token = "canvas-universal-token", .universal = true}, "", ""},
        {"Canvas", "", {.url = canvas, .token = "canvas-token-1"}, "", ""},
        {"Canvas", "", {.url = canvas, .token = "not-a-token"}, "Validation Error",
         "Canvas refused the token: Invalid access token. Check the token, or generate a new one in Canvas."},
        // An administrator's token without the box: why it was refused, with or without the box offered.
        {"Canvas", "ShowUniversalToken=\"True\"", {.url = canvas, .token = "canvas-universal-token"}, "Validation Error",
         "Canvas accepted this token, but its owner teaches no course. An administrator's token can serve only as a "
         "universal token for all instructors: tick \"Use as Universal Authentication Token\" and press Finish again, or "
         "enter the token of an instructor."},
        {"Canvas", "", {.url = canvas, .token = "canvas-universal-token"}, "Validation Error",
         "Canvas accepted this token, but its owner teaches no course. An administrator's token can serve only as a "
         "universal token for all instructors, which this installation does not offer (\"ShowUniversalToken\" of "
         "\"Config.xml\"). Enter the token of an instructor."},
        {"WebCT Vista (Bb Enterprise)", "", {.url = "https://vista.example.edu/", .user = "admin", .password = "admin-pass"}, "", ""},
        {"WebCT Vista (Bb Enterprise)", "", {.url = "https://vista.example.edu/", .user = "admin", .password = "no"},
         "Validation Error", "Invalid user name or password."},
        // Credentials never travel over plain http (loopback aside): refused before sending.
        {"Moodle", "", {.url = "http://lms.example.edu/", .user = "admin", .password = "admin-pass"}, "Validation Error",
         "insecure"},
    };
    for (const Case &c : cases) {
        // The same row occurs in several cases, so the trace adds the entries to show which of
        // them failed.
        SCOPED_TRACE(std::string(c.row) + " " + c.e.user.toStdString() + c.e.key.toStdString() + c.e.token.toStdString()
                     + c.e.password.toStdString());
        writeConfig(QString::fromUtf8(c.config));
        program.write(QStringLiteral("Pontivo.xml"), {});
        // An accepted case leaves its entry behind. With that file still there the next acceptance
        // would get key 2, and the next refusal would not find the registry empty.
        QFile::remove(program.file(QStringLiteral("Pontivo.xml")));
        start();
        // Cleared after the start, so that the count of zero in the "insecure" case speaks of
        // Finish alone.
        sim.clearRequests();
        const auto shown = finish(QString::fromUtf8(c.row), c.e);
        // An empty message marks an acceptance: nothing is shown, the message page takes the place
        // of the details page, and the entry is in the registry.
        if (*c.message == 0) {
            EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0].explanation.toStdString());
            EXPECT_NE(app->openMessagePage(), nullptr);
            EXPECT_EQ(app->openDetailsPage(), nullptr);
            EXPECT_TRUE(registry().contains("<CMS Key=\"1\""));
        } else {
            // An assertion, because shown[0] is read next and must exist. Its failure ends the
            // whole test, the cases after this one included.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].message, QString::fromUtf8(c.message));
            EXPECT_EQ(shown[0].title, "Pontivo");
            const QString expected = QString::fromUtf8(c.explanation);
            if (expected == u"insecure") {
                EXPECT_EQ(shown[0].explanation, ModWebService::insecureMessage);
                EXPECT_EQ(sim.requests().size(), 0);
            } else {
                EXPECT_EQ(shown[0].explanation, expected.isEmpty() ? kGeneric : expected);
            }
            // A refusal leaves the user on the details page, and no entry may have been written.
            EXPECT_NE(app->openDetailsPage(), nullptr);
            EXPECT_TRUE(registry().isEmpty());
        }
        app.reset();
    }
}

// Nothing reached the server: the refusal says what failed, never that the entries are wrong.
TEST_F(WizardCheck, ACertificateRefusedOrAServerNotReachedIsNamed)
{
    // The simulated campus does not have its certificate from this CA. Trusting this one in place
    // of the shared test CA makes the secure connections in the loop fail before a request is
    // sent.
    const testserver::TestCa other(QStringLiteral("another CA"));
    // Holds the CA file, so it has to live as long as wizards are started with that path in
    // trustedCa.
    const fw::testing::TempDir caDir;
    trustedCa = other.writeCertificate(caDir.path());
    // An https address on a port where nothing listens. The connection fails before a certificate
    // could be looked at, so another message is due than in the loop.
    const QString closed = QStringLiteral("https://127.0.0.1:%1/moodle/").arg(testserver::closedLoopbackPort());
    // Host and port in the form the messages quote them.
    const QString server = QStringLiteral("127.0.0.1:%1").arg(QUrl(sim.baseUrl()).port());
    struct Case
    {
        const char *row;
        Entries e;
        // Compared as a prefix. Moodle's lead goes on to the reason; the other four stop after the
        // server's name, and the checks in the loop look at the rest of the text.
        QString lead;
    } cases[] = {
        {"Moodle", {.url = systemUrl(QStringLiteral("moodle")), .user = "admin", .password = "admin-pass"},
         "The secure connection to " + server + " was refused: the server's certificate is not one this computer trusts"},
        {"Blackboard Learn", {.url = systemUrl(QStringLiteral("bb91")), .user = "admin", .password = "admin-pass"},
         "The secure connection to " + server},
        {"Canvas", {.url = systemUrl(QStringLiteral("canvas")), .token = "canvas-universal-token"},
         "The secure connection to " + server},
        {"Sakai", {.url = systemUrl(QStringLiteral("sakai")), .user = "admin", .password = "admin-pass"},
         "The secure connection to " + server},
        {"WebCT Vista (Bb Enterprise)", {.url = "https://vista.example.edu/", .user = "admin", .password = "admin-pass"},
         "The secure connection to " + server},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // trustedCa was set before this, so each wizard starts with the foreign CA.
        start();
        sim.clearRequests();
        const auto shown = finish(QString::fromUtf8(c.row), c.e);
        ASSERT_EQ(shown.size(), 1u);
        // For WebCT the server named is the simulated campus and not the vista.example.edu that
        // was typed in: it is the campus that this check connects to.
        EXPECT_TRUE(shown[0].explanation.startsWith(c.lead)) << shown[0].explanation.toStdString();
        EXPECT_TRUE(shown[0].explanation.contains("Nothing was sent to the server."));
        // The user's entries were not judged by anyone, so the text must not send the user back to
        // them.
        EXPECT_FALSE(shown[0].explanation.contains("check your entries"));
        EXPECT_TRUE(sim.requests().isEmpty());
        EXPECT_TRUE(registry().isEmpty());
        app.reset();
    }
    // With the shared test CA trusted again, the message expected below is about the closed port
    // and not about a certificate.
    trustedCa = testserver::sharedTestCa().caFile;
    start();
    const auto shown = finish(QStringLiteral("Moodle"), {.url = closed, .user = "admin", .password = "admin-pass"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].explanation.startsWith(QUrl(closed).host() + u':' + QString::number(QUrl(closed).port())
                                                + QStringLiteral(" could not be reached")))
        << shown[0].explanation.toStdString();
}

// The campus's CA file gone (the simulated campus stopped): the file is named, not the
// server's certificate blamed.
TEST_F(WizardCheck, AMissingCaFileIsNamed)
{
    const fw::testing::TempDir caDir;
    // No file is written at this path, so the trusted CA is missing from the start, unlike the
    // test above, where the file is there but belongs to the wrong CA.
    trustedCa = caDir.file(QStringLiteral("coursesystem-sim/test-ca.pem"));
    const QString server = QStringLiteral("127.0.0.1:%1").arg(QUrl(sim.baseUrl()).port());
    start();
    sim.clearRequests();
    const auto shown = finish(QStringLiteral("Moodle"), {.url = systemUrl(QStringLiteral("moodle")), .user = "admin",
                                                         .password = "admin-pass"});
    ASSERT_EQ(shown.size(), 1u);
    // The whole text is compared, with the path quoted exactly as configured. Passing both strings
    // in one arg() call fills the two markers in a single pass, so a percent sign in the path
    // would stay as it is.
    EXPECT_EQ(shown[0].explanation, QStringLiteral("No secure connection to %1 was made: the trusted CA file \"%2\" is missing. "
                                                   "Nothing was sent to the server. Check that the file of the certificates "
                                                   "this computer is to trust is in place.")
                                        .arg(server, trustedCa));
    EXPECT_TRUE(sim.requests().isEmpty());
    EXPECT_TRUE(registry().isEmpty());
}

TEST_F(WizardCheck, SslRequiredIsRetriedOnceOverHttps)
{
    writeConfig(QStringLiteral("ActivateSSO=\"Moodle\""));
    // The same entries serve both halves of the test; what differs is how long the fault lasts.
    const Entries e{.url = systemUrl(QStringLiteral("moodle")), .sso = true, .key = QStringLiteral("sim-shared-key")};
    // With times = 1 just the first verifykey request is answered SSL_REQUIRED. The retry gets the
    // campus's usual answer and is accepted, which makes two requests.
    sim.fault(QStringLiteral("moodle-verifykey"), Fault{.body = QByteArray("SSL_REQUIRED"), .times = 1});
    start();
    EXPECT_TRUE(finish(QStringLiteral("Moodle"), e).empty());
    EXPECT_EQ(requestsTo("/moodle/blocks/Vottle/rest.php/verifykey"), 2);
    app.reset();

    // Without this the two requests of the first half would be counted again below: 2 + 2 = 4.
    sim.clearRequests();
    // No times is given, so the retry meets SSL_REQUIRED as well. Finish then gives up with a
    // message instead of trying on.
    sim.fault(QStringLiteral("moodle-verifykey"), Fault{.body = QByteArray("SSL_REQUIRED")});
    start();
    const auto shown = finish(QStringLiteral("Moodle"), e);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].explanation.contains("requires SSL encryption"));
    EXPECT_EQ(requestsTo("/moodle/blocks/Vottle/rest.php/verifykey"), 2); // never a third
}

TEST_F(WizardCheck, ASilentServerEndsInTheTimeOutMessageAndTheButtonsComeBack)
{
    // The campus takes the request for the courses and does not answer it, so the check can end by
    // its time limit alone.
    sim.fault(QStringLiteral("canvas-courses"), Fault{.silence = true});
    start(1);
    // Any token will do, as no answer comes that could judge it.
    const auto shown = finish(QStringLiteral("Canvas"), {.url = systemUrl(QStringLiteral("canvas")), .token = QStringLiteral("t")});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Server Timeout Error");
    EXPECT_EQ(shown[0].explanation, modHttp::timedOutMessage);
    winDetails &d = app->detailsPage();
    // While a check runs these controls are in another state; after the time-out both buttons work
    // and Pg is hidden, so that the user can try again on the same page.
    EXPECT_TRUE(d.cmdVerify->enabled());
    EXPECT_TRUE(d.cmdPrevious->enabled());
    EXPECT_FALSE(d.Pg->visible());
    // The failed check must leave no error text behind in the state the wizard's pages share.
    EXPECT_TRUE(app->state().strCMSError.isEmpty());
}

TEST_F(WizardCheck, RegistrationsAppendEntriesThatTheSyncProgramReads)
{
    // The attributes of this first Config.xml reach the final registry in different ways. The
    // namespace is still there after the second registration, whose Config.xml does not give one,
    // while the Auth values are empty and "False" by then.
    writeConfig(QStringLiteral("ActivateSSO=\"Moodle\" AuthFlag=\" true \" AuthUserName=\"dXNlcg==\" AuthPwd=\"cHc=\" "
                               "wsNameSpace_D2L=\"urn:ns\" ShowSavePasswordOption=\"True\""));
    start();
    // The blanks around the description are there to be trimmed: the registry is expected to hold
    // "Campus Moodle".
    ASSERT_TRUE(finish(QStringLiteral("Moodle"), {.description = QStringLiteral("  Campus Moodle "),
                                                 .url = systemUrl(QStringLiteral("moodle")),
                                                 .sso = true,
                                                 .key = QStringLiteral("sim-shared-key")})
                    .empty());
    // The second registration comes from a new wizard, so the first entry can reach it through the
    // file alone.
    app.reset();
    // A long universal token: its Base64 spans lines inside the attribute.
    const QString token = QStringLiteral("canvas-universal-token-") + QString(60, u'x');
    // The campus refuses a token it does not know, so the long one is given to an added teacher,
    // and that teacher's login is put on the first course, which is turned into a Canvas course.
    coursesim::Teacher t;
    t.system = QStringLiteral("CANVAS");
    t.login = QStringLiteral("admin2");
    t.canvasToken = token;
    sim.institution().teachers.append(t);
    sim.institution().courses.first().system = QStringLiteral("CANVAS");
    sim.institution().courses.first().teachers << QStringLiteral("admin2");
    writeConfig(QStringLiteral("ShowUniversalToken=\"True\" authWebServiceURL_D2L=\"https://ws.example.edu/svc\""));
    start();
    ASSERT_TRUE(finish(QStringLiteral("Canvas"), {.description = QStringLiteral("Canvas"),
                                                 .url = systemUrl(QStringLiteral("canvas")),
                                                 .token = token,
                                                 .universal = true})
                    .empty());

    const QString moodleUrl = systemUrl(QStringLiteral("moodle"));
    const QString canvasUrl = systemUrl(QStringLiteral("canvas"));
    // The token has 23 + 60 = 83 characters, which makes 112 characters of Base64 and so more than
    // one line. The value is kept unchanged here; the expected text below is made from a copy,
    // because replace() works in place.
    const QString tokenB64 = pontivo::ModXML::encode76(token);
    ASSERT_TRUE(tokenB64.contains(u'\n'));
    // The header joins both runs: wsNameSpace is from the first Config.xml and wsURL from the
    // second. The line breaks inside the Canvas ssoKey are expected as character references, since
    // an XML reader turns raw line breaks in an attribute into spaces.
    const QByteArray expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<CmsRoot wsURL=\"https://ws.example.edu/svc\" wsNameSpace=\"urn:ns\" AuthUser=\"\" AuthPwd=\"\" AuthFlag=\"False\">\r\n"
                       "  <CmsInfo Last_Selected_Index=\"\" Last_Used=\"\" AutoLogin=\"False\">\r\n"
                       "    <CMS Key=\"1\" Type=\"Moodle\" ssoKey=\"c2ltLXNoYXJlZC1rZXk=\" Desc=\"Campus Moodle\" UserName=\"\" Pwd=\"\" "
                       "URL=\"%1\" RosterFileName=\"MoodleRoster.txt|NEW LINE + CARRIAGE RETURN|TAB\" UploadFileName=\"\" instSSOKey=\"\" />\r\n"
                       "    <CMS Key=\"2\" Type=\"Canvas\" ssoKey=\"%3\" Desc=\"Canvas\" UserName=\"\" Pwd=\"\" URL=\"%2\" "
                       "RosterFileName=\"\" UploadFileName=\"\" instSSOKey=\"\" />\r\n"
                       "  </CmsInfo>\r\n"
                       "</CmsRoot>\r\n")
            .arg(moodleUrl, canvasUrl, QString(tokenB64).replace(u'\r', QStringLiteral("&#13;")).replace(u'\n', QStringLiteral("&#10;")))
            .toUtf8();
    // Compared byte for byte, so the order of the attributes, the indentation and the CRLF line
    // ends are part of what is checked.
    EXPECT_EQ(registry().toStdString(), expected.toStdString());
    // In Qt's permission flags 0x0077 covers reading, writing and executing for the group and for
    // others. The file holds keys, so none of these bits may be set.
    EXPECT_EQ(QFile(program.file(QStringLiteral("Pontivo.xml"))).permissions() & 0x0077, 0);

    // The sync program's store reads both entries back.
    fw::crypto::MemorySecretStore secrets;
    pontivo::ModXML store(fw::FolderItem(program.path()));
    // The store is handed a plain pointer. secrets is declared before store and is therefore
    // destroyed after it, so the pointer stays valid for the store's whole life.
    store.setSecretStore(&secrets);
    // The keys come in file order, each followed by a bar, the last one too.
    EXPECT_EQ(store.FetchKeys(), "1|2|");
    EXPECT_EQ(store.FetchDescription(QStringLiteral("1")), "Campus Moodle");
    EXPECT_EQ(store.FetchCMSType(QStringLiteral("2")), "Canvas");
    EXPECT_EQ(store.FetchAdminSSOKey(QStringLiteral("1")), "sim-shared-key");
    // Character references and Base64 are both undone on reading: the token comes back without the
    // line breaks.
    EXPECT_EQ(store.FetchAdminSSOKey(QStringLiteral("2")), token);
    EXPECT_EQ(store.FetchURL(QStringLiteral("2")), canvasUrl);
}

TEST_F(WizardCheck, KeysFollowHandEditsAndServiceSettingsAreKeptWhenNotGiven)
{
    // A registry as edited by hand: key 2 is missing, and a comment stands after the last entry.
    program.write(QStringLiteral("Pontivo.xml"),
                  "<CmsRoot wsURL=\"https://kept/\" wsNameSpace=\"urn:kept\"><CmsInfo>\n"
                  "  <CMS Key=\"1\" Type=\"BB91\"/>\n  <CMS Key=\"3\" Type=\"Sakai\"/>\n  <!-- note -->\n</CmsInfo></CmsRoot>");
    start();
    ASSERT_TRUE(finish(QStringLiteral("Sakai"), {.url = systemUrl(QStringLiteral("sakai")),
                                                .user = QStringLiteral("admin"),
                                                .password = QStringLiteral("admin-pass")})
                    .empty());
    const QByteArray file = registry();
    // The new key is one more than the highest in the file, 3 + 1 = 4. Counting the entries would
    // give 2 + 1 = 3, which is taken.
    EXPECT_TRUE(file.contains("<CMS Key=\"4\" Type=\"Sakai\"")) << file.constData();
    // This test gives no service address or namespace, so those already in the file have to
    // survive the rewrite.
    EXPECT_TRUE(file.contains("wsURL=\"https://kept/\" wsNameSpace=\"urn:kept\"")) << file.constData();
}

TEST_F(WizardCheck, AnUnreadableRegistryIsToldAndNothingIsWritten)
{
    writeConfig(QStringLiteral("ShowSavePasswordOption=\"True\""));
    // The unticked box would change Config.xml. Comparing these bytes afterwards shows that the
    // unreadable registry stops Finish before either file is written.
    const QByteArray config = program.read(QStringLiteral("Config.xml"));
    // Neither element is closed, so this is not well-formed XML.
    program.write(QStringLiteral("Pontivo.xml"), "<CmsRoot><CmsInfo>");
    start();
    winDetails &d = sakaiAdmin();
    ScriptedAnswers answers;
    d.cmdVerify->push();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "The course system could not be registered.");
    EXPECT_TRUE(answers.shown()[0].explanation.contains("Pontivo.xml"));
    // The broken file stays as it was; replacing it with a new registry would lose entries that
    // can perhaps still be rescued by hand.
    EXPECT_EQ(registry(), "<CmsRoot><CmsInfo>");
    EXPECT_EQ(program.read(QStringLiteral("Config.xml")), config);
    EXPECT_NE(app->openDetailsPage(), nullptr);
    EXPECT_EQ(app->openMessagePage(), nullptr);
}

TEST_F(WizardCheck, TheSaveLoginChoiceGoesIntoConfigXml)
{
    writeConfig(QStringLiteral("ShowSavePasswordOption=\"True\" Other=\"x\""));
    start();
    winDetails &d = sakaiAdmin();
    d.cmdVerify->push();
    const QByteArray config = program.read(QStringLiteral("Config.xml"));
    EXPECT_TRUE(config.contains("ShowSavePasswordOption=\"False\"")) << config.constData();
    // The file is changed and not made anew: an attribute beside the one being set stays.
    EXPECT_TRUE(config.contains("Other=\"x\""));
}

TEST_F(WizardCheck, AFinishThatCannotWriteAFileStaysOnItsPageAndTheNextAddsTheEntryOnce)
{
    // Either file on a full disk: the reason is told, neither file changes, and the Finish
    // that follows once there is room writes both, with one entry.
    for (const char *full : {"Config.xml", "Pontivo.xml"}) {
        SCOPED_TRACE(full);
        // The pass before ended with "False" in the file. Unless it is set back to "True", Finish
        // has nothing to write to Config.xml, and the second pass would no longer show that this
        // file is left alone.
        writeConfig(QStringLiteral("ShowSavePasswordOption=\"True\""));
        // The entry of the pass before has to go, or the count of one at the end would be two.
        QFile::remove(program.file(QStringLiteral("Pontivo.xml")));
        const QByteArray config = program.read(QStringLiteral("Config.xml"));
        start();
        winDetails &d = sakaiAdmin();
        {
            // Lets writes to this one file fail with "disk full" until the closing brace. The
            // second Finish comes after the brace and so meets a working disk.
            const fw::ScopedIoFault noRoom(fw::FolderItem(program.file(QString::fromLatin1(full))), fw::IoFault::Write, ENOSPC);
            ScriptedAnswers answers;
            d.cmdVerify->push();
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].message, "The course system could not be registered.");
            EXPECT_EQ(answers.shown()[0].explanation.toStdString(),
                      QStringLiteral("Cannot write %1: %2. Nothing has been written; free some room on the disk and press "
                                     "Finish again.")
                          .arg(program.file(QString::fromLatin1(full)), fw::testing::systemReason(ENOSPC))
                          .toStdString());
        }
        // This matters most when Pontivo.xml is the full one: Config.xml must not hold the new
        // choice while the entry that goes with it is missing.
        EXPECT_EQ(program.read(QStringLiteral("Config.xml")), config);
        EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("Pontivo.xml"))));
        // The very same page object is still open, so the entries typed into it are kept and d may
        // be pushed again below.
        EXPECT_EQ(app->openDetailsPage(), &d);
        EXPECT_EQ(app->openMessagePage(), nullptr);

        d.cmdVerify->push();
        EXPECT_NE(app->openMessagePage(), nullptr);
        // One entry and not two: the failed Finish has left nothing waiting that the second would
        // write along with its own.
        EXPECT_EQ(registry().count("<CMS "), 1);
        EXPECT_TRUE(program.read(QStringLiteral("Config.xml")).contains("ShowSavePasswordOption=\"False\""));
        app.reset();
    }
}

TEST_F(WizardCheck, AChoiceTheFileHoldsAlreadyIsNotWrittenAgain)
{
    writeConfig(QStringLiteral("ShowSavePasswordOption=\"False\""));
    start();
    winDetails &d = sakaiAdmin();
    // Stays in force to the end of the test. Any write to Config.xml would fail and show a
    // message, so a Finish without a message proves that the file was not written.
    const fw::ScopedIoFault noRoom(fw::FolderItem(program.file(QStringLiteral("Config.xml"))), fw::IoFault::Write, ENOSPC);
    ScriptedAnswers answers;
    d.cmdVerify->push();
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_NE(app->openMessagePage(), nullptr);
    // The registration itself is not skipped along with Config.xml: the entry is in the registry.
    EXPECT_EQ(registry().count("<CMS "), 1);
}

} // namespace
