// The one-by-one web registration sync against a loopback HTTPS registration service: the
// run's requests, states and texts, what it registers, the conflict log, Cancel's restore,
// school lists, and the reply rules.
#include "gradebook/websync/tests/WebSyncTestSupport.h"
#include "gradebook/websync/frmWebSync.h"

#include "framework/io/IoFault.h"

using namespace fw::ui;
using gradebook::frmWebSync;
using gradebook::RegistrationMatch;
using namespace websynctest;

namespace {

// Each test lays out votes and replies, starts a window and looks at its state once it has
// settled.
class SingleSyncTest : public WebSyncTest
{
protected:
    // Returns right after Continue, before any lookup has to be finished, so a test waits with
    // settled before it checks anything.
    std::unique_ptr<frmWebSync> run()
    {
        auto w = Window::create<frmWebSync>(web);
        w->show();
        w->cmdContinue->push();
        return w;
    }
    // State 2 is a question to the teacher, 3 the end of the run and 4 an error. The timer must be
    // idle too, or another step could still be due.
    static bool settled(frmWebSync &w) { return w.viewState >= 2 && !w.tmrFetch.isRunning(); }
};

TEST_F(SingleSyncTest, RegistersIdMatchesAsksAboutNameMatchesAndSavesOnClose)
{
    addVotes(QStringLiteral("04"), {remote(1), remote(2), remote(3)});
    sessions.loadSessions();
    // remote 1: the student ID of S3 in other case; two records, so the conflict log.
    answer(QStringLiteral("/getRegistered.aspx?c=00000101"),
           "1\t00000101\tCy\tMoss\ts3 \r\n2\t00000101\tX\tLee\tZ9\r\n");
    // remote 2: the last name of S1 only, under another student ID.
    answer(QStringLiteral("/getRegistered.aspx?c=00000202"), "1\t00000202\tAnnie\tLee\tQ7\n<!DOCTYPE html><p>");
    ScriptedAnswers none;
    auto w = run();
    ASSERT_TRUE(waitFor([&] { return settled(*w); }));
    EXPECT_EQ(w->viewState, 2);
    EXPECT_EQ(w->ppMain->value(), 1);
    EXPECT_EQ(w->lstWeb->list(0), QStringLiteral("Annie Lee (Q7)"));
    EXPECT_EQ(w->lstRoster->list(0), QStringLiteral("Ann Lee (S1)"));
    EXPECT_EQ(w->lstRoster->listIndex(), 0);
    EXPECT_TRUE(w->cmdAccept->visible() && w->cmdAccept->enabled());
    // The six participants are the three roster students and the three remotes; remote 2 is the
    // fifth.
    EXPECT_EQ(w->lblCount->text(), QStringLiteral("student 5 of 6"));
    w->cmdAccept->push();
    ASSERT_TRUE(waitFor([&] { return settled(*w); }));
    EXPECT_EQ(w->viewState, 3);
    // The two are remote 1 by its student ID and remote 2 by Accept. Remote 3 was asked for, but
    // no registration came back for it.
    EXPECT_EQ(w->lblDetail->text(), QStringLiteral("The web synchronization is complete. 2 records have been updated."));
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("DaviderCheck.txt updated."));
    EXPECT_EQ(requested(), (QStringList{QStringLiteral("/getRegistered.aspx?c=00000101"), QStringLiteral("/getRegistered.aspx?c=00000202"),
                                        QStringLiteral("/getRegistered.aspx?c=00000303")}));
    auto log = fw::readBytes(w->CheckDavidersFile());
    ASSERT_TRUE(log);
    // Only remote 1 had more than one record, so only it is logged: the student it was given to,
    // then the records as they came but with bare line feeds, then 65 dashes and an empty line.
    EXPECT_EQ(log.value(), QByteArray("Cy Moss (S3)\n1\t00000101\tCy\tMoss\ts3 \n2\t00000101\tX\tLee\tZ9\n")
                               + QByteArray(65, '-') + "\n\n");
    EXPECT_FALSE(remotesFile().exists());
    EXPECT_TRUE(w->cmdDone->visible());
    EXPECT_EQ(w->cmdDone->caption(), QStringLiteral("Close"));
    w->cmdDone->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S3\"\r\n\"#00000202\",\"S1\"\r\n"));
    EXPECT_EQ(fills, 1);
    // The reload reads the saved table, so the votes of remote 1 now count under its student and
    // the remote is no longer a participant.
    EXPECT_TRUE(sessions.participants.contains(QStringLiteral("S1")));
    EXPECT_FALSE(sessions.participants.contains(remote(1)));
}

// The reply's second field names another remote. The sync goes by the one it asked about, so a
// reply cannot register a remote that was not looked up.
TEST_F(SingleSyncTest, TheRemoteLookedUpIsRegisteredWhateverIdTheReplyCarries)
{
    addVotes(QStringLiteral("04"), {remote(1)});
    sessions.loadSessions();
    answer(QStringLiteral("/getRegistered.aspx?c=00000101"), "1\t0BADBAD0\tCy\tMoss\tS3\r\n");
    auto w = run();
    ASSERT_TRUE(waitFor([&] { return settled(*w); }));
    EXPECT_EQ(table.studentForRemote(remote(1)), QStringLiteral("S3"));
    EXPECT_TRUE(table.studentForRemote(QStringLiteral("#0BADBAD0")).isEmpty());
}

TEST_F(SingleSyncTest, CancelAndTheCloseBoxPutTheTableBack)
{
    // The file holds remote 9 before the run, so the restore must keep that pair and drop only
    // remote 1.
    writeRemotes("\"#00000909\",\"S2\"\r\n");
    addVotes(QStringLiteral("04"), {remote(1)});
    sessions.loadSessions();
    answer(QStringLiteral("/getRegistered.aspx?c=00000101"), "1\t00000101\tCy\tMoss\tS3\r\n");
    // Both ways out run on the same table, so the second pass also starts from what the first one
    // put back. With nothing saved the course is not reloaded, and fills stays 0.
    for (const bool closeBox : {false, true}) {
        auto w = run();
        ASSERT_TRUE(waitFor([&] { return settled(*w); }));
        EXPECT_EQ(table.studentForRemote(remote(1)), QStringLiteral("S3"));
        if (closeBox)
            w->close();
        else
            w->cmdCancel->push();
        EXPECT_TRUE(w->isClosed());
        EXPECT_TRUE(table.studentForRemote(remote(1)).isEmpty());
        EXPECT_EQ(table.studentForRemote(remote(9)), QStringLiteral("S2"));
        EXPECT_EQ(fills, 0);
    }
}

// A disk-full error on the save must lose nothing: the window stays open with a message, no file
// appears and the course is not reloaded.
TEST_F(SingleSyncTest, AFailedSaveOnCloseKeepsTheWindowAndItsRegistrationsForAnotherClose)
{
    addVotes(QStringLiteral("04"), {remote(1)});
    sessions.loadSessions();
    answer(QStringLiteral("/getRegistered.aspx?c=00000101"), "1\t00000101\tCy\tMoss\tS3\r\n");
    auto w = run();
    ASSERT_TRUE(waitFor([&] { return settled(*w); }));
    {
        // The fault lasts only to the closing brace, so the second push of Close writes normally
        // and can finish what the first could not.
        fw::ScopedIoFault full(remotesFile(), fw::IoFault::Write, ENOSPC);
        w->cmdDone->push();
    }
    EXPECT_FALSE(w->isClosed());
    EXPECT_TRUE(w->visible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The registrations could not be saved: ")));
    EXPECT_FALSE(remotesFile().exists());
    EXPECT_EQ(fills, 0);
    EXPECT_TRUE(sessions.participants.contains(remote(1)));

    w->cmdDone->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S3\"\r\n"));
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(sessions.participants.contains(QStringLiteral("S3")));
}

TEST_F(SingleSyncTest, AnErrorReplyStopsTheRunOnItsParticipant)
{
    addVotes(QStringLiteral("04"), {remote(1), remote(2)});
    sessions.loadSessions();
    answer(QStringLiteral("/getRegistered.aspx?c=00000101"), "gone", 500);
    auto w = run();
    ASSERT_TRUE(waitFor([&] { return settled(*w); }));
    EXPECT_EQ(w->viewState, 4);
    EXPECT_EQ(w->lastError, QStringLiteral("Error: Recieved HTTPS status 500"));
    // curStudent stays on the remote that failed. Both requests were for it, so remote 2 was never
    // asked about.
    EXPECT_EQ(sessions.participants.value(w->curStudent), remote(1));
    EXPECT_TRUE(w->cmdCancel->visible());
    EXPECT_FALSE(w->cmdDone->visible());
    EXPECT_EQ(requested().size(), 2); // the one retry
    EXPECT_EQ(w->lblDetail->text(), QStringLiteral("There was an error communicating with ") + web.webHost + QStringLiteral("."));
}

// A missing host must stop the run as an error; passing over it would look like a run in which
// nobody had registered.
TEST_F(SingleSyncTest, NoHostSetIsAnErrorAndNothingIsSent)
{
    addVotes(QStringLiteral("04"), {remote(1)});
    sessions.loadSessions();
    web.registrationHost.clear();
    auto w = run();
    ASSERT_TRUE(waitFor([&] { return settled(*w); }));
    EXPECT_EQ(w->viewState, 4);
    EXPECT_TRUE(w->lastError.startsWith(QStringLiteral("Error:")));
    EXPECT_TRUE(requested().isEmpty());
}

TEST_F(SingleSyncTest, AWindowClosedDuringALookupEndsTheStepSilently)
{
    addVotes(QStringLiteral("04"), {remote(1), remote(2)});
    sessions.loadSessions();
    frmWebSync *window = nullptr;
    int fetched = 0;
    web.fetch = [&](const QString &, qint64) {
        ++fetched;
        window->close();
        return QByteArray("1\t00000101\tCy\tMoss\tS3\r\n");
    };
    auto w = Window::create<frmWebSync>(web);
    // The callback needs the window, but web is handed over when the window is created, so the
    // pointer is filled in afterwards, before Continue can start a lookup.
    window = w.get();
    w->show();
    w->cmdContinue->push();
    ASSERT_TRUE(waitFor([&] { return fetched > 0; }));
    // Gives a further tick the time to fire; remote 2 is still waiting, so a second fetch would
    // show that the timer was not stopped.
    fw::doEvents(50);
    EXPECT_EQ(fetched, 1);
    EXPECT_FALSE(w->tmrFetch.isRunning());
    EXPECT_TRUE(table.studentForRemote(remote(1)).isEmpty());
}

TEST_F(SingleSyncTest, SchoolListsComeFromTheCourseFileOrTheWebHost)
{
    addVotes(QStringLiteral("04"), {remote(1), remote(2)});
    sessions.loadSessions();
    // Two layouts are read: remote, student ID, full name; and remote, last name, first name,
    // student ID. "101" is padded to 00000101, quotes are dropped, and the line "header" gives no
    // registration.
    ASSERT_TRUE(fw::writeBytes(root().child(QStringLiteral("WebReg.dat")),
                               "101,S3,Cy Q Moss\r\n\"00000202\",Lee,Ann,S1\r\nheader\n"));
    webCode = QStringLiteral("LOCAL");
    auto w = run();
    ASSERT_TRUE(waitFor([&] { return settled(*w); }));
    EXPECT_EQ(w->viewState, 3);
    EXPECT_EQ(table.studentForRemote(remote(1)), QStringLiteral("S3"));
    EXPECT_EQ(table.studentForRemote(remote(2)), QStringLiteral("S1"));
    EXPECT_TRUE(requested().isEmpty());
    // Cancel takes both registrations back. Only unregistered remotes are looked up, so without it
    // the next run would have no need of the list and would not meet the read fault.
    w->cmdCancel->push();

    // An unreadable file is said, and the run stops.
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    {
        fw::ScopedIoFault fault(root().child(QStringLiteral("WebReg.dat")), fw::IoFault::Read);
        auto failed = run();
        ASSERT_TRUE(waitFor([&] { return settled(*failed); }));
        EXPECT_EQ(failed->viewState, 4);
        EXPECT_EQ(failed->lblStatus->text(), QStringLiteral("Please check that WebReg.dat exists and try again."));
    }
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].message.contains(QStringLiteral("WebReg.dat")));

    // A school code is one path segment on the web host, over TLS; an address stays as given.
    webCode = QStringLiteral("a b/../c");
    auto coded = Window::create<frmWebSync>(web);
    // The slash becomes %2F, so the ".." in the code cannot climb out of /WebReg/.
    EXPECT_EQ(coded->schoolListAddress(webCode), QStringLiteral("https://") + web.webHost + QStringLiteral("/WebReg/a%20b%2F..%2Fc"));
    EXPECT_EQ(coded->schoolListAddress(QStringLiteral("http://lists.example/x")), QStringLiteral("http://lists.example/x"));
    // After "sql " the code gives the lookup address itself. The remote is added percent-encoded,
    // "&" as %26 and "=" as %3D, so it cannot add a parameter of its own. The window was made
    // before this change, so the code is read at each call.
    webCode = QStringLiteral("sql https://reg.example/q?c=");
    EXPECT_EQ(coded->registrationAddress(QStringLiteral("0A1B&c=2")), QStringLiteral("https://reg.example/q?c=0A1B%26c%3D2"));
}

TEST_F(SingleSyncTest, MatchingScoresTheRosterAgainstTheKeptRecords)
{
    // A roster entry under a "#" key is a remote, not a student. It bears the name of S1, yet it
    // must not turn up among the matches.
    roster.names.insert(QStringLiteral("#X1"), QStringLiteral("Ann Lee"));
    struct Case {
        const char *name;
        QStringList lines;
        QStringList matches; // best last
        QList<int> scores;
        int results;
    };
    // A student ID scores 4, last and first name 3, the last name alone 2. In the first case S2
    // ends the search, so Ann Lee's record adds no S1 although both records are counted. A line
    // needs five fields to be a record. A lone record counts even when it matches nobody, but next
    // to the Moss record the one for Bob Nobody is dropped. A quoted "Lee" becomes 'Lee' and no
    // longer equals the roster's name.
    const Case cases[] = {
        {"student ID wins and stops", {QStringLiteral("1\tr\tZed\tQ\tS2 "), QStringLiteral("1\tr\tAnn\tLee\tS1")}, {QStringLiteral("S2")}, {4}, 2},
        {"first name alone is no candidate", {QStringLiteral("1\tr\tAnn\tNope\tZ")}, {}, {}, 1},
        {"last and first names", {QStringLiteral("1\tr\tann \tLEE\tZ")}, {QStringLiteral("S1")}, {3}, 1},
        {"short lines are no records", {QStringLiteral("1\tr\tAnn\tLee"), QString()}, {}, {}, 0},
        {"kept records only", {QStringLiteral("1\tr\tBob\tNobody\tZ"), QStringLiteral("1\tr\tX\tMoss\tZ")}, {QStringLiteral("S3")}, {2}, 1},
        {"quotes read as apostrophes", {QStringLiteral("1\tr\tAnn\t\"Lee\"\tZ")}, {}, {}, 1},
    };
    for (const Case &c : cases) {
        // A new match for each case, so no scores carry over.
        RegistrationMatch m(context);
        m.process(c.lines);
        EXPECT_EQ(m.webMatches, c.matches) << c.name;
        EXPECT_EQ(m.webMatchScores, c.scores) << c.name;
        EXPECT_EQ(m.resultCount(), c.results) << c.name;
    }
    // The text is cut at the doctype, in any case, along with the blanks or line break before it.
    // Without a doctype it comes back unchanged, outer blanks included.
    EXPECT_EQ(gradebook::RegistrationReply::formatWebData(QStringLiteral("  <!doctype html>")), QString());
    EXPECT_EQ(gradebook::RegistrationReply::formatWebData(QStringLiteral("a\nb\n<!DOCTYPE x")), QStringLiteral("a\nb"));
    EXPECT_EQ(gradebook::RegistrationReply::formatWebData(QStringLiteral(" a ")), QStringLiteral(" a "));
}

} // namespace
