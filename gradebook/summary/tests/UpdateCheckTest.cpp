// The update check: version keys, the installed version from "X.plist", the status texts,
// and the chain against the loopback HTTPS server (two requests in order, an untrusted
// certificate or an error status ending it silently, the question's keys).
#include "gradebook/summary/UpdateCheck.h"

#include "tools/testserver/TestCa.h"
#include "tools/testserver/TestServer.h"

#include "framework/rt/Events.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using gradebook::UpdateCheck;

namespace {

// The version goes in unchanged, spaces included, so that a test can check the trimming. An empty
// argument still produces the key with an empty string element.
QString plist(const char *version)
{
    return QStringLiteral("<plist><dict><key>CFBundleShortVersionString</key><string>") + QString::fromUtf8(version)
           + QStringLiteral("</string></dict></plist>");
}

TEST(UpdateCheck, VersionKeysAndThePlistRule)
{
    // A key has four parts of at least four digits. Missing parts become 0000 and a fifth part is
    // dropped, while 10000 keeps its five digits. In "6.1b.x" the digits before the letter count,
    // giving 0001, and a part without a digit gives 0000.
    const std::pair<const char *, const char *> keys[] = {
        {"6.3.1", "0006.0003.0001.0000"}, {"", "0000.0000.0000.0000"},     {"7", "0007.0000.0000.0000"},
        {"1.2.3.4.5", "0001.0002.0003.0004"}, {"10000.1", "10000.0001.0000.0000"}, {"6.1b.x", "0006.0001.0000.0000"},
    };
    for (const auto &[version, key] : keys)
        EXPECT_EQ(UpdateCheck::normalisedVersionNumber(QString::fromLatin1(version)), QString::fromLatin1(key)) << version;

    // The value is the first string element after the key, trimmed, so 2.0 wins over the 3.0
    // behind it. An empty element, a different key, or a tag with nothing after it gives
    // "Unknown".
    const std::pair<QString, const char *> plists[] = {
        {plist("  6.4.1  "), "6.4.1"},
        {plist(""), "Unknown"},
        {QStringLiteral("<dict><key>CFBundleVersion</key><string>1</string></dict>"), "Unknown"},
        {QStringLiteral("CFBundleShortVersionString</key><string>2.0</string><string>3.0</string>"), "2.0"},
        {QStringLiteral("CFBundleShortVersionString <string>"), "Unknown"},
    };
    for (const auto &[text, version] : plists)
        EXPECT_EQ(UpdateCheck::versionFromPlist(text), QString::fromLatin1(version)) << text.toStdString();
}

TEST(UpdateCheck, StatusTextsOfTheHistoryFile)
{
    fw::testing::TempDir app;
    UpdateCheck::Environment environment;
    environment.appFolder = fw::FolderItem(app.path());
    UpdateCheck check(environment);
    // The columns are three version parts, a level and a text. The lines run from oldest to
    // newest, one text is quoted because it contains a comma, and the heading line must not count
    // as a version.
    const QString file = QStringLiteral("Major,Minor,Rev,Level\r\n6,3,2,1,Fixes\r\n6,3,3,3,\"Security, urgent\"\r\n6,4,0,0,New\r\n");
    const std::pair<const char *, const char *> cases[] = {
        {"6.3.1", "Upgrade Critical"},
        {"6.3.3", "Current Version Up To Date"},
        {"6.4.0", "No Update Required: Your version is up-to-date"},
        {"7.0.0", "No Update Required: Your version is up-to-date"},
        {nullptr, "Upgrade Critical"}, // no program installed: every line counts
    };
    for (const auto &[installed, status] : cases) {
        // Removed before each case, so the null case really runs without an installed version and
        // no case sees the one before.
        QFile::remove(app.file(QStringLiteral("Vottle.plist")));
        if (installed)
            app.write(QStringLiteral("Vottle.plist"), plist(installed).toUtf8());
        EXPECT_EQ(check.processVersionHistory(file, QStringLiteral("Vottle.app")), QString::fromLatin1(status)) << installed;
    }
    // These values come from the last case, where nothing is installed. The list is newest first
    // although the file is oldest first, and the quoted comma stays inside its text.
    EXPECT_EQ(check.latestVersion, QStringLiteral("6.4.0"));
    EXPECT_EQ(check.versions, (QStringList{QStringLiteral("6.4.0 - New"), QStringLiteral("6.3.3 - Security, urgent"),
                                           QStringLiteral("6.3.2 - Fixes")}));

    // Parts compare as numbers; two parts skip the up-to-date test; level 4 gives the details.
    app.write(QStringLiteral("Vottle.plist"), plist("6.3.1").toUtf8());
    // Level 2 on a newer line gives the recommendation: the last part 10 is above the installed 1.
    EXPECT_EQ(check.processVersionHistory(QStringLiteral("6,3,10,2,x"), QStringLiteral("Vottle.app")), QStringLiteral("Upgrade Recommended"));
    app.write(QStringLiteral("Vottle.plist"), plist("6.3").toUtf8());
    // The installed 6.3 is level with 6.3.0, so no line is newer, yet the answer is the text for
    // level 0 and not "No Update Required".
    EXPECT_EQ(check.processVersionHistory(QStringLiteral("6,3,0,2,x"), QStringLiteral("Vottle.app")),
              QStringLiteral("Current Version Up To Date"));
    app.write(QStringLiteral("Vottle.plist"), plist("6.3.1").toUtf8());
    // Level 5 lies above the three named levels, so the details are given; the level "x" does not
    // lower it. The online version is the newest line, 6.3.3, not the line that set the level.
    // Bare line feeds divide lines as well as the longer line ends used above.
    EXPECT_EQ(check.processVersionHistory(QStringLiteral("6,3,2,5,Big\n6,3,3,x,Small\n"), QStringLiteral("Vottle.app")),
              QStringLiteral("Local Version : 6.3.1\nOnline Version : 6.3.3\nVersion History...\n6.3.3 - Small\n6.3.2 - Big"));
    // No version line: the empty text, the online version kept.
    EXPECT_EQ(check.processVersionHistory(QStringLiteral("<html>Not found</html>"), QStringLiteral("Vottle.app")), QString());
    EXPECT_EQ(check.latestVersion, QStringLiteral("6.3.3"));
}

TEST(UpdateCheck, NumbersPastTheIntegerRangeSaturate)
{
    fw::testing::TempDir app;
    app.write(QStringLiteral("Vottle.plist"), plist("6.3.1").toUtf8());
    UpdateCheck::Environment environment;
    environment.appFolder = fw::FolderItem(app.path());
    UpdateCheck check(environment);
    // A level of 3e9 is past every level: the details. One below the range counts for nothing.
    EXPECT_EQ(check.processVersionHistory(QStringLiteral("6,3,2,3e9,Fixes\n"), QStringLiteral("Vottle.app")),
              QStringLiteral("Local Version : 6.3.1\nOnline Version : 6.3.2\nVersion History...\n6.3.2 - Fixes"));
    EXPECT_EQ(check.processVersionHistory(QStringLiteral("6,3,2,-3e9,Fixes\n"), QStringLiteral("Vottle.app")),
              QStringLiteral("Current Version Up To Date"));
    // A version part of 1e30 is newer than any installed one, never older.
    EXPECT_EQ(check.processVersionHistory(QStringLiteral("1e30,0,0,2,Far\n"), QStringLiteral("Vottle.app")),
              QStringLiteral("Upgrade Recommended"));
    // Both huge parts stop at the limits of a 64-bit integer and are printed with the rounding of
    // a double: 9223372036854775807 appears as 9223372036854776000. The missing fourth part is
    // still filled with zeros.
    EXPECT_EQ(UpdateCheck::normalisedVersionNumber(QStringLiteral("1e30.-1e30.5")),
              QStringLiteral("9223372036854776000.-9223372036854776000.0005.0000"));
}

// Runs whole update chains against a local HTTPS server. Questions and plain messages go into the
// same list, so an empty list shows that neither appeared.
class UpdateChainTest : public ::testing::Test
{
protected:
    UpdateCheck::Environment environment(const QString &host)
    {
        UpdateCheck::Environment e;
        e.appFolder = fw::FolderItem(app.path());
        e.host = host;
        // Makes certificates from the shared test CA acceptable to the check; a server with a
        // certificate from another CA is refused.
        e.caFile = testserver::sharedTestCa().caFile;
        // Answers no, so a chain that reaches its question ends there and needs neither a launch
        // nor a quit callback.
        e.ask = [this](const QString &explanation, bool) {
            questions << explanation;
            return false;
        };
        e.showMessage = [this](const QString &m) { questions << m; };
        return e;
    }
    // Keeps handling events for the full time, with no early exit. Used after a chain has ended,
    // it gives an unwanted second request or a late message the chance to show up.
    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            fw::doEvents(5);
    }
    // The deadline of five seconds turns a chain that never finishes into a failed test instead of
    // a hanging one.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            fw::doEvents(5);
        return done();
    }

    fw::testing::TempDir app;
    QStringList questions;
};

TEST_F(UpdateChainTest, BothFilesInOrderThenOneQuestion)
{
    testserver::TestServer server(testserver::sharedTestCa().ca);
    ASSERT_TRUE(server.start());
    // The reply depends on the path and not on the order of arrival, so the order is proved by the
    // recorded requests alone.
    server.setHandler([](const testserver::RecordedRequest &r) {
        return testserver::Reply::text(200, r.path.contains("Vottle") ? "6,3,2,1,Fixes\n" : "6,4,0,3,New\n");
    });
    // Just Scorva gets an installed version here. Vottle has none, so its level 1 line counts as
    // newer and gives "Upgrade Available", while Scorva at 6.4.0 equals the version on offer.
    app.write(QStringLiteral("Scorva.plist"), plist("6.4.0").toUtf8());
    UpdateCheck check(environment(server.baseUrl()));
    check.start();
    // The question closes the chain, so once it has arrived both requests have been recorded and
    // can be counted.
    ASSERT_TRUE(waitFor([&] { return !questions.isEmpty(); }));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).path, QByteArray("/MacUpgrades_V2/Vottleupdates.dat"));
    EXPECT_EQ(server.requests().at(1).path, QByteArray("/MacUpgrades_V2/Scorvaupdates.dat"));
    EXPECT_EQ(questions, QStringList{QStringLiteral(
                             "Vottle\nUpgrade Available\n\nScorva\nNo Update Required: Your version is up-to-date\n\n"
                             "Note: To perform application updates you need to close Vottle (if Open) , Scorva and manually run "
                             "Tarnwell\nWould you like to close Scorva now?")});
}

TEST_F(UpdateChainTest, FailuresEndTheChainSilently)
{
    // An error status on the first file: no second request, nothing shown.
    testserver::TestServer server(testserver::sharedTestCa().ca);
    ASSERT_TRUE(server.start());
    // The body would be a valid critical update, so the status code is the one thing that can stop
    // it.
    server.setHandler([](const testserver::RecordedRequest &) { return testserver::Reply::text(404, "6,9,9,3,x\n"); });
    UpdateCheck check(environment(server.baseUrl()));
    // A text set beforehand shows whether a failed request overwrites an earlier result.
    check.VottleUpdates = QStringLiteral("earlier");
    check.start();
    // Waiting for the request as well as for the end proves that the chain reached the server
    // before it stopped.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1 && !check.running(); }));
    settle(50);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(check.VottleUpdates, QStringLiteral("earlier"));

    // A certificate no trusted CA issued: nothing arrives, nothing is shown.
    testserver::TestCa stranger(QStringLiteral("Stranger CA"));
    // Its certificate comes from a different CA than the one in the environment's CA file, though
    // the reply itself would be valid.
    testserver::TestServer untrusted(stranger);
    ASSERT_TRUE(untrusted.start());
    untrusted.setHandler([](const testserver::RecordedRequest &) { return testserver::Reply::text(200, "6,9,9,3,x\n"); });
    UpdateCheck other(environment(untrusted.baseUrl()));
    other.start();
    ASSERT_TRUE(waitFor([&] { return !other.running(); }));
    settle(50);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(other.VottleUpdates.isEmpty());

    // A file that never ends is cut at the limit, and nothing is shown either.
    testserver::TestServer endless(testserver::sharedTestCa().ca);
    ASSERT_TRUE(endless.start());
    // The first line arrives complete and valid, so this also checks that a partial file is not
    // evaluated.
    endless.setHandler([](const testserver::RecordedRequest &) {
        testserver::Reply r = testserver::Reply::text(200, "6,9,9,3,x\n");
        r.endless = true;
        return r;
    });
    UpdateCheck flooded(environment(endless.baseUrl()));
    flooded.start();
    ASSERT_TRUE(waitFor([&] { return !flooded.running(); }));
    settle(50);
    // One request means that the cut ended the chain before the second file was asked for.
    EXPECT_EQ(endless.requests().size(), 1);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(flooded.VottleUpdates.isEmpty());

    // No update host: the check says so and stops.
    UpdateCheck none(environment(QString()));
    none.start();
    // The list was still empty before this call, so it holds just this message. It is compared
    // without handling events first, because the message is given within start().
    EXPECT_EQ(questions, QStringList{QStringLiteral("No update server is set up for this installation.")});
}

TEST_F(UpdateChainTest, OnlyAClickOnYesQuitsAndStartsTheUpdater)
{
    const struct { const char *answer; bool quits; } answers[] = {{"escape", false}, {"return", false}, {"Yes", true}, {"No", false}};
    for (const auto &a : answers) {
        fw::ui::ScriptedAnswers script;
        const QByteArray answer(a.answer);
        // The two key names select special answers; other texts are the caption of the button to
        // press. The answer is queued before askToQuit, which returns once it has been answered.
        script.then(answer == "escape"   ? fw::ui::ScriptedAnswers::Escape
                    : answer == "return" ? fw::ui::ScriptedAnswers::Return
                                         : QString::fromLatin1(a.answer));
        EXPECT_EQ(UpdateCheck::askToQuit(nullptr, QStringLiteral("x")), a.quits) << a.answer;
    }

    // "Yes" with the updater beside the gradebook: it is started, then the gradebook quits.
    app.write(QStringLiteral("Tarnwell"), "program");
    QStringList done;
    // No host is needed, since processWebUpdateInfo is called directly and sends the test straight
    // to the question.
    UpdateCheck::Environment e = environment(QString());
    // The flag tells whether the updater was found in the program folder. The file written above
    // makes it true, which also changes the closing words of the question.
    e.ask = [](const QString &explanation, bool present) {
        EXPECT_TRUE(present);
        EXPECT_TRUE(explanation.endsWith(QStringLiteral("Would you like to close Scorva now and Launch Tarnwell? ")));
        return true;
    };
    e.launch = [&done](const fw::FolderItem &p) {
        done << p.name();
        return true;
    };
    e.quit = [&done] { done << QStringLiteral("quit"); };
    UpdateCheck check(e);
    check.processWebUpdateInfo();
    // One list takes both events, so the order is checked as well: a quit before the launch would
    // fail here.
    EXPECT_EQ(done, (QStringList{QStringLiteral("Tarnwell"), QStringLiteral("quit")}));
}

} // namespace
