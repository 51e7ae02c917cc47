/*
 * Checks how a course's event scripts are read, agreed to, run and stopped, and how they reach
 * tables, the Sandbox, shells and web requests. Most tests build a Fixture, write a property list
 * into its course folder, raise an event with TriggeredEvent and compare the lists which the
 * service callbacks filled. The fixture's clock is virtual, so intervals pass by advancing it,
 * while threads and processes that must end are waited for in real time. Work that might hang runs
 * in a forked child under a watchdog and brings its findings back as one string.
 */
#include "instructor/scripting/EventScripts.h"
#include "instructor/scripting/ScriptContext.h"
#include "instructor/scripting/Sandbox.h"

#include "framework/core/Clock.h"
#include "framework/io/IoFault.h"
#include "framework/testing/SystemReason.h"
#include "framework/testing/TempDir.h"
#include "tools/testserver/TestServer.h"

#include "framework/testing/WatchedChild.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using instructor::EventScripts;
using instructor::ScriptContexts;

namespace {

// Gives one event's key and dictionary for plist(). A null source leaves the Source key out
// altogether, while an empty one would write an empty text. The event name and the link are put in
// as they are, so they must not hold characters that XML reserves.
QByteArray entry(const QString &event, const QString &source, bool enabled = true, const QString &linked = {})
{
    QString e = "<key>" + event + "</key><dict><key>enabled</key><" + (enabled ? "true" : "false") + "/>";
    // Script sources are full of characters XML reserves: "os.clock() - t < 0.05" has to go in as
    // "&lt;" or the whole file would not parse.
    if (!source.isNull())
        e += "<key>Source</key><string>" + source.toHtmlEscaped() + "</string>";
    if (!linked.isEmpty())
        e += "<key>LinkedTo</key><string>" + linked + "</string>";
    return (e + "</dict>").toUtf8();
}

// Entries are simply joined, so a caller adds as many entry() results as it wants events, or
// writes a dictionary by hand where it needs keys in another case.
QByteArray plist(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// One course folder with the services around it, each callback writing to a list the tests read.
// The callbacks capture this, so a Fixture must stay where it was built. Members end in reverse
// order, which ends the scripts before the contexts they were made with.
struct Fixture {
    fw::testing::TempDir dir;
    // The course folder that is open.
    QString course = QStringLiteral("Course");
    fw::ScopedVirtualClock clock;
    // What the callbacks saw, in order: message boxes, error lines, debug lines as "level:text"
    // and key events as "first/second/down" or "first/second/up".
    QStringList boxes, errors, logged, keys;
    ScriptContexts contexts;
    std::unique_ptr<EventScripts> scripts;
    int pumpCalls = 0;
    // Runs whenever a script hands the event loop a turn. Tests set it to raise events or edit the
    // file in the middle of a run; an event raised here may pump again and come back into it.
    std::function<void()> onPump;
    // The answer askConsent gives. Setting it to false late in a test shows that an event still
    // running did so on a kept answer and not on a new question.
    bool consent = true;
    // One line per question, as "course|events|calls" with commas inside the last two parts; its
    // size counts the questions asked so far.
    QStringList asked;

    Fixture()
    {
        // Looked up at each call, so assigning course is all it takes to close one course and open
        // another.
        contexts.services.courseFolder = [this] { return fw::FolderItem(dir.file(course)); };
        // Keeps the level and what follows the first tab, less the last character: level 1 with
        // "stamp\thello\n" gives "1:hello". Later tabs stay, so values printed side by side can be
        // told apart. Without a tab indexOf gives -1 and the text is kept from its start.
        contexts.services.debugLog = [this](int level, const QString &t) { logged << QString::number(level) + ":" + t.mid(t.indexOf('\t') + 1).chopped(1); };
        contexts.services.postKeyboardEvent = [this](int c, int k, bool d) {
            keys << QStringLiteral("%1/%2/%3").arg(c).arg(k).arg(d ? "down" : "up");
        };
        EventScripts::Services s;
        s.rootFolder = [this] { return fw::FolderItem(dir.file(course)); };
        s.sessionID = [] { return QStringLiteral("L2401150900"); };
        s.showMessage = [this](const QString &t) { boxes << t; };
        // Boxes shown by a script and boxes shown by EventScripts itself land in the same list, so
        // a test that counts boxes counts both.
        contexts.services.showMessage = s.showMessage;
        s.logError = [this](const QString &t) { errors << t; };
        s.pump = [this] { ++pumpCalls; if (onPump) onPump(); };
        s.courseName = [] { return QStringLiteral("Physics <b>101</b>"); };
        // The parameter hides the member of the same name: what arrives here is the name
        // courseName gives, "Physics <b>101</b>", and not the folder's.
        s.askConsent = [this](const QString &course, const QStringList &events, const QStringList &calls) {
            asked << course + "|" + events.join(",") + "|" + calls.join(",");
            return consent;
        };
        // The kept answers and the note of answers taken back lie in two folders, both outside the
        // course, so a disk fault can be put on one and leave the other working.
        s.consentFile = [this] { return fw::FolderItem(dir.file("config/ScriptConsent.csv")); };
        s.consentWithdrawn = [this] { return fw::FolderItem(dir.file("run/ScriptConsentWithdrawn")); };
        // Kept so that a test can build a second EventScripts on the same callbacks and files,
        // which stands for the next start of the program: it shares what is on the disk and
        // nothing the first one remembers.
        services = s;
        scripts = std::make_unique<EventScripts>(s, contexts);
        // Set last because it needs scripts to exist. It follows the pointer at each call, so a
        // test may replace scripts and the check goes to the new one.
        contexts.services.outsideCallsAllowed = [this] { return scripts->consentHolds(); };
    }
    EventScripts::Services services;
    // Writes the file of the folder "Course", whichever course is open, and gives it a date of its
    // own. Two writes in a row could otherwise carry the same date and the second pass unnoticed.
    void write(const QByteArray &bytes, int secondsLater = 0)
    {
        QString path = dir.write("Course/Scripts.plist", bytes);
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        // The date counts from the real time, not from the virtual clock; a negative value makes
        // the file older than the one it replaces.
        f.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime);
    }
};

// Runs work in a forked child and gives what it returned, or nothing when the child was still
// running after the watchdog's seconds (it is killed then).
std::optional<std::string> inWatchedChild(const std::function<std::string()> &work, int seconds)
{
    // The child has its own copy of memory, so work must build its own Fixture and put all it
    // found into the string. A failed expectation inside the child would not count in the parent.
    fw::testing::ChildResult r = fw::testing::inWatchedChild(work, seconds);
    if (!r.finished)
        return std::nullopt;
    return r.output;
}

} // namespace

TEST(EventScriptStore, ReadsCaseBlindFollowsLinksAndReloadsOnAnyDateChange)
{
    Fixture f;
    // With no file yet, a source is the empty text and a property is the default handed in.
    EXPECT_EQ(f.scripts->eventSource("vote", false), "");
    EXPECT_FALSE(f.scripts->eventProp("vote", "enabled", false).toBool());
    EXPECT_TRUE(QDir(f.dir.file("Course")).exists()); // the course folder is made

    // Covers a disabled event, a link in another case, a chain of three, a link to no event, two
    // events that link to each other, and a "source" key in lower case.
    f.write(plist(entry("PollStart", "print('start')", false) + entry("PollEnd", {}, true, "pollstart")
                  + entry("A", "a", true, "B") + entry("B", "b", true, "C") + entry("C", "c")
                  + entry("Lost", "x", true, "Nowhere") + entry("X", "x", true, "Y") + entry("Y", "y", true, "x")
                  + "<key>Vote</key><dict><key>source</key><string>lower</string></dict>"));
    f.clock.advance(1000); // a new file is looked for once a second
    EXPECT_EQ(f.scripts->eventSource("POLLEND", false), "print('start')");
    // The link is followed to its end, A to B to C, and the text comes from there; the sources
    // that A and B have themselves are passed over.
    EXPECT_EQ(f.scripts->eventSource("A", true), "c");
    // A link that leads nowhere gives the empty text and does not fall back on the event's own
    // source, which is "x" here.
    EXPECT_EQ(f.scripts->eventSource("Lost", false), "");
    EXPECT_EQ(f.scripts->eventSource("X", false), ""); // a cycle ends
    EXPECT_EQ(f.scripts->eventSource("vote", false), "lower");
    // An empty event name matches no entry, so the default comes back as it was given.
    EXPECT_EQ(f.scripts->eventProp("", "enabled", 7).toInt32(), 7);

    // No clock step is needed this time: only a file that was missing is looked for once a second,
    // while a changed date on a known file is seen at the next call.
    f.write(plist(entry("vote", "older")), -3600); // an older copy is read as well
    EXPECT_EQ(f.scripts->eventSource("vote", false), "older");
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join('\n').toStdString();
}

TEST(EventScriptStore, BadFilesGiveAnEmptyStoreAndALogLine)
{
    // In order: no XML at all, a list where a dictionary is expected, a document that declares
    // entities, and a source of 9 MB.
    const QByteArray files[] = {
        "not a property list",
        "<plist><array><string>a</string></array></plist>",
        "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>" + plist(entry("vote", "&b;")),
        plist(entry("vote", QString(9 * 1024 * 1024, 'x'))),
    };
    int n = 0;
    for (const QByteArray &bytes : files) {
        // A fresh fixture for each file, so the error count below belongs to that file alone.
        Fixture f;
        f.write(bytes);
        EXPECT_EQ(f.scripts->eventSource("vote", false), "") << n;
        EXPECT_FALSE(f.scripts->TriggeredEvent("vote", 0)) << n;
        // Two calls looked at the same bad file and one line was logged: a file is reported when
        // it is read, not at each use.
        EXPECT_EQ(f.errors.size(), 1) << n;
        ++n;
    }
}

TEST(EventScriptRunner, RunsEnabledScriptsWithPropertiesAndAnEditAfterItsOwnQuestion)
{
    Fixture f;
    // Prints the properties through calls, and one that was given no value through scriptProps.
    // Idle is disabled and Blank holds white space only; neither counts as a script to run.
    f.write(plist(entry("vote", "print(votingRemote(), receivedVote(), scriptName(), SESSIONID(), scriptProps.extra)")
                  + entry("Idle", "print('idle')", false) + entry("Blank", "  \n ")));
    EXPECT_FALSE(f.scripts->TriggeredEvent("Idle", 0));
    EXPECT_FALSE(f.scripts->TriggeredEvent("Blank", 0));
    EXPECT_FALSE(f.scripts->TriggeredEvent("Missing", 0));
    // The list is read as name and value in turn. The "scriptName" handed in does not win over the
    // event's own name, and the last name, "extra", has no value after it and reads as nil.
    EXPECT_TRUE(f.scripts->TriggeredEvent("vote", {"votingRemote", "123456", "receivedVote", "B", "scriptName", "x", "extra"}, 0));
    // Only receivedVote is handed over here, yet the script still prints 123456: properties stay
    // in the event's context from one run to the next.
    EXPECT_TRUE(f.scripts->TriggeredEvent("Vote", {"receivedVote", "C"}, 0));
    EXPECT_EQ(f.logged, (QStringList{"1:123456\tB\tvote\tL2401150900\tnil", "1:123456\tC\tvote\tL2401150900\tnil"}));

    f.write(plist(entry("vote", "print('new')")), 10);
    EXPECT_TRUE(f.scripts->TriggeredEvent("vote", 0));
    // One question for the first version, which then covered both votes, and one for the edit.
    EXPECT_EQ(f.asked.size(), 2);
    EXPECT_EQ(f.logged.last(), "1:new");
}

TEST(EventScriptRunner, MinimumIntervalCountsFromTheLaterOfStartAndEnd)
{
    Fixture f;
    f.write(plist(entry("Idle", "print('idle')")));
    EXPECT_TRUE(f.scripts->TriggeredEvent("Idle", 60)); // a fresh instance: ticks are far past 60
    // Half a second is 30 ticks of a sixtieth of a second, short of the 60 asked for; the next
    // half second makes 60 and the event runs. The scripts themselves take no virtual time.
    f.clock.advance(500);
    EXPECT_FALSE(f.scripts->TriggeredEvent("Idle", 60));
    f.clock.advance(500);
    EXPECT_TRUE(f.scripts->TriggeredEvent("Idle", 60));
    EXPECT_EQ(f.logged.size(), 2);
}

TEST(EventScriptRunner, CompileErrorShownOnceRuntimeErrorsLoggedOncePerText)
{
    Fixture f;
    f.write(plist(entry("PollStart", "x = = 1") + entry("vote", "local a = 1\nif receivedVote() == 'A' then error('bad vote') end\nerror('other')")));
    // A script that does not compile still answers true, at the first event and at the second. The
    // return value says that the event had a script to run, not that the run went well.
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    ASSERT_EQ(f.boxes.size(), 1);
    EXPECT_TRUE(f.boxes[0].startsWith("PollStartcompile error\n\nCompile error 3 on line 1 message : ")) << f.boxes[0].toStdString();
    EXPECT_TRUE(f.boxes[0].endsWith("\n\nThis application may not function as expected quit"));

    // Four failing runs give two lines. The last "A" comes after "B" and is still not logged
    // again, so the texts already logged are remembered, not just the latest one.
    for (const char *vote : {"A", "A", "B", "A"})
        EXPECT_TRUE(f.scripts->TriggeredEvent("vote", {"receivedVote", vote}, 0));
    EXPECT_EQ(f.errors, (QStringList{"Event script \"vote\": Runtime error on line 2 exception message : bad vote",
                                     "Event script \"vote\": Runtime error on line 3 exception message : other"}));
}

TEST(EventScriptRunner, StopScriptsEndsARunThatCatchesEveryError)
{
    // The teacher presses "Stop Scripts" in the script's first box; whatever the script catches,
    // its run ends there (its limit is 30 s, beyond the watchdog) and shows no further box.
    const char *sources[] = {
        "while true do pcall(ShowMsg, 'again') end",
        "pcall(ShowMsg, 'once') while true do pcall(function() while true do end end) end",
        "pcall(ShowMsg, 'once') while true do xpcall(error, function() while true do end end) end",
    };
    for (const char *source : sources) {
        const std::optional<std::string> r = inWatchedChild(
            [&] {
                Fixture f;
                int boxes = 0;
                // Counts the box, stops the scripts as the button would and answers true. The
                // first source asks for a box in an endless loop, so a count of 1 proves that no
                // second one came up.
                f.contexts.services.showMessageOrStop = [&](const QString &) {
                    ++boxes;
                    f.scripts->stopScripts();
                    return true;
                };
                f.write(plist(entry("Idle", source)));
                f.scripts->TriggeredEvent("Idle", 0);
                // The same event once more, after the stop: it must not run, which the expected
                // text "1 stopped" records.
                const bool again = f.scripts->TriggeredEvent("Idle", 0);
                return std::to_string(boxes) + (again ? " ran again" : " stopped") + "|" + f.errors.join('|').toStdString();
            },
            20);
        // An empty result means that the watchdog killed the child, so the run went on after the
        // stop.
        ASSERT_TRUE(r.has_value()) << "hung: " << source;
        EXPECT_EQ(*r, "1 stopped|Event script \"Idle\": Runtime error on line 1 exception message : "
                      "the course's scripts were stopped")
            << source;
    }
}

TEST(EventScriptRunner, ACourseOpenedAgainStartsNoSecondRunWhileTheAbandonedOneEnds)
{
    // A "PollStart" that enters one step of minutes (one resize of colliding keys) is abandoned
    // at its limit; the course is closed and opened again between the polls.
    const std::optional<std::string> r = inWatchedChild(
        [] {
            Fixture f;
            // The keys are 262143, 524286, 786429 and so on, multiples of 2^18 - 1. Divided by one
            // less than a table of 2^18 slots they all leave 0, which is what makes them collide
            // when the table is resized.
            f.write(plist(entry("PollStart", "local t, m = {}, (1 << 18) - 1 for i = 1, 1 << 18 do t[i * m] = true end")));
            std::size_t most = 0;
            int runs = 0;
            for (int round = 0; round < 5; ++round) {
                f.course = QStringLiteral("Course");
                // The limits are set afresh in each round, as the instance may be a new one after
                // the course was closed. The run is given up after 0.2 s with 0.1 s of grace.
                if (instructor::EventScript *script = f.scripts->eventInstance("PollStart", nullptr)) {
                    script->timeLimitMicroseconds = 200e3;
                    script->graceMicroseconds = 100e3;
                    runs += f.scripts->TriggeredEvent("PollStart", 0) ? 1 : 0;
                }
                most = std::max(most, fw::script::abandonedRuns());
                // "Other" has no scripts file; raising an event there is what makes EventScripts
                // notice that the course changed and let go of the first one.
                f.course = QStringLiteral("Other");
                f.scripts->TriggeredEvent("PollStart", 0);
            }
            return std::to_string(runs) + " run, at most " + std::to_string(most) + " abandoned";
        },
        30);
    ASSERT_TRUE(r.has_value()) << "hung";
    // Five rounds and one run: the later rounds found the first run still ending and were refused,
    // so abandoned runs do not pile up with each opening.
    EXPECT_EQ(*r, "1 run, at most 1 abandoned");
}

TEST(EventScriptRunner, RunsRefusedWhileAnAbandonedRunEndsAreToldAndNeverReadAsRun)
{
    // A run that enters one long step (a resize of colliding keys: seconds for 2^17 keys, a
    // fraction of one for 2^15) is abandoned at its limit and ends on its thread later.
    const auto step = [](int bits) {
        // The one argument fills both places: step(15) makes 32768 keys, each a multiple of 32767.
        // More bits make the single step longer, and it cannot be interrupted while it lasts.
        return QStringLiteral("local t, m = {}, (1 << %1) - 1 for i = 1, 1 << %1 do t[i * m] = true end").arg(bits);
    };
    const auto limit = [](instructor::EventScript *script) {
        script->timeLimitMicroseconds = 50e3;
        script->graceMicroseconds = 50e3;
    };
    // Waits in real time, as the abandoned run goes on in a thread of its own. It gives up after
    // 150 s, before the child's watchdog of 200 s would.
    const auto waitForAbandonedRuns = [] {
        QElapsedTimer t;
        t.start();
        while (fw::script::abandonedRuns() > 0 && t.elapsed() < 150000)
            QThread::msleep(10);
    };
    // Each case runs in its own child and reports in one string, so a hung case stops only itself
    // and the message names it.
    struct Case {
        const char *name;
        std::function<std::string(Fixture &)> run;
        std::string expected;
    };
    const Case cases[] = {
        {"a burst of poll starts behind it: told once, none reads as run",
         [&](Fixture &f) {
             f.write(plist(entry("PollStart", step(17))));
             instructor::EventScript *script = f.scripts->eventInstance("PollStart", nullptr);
             limit(script);
             f.scripts->TriggeredEvent("PollStart", 0);
             // As below: a run abandoned before its worker reached the long step has ended.
             for (int round = 1; !script->abandonedRunEnding() && round < 5; ++round) {
                 waitForAbandonedRuns();
                 // A round that did not reach the long step is thrown away with its boxes, so the
                 // count of messages below starts from nothing.
                 f.boxes.clear();
                 f.scripts->TriggeredEvent("PollStart", 0);
             }
             // After the last round the case reports this text, which matches no expectation, so a
             // machine too slow for the case is not mistaken for a wrong result.
             if (!script->abandonedRunEnding())
                 return std::string("not abandoned");
             int ran = 0;
             // 200 events against one run that is still ending: all must answer false, and the
             // joined boxes must hold the refusal text just once.
             for (int i = 0; i < 200; ++i)
                 ran += f.scripts->TriggeredEvent("PollStart", 0) ? 1 : 0;
             return std::to_string(ran) + " ran|" + f.boxes.join('|').toStdString() + "|"
                    + (script->hadError() ? script->resultMessage.toStdString() : "no error");
         },
         "0 ran|" + EventScripts::notRunText("PollStart").toStdString() + "|"
             + EventScripts::notRunText("PollStart").toStdString()},
        {"another course's event runs; the course's own is refused and told",
         [&](Fixture &f) {
             f.write(plist(entry("PollStart", step(17))));
             f.dir.write("Other/Scripts.plist", plist(entry("PollStart", "print('other')")));
             // What is shown needs the abandoned run still ending when the course's event comes
             // again. On a loaded machine the run may be abandoned before its worker has reached
             // the long step, and end at its next check: then, once it has ended, again.
             for (int round = 1;; ++round) {
                 f.course = QStringLiteral("Course");
                 // The instance may have been made anew when the course came back, so its short
                 // limits are set in each round.
                 limit(f.scripts->eventInstance("PollStart", nullptr));
                 f.scripts->TriggeredEvent("PollStart", 0);
                 f.course = QStringLiteral("Other");
                 const bool other = f.scripts->TriggeredEvent("PollStart", 0);
                 f.course = QStringLiteral("Course");
                 // Read before the event is raised again. If the abandoned run had ended by then,
                 // the event would rightly run and the round would show nothing, so such a round
                 // is repeated.
                 const bool stillEnding = fw::script::abandonedRuns() > 0;
                 const bool again = f.scripts->TriggeredEvent("PollStart", 0);
                 if (stillEnding || round == 5)
                     return std::string(other ? "other ran" : "other refused") + (again ? ", ran again|" : ", refused|")
                            + f.logged.join(',').toStdString() + "|" + f.boxes.join('|').toStdString();
                 waitForAbandonedRuns();
                 // The other course's script ran in this round too; without clearing, the log
                 // would hold "1:other" more than once.
                 f.logged.clear();
                 f.boxes.clear();
             }
         },
         "other ran, refused|1:other|" + EventScripts::notRunText("PollStart").toStdString()},
        {"votes that waited behind it run once it has ended, in order",
         [&](Fixture &f) {
             // Vote A alone enters the long step and is abandoned; the others just print. With
             // 2^15 keys the step is short enough to wait for.
             f.write(plist(entry("vote", "print(receivedVote()) if receivedVote() == 'A' then " + step(15) + " end")));
             limit(f.scripts->eventInstance("vote", nullptr));
             int sent = 0;
             // Votes B and C arrive while A is running; sent counts them and picks the letter, 'B'
             // + 0 and then 'B' + 1.
             f.onPump = [&] {
                 if (sent < 2)
                     f.scripts->TriggeredEvent("vote", {"receivedVote", QString(QChar('B' + sent++))}, 0);
             };
             f.scripts->TriggeredEvent("vote", {"receivedVote", "A"}, 0);
             f.onPump = nullptr;
             // Taken before D is raised, so it counts B and C alone. D comes after A was given up
             // and must still be printed after both.
             const int waiting = f.scripts->queuedVotes();
             f.scripts->TriggeredEvent("vote", {"receivedVote", "D"}, 0);
             QElapsedTimer t;
             t.start();
             // (The abandoned worker runs at the lowest priority: on a machine loaded past its
             // cores its fraction of a second of one step can take minutes.)
             while (f.scripts->queuedVotes() > 0 && t.elapsed() < 150000) {
                 // The check for waiting votes goes by the virtual clock and the event loop, while
                 // the abandoned thread ends in real time, so the loop has to move all three on.
                 f.clock.advance(EventScripts::queuedVotesCheckMs);
                 QCoreApplication::processEvents();
                 QThread::msleep(5);
             }
             return std::to_string(waiting) + " waited|" + f.logged.join(',').toStdString() + "|"
                    + f.boxes.join('|').toStdString();
         },
         "2 waited|1:A,1:B,1:C,1:D|"},
    };
    for (const Case &c : cases) {
        const std::optional<std::string> r = inWatchedChild(
            [&] {
                Fixture f;
                return c.run(f);
            },
            200);
        ASSERT_TRUE(r.has_value()) << "hung: " << c.name;
        EXPECT_EQ(*r, c.expected) << c.name;
    }
}

TEST(EventScriptRunner, ALongRunSaysSoUntilItEnds)
{
    Fixture f;
    QStringList shown;
    // Set in the fixture's copy first and handed to a new EventScripts, because the one built by
    // the fixture was given its services before this callback existed.
    f.services.showScriptRunning = [&](bool running) { shown << (running ? "running" : "done"); };
    f.scripts = std::make_unique<EventScripts>(f.services, f.contexts);
    f.write(plist(entry("Idle", "local t = os.clock() while os.clock() - t < 0.05 do end")
                  + entry("SessionStart", "local t = os.clock() while os.clock() - t < 0.05 do end")));
    // Runs that end within the moment show nothing.
    EXPECT_TRUE(f.scripts->TriggeredEvent("Idle", 0));
    EXPECT_TRUE(shown.isEmpty());
    // One past it says so once, a nested run included, and takes it away at its end.
    bool nested = false;
    // Acts once. The nested Idle hands the event loop turns as well and would come back in here.
    f.onPump = [&] {
        if (nested)
            return;
        nested = true;
        // Moves the clock past the moment for the notice during the outer run. The nested run then
        // finds the notice due or up already, and it must appear a single time.
        f.clock.advance(EventScripts::runningNoticeMs + 1);
        EXPECT_TRUE(f.scripts->TriggeredEvent("Idle", 0));
        EXPECT_EQ(shown, QStringList{"running"});
    };
    EXPECT_TRUE(f.scripts->TriggeredEvent("SessionStart", 0));
    // "done" comes with the end of the outer run; the end of the nested one, checked just above,
    // left the notice standing.
    EXPECT_EQ(shown, (QStringList{"running", "done"}));
}

TEST(EventScriptRunner, OneRunPerEventVotesQueueWithTheirOwnValues)
{
    Fixture f;
    // Each run spins long enough for the engine to hand the event loop a turn.
    f.write(plist(entry("vote", "local v = receivedVote()\nlocal t = os.clock() while os.clock() - t < 0.02 do end\nprint(v)")
                  + entry("instructorVote", "local t = os.clock() while os.clock() - t < 0.02 do end")
                  + entry("Idle", "local t = os.clock() while os.clock() - t < 0.02 do end print('idle')")));
    bool nestedInstructor = true, nestedIdle = true;
    int sent = 0;
    // While vote A runs, B, C and D arrive and an instructor vote is raised beside them; the
    // number already sent picks the letter, 'A' + 1 being B.
    f.onPump = [&] {
        if (sent < 3) {
            ++sent;
            f.scripts->TriggeredEvent("vote", {"receivedVote", QString(QChar('A' + sent))}, 0);
        }
        nestedInstructor = f.scripts->TriggeredEvent("instructorVote", {"receivedVote", "D"}, 0) && nestedInstructor;
    };
    EXPECT_TRUE(f.scripts->TriggeredEvent("vote", {"receivedVote", "A"}, 0));
    // The queued votes ran before the first call returned, in the order they came and with their
    // own values, though all of them share one context.
    EXPECT_EQ(f.logged, (QStringList{"1:A", "1:B", "1:C", "1:D"}));
    EXPECT_EQ(f.scripts->queuedVotes(), 0);

    f.onPump = [&] { nestedIdle = f.scripts->TriggeredEvent("Idle", 0); };
    f.logged.clear();
    EXPECT_TRUE(f.scripts->TriggeredEvent("Idle", 0));
    // Another event than a vote is not queued: raised during its own run it answers false and is
    // gone, so one line is logged.
    EXPECT_FALSE(nestedIdle);
    EXPECT_EQ(f.logged, QStringList{"1:idle"});
    EXPECT_TRUE(f.scripts->TriggeredEvent("instructorVote", 0));
}

TEST(ScriptContextCalls, SettingsKeysMessagesAndTexts)
{
    Fixture f;
    fw::Dictionary settings;
    settings.setValue("CourseName", "Physics 101");
    // The callbacks read and write a plain dictionary. A value set as 'Missing' reads back through
    // 'missing', which the second line of the log shows.
    f.contexts.services.settingsValue = [&](const QString &k, const fw::Variant &d) { return settings.value(k, d); };
    f.contexts.services.setSettingsValue = [&](const QString &k, const fw::Variant &v) { settings.setValue(k, v); };
    std::vector<std::pair<int, QString>> votes;
    std::vector<int> commands;
    f.contexts.services.processVote = [&](std::int32_t r, const QString &v) { votes.emplace_back(r, v); };
    f.contexts.services.processInstructorVote = [&](std::int32_t c) { commands.push_back(c); };
    f.write(plist(entry("SessionStart",
                        "print(courseName(), settingsValue('Missing', 5))\n"
                        "setSettingsValue('Missing', 7) print(settingsValue('missing', 5))\n"
                        "KeyTap(124) KeyPress(65536 + 123)\n"
                        "ProcessVote('#00012345', 'B') processInstructorVote('d')\n"
                        "ShowMsg('Done') ShowMsg('Head\\n\\nBody')\n"
                        "local l = splitLines('a\\r\\nb\\rc\\nd') print(#l, l[1], l[4])\n"
                        "local s = splitStr('x,,y', ',') print(#s, s[3], EncodeURLPart('a b/é~'))\n"
                        "print(#timestamp(), scriptPropsString())")));
    EXPECT_TRUE(f.scripts->TriggeredEvent("SessionStart", 0)) << f.errors.join('\n').toStdString();
    // "\r\n" counts as one break, so the first text has 4 lines; the empty part between two commas
    // counts, so the second has 3. The space, the slash and the two UTF-8 bytes of "é" are escaped
    // as %20, %2F and %C3%A9, while "~" stays.
    EXPECT_EQ(f.logged, (QStringList{"1:Physics 101\t5", "1:7", "1:4\ta\td", "1:3\ty\ta%20b%2F%C3%A9~",
                                     "1:19\t\"sessionID\",\"L2401150900\"\t\"scriptName\",\"SessionStart\"\t"}))
        << f.logged.join('\n').toStdString() << f.errors.join('\n').toStdString();
    // KeyTap sends down and up, KeyPress down alone. The code is cut to 16 bits: 65536 + 123
    // arrives as 123.
    EXPECT_EQ(f.keys, (QStringList{"0/124/down", "0/124/up", "0/123/down"}));
    ASSERT_EQ(votes.size(), 1u);
    // The remote's text is read as hexadecimal and its last two digits dropped: 0x12345 becomes
    // 0x123.
    EXPECT_EQ(votes[0].first, 0x123);
    EXPECT_EQ(votes[0].second, "B");
    // Letters become numbers counted from 0, so 'd' is 3.
    EXPECT_EQ(commands, std::vector<int>{3});
    // A text without a heading is given the standard one; a text that has its own heading before a
    // blank line is shown as it is.
    EXPECT_EQ(f.boxes, (QStringList{"Vottle Message\n\nDone", "Head\n\nBody"}));
}

TEST(EventScriptConsent, AskedOncePerFileVersionKeptOnlyWhenGiven)
{
    Fixture f;
    f.consent = false;
    // Idle is disabled, so neither its name nor the shell command in it belongs in the question.
    f.write(plist(entry("vote", "KeyTap(124) HTTPRequest('x')") + entry("PollStart", "print(1)")
                  + entry("Idle", "ExecuteCommand('ls')", false)));
    EXPECT_FALSE(f.scripts->TriggeredEvent("vote", 0));
    EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
    // Two events were raised and one question asked: a refusal covers all the scripts of this
    // version of the file for the rest of the run.
    EXPECT_EQ(f.asked, QStringList{"Physics <b>101</b>|vote,PollStart|web requests,key presses"});
    EXPECT_TRUE(f.keys.isEmpty());
    // A refusal is not written down, so the next start of the program would ask again.
    EXPECT_FALSE(QFile::exists(f.dir.file("config/ScriptConsent.csv")));

    f.consent = true;
    f.write(plist(entry("vote", "KeyTap(124)")), 5); // a change asks again
    EXPECT_TRUE(f.scripts->TriggeredEvent("vote", 0));
    EXPECT_EQ(f.asked.size(), 2);
    EXPECT_EQ(f.keys.size(), 2);
    // The mask covers the bits of group and others; the kept answers are readable and writable by
    // the owner at most.
    EXPECT_EQ(QFile(f.dir.file("config/ScriptConsent.csv")).permissions() & 0x0077, 0);

    // Another run of the program with the same file is not asked again.
    EventScripts again(f.services, f.contexts);
    EXPECT_TRUE(again.TriggeredEvent("vote", 0));
    EXPECT_EQ(f.asked.size(), 2);
    // Names are found without regard to case and more than one name can lead to the same entry:
    // "qshell" counts as a shell command and "processvote" as a vote.
    EXPECT_EQ(EventScripts::outsideCalls("x = qshell('a') processvote('1','A')"),
              (QStringList{"shell commands", "votes and remote commands"}));
}

TEST(EventScriptConsent, StopScriptsHoldsAtTheNextStartWhateverTheDisk)
{
    // "Run Scripts" kept with room for two versions of the file, then "Stop Scripts" with the
    // disk as the case has it: the scripts never run again on either answer, in this run or at
    // a later start, and the teacher hears how they were taken back.
    struct Fault {
        const char *path;
        fw::IoFault kind;
    };
    // One state of the disk during the stop with what must be true after it: what is left of the
    // consent file, what the box says, and whether a fresh start would ask again.
    struct Case {
        const char *name;
        std::vector<Fault> faults;
        int code;
        const char *fileAfter; // what the consent file holds after the stop: "other", "none", "both"
        QStringList told;      // what the one box says, or no box
        bool heldAtNextStart;  // by what is on the disks alone
    };
    // Each fault hits one operation on one path. Removing a file is a change to its folder, so
    // that fault is put on "config", and noting the withdrawal elsewhere fails through "run".
    const Fault consent{"config/ScriptConsent.csv", fw::IoFault::Write};
    const Fault unreadable{"config/ScriptConsent.csv", fw::IoFault::Read};
    const Fault noRemoval{"config", fw::IoFault::Remove};
    const Fault noNote{"run", fw::IoFault::Write};
    const Case cases[] = {
        {"room", {}, 0, "other", {}, true},
        {"a full disk", {consent}, ENOSPC, "none", {"so that file was removed", fw::testing::systemReason(ENOSPC)}, true},
        {"a file that cannot be read", {unreadable}, EIO, "none", {"so that file was removed", fw::testing::systemReason(EIO)}, true},
        {"a read-only disk", {consent, noRemoval}, EROFS, "both",
         {"nor could that file be removed", fw::testing::systemReason(EROFS), "For now every start asks again"}, true},
        {"a read-only disk and nowhere to note it", {consent, noRemoval, noNote}, EROFS, "both",
         {"for this run only", "Remove that file before"}, false},
    };
    for (const Case &c : cases) {
        Fixture f;
        // Another course's answer stands in the file beforehand. It tells a file rewritten without
        // this course from one that had to be removed as a whole.
        f.dir.write("config/ScriptConsent.csv", "\"Other\",\"0a\"\r\n");
        const QByteArray first = plist(entry("PollStart", "print('first')"));
        f.write(first);
        ASSERT_TRUE(f.scripts->TriggeredEvent("PollStart", 0)) << c.name;
        f.write(plist(entry("PollStart", "print('ran')")), 5);
        ASSERT_TRUE(f.scripts->TriggeredEvent("PollStart", 0)) << c.name;
        // The file with this course's answers in it; it is what must still be there when the disk
        // lets nothing be changed.
        const QByteArray agreed = f.dir.read("config/ScriptConsent.csv");
        ASSERT_TRUE(agreed.startsWith("\"Other\",\"0a\"\r\n\"")) << c.name;

        std::vector<std::unique_ptr<fw::ScopedIoFault>> faults;
        // The faults hold from here until the list is cleared, so both answers above were kept on
        // a working disk.
        for (const Fault &fault : c.faults)
            faults.push_back(std::make_unique<fw::ScopedIoFault>(fw::FolderItem(f.dir.file(fault.path)), fault.kind, c.code));
        f.scripts->stopScripts();
        EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0)) << c.name;
        faults.clear();
        EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0)) << c.name; // room again: still refused
        // Still the two questions from before the stop: the stopped version is refused without
        // asking.
        EXPECT_EQ(f.asked.size(), 2) << c.name;
        EXPECT_EQ(f.logged.size(), 2) << c.name;

        // qstrcmp gives 0 for equal texts, hence the negations. "none" becomes empty content, and
        // the check after the next one demands that the file is then missing, not just empty.
        const QByteArray fileAfter = !qstrcmp(c.fileAfter, "other") ? QByteArray("\"Other\",\"0a\"\r\n")
                                     : !qstrcmp(c.fileAfter, "none") ? QByteArray()
                                                                     : agreed;
        EXPECT_EQ(f.dir.read("config/ScriptConsent.csv").toStdString(), fileAfter.toStdString()) << c.name;
        EXPECT_EQ(QFile::exists(f.dir.file("config/ScriptConsent.csv")), !fileAfter.isEmpty()) << c.name;
        EXPECT_EQ(f.boxes.size(), c.told.isEmpty() ? 0 : 1) << c.name << ": " << f.boxes.join('\n').toStdString();
        for (const QString &part : c.told)
            EXPECT_TRUE(f.boxes.value(0).contains(part)) << c.name << ": " << f.boxes.value(0).toStdString();

        // The first version back is asked about, in this run and at the next start.
        f.consent = false;
        f.write(first, 10);
        EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0)) << c.name;
        EXPECT_EQ(f.asked.size(), 3) << c.name;
        if (c.heldAtNextStart) {
            // A new EventScripts on the same files knows only what the disk says. The case where
            // nothing could be written there is left out, as its old answer still stands in the
            // file.
            EventScripts next(f.services, f.contexts);
            EXPECT_FALSE(next.TriggeredEvent("PollStart", 0)) << c.name;
            EXPECT_EQ(f.asked.size(), 4) << c.name;
        }
        // A later "Run Scripts" of this run, kept with room, does not carry the answer taken back.
        const int asked = f.asked.size();
        f.consent = true;
        f.course = "Course2";
        f.dir.write("Course2/Scripts.plist", plist(entry("PollStart", "print('two')")));
        // The second course's scripts file is new to this run, so the clock moves past the
        // once-a-second look.
        f.clock.advance(1000);
        EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0)) << c.name;
        // From here a question leads to a refusal, so the next event that runs must have run on a
        // kept answer.
        f.consent = false;
        EventScripts next(f.services, f.contexts);
        EXPECT_TRUE(next.TriggeredEvent("PollStart", 0)) << c.name; // Course2: kept
        f.course = "Course";
        f.clock.advance(1000);
        EXPECT_FALSE(next.TriggeredEvent("PollStart", 0)) << c.name; // Course: asked again
        // One question for Course2 when it was first opened and one for Course at the new start;
        // Course2 at the new start needed none.
        EXPECT_EQ(f.asked.size(), asked + 2) << c.name;
        // Once the consent file could be written without the answer taken back, the separate note
        // has done its work and must be gone.
        EXPECT_FALSE(QFile::exists(f.dir.file("run/ScriptConsentWithdrawn"))) << c.name;
    }
}

TEST(EventScriptConsent, StopScriptsTakesBackTheAnswerOfTheScriptWhoseBoxItCameFrom)
{
    // The file is edited while the script's box is up (and read again: timers raise events
    // meanwhile); "Stop Scripts" in that box takes back the answer the running script ran on.
    Fixture f;
    const QByteArray first = plist(entry("PollStart", "ShowMsg('hello')"));
    f.write(first);
    // The file changes while the box is up, and consentHolds has it read again. The stop that
    // follows must go by the version the running script came from, not by the one read last.
    f.contexts.services.showMessageOrStop = [&](const QString &) {
        f.write(plist(entry("PollStart", "print('edited')")), 10);
        f.scripts->consentHolds();
        f.scripts->stopScripts();
        return true;
    };
    // True although the scripts were stopped during the run, since the run had begun.
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    f.write(first, 20); // the first content back
    const int asked = f.asked.size();
    // The answer is set to yes here, so false means that the first version was refused without a
    // question.
    EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
    f.consent = false;
    EventScripts next(f.services, f.contexts);
    EXPECT_FALSE(next.TriggeredEvent("PollStart", 0));
    EXPECT_EQ(f.asked.size(), asked + 1); // only the next start asks
}

TEST(EventScriptConsent, StopScriptsTakesBackEveryVersionOfTheCourseAndNoOtherCourse)
{
    // Run Scripts for another course, for a first version of this course's file and for an edit;
    // "Stop Scripts" in the edit's box. The first version back (the edit undone, a copy
    // restored) is asked about before it runs, in this run and at the next start; the other
    // course's answer holds in both.
    Fixture f;
    const QString folder = f.dir.file("Course");
    const QByteArray otherCourses = "\"Other\",\"0a\"\r\n";
    // An answer kept for this folder with its name in other case is one of this course's.
    f.dir.write("config/ScriptConsent.csv", otherCourses + "\"" + (folder.chopped(6) + "COURSE").toUtf8() + "\",\"0b\"\r\n");
    const QByteArray second = plist(entry("PollStart", "print('two')"));
    f.dir.write("Course2/Scripts.plist", second);
    f.course = "Course2";
    ASSERT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    f.course = "Course";
    const QByteArray first = plist(entry("PollStart", "print('first')"));
    f.write(first);
    ASSERT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    f.write(plist(entry("PollStart", "ShowMsg('edited')")), 5);
    f.contexts.services.showMessageOrStop = [&](const QString &) {
        f.scripts->stopScripts();
        return true;
    };
    ASSERT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    // One question each for Course2, the first version and the edit, all answered with yes.
    ASSERT_EQ(f.asked.size(), 3);
    // The form of a kept answer: the course folder's path and the SHA-256 of the file's bytes in
    // hexadecimal, both quoted. Changing any byte of the file therefore makes the answer stop
    // matching.
    const QByteArray course2 = "\"" + f.dir.file("Course2").toUtf8() + "\",\""
                               + QCryptographicHash::hash(second, QCryptographicHash::Sha256).toHex() + "\"\r\n";
    // Both versions of this course and the line in the other spelling are gone; the other two
    // courses keep theirs, in their order.
    EXPECT_EQ(f.dir.read("config/ScriptConsent.csv").toStdString(), (otherCourses + course2).toStdString());

    f.write(first, 10);
    f.consent = false;
    EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_EQ(f.asked.size(), 4);
    f.course = "Course2";
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    EventScripts next(f.services, f.contexts);
    EXPECT_TRUE(next.TriggeredEvent("PollStart", 0));
    f.course = "Course";
    EXPECT_FALSE(next.TriggeredEvent("PollStart", 0));
    EXPECT_EQ(f.asked.size(), 5);
    // The edit showed a box and printed nothing, so "two" follows "first" directly.
    EXPECT_EQ(f.logged, (QStringList{"1:two", "1:first", "1:two", "1:two"}));
}

TEST(EventScriptConsent, ARunScriptsThatCannotBeKeptIsToldAndAskedAgainAtTheNextStart)
{
    Fixture f;
    f.write(plist(entry("PollStart", "print('ran')")));
    {
        // The fault ends with this block, so the later start finds a working disk and is still
        // obliged to ask, because nothing was kept.
        fw::ScopedIoFault full(fw::FolderItem(f.dir.file("config/ScriptConsent.csv")), fw::IoFault::Write, ENOSPC);
        EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    }
    // Failing to keep the answer does not hold back the run that was just agreed to.
    EXPECT_EQ(f.logged, QStringList{"1:ran"});
    ASSERT_EQ(f.boxes.size(), 1);
    EXPECT_TRUE(f.boxes[0].contains("could not be kept: Cannot write")) << f.boxes[0].toStdString();
    EXPECT_TRUE(f.boxes[0].contains(fw::testing::systemReason(ENOSPC))) << f.boxes[0].toStdString();
    EXPECT_TRUE(f.boxes[0].contains("the next start asks again")) << f.boxes[0].toStdString();
    EventScripts next(f.services, f.contexts);
    EXPECT_TRUE(next.TriggeredEvent("PollStart", 0));
    EXPECT_EQ(f.asked.size(), 2);
}

TEST(EventScriptConsent, ComputedNamesReachNoOutsideCallTheQuestionDidNotName)
{
    // Each trick builds the name of an outside call while the script runs; the question, made
    // from the source, names none, so none may be reached.
    const char *tricks[] = {
        "_ENV['Execute' .. 'Command'](CMD)",
        "_G['Execute' .. 'Command'](CMD)",
        "_ENV[string.char(69, 120, 101, 99, 117, 116, 101, 67, 111, 109, 109, 97, 110, 100)](CMD)",
        "_ENV[('dnammoCetucexE'):reverse()](CMD)",
        "_ENV[table.concat({'Execute', 'Command'})](CMD)",
        "_ENV[string.format('%s%s', 'EXECUTE', 'command')](CMD)",
        "_ENV[('Execute_Command'):gsub('_', '')](CMD)",
        "(rawget(_ENV, 'Execute' .. 'Command') or getmetatable(_ENV).__index(_ENV, 'Execute' .. 'Command'))(CMD)",
        "setmetatable({}, {__index = _ENV})['Execute' .. 'Command'](CMD)",
        "local e = _ENV local n = 'Execute' n = n .. 'Command' e[n](CMD)",
        "local v = instance('vote') v['Execute' .. 'Command'](v, CMD)",
        "local f = function(t, k) return t[k] end f(_ENV, 'Execute' .. 'Command')(CMD)",
        "_ENV['Process' .. 'Vote']('#00012345', 'B')",
        "_ENV['Key' .. 'Tap'](124)",
        "print(_ENV['HTTP' .. 'Request']('http://127.0.0.1:9/'))",
    };
    for (const char *trick : tricks) {
        Fixture f;
        const QString marker = f.dir.file("pwned");
        bool voted = false;
        f.contexts.services.processVote = [&](std::int32_t, const QString &) { voted = true; };
        // Puts a command that leaves a file behind in place of CMD. The search minds case, so the
        // "Command" in the tricks themselves is not touched.
        const QString source = QString::fromUtf8(trick).replace("CMD", "'touch " + marker + "'");
        f.write(plist(entry("SessionStart", source)));
        EXPECT_TRUE(f.scripts->TriggeredEvent("SessionStart", 0)) << trick;
        // The last part of the question is empty: read as text, the source names no outside call.
        EXPECT_EQ(f.asked, QStringList{"Physics <b>101</b>|SessionStart|"}) << trick;
        EXPECT_FALSE(QFile::exists(marker)) << trick;
        EXPECT_FALSE(voted) << trick;
        EXPECT_TRUE(f.keys.isEmpty()) << trick;
        // The web request trick prints what it gets, so a line in the log would mean that the
        // request was made.
        EXPECT_TRUE(f.logged.isEmpty()) << trick << f.logged.join('\n').toStdString();
        EXPECT_EQ(f.errors.size(), 1) << trick; // the run ended with an error
    }

    // A name the source writes anywhere (here in a comment) is named by the question, and the
    // call it makes, however it is looked up, is what the teacher agreed to.
    Fixture f;
    const QString marker = f.dir.file("agreed");
    f.write(plist(entry("SessionStart", "-- uses ExecuteCommand\n_ENV['Execute' .. 'Command']('touch " + marker + "')")));
    EXPECT_TRUE(f.scripts->TriggeredEvent("SessionStart", 0));
    // The name stands in a comment only, and that is enough for the question to list shell
    // commands; the computed lookup then works.
    EXPECT_EQ(f.asked, QStringList{"Physics <b>101</b>|SessionStart|shell commands"});
    EXPECT_TRUE(QFile::exists(marker)) << f.errors.join('\n').toStdString();
}

TEST(EventScriptConsent, AskedBeforeAnythingIsCompiled)
{
    Fixture f;
    f.consent = false;
    // The source cannot compile, so a compile box after the refusal would show that it was
    // compiled before the question was answered.
    f.write(plist(entry("PollStart", "x = = 1")));
    EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_EQ(f.asked.size(), 1);
    EXPECT_TRUE(f.boxes.isEmpty()) << f.boxes.join('\n').toStdString();

    f.consent = true;
    f.write(plist(entry("PollStart", "x = = 2")), 5);
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_EQ(f.asked.size(), 2);
    ASSERT_EQ(f.boxes.size(), 1);
    EXPECT_TRUE(f.boxes[0].startsWith("PollStartcompile error")) << f.boxes[0].toStdString();
}

TEST(EventScriptConsent, ARunDroppedByAnEditReachesNothingOutside)
{
    Fixture f;
    const QString marker = f.dir.file("ran");
    // Spins for 0.3 s so that the event loop gets turns, and the edit falls before the outside
    // call is reached.
    f.write(plist(entry("PollStart", "local t = os.clock() while os.clock() - t < 0.3 do end\n"
                                     "ExecuteCommand('touch " + marker + "')")));
    // The file is edited while the script runs (it hands the event loop turns).
    bool edited = false;
    // Writes the edit once, with a later date. The new version makes the same call, so the marker
    // would also appear if the edited text were run unasked.
    f.onPump = [&] {
        if (!edited)
            f.write(plist(entry("PollStart", "ExecuteCommand('touch " + marker + "') -- edited")), 20);
        edited = true;
    };
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_TRUE(edited);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(f.asked.size(), 1); // nothing is asked while a script runs
    // The outside call fails with an error that names it, and the run ends there.
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors[0].contains("ExecuteCommand")) << f.errors[0].toStdString();

    // The edited file runs after its own question.
    f.onPump = nullptr;
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_EQ(f.asked.size(), 2);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST(EventScriptStore, AScriptsFileThatIsNoPlainFileIsRefusedWithoutWaiting)
{
    // Runs in a child because opening a FIFO waits for a writer and a device like /dev/zero has no
    // end; a read that does not look first would hang there.
    struct Case {
        const char *name;
        std::function<void(const QString &path)> make;
    } cases[] = {
        {"a FIFO", [](const QString &path) { mkfifo(QFile::encodeName(path).constData(), 0600); }},
        {"a folder", [](const QString &path) { QDir().mkpath(path); }},
        {"a link to a device", [](const QString &path) { QFile::link("/dev/zero", path); }},
    };
    for (const Case &c : cases) {
        const std::optional<std::string> outcome = inWatchedChild(
            [&] {
                Fixture f;
                QDir().mkpath(f.dir.file("Course"));
                c.make(f.dir.file("Course/Scripts.plist"));
                f.clock.advance(1000);
                const bool ran = f.scripts->TriggeredEvent("PollStart", 0);
                return std::string(ran ? "ran" : "not run") + " | " + f.errors.join('|').toStdString();
            },
            20);
        ASSERT_TRUE(outcome) << "hung on " << c.name;
        // One line and no run: the kind of file was checked before any content was read.
        EXPECT_EQ(*outcome, "not run | Scripts.plist not read: not a plain file") << c.name;
    }
}

TEST(ScriptSandbox, AppendsOnlyToPlainFilesOfARealSandbox)
{
    fw::testing::TempDir dir;
    QDir().mkpath(dir.file("Course"));
    QDir().mkpath(dir.file("Outside"));
    fw::FolderItem course(dir.file("Course"));
    // The Sandbox folder does not exist at this point; the first append makes it.
    EXPECT_TRUE(instructor::Sandbox::append(course, "debug.log", "a\n"));
    EXPECT_TRUE(instructor::Sandbox::append(course, "debug.log", "b\n"));
    EXPECT_EQ(dir.read("Course/Sandbox/debug.log"), "a\nb\n");
    EXPECT_EQ(QFile(dir.file("Course/Sandbox/debug.log")).permissions() & 0x0077, 0);
    for (const char *name : {"", ".", "..", "../x", "a/b"})
        EXPECT_FALSE(instructor::Sandbox::append(course, name, "x")) << name;

    // A planted link as the file or as the Sandbox itself is not followed.
    QFile::link(dir.file("Outside/target"), dir.file("Course/Sandbox/link.log"));
    EXPECT_FALSE(instructor::Sandbox::append(course, "link.log", "x"));
    EXPECT_FALSE(QFile::exists(dir.file("Outside/target")));
    QDir().mkpath(dir.file("Linked"));
    // Here the whole Sandbox is a link to a folder outside, while the file's own name is a plain
    // one.
    QFile::link(dir.file("Outside"), dir.file("Linked/Sandbox"));
    EXPECT_FALSE(instructor::Sandbox::append(fw::FolderItem(dir.file("Linked")), "debug.log", "x"));
    EXPECT_FALSE(QFile::exists(dir.file("Outside/debug.log")));
}

TEST(ScriptSandbox, FileCallsKeepBytesAndStayInside)
{
    Fixture f;
    // Only the last part of a path counts, after a slash or a backslash: the first name becomes
    // "escape.txt" and the second "data.bin". Names that end as ".." or as nothing write no file,
    // and a link is not followed.
    f.write(plist(entry("PollStart",
                        "FileWrite('../../escape.txt', 'a\\0b\\255')\n"
                        "FileWriteLine('x:y/z\\\\data.bin', 'c')\n"
                        "print(FileSize('data.bin'), #FileRead('escape.txt'), FileRead('escape.txt', 2) == 'b\\255')\n"
                        "FileWrite('..', 'x') FileWrite('dir/', 'x') FileWrite('link.txt', 'x')\n"
                        "FileDelete('data.bin') print(FileSize('data.bin'), FileRead('missing'), FileSize('link.txt'))\n")));
    QDir().mkpath(f.dir.file("Course/Sandbox"));
    QFile::link(f.dir.file("target.txt"), f.dir.file("Course/Sandbox/link.txt"));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    // "c" with its line end makes 2 bytes, and the four bytes written read back whole. After the
    // deletion a missing file has size 0 and reads as the empty text, and the link counts as
    // missing.
    EXPECT_EQ(f.logged, (QStringList{"1:2\t4\ttrue", "1:0\t\t0"})) << f.errors.join('\n').toStdString();
    // The length is given because the content holds a zero byte, at which a plain C string would
    // end.
    EXPECT_EQ(f.dir.read("Course/Sandbox/escape.txt"), QByteArray("a\0b\xff", 4));
    EXPECT_FALSE(QFile::exists(f.dir.file("escape.txt")));
    EXPECT_FALSE(QFile::exists(f.dir.file("target.txt")));
    // The System filter is needed to list a link whose target is missing; with Files alone it
    // would not be counted.
    EXPECT_EQ(QDir(f.dir.file("Course/Sandbox")).entryList(QDir::Files | QDir::System).size(), 2); // escape.txt and the link, nothing else
}

TEST(ScriptContextCalls, ScriptPropsIsACaseBlindProxyThatAssignmentReplaces)
{
    Fixture f;
    // Runs twice on one context. The first run counts to 1; the second finds that 1, counts to 2
    // and puts a new table in place of all properties. The keys are sorted because pairs promises
    // no order.
    f.write(plist(entry("PollStart",
                        "print(scriptProps.SCRIPTNAME, scriptprops.count)\n"
                        "scriptProps.Count = (scriptProps.count or 0) + 1\n"
                        "if scriptProps.count == 2 then scriptProps = {only = 'this', n = 2.5} end\n"
                        "local keys = {} for k, v in pairs(scriptProps) do keys[#keys + 1] = k .. '=' .. tostring(v) end\n"
                        "table.sort(keys) print(table.concat(keys, ','))")));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    ASSERT_EQ(f.logged.size(), 4) << f.errors.join('\n').toStdString();
    EXPECT_EQ(f.logged[0], "1:PollStart\tnil");
    // The name keeps the spelling it was assigned with, "Count", though it was read as "count".
    EXPECT_EQ(f.logged[1], "1:Count=1,scriptName=PollStart,sessionID=L2401150900");
    EXPECT_EQ(f.logged[2], "1:PollStart\t1");
    // scriptName and sessionID are gone as well: assigning to scriptProps replaces what was there
    // and merges nothing.
    EXPECT_EQ(f.logged[3], "1:n=2.5,only=this");
    EXPECT_EQ(f.contexts.instance("pollstart").scriptProps.value("ONLY").toText(), "this");
}

TEST(ScriptTables, FileFormatCacheResetAndTheSettingsName)
{
    Fixture f;
    fw::Dictionary settings;
    settings.setValue("CourseName", "Physics 101");
    f.contexts.services.settingsValue = [&](const QString &k, const fw::Variant &d) { return settings.value(k, d); };
    // Mixes the three kinds of line end with quoted and bare fields, a third field, a line without
    // a value, a key given twice and a bare NULL.
    f.dir.write("Course/Sandbox/scores.csv", "\"a\",\"x\"\r\nb, 2\n\"c\",\"1\",\"more\"\rd\r\n\"a2\",1\r\n\"a2\",2\r\n\"n\",NULL\r\n");
    instructor::ScriptTables &t = f.contexts.tables;
    EXPECT_EQ(t.tableValue("scores", "A").toText(), "x");
    // A bare number is read as a number, the space before it aside, and the table's name is
    // trimmed. A quoted "1", as c has, stays text.
    EXPECT_EQ(t.tableValue(" scores ", "b").type(), fw::Variant::Type::Int32);
    EXPECT_EQ(t.tableValue("scores", "c").toText(), "1");
    // A line without a value makes no entry, so the default comes back.
    EXPECT_TRUE(t.tableValue("scores", "d", "none").toText() == "none");
    // Of two lines with the same key the later one counts.
    EXPECT_EQ(t.tableValue("scores", "a2").toInt32(), 2);
    // NULL is an entry whose value is nil; that is not a missing one, so the default is not used.
    EXPECT_TRUE(t.tableValue("scores", "n", "default").isNil());
    EXPECT_EQ(t.tableValue("settings", "CourseName").toText(), "Physics 101");
    // Quotes and line breaks read back as written.
    t.setTableValue("scores", "say \"hi\"", "line 1\r\nline \"2\"");
    ASSERT_TRUE(t.saveTable("scores"));
    // Drops the table from memory, so the next read has to come from the file just saved.
    t.tableReset("scores");
    EXPECT_EQ(t.tableValue("scores", "say \"hi\"").toText(), "line 1\r\nline \"2\"");
    EXPECT_EQ(t.tableValue("scores", "n", "x").isNil(), true);
    // An unsaved change goes with a reset; "" and "environment" are one table.
    t.setTableValue("scores", "a", "changed");
    t.tableReset("scores");
    EXPECT_EQ(t.tableValue("scores", "a").toText(), "x");
    t.setTableValue("", "k", "v");
    EXPECT_EQ(t.tableValue("  environment ", "K").toText(), "v");
    // Only the last part of a name with slashes counts, so a table's file cannot lie outside the
    // Sandbox folder.
    EXPECT_EQ(t.tableFile("x/b").path(), t.tableFile("b").path());
    // A table never read and without a file saves as an empty file.
    ASSERT_TRUE(t.saveTable("empty"));
    EXPECT_EQ(f.dir.read("Course/Sandbox/empty.csv"), QByteArray());
    fw::Dictionary two;
    two.setValue("a", "x");
    two.setValue("b", 2);
    // The text is made before the call changes the dictionary. Reading it back leaves the same
    // entries, with texts quoted and numbers bare.
    instructor::ScriptTables::readFileText(two, instructor::ScriptTables::fileText(two));
    EXPECT_EQ(instructor::ScriptTables::fileText(two), "\"a\",\"x\"\r\n\"b\",2\r\n");
}

TEST(ScriptTables, AnotherCourseReadsItsOwnTablesAndNeverSavesTheFirstCoursesValues)
{
    Fixture f;
    QString course = "Course";
    // Replaces the fixture's callback with one that follows the local variable, which hides the
    // member of the same name.
    f.contexts.services.courseFolder = [&] { return fw::FolderItem(f.dir.file(course)); };
    f.dir.write("Course/Sandbox/scores.csv", "\"a\",\"from A\"\r\n");
    f.dir.write("Other/Sandbox/scores.csv", "\"b\",\"from B\"\r\n");
    instructor::ScriptTables &t = f.contexts.tables;
    t.setTableValue("scores", "secret", "unsaved in A");
    course = "Other";
    EXPECT_TRUE(t.tableValue("scores", "a").isNil());
    EXPECT_EQ(t.tableValue("scores", "b").toText(), "from B");
    // Saves the table read from the second course's folder. The value set in the first course must
    // not be in it.
    ASSERT_TRUE(t.saveTable("scores"));
    EXPECT_EQ(f.dir.read("Other/Sandbox/scores.csv"), "\"b\",\"from B\"\r\n");
    // Back in the first course its file is read again: the unsaved value went with the change.
    course = "Course";
    EXPECT_TRUE(t.tableValue("scores", "secret").isNil());
    EXPECT_EQ(t.tableValue("scores", "a").toText(), "from A");
}

TEST(ScriptTables, EnvironmentReferencesResolveOnceAndStopOnCycles)
{
    struct Case {
        QStringList entries; // name=value, in file order
        QString name;
        QString expected;
    } cases[] = {
        {{"ROOT=/Users/t", "LOGS=$root/logs"}, "LOGS", "/Users/t/logs"},
        {{"A=$B", "B=$C", "C=z"}, "A", "z"},
        {{"C=z", "B=$C", "A=$B"}, "A", "z"},
        {{"X=$NOPE"}, "X", "$NOPE"},
        {{"PATH=$PATH:/bin"}, "PATH", "$PATH:/bin"}, // a reference that closes a cycle stays
    };
    for (const Case &c : cases) {
        fw::Dictionary d;
        // Splits at the first "=" only, so a value may hold further ones.
        for (const QString &e : c.entries)
            d.setValue(e.section('=', 0, 0), e.section('=', 1));
        instructor::ScriptTables::substituteVariables(d);
        EXPECT_EQ(d.value(c.name).toText(), c.expected) << c.entries.join(' ').toStdString();
    }
    // A value never grows past the limit.
    fw::Dictionary big;
    // A refers to itself, which closes a cycle, so it stays at 40002 units. Putting it in once
    // would already give 80002, past the limit of 65536.
    big.setValue("A", QString(40000, 'a') + "$A");
    instructor::ScriptTables::substituteVariables(big);
    EXPECT_LE(big.value("A").toText().size(), instructor::ScriptTables::maxSubstitutedValue);
}

TEST(ScriptTables, ScriptsReachTablesAndTheEnvironmentAndDebuggingSetsTheLevel)
{
    Fixture f;
    f.dir.write("Course/Sandbox/Environment.csv", "\"ROOT\",\"/srv\"\r\n\"LOGS\",\"$root/logs\"\r\n\"GREET\",\"Hello @1, @2 votes\"\r\n");
    // Covers references, placeholders, a table used through its handle and by name, and the log
    // level. "Debugging" set to -3 hides the line of level 2 and shows that of level 3.
    f.write(plist(entry("PollStart",
                        "print(env('logs'), env('greet', 'Ann', 3), env('missing', 'x'))\n"
                        "local t = table('scores') t.Alice = 3 t.bob = 'x'\n"
                        "print(t.alice, tableValue('scores', 'BOB'), table.concat({1, 2}, '+'))\n"
                        "saveTable('scores')\n"
                        "setEnv('API_TOKEN', 'abc123') setEnv('Debugging', -3)\n"
                        "DebugLog(2, 'hidden') DebugLog(3, 'shown') saveEnv()")));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0)) << f.errors.join('\n').toStdString();
    // setEnv logs what it sets, but the value of API_TOKEN is shown as stars; the empty end of the
    // first line is the missing name, for which 'x' is not taken as a default.
    EXPECT_EQ(f.logged, (QStringList{"1:/srv/logs\tHello Ann, 3 votes\t", "1:3\tx\t1+2", "1:API_TOKEN=********",
                                     "1:Debugging=-3", "3:shown"}))
        << f.logged.join('\n').toStdString() << f.errors.join('\n').toStdString();
    EXPECT_EQ(f.dir.read("Course/Sandbox/scores.csv"), "\"Alice\",3\r\n\"bob\",\"x\"\r\n");
    // The values are saved as resolved when the table was read: the file now says "/srv/logs" and
    // the reference "$root" is gone from it.
    EXPECT_TRUE(f.dir.read("Course/Sandbox/Environment.csv").contains("\"LOGS\",\"/srv/logs\"\r\n"));
}

TEST(ScriptTables, EnvFillsItsPlaceholdersInOnePassEachWithTheLongestNumberNamingAValue)
{
    Fixture f;
    // "@10" with two values falls back to "@1" and a "0", so it gives "a0". "@0" and "@01" name no
    // value, and "@3" has none here, so they stay as written.
    f.dir.write("Course/Sandbox/Environment.csv",
                "\"GREET\",\"Hello @1, you have @2 votes\"\r\n\"TEN\",\"@10|@1|@11\"\r\n\"FEW\",\"@10|@12\"\r\n"
                "\"ONE\",\"@1\"\r\n\"NONE\",\"@0 @01 @ @x @3 @\"\r\n\"NUMBERS\",\"@1@1@2\"\r\n");
    const struct {
        const char *call;
        const char *expected;
    } cases[] = {
        {"env('greet', 'Ann', 3)", "Hello Ann, you have 3 votes"},
        // Ten values or more: "@10" is the tenth; "@11" names none, so it is the first and "1".
        {"env('ten', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j')", "j|a|a1"},
        {"env('few', 'a', 'b')", "a0|a2"},
        // What a value brings in is not filled again.
        {"env('one', '@2', 'x')", "@2"},
        {"env('none', 'a', 'b')", "@0 @01 @ @x @3 @"},
        {"env('numbers', 2.5, 7)", "2.52.57"},
        {"env('one', '')", ""},
        {"env('missing', 'x')", ""},
    };
    QString source;
    QStringList expected;
    for (const auto &c : cases) {
        // The brackets make an empty result visible, as "[]". All cases go into one script, so the
        // log lines must match the cases in order.
        source += QStringLiteral("print('[' .. %1 .. ']')\n").arg(QLatin1String(c.call));
        expected << QStringLiteral("1:[%1]").arg(QLatin1String(c.expected));
    }
    f.write(plist(entry("PollStart", source.toUtf8())));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0));
    EXPECT_EQ(f.logged, expected) << f.logged.join('\n').toStdString() << f.errors.join('\n').toStdString();
}

TEST(ScriptShell, CommandsSeeTheEnvironmentAsVariablesOnlyAndQueuesKeepOneShellPerName)
{
    Fixture f;
    const QString dir = f.dir.file("work");
    QDir().mkpath(dir);
    // EVIL holds text that a shell would run if it were pasted into a command. As a variable's
    // value it is just printed.
    f.dir.write("Course/Sandbox/Environment.csv",
                ("\"GREETING\",\"hello world\"\r\n\"EVIL\",\"$(touch " + dir + "/pwned)\"\r\n\"WORK\",\"" + dir + "\"\r\n")
                    .toUtf8());
    // The three queue names differ in case and leading spaces only, so the lines go to one shell.
    // The folder set by the first line must still hold for the two that write order.txt.
    f.write(plist(entry("PollStart",
                        "local s, out = ExecuteCommand('echo \"$GREETING\"; echo \"$EVIL\"; exit 3')\n"
                        "print(s, out)\n"
                        "QueueCommand('cd \"$WORK\"', 'build')\n"
                        "QueueCommand('echo one > order.txt', '  build')\n"
                        "QueueCommand('echo \"$GREETING\" >> order.txt', 'BUILD')")));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0)) << f.errors.join('\n').toStdString();
    ASSERT_EQ(f.logged.size(), 1) << f.errors.join('\n').toStdString();
    // The exit status comes first and then the output; "$(touch ...)" appears as written.
    EXPECT_EQ(f.logged[0], "1:3\thello world\n$(touch " + dir + "/pwned)\n");
    EXPECT_EQ(f.contexts.shells.size(), 1u);
    // The shell takes its queued lines on its own: wait for both (a hang guard), then a moment
    // for anything that would come after them.
    QElapsedTimer waited;
    waited.start();
    while (f.dir.read("work/order.txt") != "one\nhello world\n" && waited.elapsed() < 30000)
        QThread::msleep(10);
    QThread::msleep(50);
    EXPECT_EQ(f.dir.read("work/order.txt"), "one\nhello world\n");
    EXPECT_FALSE(QFile::exists(dir + "/pwned"));

    // Without the teacher's consent the call ends the run with a runtime error.
    f.consent = false;
    f.write(plist(entry("PollStart", "ExecuteCommand('true')")), 5);
    // The edit brings a new question, which is answered with no, so the event does not start.
    EXPECT_FALSE(f.scripts->TriggeredEvent("PollStart", 0));
}

TEST(ScriptShell, AHungCommandIsKilledWithEverythingItStarted)
{
    QTemporaryDir dir;
    // The limit is 1.5 s. The part in the background would write "late" after 3 s, so it shows
    // whether more than the first process was killed.
    const fw::rt::ShellResult r = fw::rt::runShellCommand(
        QStringLiteral("(sleep 3; touch '%1/late') & echo started; sleep 30").arg(dir.path()), {}, 1500);
    EXPECT_TRUE(r.timedOut);
    // A command killed at its limit has no exit status and gives -1; what it printed before is
    // kept.
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.output, "started\n");
    // With the 1.5 s already spent this passes the 3 s after which "late" would have been written.
    QThread::msleep(3300);
    EXPECT_FALSE(QFile::exists(dir.path() + "/late"));
    // 100000 bytes are made and 1000 kept. The status 0 shows that the command ran to its end and
    // was not cut off with its output.
    const fw::rt::ShellResult capped = fw::rt::runShellCommand(QStringLiteral("yes | head -c 100000"), {}, 5000, 1000);
    EXPECT_EQ(capped.status, 0);
    EXPECT_EQ(capped.output.size(), 1000);
}

namespace {

// Whether the process lives (a zombie waiting for its reaper counts as gone).
bool processLives(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The process name stands in brackets and may hold a bracket itself, so the last one counts.
    // The state letter comes two places on: in "123 (sh) S 1" the bracket is at 7 and the S at 9.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Waits up to 30 s (3000 times 10 ms) for a process number that a shell writes, and gives 0 if
// none comes.
pid_t pidIn(const QString &path)
{
    for (int i = 0; i < 3000; ++i) { // returns as soon as the file is written; a hang guard
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll().trimmed();
            // The shell creates the file before echo writes to it, so an empty file means not yet.
            if (!text.isEmpty())
                return static_cast<pid_t>(text.toInt());
        }
        QThread::msleep(10);
    }
    return 0;
}

} // namespace

TEST(ScriptShell, AQueuedCommandIgnoringTermEndsWithItsShellAndWhatItStarted)
{
    // A queued command that ignores SIGTERM, with a child that ignores it too and a grandchild
    // in the background: nothing of it outlives the shell's owner.
    QTemporaryDir dir;
    auto shell = std::make_unique<fw::rt::LongLivedShell>(fw::rt::Environment{{"DIR", dir.path()}});
    // An ignored signal stays ignored in the processes started from there, so SIGTERM ends none of
    // them. The child writes its own number after the grandchild's and then waits.
    ASSERT_TRUE(shell->writeLine(QStringLiteral(
        "trap '' TERM; sh -c 'trap \"\" TERM; sleep 60 & echo $! > \"$DIR/grandchild\"; echo $$ > \"$DIR/child\"; wait'")));
    const pid_t child = pidIn(dir.path() + "/child");
    const pid_t grandchild = pidIn(dir.path() + "/grandchild");
    // Stops the test on a 0 from pidIn. That also keeps the kill calls at the end from getting 0,
    // which would signal the test's own process group.
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    ASSERT_TRUE(processLives(child));
    ASSERT_TRUE(processLives(grandchild));
    // Ending the shell's owner is what must end the whole tree; the loop then allows it about 2 s.
    shell.reset();
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = !processLives(child) && !processLives(grandchild);
        if (!gone)
            QThread::msleep(10);
    }
    EXPECT_TRUE(gone) << "child " << processLives(child) << ", grandchild " << processLives(grandchild);
    if (!gone) {
        ::kill(child, SIGKILL);
        ::kill(grandchild, SIGKILL);
    }
}

TEST(ScriptShell, WhatACommandLeavesInTheBackgroundEndsWithIt)
{
    // A command that returns at once with a job left in the background, and a queued "exit"
    // that ends the shell under a job it started: the job goes with the command or the shell.
    QTemporaryDir dir;
    const QString pidFile = dir.path() + "/job";
    const fw::rt::ShellResult r =
        fw::rt::runShellCommand(QStringLiteral("sleep 60 & echo $! > '%1'").arg(pidFile), {}, 5000);
    EXPECT_EQ(r.status, 0);
    const pid_t executed = pidIn(pidFile);
    // The second command writes to the same path. Without the removal pidIn could read the first
    // job's number again.
    QFile::remove(pidFile);
    fw::rt::LongLivedShell shell(fw::rt::Environment{{"JOB", pidFile}});
    // The shell ends itself while its job goes on sleeping, so here no command ends and no owner
    // goes away to clear the job up.
    ASSERT_TRUE(shell.writeLine(QStringLiteral("sleep 60 & echo $! > \"$JOB\"; exit")));
    const pid_t queued = pidIn(pidFile);
    ASSERT_GT(executed, 0);
    ASSERT_GT(queued, 0);
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
        // Unlike in the test before, the shell object still exists, so the wait gives the event
        // loop turns while it deals with the exit.
        QCoreApplication::processEvents();
        gone = !processLives(executed) && !processLives(queued);
        if (!gone)
            QThread::msleep(10);
    }
    EXPECT_TRUE(gone) << "executed " << processLives(executed) << ", queued " << processLives(queued);
    EXPECT_FALSE(shell.running());
    if (!gone) {
        ::kill(executed, SIGKILL);
        ::kill(queued, SIGKILL);
    }
}

TEST(ScriptHttp, RequestsGoThroughThePageFetchAndTheLogHidesCredentials)
{
    Fixture f;
    testserver::TestCa ca;
    testserver::TestServer tls(ca);
    ASSERT_TRUE(tls.start());
    // The test server signs with an authority of its own, so requests succeed only because the
    // contexts are given its certificate file.
    const QString caFile = ca.writeCertificate(f.dir.path());
    f.contexts.services.caFile = [caFile] { return caFile; };
    // "/moved" sends the caller on to "/page?via=moved", "/page" answers 200 and the rest 404. The
    // redirect's target has no host, so it must be resolved against the address that was asked
    // for.
    tls.setHandler([](const testserver::RecordedRequest &r) {
        if (r.path.startsWith("/moved")) {
            testserver::Reply moved = testserver::Reply::text(302, "");
            moved.headers.push_back({"Location", "/page?via=moved"});
            return moved;
        }
        return r.path.startsWith("/page") ? testserver::Reply::text(200, "hello") : testserver::Reply::text(404, "no");
    });
    const QString base = tls.url(QString());
    // The second request passes 1 as its number of further attempts, which is why "/missing" is
    // logged twice before the error text.
    f.write(plist(entry("PollStart",
                        ("print(HTTPRequest('" + base + "/page?token=s3cret&x=1'))\n"
                         "print(HTTPRequest('" + base + "/missing', 1))\n"
                         "print(HTTPRequest('" + base + "/moved'))\n")
                            .toUtf8())));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0)) << f.errors.join('\n').toStdString();
    // One debug line for each attempt and each redirect, written as it goes out.
    const QStringList expected = {"2:HTTPRequest\t" + base + "/page?token=***&x=***", "1:hello",
                                  "2:HTTPRequest\t" + base + "/missing", "2:HTTPRequest\t" + base + "/missing",
                                  "1:Error: Recieved HTTPS status 404",
                                  "2:HTTPRequest\t" + base + "/moved", "2:HTTPRequest\t" + base + "/page?via=***", "1:hello"};
    EXPECT_EQ(f.logged, expected) << f.logged.join('\n').toStdString();
    // A user name and password before the host are left out altogether, not masked.
    EXPECT_EQ(instructor::ScriptContext::maskedUrl("https://ann:pw@host.example/a?key=1"),
              "https://host.example/a?key=***");
}

TEST(ScriptContextCalls, SetPropsMergesAndKeepsTheRest)
{
    Fixture f;
    // The table passed in holds a alone: a changes from 0 to 1, and b must still be 2.
    f.write(plist(entry("PollStart", "scriptProps.a = 0 scriptProps.b = 2 setProps({a = 1}) print(scriptProps.a, scriptProps.b)")));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0)) << f.errors.join('\n').toStdString();
    EXPECT_EQ(f.logged, QStringList{"1:1\t2"});
}

TEST(ScriptContextCalls, InstanceGivesAnotherEventsContextUsedWithColon)
{
    Fixture f;
    f.contexts.instance("Vote").scriptProps.setValue("receivedVote", "B");
    // Both lookups lead to the same context, whatever the case, but each call to instance gives a
    // new object, so comparing two of them with == is false.
    f.write(plist(entry("PollStart", "local v = instance('VOTE') print(v:receivedVote(), v == instance('vote'))")));
    EXPECT_TRUE(f.scripts->TriggeredEvent("PollStart", 0)) << f.errors.join('\n').toStdString();
    EXPECT_EQ(f.logged, QStringList{"1:B\tfalse"});
}

