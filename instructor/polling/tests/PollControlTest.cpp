// Poll control's roads on a stand-in base: what each road leaves behind when the base, the
// picture store or the web service fails, the menus per state, the remote's start type and
// the question titles.
#include "instructor/app/App.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/PollControlLink.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"
#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/testing/SystemReason.h"

#include <QDir>

#include <cerrno>

namespace {

using instructor::Lecture;
using instructor::PollData;

class PollControlTest : public sessiontest::CourseFixtureOf<instructor::InstructorContext>
{
protected:
    PollControlTest()
        : voting(context)
    {
        context.BASEVERSION = 87;
        settings[QStringLiteral("TimerMode")] = QStringLiteral("Up");
        PollControl::Services s;
        s.baseConnected = [] { return true; };
        s.startAcceptingVotes = [this] {
            base << QStringLiteral("accept");
            if (onAccept)
                onAccept();
            return acceptWorks;
        };
        s.stopAcceptingVotes = [this] {
            base << QStringLiteral("stop");
            if (onStop)
                onStop();
            return true;
        };
        s.acceptingVotes = [] { return false; };
        s.lcdWrite = [](const QString &, int) { return true; };
        s.captureScreen = [] {
            QImage picture(800, 600, QImage::Format_RGB32);
            picture.fill(Qt::white);
            return picture;
        };
        s.triggerEvent = [this](const QString &event) { scripts << event; };
        s.showMessage = [this](const QString &text) { shown << text; };
        s.notice = [this](const QString &text) { notices << text; };
        s.setSettingInMemory = [this](const QString &key, const QString &value) { settings[key] = value; };
        s.popupMenu = [this](const std::vector<PollMenuItem> &items) {
            lastMenu = items;
            return menuChoice;
        };
        control = std::make_unique<PollControl>(voting, s);
        control->view.close = [this] { ++closes; };
        control->view.visible = [this] { return barVisible; };
        control->view.hide = [this] { barVisible = false; };
        control->view.show = [this] { barVisible = true; };
        bindInstructorRemote(voting, *control);
        control->sessionOpened();
    }

    void start()
    {
        clock.advance(3000);
        control->HandleStartPolling_Push();
    }
    void stop()
    {
        clock.advance(3000);
        control->HandleStopPolling_Push();
    }
    // A vote that the base put into the session's queue.
    void queued(std::int32_t remote, const QString &vote)
    {
        voting.CurrentSession(true)->voteQueue.append(remote, vote);
    }

    fw::ScopedVirtualClock clock;
    Voting voting;
    std::unique_ptr<PollControl> control;
    QStringList base, scripts, shown, notices;
    std::function<void()> onAccept, onStop;
    bool acceptWorks = true;
    bool barVisible = true;
    int closes = 0;
    std::vector<PollMenuItem> lastMenu;
    std::optional<QString> menuChoice;
};

// ---- no vote dropped at the edges of a poll ---------------------------------------------------

TEST_F(PollControlTest, VotesQueuedOrHandedOnByTheBaseAtTheStopReachThePoll)
{
    start();
    PollData *poll = voting.CurrentSession(false)->poll(-1);
    queued(0x100001, QStringLiteral("A")); // waiting when the stop is pressed
    onStop = [this] { queued(0x100002, QStringLiteral("B")); }; // read by the closing sequence
    stop();
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(poll->running());
    EXPECT_EQ(poll->uniqueVoteCount(), 2);
    EXPECT_EQ(base, QStringList({"accept", "stop"}));
}

TEST_F(PollControlTest, AStopPressWritesItsTimingLinesWhenWebLoggingIsOn)
{
    context.blnLogNetvottle = true;
    start();
    QStringList atStop;
    onStop = [&] { atStop = context.logstrings; };
    stop();
    ASSERT_FALSE(atStop.isEmpty());
    EXPECT_EQ(atStop.first(), QStringLiteral("0          Stop Pressed"));
    ASSERT_FALSE(context.logstrings.isEmpty());
    EXPECT_EQ(context.logstrings.last(), QStringLiteral("0          Enable Start Button 1"));
}

TEST_F(PollControlTest, AStopShowsTheResultsOfAPollWithACorrectAnswerWhenAnswersAreShown)
{
    QList<bool> results;
    control->services.showResults = [&](bool show, int) { results << show; };
    settings[QStringLiteral("ShowCorrectAnswer")] = QStringLiteral("true");
    start();
    stop(); // no correct answer: no results
    EXPECT_TRUE(results.isEmpty());
    start();
    voting.CurrentSession(false)->poll(-1)->setCorrectAnswer(2);
    stop();
    EXPECT_EQ(results, QList<bool>({true}));
    EXPECT_TRUE(voting.CurrentSession(false)->poll(-1)->showAnswer);
    start();
    voting.CurrentSession(false)->poll(-1)->setCorrectAnswer(1);
    stop(); // the chart is already up: it stays
    EXPECT_EQ(results, QList<bool>({true}));
}

TEST_F(PollControlTest, AVoteThatArrivesWhileTheBaseStartsAcceptingIsKept)
{
    onAccept = [this] { queued(0x100003, QStringLiteral("C")); };
    start();
    PollData *poll = voting.CurrentSession(false)->poll(-1);
    EXPECT_EQ(voting.CurrentSession(false)->voteQueue.count(), 1);
    stop();
    EXPECT_EQ(poll->uniqueVoteCount(), 1);
}

// The course's "BaseMultiple" sets the pace at which the base display alternates; another
// value keeps the pace it had.
TEST_F(PollControlTest, TheDisplayPaceFollowsTheCourseSetting)
{
    const struct {
        const char *value;
        std::int32_t seconds;
    } cases[] = {{"1", 5}, {"2", 10}, {"7", 10}, {"0", 2}, {"", 2}};
    for (const auto &c : cases) {
        settings[QStringLiteral("BaseMultiple")] = QString::fromLatin1(c.value);
        start();
        EXPECT_EQ(control->composer().BaseMultiple, c.seconds) << c.value;
        stop();
    }
}

// ---- failures on the start road -----------------------------------------------------------------

TEST_F(PollControlTest, ABaseThatRefusesToAcceptRollsTheStartBack)
{
    acceptWorks = false;
    start();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Couldn't start polling!\n\n")));
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(context.blnPollStart);
    EXPECT_FALSE(control->clock.running());
    EXPECT_TRUE(scripts.isEmpty()); // no "PollStart"
    EXPECT_EQ(voting.CurrentSession(false)->pollCount(), 0);
    // The next start works and is the first question.
    acceptWorks = true;
    start();
    EXPECT_EQ(control->mode, 1);
    EXPECT_EQ(voting.CurrentSession(false)->poll(-1)->Name, QStringLiteral("Question 1"));
}

TEST_F(PollControlTest, APictureThatCannotBeSavedIsReportedAndThePollRuns)
{
    // "Images" is a file: no picture can be stored.
    ASSERT_TRUE(fw::writeBytes(fw::FolderItem(dir.path() + QStringLiteral("/Images")), "x").ok());
    start();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Couldn't save screen picture!\n\nThere was an error saving the file. "
                                                "Perhaps your disk is full or your SessionData folder is not writable.")});
    EXPECT_EQ(control->mode, 1);
    EXPECT_TRUE(voting.CurrentSession(false)->runningPoll());
    EXPECT_EQ(scripts, QStringList({"PollStart"}));
    EXPECT_EQ(base, QStringList({"accept"}));
}

TEST_F(PollControlTest, TheQuestionPastTheThousandthKeepsItsAnonymousFlag)
{
    context.QuestionIDX = 1000;
    // Switching anonymous polling drops a correct answer picked for the next poll.
    control->LetterSelected = QStringLiteral("C");
    control->cmmFuncAction(QStringLiteral("Anonymous"));
    EXPECT_TRUE(control->blnAnonymousPolling);
    EXPECT_TRUE(control->LetterSelected.isEmpty());
    control->txtAnswer = QStringLiteral("B");
    start();
    PollData *poll = voting.CurrentSession(false)->poll(-1);
    EXPECT_TRUE(poll->AnonymousPolling);
    EXPECT_EQ(poll->correctAnswer(), 0);
    EXPECT_FALSE(control->blnAnonymousPolling); // for one question only
    EXPECT_EQ(context.QuestionIDX, 1001);
}

// ---- the guards ----------------------------------------------------------------------------------

TEST_F(PollControlTest, PressesTooCloseToTheLastAreDropped)
{
    // 150 ticks for a start after a stop; 90 for a stop after a start.
    start();
    clock.advance(1483); // 89 ticks
    control->HandleStopPolling_Push();
    EXPECT_EQ(control->mode, 1);
    clock.advance(17);
    control->HandleStopPolling_Push();
    EXPECT_EQ(control->mode, -1);
    clock.advance(2483); // 149 ticks
    control->HandleStartPolling_Push();
    EXPECT_EQ(control->mode, -1);
    clock.advance(17);
    control->HandleStartPolling_Push();
    EXPECT_EQ(control->mode, 1);
    // A start while a poll runs does nothing.
    clock.advance(3000);
    control->HandleStartPolling_Push();
    EXPECT_EQ(voting.CurrentSession(false)->pollCount(), 2);
}

TEST_F(PollControlTest, AStopPressedWhileThePollStartScriptRunsStopsThePollWhenItEnds)
{
    // The script holds the start road; the stop press met meanwhile waits for the run's end
    // (one within the start's press guard is still a double press), and the poll keeps the
    // votes that came during the run.
    const struct {
        int pressAfterMs;
        bool stops;
    } cases[] = {{5000, true}, {1000, false}};
    for (const auto &c : cases) {
        bool ranNested = false;
        control->services.triggerEvent = [&](const QString &event) {
            scripts << event;
            if (event != QLatin1String("PollStart"))
                return;
            EXPECT_FALSE(control->talkingToBase()); // the bar reads the base's votes meanwhile
            clock.advance(c.pressAfterMs);
            queued(0x100001, QStringLiteral("A"));
            control->HandleStopPolling_Push();
            ranNested = ranNested || control->mode != 1;
        };
        scripts.clear();
        start();
        EXPECT_FALSE(ranNested) << c.pressAfterMs;
        EXPECT_EQ(control->mode, c.stops ? -1 : 1) << c.pressAfterMs;
        EXPECT_EQ(scripts, c.stops ? QStringList({"PollStart", "PollEnd"}) : QStringList{"PollStart"}) << c.pressAfterMs;
        if (c.stops)
            EXPECT_EQ(voting.CurrentSession(false)->poll(-1)->uniqueVoteCount(), 1);
        else
            stop();
    }
}

// ---- the web service ---------------------------------------------------------------------------

TEST_F(PollControlTest, AWebStopTellsTheTeacherOnceWhenWebVotesMayBeLost)
{
    settings[QStringLiteral("EnableWebVoting")] = QStringLiteral("TRUE");
    const QString told = QStringLiteral("Vottle GO Network Connection Error\n\nA network connection error occurred during "
                                        "polling for this question and some Vottle GO votes may have been lost. Check "
                                        "your connection and re-poll this question if you have students using Vottle GO.");
    std::optional<int> answer;
    QStringList logged;
    QList<int> ended;
    control->services.webEndPoll = [&](int number) {
        ended << number;
        return answer;
    };
    control->services.webErrorsLogged = [&] { return &logged; };
    struct Case
    {
        bool confirmed;
        int linesLogged;
        int messages;
    } cases[] = {
        {false, 0, 1}, // the service did not confirm the end
        {true, 0, 0},
        {true, 2, 1},  // it could not be reached during the poll
        {false, 1, 1}, // both: one message
        {true, 0, 0},  // the lines went with the last message
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "confirmed " << c.confirmed << ", lines " << c.linesLogged);
        shown.clear();
        answer = c.confirmed ? std::optional<int>(0) : std::nullopt;
        start();
        for (int i = 0; i < c.linesLogged; ++i)
            logged << QStringLiteral("Ping Error Log: 10:00:0%1").arg(i);
        stop();
        EXPECT_EQ(shown, QStringList(c.messages, told));
        EXPECT_TRUE(logged.isEmpty());
    }
    EXPECT_EQ(ended, QList<int>({1, 2, 3, 4, 5}));
}

// The stop's wait for the web service's end of the poll runs the events: a stop met there (the
// heartbeat's time-out check, the remote's stop key) past the press guard is that same stop.
TEST_F(PollControlTest, AStopMetInsideTheStopsOwnWaitIsThatStop)
{
    settings[QStringLiteral("EnableWebVoting")] = QStringLiteral("TRUE");
    QList<int> ended;
    control->services.webEndPoll = [&](int number) {
        ended << number;
        if (ended.size() == 1) {
            clock.advance(5000);
            control->HandleStopPolling_Push();
        }
        return std::optional<int>(0);
    };
    start();
    stop();
    EXPECT_EQ(control->mode, -1);
    EXPECT_EQ(ended, QList<int>({1}));
    EXPECT_EQ(scripts.count(QStringLiteral("PollEnd")), 1);
}

// ---- the end of the class session -----------------------------------------------------------------

TEST_F(PollControlTest, EndingTheClassSavesOnceAndMakesNothing)
{
    start();
    queued(0x100001, QStringLiteral("D"));
    const QString id = voting.CurrentSession(false)->lectureID();
    // A poll still open is stopped with its votes.
    EXPECT_TRUE(control->handleClose_Push());
    EXPECT_FALSE(voting.haveSession());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(control->handleClose_Push());
    control->HandleStopPolling_Push();
    control->HandleStartPolling_Push();
    EXPECT_FALSE(voting.haveSession());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(control->voteCount().has_value()); // the counter makes no session either
    EXPECT_FALSE(voting.haveSession());

    Lecture saved(context, id);
    ASSERT_EQ(saved.pollCount(), 1);
    EXPECT_EQ(saved.poll(0)->uniqueVoteCount(), 1);
}

// A full disk at the class end: the teacher is asked until the file is written (the class and
// its votes held meanwhile) or ends the class without what was not written.
TEST_F(PollControlTest, AClassEndThatCannotSaveHoldsThePollsUntilRetrySavesThem)
{
    start();
    queued(0x100001, QStringLiteral("A"));
    stop(); // poll 1 written
    const QString id = voting.CurrentSession(false)->lectureID();
    const fw::FolderItem file = sessionData().child(id + QStringLiteral(".csv"));
    std::optional<fw::ScopedIoFault> full;
    full.emplace(file, fw::IoFault::Write, ENOSPC);
    start();
    queued(0x100002, QStringLiteral("B"));
    queued(0x100003, QStringLiteral("C"));
    stop();
    // The stop's own box; the stop goes on.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error saving lecture data\n\nCouldn't open "))) << messages[0].toStdString();
    EXPECT_EQ(control->mode, -1);

    QStringList asked;
    control->services.askUnsavedEnd = [&](const QString &message, const QString &explanation) {
        asked << message + QLatin1Char('|') + explanation;
        EXPECT_TRUE(voting.haveSession());
        EXPECT_EQ(voting.CurrentSession(false)->pollCount(), 2);
        EXPECT_EQ(closes, 0);
        if (asked.size() == 2)
            full.reset(); // room freed before the second Retry
        return PollControl::UnsavedEnd::Retry;
    };
    EXPECT_TRUE(control->handleClose_Push());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("The polls since the last save are not saved.|Cannot write ") + file.path()
                            + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC) + QStringLiteral(".\n\n1 poll of session ") + id
                            + QStringLiteral(" would be lost. Free some room on the disk (or make the SessionData "
                                             "folder writable) and click Retry, or click End Anyway to end the class "
                                             "without them."));
    EXPECT_EQ(messages.size(), 1); // the end's failed saves show no box of their own
    EXPECT_FALSE(voting.haveSession());
    EXPECT_EQ(closes, 1);
    Lecture saved(context, id);
    ASSERT_EQ(saved.pollCount(), 2);
    EXPECT_EQ(saved.poll(1)->uniqueVoteCount(), 2);
}

TEST_F(PollControlTest, AClassEndedWithoutItsPollsSaysWhatWasNotSaved)
{
    // End Anyway; the question closed without an answer (the program ended from outside);
    // no one there to ask (a termination signal): the class ends, and the report names the
    // session and how many polls its file lacks.
    const struct {
        const char *name;
        PollControl::UnsavedEnd answer;
        bool unattended;
        int asked;
        const char *ended;
    } cases[] = {
        {"end anyway", PollControl::UnsavedEnd::EndAnyway, false, 1, "The class ended at the teacher's word without saving "},
        {"no answer", PollControl::UnsavedEnd::NoAnswer, false, 1, "The class ended without saving "},
        {"unattended", PollControl::UnsavedEnd::Retry, true, 0, "The class ended without saving "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        control->sessionOpened();
        control->unattended = c.unattended;
        int asked = 0;
        QStringList reported;
        control->services.askUnsavedEnd = [&](const QString &, const QString &) {
            ++asked;
            return c.answer;
        };
        control->services.report = [&](const QString &text) { reported << text; };
        start();
        const QString id = voting.CurrentSession(false)->lectureID();
        const fw::FolderItem file = sessionData().child(id + QStringLiteral(".csv"));
        fw::ScopedIoFault full(file, fw::IoFault::Write, ENOSPC);
        queued(0x100001, QStringLiteral("A"));
        stop();
        start();
        stop();
        EXPECT_TRUE(control->handleClose_Push());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(reported, QStringList{QLatin1String(c.ended) + QStringLiteral("2 polls of session ") + id
                                        + QStringLiteral(": Cannot write ") + file.path()
                                        + (QStringLiteral(": ") + fw::testing::systemReason(ENOSPC))});
        EXPECT_FALSE(voting.haveSession());
        EXPECT_FALSE(file.exists());
        clock.advance(60000); // the next class is a session of its own
    }
}

// A full disk at the class end of a class whose every poll is in its file: nothing is written
// and nothing asked. A backup copy that the last stop could not write is still stale, and no
// later save will write it: the teacher is asked, as for polls not written, naming the copy.
TEST_F(PollControlTest, AClassEndWithEveryPollSavedAsksOnlyForAFileStillNotWritten)
{
    for (const bool staleCopy : {false, true}) {
        SCOPED_TRACE(staleCopy ? "stale backup copy" : "all written");
        control->sessionOpened();
        messages.clear();
        start();
        queued(0x100001, QStringLiteral("A"));
        const QString id = voting.CurrentSession(false)->lectureID();
        const fw::FolderItem file = sessionData().child(id + QStringLiteral(".csv"));
        const fw::FolderItem copy = sessionData().child(id + QStringLiteral(".raw"));
        std::optional<fw::ScopedIoFault> copyFull;
        if (staleCopy)
            copyFull.emplace(copy, fw::IoFault::Write, ENOSPC);
        stop();
        const QByteArray written = fw::readBytes(file).valueOr(QByteArray());
        ASSERT_TRUE(written.contains("Question 1"));
        ASSERT_EQ(messages.size(), staleCopy ? 1 : 0);
        if (staleCopy) {
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error saving lecture data\n\nCouldn't open ") + copy.absolutePath()))
                << messages[0].toStdString();
        }

        QStringList asked, reported;
        control->services.askUnsavedEnd = [&](const QString &message, const QString &explanation) {
            asked << message + QLatin1Char('|') + explanation;
            return PollControl::UnsavedEnd::EndAnyway;
        };
        control->services.report = [&](const QString &text) { reported << text; };
        {
            fw::ScopedIoFault full(sessionData(), fw::IoFault::Write, ENOSPC);
            EXPECT_TRUE(control->handleClose_Push());
        }
        EXPECT_FALSE(voting.haveSession());
        EXPECT_EQ(fw::readBytes(file).valueOr(QByteArray()), written);
        EXPECT_EQ(messages.size(), staleCopy ? 1 : 0); // the end shows no box of its own
        const QString reason = QStringLiteral("Cannot write ") + copy.path() + QStringLiteral(": ")
                               + fw::testing::systemReason(ENOSPC);
        if (staleCopy) {
            EXPECT_EQ(asked, QStringList{QStringLiteral("Files of the session are not saved.|") + reason
                                         + QStringLiteral(".\n\nThe file ") + copy.name() + QStringLiteral(" of session ") + id
                                         + QStringLiteral(" would be lost. Free some room on the disk (or make the folders "
                                                          "named above writable) and click Retry, or click End Anyway to "
                                                          "end the class without them.")});
            EXPECT_EQ(reported, QStringList{QStringLiteral("The class ended at the teacher's word without saving the file ")
                                            + copy.name() + QStringLiteral(" of session ") + id + QStringLiteral(": ") + reason});
        } else {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_TRUE(reported.isEmpty());
            EXPECT_EQ(fw::readBytes(copy).valueOr(QByteArray()), written);
        }
        clock.advance(60000); // the next class is a session of its own
    }
}

// A poll's result picture that a stop cannot write is told with the system's reason and is
// written at the next save with room, beside the next poll's own; the same when the pictures'
// folder itself cannot be made (no free inodes), which takes the screen pictures with it.
TEST_F(PollControlTest, APollPictureNotWrittenAtAStopIsToldAndWrittenAtTheNextSave)
{
    const struct {
        const char *name;
        bool folderGone;
        int fileCount; // the files not written that the stop's warning names
    } cases[] = {{"picture file", false, 1}, {"pictures folder", true, 2}};
    context.drawChart = [](int) {
        QImage chart(320, 240, QImage::Format_RGB32);
        chart.fill(Qt::blue);
        return chart;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        control->sessionOpened();
        messages.clear();
        shown.clear();
        const fw::FolderItem pictures = images();
        if (c.folderGone) {
            ASSERT_TRUE(QDir(pictures.path()).removeRecursively());
        }
        Lecture *session = voting.CurrentSession(true);
        const QString id = session->lectureID();
        const fw::FolderItem chart1 = pictures.child(id + QStringLiteral("_C1.jpg"));
        const fw::FolderItem shot1 = pictures.child(id + QStringLiteral("_Q1.jpg"));
        {
            std::optional<fw::ScopedIoFault> full;
            if (c.folderGone)
                full.emplace(pictures, fw::IoFault::MakeFolder, ENOSPC);
            else
                full.emplace(chart1, fw::IoFault::Write, ENOSPC);
            start();
            queued(0x100001, QStringLiteral("A"));
            stop();
        }
        EXPECT_TRUE(sessionData().child(id + QStringLiteral(".csv")).exists());
        EXPECT_FALSE(chart1.exists());
        EXPECT_EQ(shown.size(), c.folderGone ? 1 : 0); // the screen picture's own notice
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error saving lecture data\n\nCouldn't open "))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains((c.folderGone ? pictures : chart1).path() + QStringLiteral(": ")
                                         + fw::testing::systemReason(ENOSPC)))
            << messages[0].toStdString();
        EXPECT_EQ(messages[0].count(fw::testing::systemReason(ENOSPC)), c.fileCount) << messages[0].toStdString();

        // Room again: the next poll's save writes what the first could not.
        start();
        stop();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(chart1.isFile() && chart1.length() > 0);
        EXPECT_TRUE(shot1.isFile() && shot1.length() > 0);
        EXPECT_TRUE(pictures.child(id + QStringLiteral("_C2.jpg")).isFile());
        EXPECT_TRUE(session->unwrittenFiles().empty());
        EXPECT_TRUE(control->handleClose_Push());
        clock.advance(60000); // the next class is a session of its own
    }
}

// A self-paced test's end is its last save: a file of it not written (the answer key's copy,
// a result picture, the backup copy) holds the teacher at Retry / End Anyway, naming it with
// the system's reason, and Retry with room writes every file.
TEST_F(PollControlTest, ASelfPacedEndWithAFileNotWrittenAsksUntilRetryWritesIt)
{
    const struct {
        const char *name;
        const char *file; // after the session's ID
    } cases[] = {{"answer key copy", "-0.spp"}, {"result picture", "_C2.jpg"}, {"backup copy", ".raw"}};
    control->services.confirmEndSelfPaced = [](const QString &, const QString &) { return true; };
    context.drawChart = [](int) {
        QImage chart(320, 240, QImage::Format_RGB32);
        chart.fill(Qt::red);
        return chart;
    };
    const fw::FolderItem key = fw::FolderItem(dir.path()).child(QStringLiteral("Key.spp"));
    const QByteArray keyBytes = "Answer Key\r\n1,A,1\r\n2,B,1\r\n";
    ASSERT_TRUE(fw::writeBytes(key, keyBytes).ok());
    context.answerkey = {key};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        control->sessionOpened();
        messages.clear();
        context.blnSelfPacedRunning = true;
        Lecture *session = voting.CurrentSession(true);
        for (int i = 0; i < 3; ++i)
            session->newPoll(QString(), QString())->key = 0;
        const QString id = session->lectureID();
        const bool picture = QLatin1String(c.file).endsWith(QLatin1String(".jpg"));
        const fw::FolderItem lost = (picture ? images() : sessionData()).child(id + QString::fromLatin1(c.file));
        start();
        queued(0x100001, QStringLiteral("A"));
        clock.advance(60000);

        std::optional<fw::ScopedIoFault> full;
        full.emplace(lost, fw::IoFault::Write, ENOSPC);
        QStringList asked;
        control->services.askUnsavedEnd = [&](const QString &message, const QString &explanation) {
            asked << message + QLatin1Char('|') + explanation;
            EXPECT_TRUE(voting.haveSession());
            EXPECT_EQ(closes, 0);
            if (asked.size() == 2)
                full.reset(); // room freed before the second Retry
            return PollControl::UnsavedEnd::Retry;
        };
        control->btnStopClick();
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0], QStringLiteral("Files of the session are not saved.|Cannot write ") + lost.path()
                                + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC) + QStringLiteral(".\n\nThe file ")
                                + lost.name() + QStringLiteral(" of session ") + id
                                + QStringLiteral(" would be lost. Free some room on the disk (or make the folders named "
                                                 "above writable) and click Retry, or click End Anyway to end the class "
                                                 "without them."));
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(voting.haveSession());
        EXPECT_EQ(closes, 1);
        const QByteArray written = fw::readBytes(sessionData().child(id + QStringLiteral(".csv"))).valueOr(QByteArray());
        EXPECT_FALSE(written.isEmpty());
        EXPECT_EQ(fw::readBytes(sessionData().child(id + QStringLiteral(".raw"))).valueOr(QByteArray()), written);
        EXPECT_EQ(fw::readBytes(sessionData().child(id + QStringLiteral("-0.spp"))).valueOr(QByteArray()), keyBytes);
        for (int k = 1; k <= 3; ++k) {
            const fw::FolderItem chart = images().child(id + QStringLiteral("_C") + QString::number(k) + QStringLiteral(".jpg"));
            EXPECT_TRUE(chart.isFile() && chart.length() > 0) << k;
        }
        context.blnSelfPacedRunning = false;
        closes = 0;
        clock.advance(60000); // the next test is a session of its own
    }
}

TEST_F(PollControlTest, ARefusedEndChangesNothing)
{
    start();
    control->winAlertSheetOpen = true;
    EXPECT_FALSE(control->handleClose_Push());
    EXPECT_FALSE(control->bClosing);
    EXPECT_FALSE(control->sessionEnded());
    control->winAlertSheetOpen = false;
    stop();
    // The stop saved the poll: the session file exists.
    EXPECT_TRUE(sessionData().child(voting.CurrentSession(false)->lectureID() + QStringLiteral(".csv")).exists());
}

TEST_F(PollControlTest, ALostBaseStopsThePollAndKeepsIt)
{
    VotingDeviceServices device(voting);
    device.setPollControl(control.get());
    context.blnShowingCommandBar = true;
    start();
    queued(0x100001, QStringLiteral("E"));
    EXPECT_TRUE(device.commandBarOpen());
    clock.advance(3000);
    device.stopPollingAction();
    Lecture *session = voting.CurrentSession(false);
    ASSERT_EQ(session->pollCount(), 1);
    EXPECT_FALSE(session->poll(0)->running());
    EXPECT_EQ(session->poll(0)->uniqueVoteCount(), 1);
}

// ---- the delayed restore ----------------------------------------------------------------------

TEST_F(PollControlTest, TheRestoreWaitsForAHiddenBarWithoutSpinning)
{
    control->restorePending = true;
    control->stopMessageShown = true;
    control->delayClose() = true;
    barVisible = false;
    EXPECT_FALSE(control->DelayedClose());
    EXPECT_TRUE(control->stopMessageShown);
    barVisible = true;
    settings[QStringLiteral("Timer")] = QString();
    EXPECT_TRUE(control->DelayedClose());
    EXPECT_FALSE(control->stopMessageShown);
    EXPECT_FALSE(control->restorePending);
    EXPECT_FALSE(control->delayClose());
    EXPECT_EQ(settings.value(QStringLiteral("TimerMode")), QStringLiteral("Up"));
    EXPECT_FALSE(control->timerArrowsVisible);
    // A countdown length as stored (blanks count) keeps the mode: "Down" brings the arrows back.
    settings[QStringLiteral("Timer")] = QStringLiteral(" 5");
    settings[QStringLiteral("TimerMode")] = QStringLiteral(" down ");
    EXPECT_TRUE(control->DelayedClose());
    EXPECT_EQ(settings.value(QStringLiteral("TimerMode")), QStringLiteral(" down "));
    EXPECT_TRUE(control->timerArrowsVisible);
}

// ---- menus, the remote's start type, titles -----------------------------------------------------

TEST_F(PollControlTest, TheFunctionMenuFollowsTheSettingsAndState)
{
    auto find = [](const std::vector<PollMenuItem> &items, const QString &tag) -> const PollMenuItem * {
        for (const PollMenuItem &i : items)
            if (i.tag == tag)
                return &i;
        return nullptr;
    };
    std::vector<PollMenuItem> menu = control->functionMenu();
    ASSERT_EQ(menu.size(), 13u);
    EXPECT_EQ(menu[0].children.size(), 3u);
    EXPECT_FALSE(find(menu, QStringLiteral("Anonymous"))->checked);
    EXPECT_TRUE(find(menu, QStringLiteral("Register"))->enabled);
    EXPECT_FALSE(find(menu, QStringLiteral("Auto"))->enabled);
    EXPECT_TRUE(find(menu, QStringLiteral("SelectQuestion"))->children.empty());

    context.BASEVERSION = 20; // an older base
    settings[QStringLiteral("RunBaseless")] = QStringLiteral("true");
    control->blnAnonymousPolling = true;
    control->questionWindowOpen = true;
    control->demographicTitles = {QStringLiteral("Age"), QStringLiteral("Year")};
    control->questionListLoaded = true;
    control->questionListTitles = {QStringLiteral(" First "), QStringLiteral("Second")};
    menu = control->functionMenu();
    ASSERT_EQ(menu[0].children.size(), 1u);
    EXPECT_FALSE(menu[0].children[0].enabled);
    EXPECT_TRUE(find(menu, QStringLiteral("Anonymous"))->checked);
    EXPECT_FALSE(find(menu, QStringLiteral("Register"))->enabled);
    EXPECT_FALSE(find(menu, QStringLiteral("RollCall"))->enabled);
    const PollMenuItem *demo = find(menu, QStringLiteral("SelectDemo"));
    ASSERT_EQ(demo->children.size(), 2u);
    EXPECT_EQ(demo->children[1].caption, QStringLiteral("2. Year"));
    EXPECT_EQ(demo->children[1].tag, QStringLiteral("Demo,1"));
    const PollMenuItem *questions = find(menu, QStringLiteral("SelectQuestion"));
    ASSERT_EQ(questions->children.size(), 2u);
    EXPECT_EQ(questions->children[0].caption, QStringLiteral("1. First"));
    EXPECT_EQ(questions->children[0].tag, QStringLiteral("Q_0"));

    // Roll call refuses the menu; a choice is dispatched; a dismissal dispatches nothing.
    QStringList opened;
    for (const char *word : {"Register", "ABC", "123", "AE", "Settings", "RollCall"})
        control->setWindowOpener(QLatin1String(word), [&](const QString &tag) { opened << tag; });
    // While roll call is still opening, choosing it again shows nothing: a message would hold
    // the opening beneath it until answered. Once roll call runs, the menu is refused.
    bool opening = true;
    control->services.rollCallOpening = [&] { return opening; };
    context.Registering = true;
    menuChoice = QStringLiteral("RollCall");
    control->popupFunctionMenu();
    EXPECT_TRUE(shown.isEmpty());
    // Once it runs: refused, and roll call's window comes to the front once the teacher has
    // read why (not while opening: it comes up in front by itself).
    QStringList fronted;
    control->services.showRollCall = [&] { fronted << QStringLiteral("after %1 messages").arg(shown.size()); };
    control->popupFunctionMenu();
    EXPECT_TRUE(fronted.isEmpty());
    opening = false;
    control->popupFunctionMenu();
    EXPECT_EQ(shown, QStringList({"Can't run poll AND do roll call\n\nYou must finish roll call before you start a new "
                                  "question"}));
    EXPECT_EQ(fronted, QStringList{"after 1 messages"});
    EXPECT_TRUE(opened.isEmpty());
    context.Registering = false;
    settings[QStringLiteral("Transparency")] = QStringLiteral("medium");
    menuChoice = QStringLiteral("Settings");
    control->popupFunctionMenu();
    EXPECT_EQ(opened, QStringList({"Settings"}));
    EXPECT_EQ(control->strTransparentLimit, QStringLiteral("MEDIUM"));
    menuChoice.reset();
    control->popupFunctionMenu();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(control->blnBringToFront());

    // With no window registered for a command, the teacher is told and the bar stays.
    control->setWindowOpener(QStringLiteral("register"), nullptr);
    menuChoice = QStringLiteral("Register");
    control->popupFunctionMenu();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], QStringLiteral("The loan window is not available yet."));
    EXPECT_TRUE(barVisible);
    EXPECT_TRUE(control->blnBringToFront());
}

TEST_F(PollControlTest, StartTypeByMenuScrollAndRemote)
{
    struct Case {
        QString tag, voteType, focused, picture;
    };
    for (const Case &c : {Case{"123", "Numeric", "123", "btn_Start_Num"}, Case{" ABC ", "Alpha", "Alpha", "btn_Start_Alpha"},
                          Case{"AE", "Multiple", "AE", "btn_Start_MC"}}) {
        control->cmmSingleButtonToolbar(c.tag);
        EXPECT_EQ(context.VoteType, c.voteType) << c.tag.toStdString();
        EXPECT_EQ(control->focusedbutton, c.focused);
        EXPECT_EQ(control->startPicture(), c.picture);
    }
    // Check marks: the current type; an empty type marks multiple choice.
    context.VoteType.clear();
    EXPECT_TRUE(control->singleButtonMenu()[0].checked);
    EXPECT_EQ(control->startPicture(true), QStringLiteral("btn_Start_MC_menu"));
    // Dismissing the menu changes nothing; multiple-choice-only opens none.
    control->popupSingleButtonToolbar();
    EXPECT_TRUE(context.VoteType.isEmpty());
    control->blnMCOnly = true;
    lastMenu.clear();
    control->popupSingleButtonToolbar();
    EXPECT_TRUE(lastMenu.empty());
    control->blnMCOnly = false;

    // The remote's arrows: forward Multiple -> Numeric -> Alpha -> Multiple.
    context.VoteType = QStringLiteral("Multiple");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        control->ScrollButton(true);
        seen << context.VoteType;
    }
    EXPECT_EQ(seen, QStringList({"Numeric", "Alpha", "Multiple"}));
    control->ScrollButton(false);
    EXPECT_EQ(context.VoteType, QStringLiteral("Alpha"));

    // The remote's start key takes the focused type; empty starts multiple choice.
    for (const Case &c : {Case{"123", "Numeric", "", ""}, Case{"Alpha", "Alpha", "", ""}, Case{"", "Multiple", "", ""}}) {
        control->focusedbutton = c.tag;
        clock.advance(3000);
        control->PlayFromRemote();
        EXPECT_EQ(control->mode, 1);
        EXPECT_EQ(voting.CurrentSession(false)->poll(-1)->PollType, c.voteType);
        clock.advance(3000);
        control->PlayFromRemote(); // stops
        EXPECT_EQ(control->mode, -1);
    }
    // A satellite station's remote does nothing.
    context.blnPlayAsSat = true;
    clock.advance(3000);
    control->PlayFromRemote();
    EXPECT_EQ(control->mode, -1);
}

TEST_F(PollControlTest, QuestionTextsAreKeptWholeAndTitlesCountNonDemographicPolls)
{
    // The first question of a session takes the question and answer texts whole.
    Lecture *session = voting.CurrentSession(true);
    control->txtQuestion = QString(300, QLatin1Char('q'));
    control->txtAnswer = QStringLiteral(" C ");
    clock.advance(3000);
    control->mode = 0;
    context.blnPollStart = true;
    control->clkOKPush();
    EXPECT_EQ(session->poll(-1)->Name.size(), 300);
    EXPECT_EQ(session->poll(-1)->correctAnswer(), 3);
    stop();

    for (int i = 0; i < 3; ++i)
        session->newPoll(QString(), QString())->isDemographic = i == 0;
    control->prepNextQuestion();
    EXPECT_EQ(control->txtQuestion, QStringLiteral("Question 4"));

    // The simple question list is asked for the entry at the session's poll count (4 here).
    struct Case {
        std::optional<QString> entry;
        QString title;
    };
    int asked = -1;
    for (const Case &c : {Case{QStringLiteral("  Why is the sky blue?  "), QStringLiteral("Why is the sky blue?")},
                          Case{QStringLiteral(" 7 "), QStringLiteral("Question 4")},   // a bare number
                          Case{QString(), QStringLiteral("Question 5")},               // no "Question" value
                          Case{std::nullopt, QStringLiteral("Question 4")}}) {         // list used up
        control->services.nextQuestion = [&](int position) {
            asked = position;
            return c.entry;
        };
        control->prepNextQuestion();
        EXPECT_EQ(control->txtQuestion, c.title);
        EXPECT_EQ(asked, 4);
        EXPECT_EQ(control->questionIndex, 4);
    }
}

TEST_F(PollControlTest, TheResultsButtonShowsTheSelfPacedStatisticsBehindTheStudentDataWarning)
{
    bool showing = false;
    QStringList warnings, statistics;
    control->services.showingStatistics = [&] { return showing; };
    control->services.selfPacedStatistics = [&](bool show) { statistics << (show ? "show" : "close"); };
    control->services.selfPacedWarning = [&](const QString &title, const QString &message) {
        warnings << title + "|" + message;
    };
    context.blnSelfPacedRunning = true;
    control->btnDisplayHistogramClick();
    EXPECT_EQ(warnings, QStringList({"Self-Paced Polling Warning|You are about to display student data.  Make sure "
                                     "that your screen is not viewable by students before continuing."}));
    settings[QStringLiteral("SelfPacedStatsAlertShow")] = QStringLiteral(" false ");
    control->btnDisplayHistogramClick();
    EXPECT_EQ(warnings.size(), 1);
    showing = true;
    control->btnDisplayHistogramClick();
    EXPECT_EQ(statistics, QStringList({"show", "show", "close"}));
    EXPECT_FALSE(context.ShowingGraph);
    // After the test the statistics still on screen close before any chart is shown.
    context.blnSelfPacedRunning = false;
    control->btnDisplayHistogramClick();
    EXPECT_EQ(statistics.last(), QStringLiteral("close"));
    EXPECT_FALSE(context.ShowingGraph);
    showing = false;
    control->btnDisplayHistogramClick();
    EXPECT_TRUE(context.ShowingGraph);
    // A new poll closes statistics still on screen.
    showing = true;
    start();
    EXPECT_EQ(control->mode, 1);
    EXPECT_EQ(statistics.size(), 5);
    EXPECT_EQ(statistics.last(), QStringLiteral("close"));
}

TEST_F(PollControlTest, StartTypeMenuWaitsForTheLastDemographicQuestionAndShowsItsMenuPicture)
{
    QStringList pictures;
    control->view.refresh = [&] { pictures << control->startPicture(); };
    control->demographicTitles = {QStringLiteral("Age"), QStringLiteral("Year"), QStringLiteral("Major")};
    control->demographics.questionIndex = 1;
    control->popupSingleButtonToolbar();
    EXPECT_TRUE(lastMenu.empty());
    control->demographics.questionIndex = 2;
    context.VoteType = QStringLiteral("Numeric");
    control->popupSingleButtonToolbar();
    ASSERT_EQ(lastMenu.size(), 3u);
    EXPECT_TRUE(lastMenu[1].checked);
    EXPECT_EQ(pictures, QStringList({"btn_Start_Num_menu", "btn_Start_Num"}));
}

} // namespace

namespace {

TEST_F(PollControlTest, ActivationSendsTheWelcomeAndTheRemoteOnlyWhenChanged)
{
    QStringList sent;
    control->services.sendWelcome = [&](const QString &text) { sent << QStringLiteral("welcome:") + text; };
    control->services.setInstructorRemote = [&](const QString &remote) { sent << QStringLiteral("remote:") + remote; };
    settings[QStringLiteral("WelcomeMessage")] = QStringLiteral("  Hello class ");
    settings[QStringLiteral("InstructorRemote")] = QStringLiteral(" 12ABCD74 ");
    control->activated();
    control->activated();
    EXPECT_EQ(sent, QStringList({"welcome:Hello cl", "remote: 12ABCD74 "}));
    settings[QStringLiteral("WelcomeMessage")] = QStringLiteral("Hello classmates"); // same 8 characters
    control->activated();
    EXPECT_EQ(sent.size(), 2);
    settings[QStringLiteral("WelcomeMessage")] = QStringLiteral("Quiz");
    control->activated();
    EXPECT_EQ(sent.last(), QStringLiteral("welcome:Quiz"));
    // Without a base nothing is sent.
    context.RunBaseless = true;
    settings[QStringLiteral("WelcomeMessage")] = QStringLiteral("Other");
    control->activated();
    EXPECT_EQ(sent.size(), 3);
}

} // namespace

namespace {

TEST_F(PollControlTest, ASelfPacedSessionEndsOnlyAfterYes)
{
    QStringList asked;
    bool yes = false;
    control->services.confirmEndSelfPaced = [&](const QString &title, const QString &) {
        asked << title;
        return yes;
    };
    start();
    context.blnSelfPacedRunning = true;
    clock.advance(3000);
    control->btnStopClick();
    EXPECT_EQ(asked, QStringList({"Confirm End Session"}));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(control->blnBringToFront());
    EXPECT_TRUE(context.blnPollStart);

    yes = true;
    PollData *poll = voting.CurrentSession(false)->poll(-1);
    control->services.stopAcceptingVotes = [&] {
        base << QStringLiteral("stop");
        EXPECT_TRUE(poll->StopDate.has_value()); // every poll stamped before the end
        return true;
    };
    control->btnStopClick();
    EXPECT_TRUE(control->heartbeat().blnTerminateSPP);
    EXPECT_FALSE(context.blnPollStart);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(control->sessionEnded());
    EXPECT_EQ(base, QStringList({"accept", "stop"}));
    context.blnSelfPacedRunning = false;
}

} // namespace

namespace {

TEST_F(PollControlTest, EachQuestionStartNamesItsNewPollBeforeTheBaseIsTold)
{
    QStringList started;
    control->services.questionStarted = [&](int index) {
        started << QStringLiteral("%1 %2 base:%3")
                       .arg(index)
                       .arg(voting.CurrentSession(false)->poll(index)->Name)
                       .arg(base.join(QLatin1Char(',')));
    };
    start();
    stop();
    start();
    EXPECT_EQ(started, QStringList({"0 Question 1 base:", "1 Question 2 base:accept,stop"}));
}

TEST_F(PollControlTest, TheResultsActionFlipsTheChartUnlessRefused)
{
    QStringList results;
    control->services.showResults = [&](bool show, int index) {
        results << QStringLiteral("%1 %2").arg(show ? "show" : "hide").arg(index);
    };
    start();
    control->btnDisplayHistogramClick();
    EXPECT_TRUE(context.ShowingGraph);
    control->btnDisplayHistogramClick();
    EXPECT_EQ(results, QStringList({"show 0", "hide 0"}));
    // Refused: the sheet, a satellite, roll call (with its message).
    control->winAlertSheetOpen = true;
    control->btnDisplayHistogramClick();
    control->winAlertSheetOpen = false;
    context.blnPlayAsSat = true;
    control->btnDisplayHistogramClick();
    context.blnPlayAsSat = false;
    context.Registering = true;
    control->btnDisplayHistogramClick();
    EXPECT_EQ(results.size(), 2);
    EXPECT_FALSE(context.ShowingGraph);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Can't run poll AND do roll call")));
}

} // namespace

// ---- the base-frequency warning ------------------------------------------------------------------

class FrequencyWarningTest : public PollControlTest
{
protected:
    FrequencyWarningTest()
    {
        control->services.frequencyWarning = [this](const QString &pair, int seconds) {
            warnings << pair + QLatin1Char(' ') + QString::number(seconds);
            // Up while the bar is hidden, its update pass resting and the base not yet told.
            EXPECT_FALSE(barVisible);
            EXPECT_TRUE(control->heartbeat().dontrunuiupdate);
            EXPECT_TRUE(base.isEmpty());
            EXPECT_TRUE(control->frequencyWarningOpen);
            if (whileOpen)
                whileOpen();
            return warnAgain;
        };
        control->services.closeFrequencyWarning = [this] { ++closedByRemote; };
    }
    QStringList warnings;
    std::function<void()> whileOpen;
    bool warnAgain = true;
    int closedByRemote = 0;
};

TEST_F(FrequencyWarningTest, TheWarningHoldsTheStartUntilItCloses)
{
    settings[QStringLiteral("Frequency1")] = QStringLiteral(" b");
    settings[QStringLiteral("FREQUENCYALERT")] = QStringLiteral("2");
    warnAgain = false; // the teacher clears the check box
    start();
    EXPECT_EQ(warnings, QStringList({"BA 15"}));
    EXPECT_EQ(control->mode, 1);
    EXPECT_EQ(base, QStringList({"accept"}));
    EXPECT_EQ(scripts, QStringList({"PollStart"}));
    EXPECT_TRUE(control->clock.running());
    EXPECT_TRUE(barVisible);
    EXPECT_FALSE(control->heartbeat().dontrunuiupdate);
    EXPECT_FALSE(control->heartbeat().bDontUpdateUI);
    EXPECT_FALSE(voting.ShouldWarn);
    stop();
    start(); // not wanted again
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(FrequencyWarningTest, NoWarningOnTheDefaultPairOrWhenSwitchedOff)
{
    struct Case {
        const char *frequency1, *alert;
        bool shouldWarn;
    } cases[] = {{"A", "0", true}, {"C", "-1", true}, {"C", "0", false}};
    for (const Case &c : cases) {
        settings[QStringLiteral("Frequency1")] = QString::fromLatin1(c.frequency1);
        settings[QStringLiteral("FREQUENCYALERT")] = QString::fromLatin1(c.alert);
        voting.ShouldWarn = c.shouldWarn;
        start();
        EXPECT_EQ(control->mode, 1) << c.frequency1 << c.alert;
        stop();
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(FrequencyWarningTest, TheRemoteStartKeyClosesTheWarningAndOpensNoOtherQuestion)
{
    settings[QStringLiteral("Frequency1")] = QStringLiteral("D");
    settings[QStringLiteral("InstructorRemote")] = QStringLiteral("12ABCD74");
    whileOpen = [this] { voting.ProcessInstructorVote(1); };
    start();
    EXPECT_EQ(closedByRemote, 1);
    EXPECT_EQ(control->mode, 1);
    EXPECT_EQ(voting.CurrentSession(false)->pollCount(), 1);
    EXPECT_EQ(base, QStringList({"accept"}));
}

TEST_F(PollControlTest, ARefusedAnswerModeIsReportedAndThePollRuns)
{
    bool refused = true;
    control->services.answerModeRefused = [&] { return refused; };
    control->startTyped(QStringLiteral("Numeric"));
    clock.advance(3000);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The base did not switch to numeric answers!\n\n")));
    EXPECT_EQ(control->mode, 1);
    EXPECT_TRUE(control->clock.running());
    stop();
    refused = false;
    start();
    EXPECT_EQ(shown.size(), 1);
}

// ---- demographic surveys -------------------------------------------------------------------------

class DemographicTest : public PollControlTest
{
protected:
    DemographicTest()
    {
        control->demographicTitles = {QStringLiteral(" Age "), QStringLiteral("Year")};
        control->services.showDemographicQuestion = [this](int index) {
            viewer << QStringLiteral("show ") + QString::number(index);
            return true;
        };
        control->services.closeDemographicViewer = [this] { viewer << QStringLiteral("close"); };
        control->services.setDemographicViewerCaption = [this](const QString &c) { viewer << c; };
        control->services.saveDemographicResults = [this](int q, int) { results << q; };
        control->services.saveSetting = [this](const QString &key, const QString &value) {
            saved << key + QLatin1Char('=') + value;
        };
        control->services.enableMultipleChoice = [this] { base << QStringLiteral("mc"); };
        context.handleStopPolling = [this] { ++saves; }; // every session save
    }
    QStringList viewer, saved;
    QList<int> results;
    int saves = 0;
};

TEST_F(DemographicTest, AnAutomaticSurveyPollsEachQuestionAndEndsAfterTheLastIsSaved)
{
    settings[QStringLiteral("AutoAdvanceCheck")] = QStringLiteral(" true ");
    settings[QStringLiteral("Timer")] = QStringLiteral("1:00");
    settings[QStringLiteral("ShowAEButton")] = QStringLiteral("false");
    control->demographics.timer = QStringLiteral(" 0:30 ");
    control->cmmFuncAction(QStringLiteral("Auto"));
    Lecture *s = voting.CurrentSession(false);
    ASSERT_EQ(control->mode, 1);
    PollData *age = s->poll(-1);
    EXPECT_TRUE(age->isDemographic);
    EXPECT_EQ(age->Name, QStringLiteral("Age"));
    EXPECT_EQ(settings[QStringLiteral("TimerMode")], QStringLiteral("Down"));
    EXPECT_EQ(control->clock.duration(), 30);
    EXPECT_EQ(saved, QStringList({"ShowAEButton=TRUE"}));
    EXPECT_EQ(base, QStringList({"mc", "accept"}));

    // The countdown's stop: the survey's timer waits for "Polling stopped!" to go.
    control->HandleStopPolling_Push(); // no press guard while the survey runs
    EXPECT_EQ(control->mode, -1);
    EXPECT_EQ(saved.last(), QStringLiteral("ShowAEButton=FALSE"));
    EXPECT_EQ(results, QList<int>({0}));
    EXPECT_TRUE(control->autoDemoArmed);
    EXPECT_EQ(viewer.last(), QStringLiteral("End"));
    control->stopMessageShown = true;
    control->tmrAutoDemo_Action();
    EXPECT_EQ(control->mode, -1);
    EXPECT_TRUE(control->autoDemoArmed);
    control->stopMessageShown = false;
    control->tmrAutoDemo_Action();
    ASSERT_EQ(control->mode, 1);
    EXPECT_FALSE(control->autoDemoArmed);
    PollData *year = s->poll(-1);
    EXPECT_NE(year, age);
    EXPECT_EQ(year->Name, QStringLiteral("Year"));
    EXPECT_EQ(viewer.mid(viewer.indexOf(QStringLiteral("End")) + 1),
              QStringList({"close", "show 1"}));

    // The last question: the base stops, the queue is drained and the session saved before
    // the survey's end is shown; the teacher's timer comes back.
    onStop = [this] { queued(0x100004, QStringLiteral("D")); };
    bool checked = false;
    control->services.demographicsSheet = [&](const QString &text) {
        EXPECT_EQ(text, QStringLiteral("Demographic questions complete."));
        EXPECT_EQ(base.last(), QStringLiteral("stop"));
        EXPECT_EQ(year->uniqueVoteCount(), 1);
        EXPECT_GT(saves, 0);
        EXPECT_TRUE(control->winAlertSheetOpen);
        checked = true;
    };
    saves = 0;
    control->HandleStopPolling_Push();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(control->demographics.autoPoll);
    EXPECT_EQ(control->demographics.questionIndex, -1);
    EXPECT_FALSE(control->autoDemoArmed);
    EXPECT_EQ(settings[QStringLiteral("Timer")], QStringLiteral("1:00"));
    EXPECT_EQ(settings[QStringLiteral("TimerMode")], QStringLiteral("Up"));
    EXPECT_EQ(results, QList<int>({0, 1}));

    // The demographic polls stay in memory; the session file never holds them.
    EXPECT_EQ(s->pollCount(), 2);
    start();
    EXPECT_EQ(s->poll(-1)->Name, QStringLiteral("Question 1"));
    EXPECT_FALSE(s->poll(-1)->isDemographic);
    stop();
    Lecture saved(context, s->lectureID());
    ASSERT_EQ(saved.pollCount(), 1);
    EXPECT_EQ(saved.poll(0)->Name, QStringLiteral("Question 1"));
}

// The chart-type menu on a session whose survey polls were all taken out gets the poll the bar
// stopped last back, votes and all; a poll the session no longer holds is never taken.
TEST_F(DemographicTest, ASessionEmptiedOfItsSurveyTakesBackTheStoppedPoll)
{
    settings[QStringLiteral("AutoAdvanceCheck")] = QStringLiteral("true");
    control->cmmFuncAction(QStringLiteral("Auto"));
    Lecture *s = voting.CurrentSession(false);
    PollData *age = s->poll(-1);
    ASSERT_TRUE(age && age->isDemographic);
    onStop = [this] { queued(0x100004, QStringLiteral("B")); };
    control->HandleStopPolling_Push();
    ASSERT_EQ(control->tempPoll, age);
    EXPECT_FALSE(control->adoptStoppedPoll()); // the session still has it

    s->RemoveDemographicQuestions();
    ASSERT_EQ(s->pollCount(), 0);
    EXPECT_TRUE(control->adoptStoppedPoll());
    ASSERT_EQ(s->pollCount(), 1);
    EXPECT_EQ(s->poll(0), age);
    EXPECT_EQ(age->uniqueVoteCount(), 1);
    EXPECT_TRUE(s->releasedPolls.empty());

    s->polls.clear(); // gone for good: the bar's pointer no longer names a poll of the session
    EXPECT_FALSE(control->adoptStoppedPoll());
    EXPECT_EQ(s->pollCount(), 0);
}

TEST_F(DemographicTest, EndingTheSurveyFromItsViewerStopsThePollAndRestoresTheTimerMode)
{
    settings[QStringLiteral("AutoAdvanceCheck")] = QStringLiteral("TRUE");
    control->demographics.timer = QStringLiteral("0:30");
    control->cmmFuncAction(QStringLiteral("Auto"));
    ASSERT_EQ(control->mode, 1);
    EXPECT_EQ(settings[QStringLiteral("TimerMode")], QStringLiteral("Down"));
    clock.advance(3000);
    control->endDemographicSurvey();
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(control->demographics.autoPoll);
    EXPECT_FALSE(control->autoDemoArmed); // no next question
    EXPECT_EQ(settings[QStringLiteral("TimerMode")], QStringLiteral("Up"));
    EXPECT_EQ(base.count(QStringLiteral("stop")), 1);
}

TEST_F(DemographicTest, ARefusedDemographicStartMarksNoPoll)
{
    // A real poll first; its votes are kept.
    start();
    PollData *real = voting.CurrentSession(false)->poll(-1);
    stop();
    struct Case {
        const char *tag;
        bool baseAccepts;
        int wait;
    } cases[] = {
        {"Demo,1", false, 3000}, // the base refuses
        {"Auto", false, 3000},   // by hand, the base refuses
        {"Demo,0", true, 0},     // a press too soon after the stop
        {"Auto", true, 0},
    };
    for (const Case &c : cases) {
        acceptWorks = c.baseAccepts;
        clock.advance(c.wait);
        control->cmmFuncAction(QString::fromLatin1(c.tag));
        EXPECT_EQ(control->mode, -1) << c.tag;
        EXPECT_FALSE(real->isDemographic) << c.tag;
        EXPECT_EQ(voting.CurrentSession(false)->pollCount(), 1) << c.tag;
        control->demographics = {};
    }
    // One accepted: the new poll, not the real one, is demographic.
    acceptWorks = true;
    clock.advance(3000);
    control->cmmFuncAction(QStringLiteral("Demo,1"));
    EXPECT_EQ(viewer.last(), QStringLiteral("show 1"));
    PollData *asked = voting.CurrentSession(false)->poll(-1);
    ASSERT_NE(asked, real);
    EXPECT_TRUE(asked->isDemographic);
    EXPECT_EQ(asked->Name, QStringLiteral("Year"));
    EXPECT_FALSE(real->isDemographic);
    // Its answers go to the demographics file; the next ordinary poll's do not.
    stop();
    EXPECT_EQ(results, QList<int>({1}));
    start();
    stop();
    EXPECT_EQ(results, QList<int>({1}));
    // A tag that does not split in two does nothing but reset the survey.
    control->cmmFuncAction(QStringLiteral("Demo,1,2"));
    EXPECT_EQ(control->mode, -1);
    EXPECT_EQ(control->demographics.questionIndex, -1);
}

// ---- the question-list panel --------------------------------------------------------------------

TEST_F(PollControlTest, TheQuestionListPanelGivesEachPollItsQuestionAndMovesOn)
{
    std::vector<bool> results;
    control->services.showResults = [&](bool show, int) { results.push_back(show); };
    int panelShown = 0;
    control->services.showQuestionListPanel = [&] {
        ++panelShown;
        control->panel.shown = true;
    };
    PollControl::ListQuestion leaf;
    leaf.title = QStringLiteral("Leaves");
    leaf.answer = QStringLiteral(" b ");
    leaf.points = {QStringLiteral("1.5"), QStringLiteral("0"), QStringLiteral("x"), QString(), QString()};
    leaf.showCorrectAnswer = true;
    leaf.pollingTimer = 1;
    leaf.timer = 3;
    PollControl::ListQuestion speed;
    speed.title = QStringLiteral("Speed");
    speed.type = QStringLiteral(" Numeric ");
    speed.correctAnswers = {QStringLiteral("3.5"), QStringLiteral("4")};
    speed.correctPoints = {2.7, 0};
    speed.anonymous = true;
    speed.displayOptions = 1;
    control->panel.questions = {leaf, speed};
    EXPECT_EQ(control->panel.entry(1), QStringLiteral("Speed  (2 of 2)"));

    // "Q_" with two numbers takes the last; the panel opens and shows that question.
    control->cmmFuncAction(QStringLiteral("Q_7_0"));
    EXPECT_EQ(panelShown, 1);
    EXPECT_EQ(control->panel.selected, 0);
    EXPECT_EQ(control->panel.answerField, QStringLiteral("b"));

    start();
    PollData *p1 = voting.CurrentSession(false)->poll(-1);
    EXPECT_EQ(p1->Name, QStringLiteral("Leaves  ")); // the panel's two blanks kept
    EXPECT_EQ(p1->correctAnswer(), 2);
    EXPECT_TRUE(p1->showAnswer);
    EXPECT_EQ(p1->Points[1], 1.5);
    EXPECT_EQ(p1->Points[3], 0.0);
    EXPECT_EQ(settings[QStringLiteral("Timer")], QStringLiteral("01:00"));
    EXPECT_EQ(control->clock.duration(), 60);

    control->panel.answerField = QStringLiteral(" c"); // the teacher changes the answer
    stop();
    EXPECT_EQ(p1->correctAnswer(), 3);
    EXPECT_EQ(results, std::vector<bool>({true})); // the question asks for its results
    EXPECT_EQ(control->panel.selected, 1);
    EXPECT_TRUE(control->blnAnonymousPolling); // the next question is anonymous

    start();
    PollData *p2 = voting.CurrentSession(false)->poll(-1);
    EXPECT_TRUE(p2->isNumeric());
    EXPECT_TRUE(p2->AnonymousPolling);
    EXPECT_EQ(p2->CorrectAnswersV2, QStringList({"3.5", "4"}));
    EXPECT_EQ(p2->CorrectAnswersV2Points, std::vector<double>({2, -1}));
    EXPECT_EQ(settings[QStringLiteral("ChartType")], QStringLiteral("2"));
    EXPECT_EQ(settings[QStringLiteral("TimerMode")], QStringLiteral("Up"));
    stop();
    EXPECT_EQ(control->panel.selected, 1); // the last entry stays

    // The panel's timer opens it only with a list chosen, once per arming.
    control->panel.shown = false;
    control->tmrQuestionInformation_Action();
    EXPECT_EQ(panelShown, 1);
    control->chosenQuestionList = QStringLiteral("QuestionList.csv");
    control->tmrQuestionInformation_Action();
    EXPECT_EQ(panelShown, 2);
    EXPECT_FALSE(control->questionInformationArmed);
}

// ---- a satellite station follows the host's clock -------------------------------------------------

TEST_F(PollControlTest, ASatelliteClockStartsWhereTheHostsPollIs)
{
    struct Case {
        const char *timerMode;
        int hostStartedSecondsAgo;
        std::int32_t duration;
        double elapsed;
    } cases[] = {
        {"Down", 20, 40, 0},  // 20 s into a 60 s countdown: 40 s left
        {"Down", 75, -15, 0}, // the host's countdown ran out: counts up
        {"Up", 20, -1, 20},   // counts up from the host's seconds
    };
    context.blnPlayAsSat = true;
    settings[QStringLiteral("Timer")] = QStringLiteral("1:00");
    for (const Case &c : cases) {
        settings[QStringLiteral("TimerMode")] = QString::fromLatin1(c.timerMode);
        AppState::ServerMilliseconds = 5000000;
        AppState::ClientMilliseconds = int(fw::ticks() % 2147483647);
        AppState::ServerStartTimeMilliseconds = 5000000 - c.hostStartedSecondsAgo * 1000;
        control->TogglePolling(); // the satellite's follower opens the host's question
        ASSERT_EQ(control->mode, 1) << c.timerMode;
        EXPECT_EQ(control->clock.duration(), c.duration) << c.timerMode << c.hostStartedSecondsAgo;
        EXPECT_EQ(control->clock.countsDown(), c.duration > 0);
        EXPECT_NEAR(control->clock.elapsed(), c.elapsed, 0.05);
        control->TogglePolling();
        EXPECT_EQ(control->mode, -1);
    }
    // Its own start and stop presses do nothing.
    clock.advance(3000);
    control->HandleStartPolling_Push();
    EXPECT_EQ(control->mode, -1);
}

TEST_F(PollControlTest, ASatelliteFollowsItsHostsQuestionsAndEnd)
{
    HostPoll host;
    control->services.hostPoll = [&] { return host; };
    int quits = 0;
    control->services.quitProgram = [&] { ++quits; };
    bool following = false;
    control->view.armCheckPolling = [&](bool on) { following = on; };
    control->services.serverMilliseconds = [] { return std::optional<std::int64_t>(0x100000000LL + 7000000); };

    // Not a satellite: the follower does nothing and is not armed.
    host.state = HostPoll::State::Polling;
    host.question = 1;
    control->tmrCheckPolling_Action();
    EXPECT_EQ(control->mode, -1);
    control->activated();
    EXPECT_FALSE(following);

    context.blnPlayAsSat = true;
    control->sessionOpened(); // the clock is synchronised at the open
    EXPECT_EQ(AppState::ServerMilliseconds, 7000000);
    control->activated();
    EXPECT_TRUE(following);

    host.startMilliseconds = 7000000 - 10000;
    host.timer = QStringLiteral("1:00");
    host.timerMode = QStringLiteral("Down");
    host.text = QStringLiteral(" Host question ");
    control->tmrCheckPolling_Action();
    Lecture *s = voting.CurrentSession(false);
    ASSERT_EQ(control->mode, 1);
    PollData *first = s->poll(-1);
    EXPECT_EQ(first->Name, QStringLiteral("Host question"));
    EXPECT_EQ(control->clock.duration(), 50);
    control->tmrCheckPolling_Action(); // the same question: nothing changes
    EXPECT_EQ(s->pollCount(), 1);

    host.question = 2; // the host moved on: the first poll stops, the second opens
    control->tmrCheckPolling_Action();
    EXPECT_EQ(s->pollCount(), 2);
    EXPECT_FALSE(first->running());
    EXPECT_TRUE(s->poll(-1)->running());

    host.state = HostPoll::State::NotPolling;
    control->tmrCheckPolling_Action();
    control->tmrCheckPolling_Action();
    EXPECT_EQ(control->mode, -1);
    EXPECT_EQ(s->pollCount(), 2);

    host.state = HostPoll::State::SessionGone;
    control->tmrCheckPolling_Action();
    EXPECT_TRUE(control->sessionEnded());
    EXPECT_TRUE(control->forceClose);
    EXPECT_FALSE(following);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(voting.haveSession()); // ending made nothing new
}

// ---- the function menu's list and window commands --------------------------------------------------

TEST_F(PollControlTest, ChoosingAQuestionListArmsThePanelOnlyForAListFile)
{
    std::optional<QString> chosen;
    QStringList pointsChecked;
    control->services.chooseQuestionList = [&] { return chosen; };
    control->services.isQuestionListFile = [](const QString &path) { return path.endsWith(QLatin1String("list.csv")); };
    control->services.figureMaxPoints = [&](const QString &path) { pointsChecked << path; };
    struct Case {
        const char *tag;
        std::optional<QString> file;
        bool armed;
        int pointChecks, messages;
    } cases[] = {
        {"LoadQuestionList", QStringLiteral("/c/list.csv"), true, 1, 0},
        {" selectquestion ", QStringLiteral("/c/list.csv"), true, 1, 0}, // no points check
        {"LoadQuestionList", QStringLiteral("/c/ notes.csv"), false, 1, 1},
        {"SelectQuestion", std::nullopt, false, 1, 1}, // cancelled: the earlier list is forgotten
    };
    for (const Case &c : cases) {
        control->chosenQuestionList = QStringLiteral("/c/earlier-list.csv");
        control->questionInformationArmed = false;
        chosen = c.file;
        control->cmmFuncAction(QString::fromLatin1(c.tag));
        EXPECT_EQ(control->questionInformationArmed, c.armed) << c.tag;
        EXPECT_EQ(control->chosenQuestionList, c.armed ? *c.file : QString()) << c.tag;
        EXPECT_EQ(pointsChecked.size(), c.pointChecks) << c.tag;
        EXPECT_EQ(shown.size(), c.messages) << c.tag;
        EXPECT_TRUE(control->blnBringToFront());
    }
    EXPECT_EQ(shown[0], QStringLiteral("notes.csv\n\nIs not a valid question list file."));
}

TEST_F(PollControlTest, WindowCommandsPrepareTheBarAndOpenTheirWindow)
{
    QStringList opened;
    for (const char *word : {"Register", "ABC", "123", "AE", "Settings", "RollCall", "Chart", "Slice"})
        control->setWindowOpener(QLatin1String(word), [&](const QString &tag) {
            opened << tag + (control->blnBringToFront() ? QStringLiteral(" front") : QString());
        });
    control->services.enableMultipleChoice = [this] { base << QStringLiteral("mc"); };
    int panelClosed = 0;
    control->services.closeQuestionListPanel = [&] { ++panelClosed; };

    control->cmmFuncAction(QStringLiteral("123"));
    EXPECT_EQ(control->QOTFtype, QStringLiteral("123"));
    control->cmmFuncAction(QStringLiteral(" SETTINGS"));

    // Roll call: multiple-choice answers into an emptied queue; the panel closes.
    context.VoteType = QStringLiteral("Numeric");
    queued(0x100001, QStringLiteral("A"));
    control->questionListPanelOpen = true;
    control->cmmFuncAction(QStringLiteral("RollCall"));
    EXPECT_EQ(context.VoteType, QStringLiteral("Multiple"));
    EXPECT_EQ(base, QStringList({"mc"}));
    EXPECT_EQ(voting.CurrentSession(false)->voteQueue.count(), 0);
    EXPECT_EQ(panelClosed, 1);

    // The loan window hides the bar.
    control->cmmFuncAction(QStringLiteral("Register"));
    EXPECT_FALSE(barVisible);
    EXPECT_EQ(opened, QStringList({"123", "SETTINGS front", "RollCall", "Register"}));
}

namespace {

TEST_F(PollControlTest, TagsThatMatchNoCommandChangeNothing)
{
    int panels = 0;
    control->services.showQuestionListPanel = [&] { ++panels; };
    control->services.selectPanelQuestion = [&](int) { ++panels; };
    QStringList opened;
    for (const char *word : {"Chart", "Slice"})
        control->setWindowOpener(QLatin1String(word), [&](const QString &tag) { opened << tag; });
    // Without any window registered, and with every one registered.
    for (const bool registered : {false, true}) {
        if (registered)
            for (const char *word : {"Register", "ABC", "123", "AE", "Settings", "RollCall"})
                control->setWindowOpener(QLatin1String(word), [&](const QString &tag) { opened << tag; });
        for (const char *tag : {" Q_3", "Nonsense", "", "  ", "Registers", "A E", "Chart", "Chart,1,2", "Slice"}) {
            control->blnBringToFront() = false;
            control->cmmFuncAction(QLatin1String(tag));
            EXPECT_TRUE(control->blnBringToFront()) << tag;
            EXPECT_TRUE(shown.isEmpty()) << tag << ": " << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(opened.isEmpty()) << tag;
            EXPECT_EQ(panels, 0) << tag;
            EXPECT_TRUE(barVisible) << tag;
            EXPECT_EQ(control->mode, -1) << tag;
            EXPECT_TRUE(control->QOTFtype.isEmpty()) << tag;
        }
    }
    // The chart-type menu's styles reach the chart window's opener whole.
    control->cmmFuncAction(QStringLiteral("chart,2"));
    control->cmmFuncAction(QStringLiteral("Slice,4"));
    EXPECT_EQ(opened, QStringList({"chart,2", "Slice,4"}));
}

TEST_F(PollControlTest, TheCountdownStepIsTheProgramsIncrement)
{
    App::instance().intCountDownIncValue = 20;
    settings[QStringLiteral("TimerMode")] = QStringLiteral("Down");
    settings[QStringLiteral("Timer")] = QStringLiteral("1:00");
    settings[QStringLiteral("InstructorRemote")] = QStringLiteral("12ABCD74");
    std::vector<std::int32_t> barDurations;
    control->view.countdownChanged = [&](std::int32_t duration) { barDurations.push_back(duration); };
    start();
    ASSERT_EQ(control->mode, 1);
    ASSERT_EQ(control->clock.duration(), 60);
    voting.ProcessInstructorVote(5); // the remote's add-time key
    EXPECT_EQ(control->clock.duration(), 80);
    App::instance().intCountDownIncValue = 7;
    control->stepCountdown(false);
    EXPECT_EQ(control->clock.duration(), 73);
    EXPECT_EQ(barDurations, (std::vector<std::int32_t>{80, 73}));
    App::instance().intCountDownIncValue = 20;
}

} // namespace

namespace {

// A question shown in the bar's viewer is polled under the viewer's title; while the viewer
// is visible, its correct answer marks the poll: one letter for multiple choice, the pieces
// between commas for numeric and alphanumeric questions.
TEST_F(PollControlTest, AQuestionShownInTheViewerTakesItsTitleAndCorrectAnswer)
{
    std::optional<PollControl::Services::ViewerQuestion> viewer;
    control->services.viewerQuestion = [&viewer] { return viewer; };
    QStringList opened;
    control->setWindowOpener(QStringLiteral("AE"), [&](const QString &tag) { opened << tag + "/" + control->QOTFtype; });
    control->cmmFuncAction(QStringLiteral("AE"));
    EXPECT_EQ(opened, QStringList{"AE/AE"});

    struct Case
    {
        const char *voteType, *title, *answer;
        bool visible;
        const char *name;
        int correct;
        QStringList answers;
    };
    const Case cases[] = {
        {"Multiple", " Capital ", "c", true, "Capital", 3, {}},
        {"Multiple", "Capital", "c ", true, "Capital", 0, {}},   // not one letter: no answer
        {"Multiple", "Capital", "B", false, "Capital", 0, {}},   // hidden viewer: no answer
        {"Numeric", "Speed", "3.5, 4", true, "Speed", 0, {"3.5", " 4"}},
        {"Alpha", "   ", "Rome", true, nullptr, 0, {"Rome"}},
    };
    for (const Case &c : cases) {
        context.VoteType = QLatin1String(c.voteType);
        viewer = PollControl::Services::ViewerQuestion{QLatin1String(c.title), QLatin1String(c.answer), c.visible};
        start();
        PollData *p = voting.CurrentSession(false)->poll(-1);
        ASSERT_TRUE(p);
        if (c.name)
            EXPECT_EQ(p->Name, QLatin1String(c.name)) << c.title;
        else
            EXPECT_NE(p->Name, QLatin1String(c.title));
        EXPECT_EQ(p->correctAnswer(), c.correct) << c.answer;
        EXPECT_EQ(p->CorrectAnswersV2, c.answers) << c.answer;
        stop();
    }
}

// Ending a self-paced session stamps the polls still open; one stopped earlier keeps its time.
TEST_F(PollControlTest, EndingASelfPacedSessionKeepsEarlierStopTimes)
{
    control->services.confirmEndSelfPaced = [](const QString &, const QString &) { return true; };
    start();
    clock.advance(3000);
    control->btnStopClick();
    Lecture *session = voting.CurrentSession(false);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->poll(0)->StopDate.has_value());
    const fw::Date first = *session->poll(0)->StopDate;
    clock.advance(60000);
    start();
    context.blnSelfPacedRunning = true;
    clock.advance(3000);
    // Looked at as the base is told to stop, before the class ends with the test.
    std::optional<fw::Date> firstAtEnd, secondAtEnd;
    control->services.stopAcceptingVotes = [&] {
        if (session->pollCount() >= 2) {
            firstAtEnd = session->poll(0)->StopDate;
            secondAtEnd = session->poll(1)->StopDate;
        }
        return true;
    };
    control->btnStopClick();
    ASSERT_TRUE(firstAtEnd.has_value());
    EXPECT_EQ(firstAtEnd->totalSeconds(), first.totalSeconds());
    EXPECT_TRUE(secondAtEnd.has_value());
    context.blnSelfPacedRunning = false;
}

// A test's questions are all open from its start: starting stamps no stop time on the last
// one, and the end gives every question a stop time after its start.
TEST_F(PollControlTest, ASelfPacedTestsLastQuestionStopsWithTheOthers)
{
    control->services.confirmEndSelfPaced = [](const QString &, const QString &) { return true; };
    context.blnSelfPacedRunning = true;
    Lecture *session = voting.CurrentSession(true);
    for (int i = 0; i < 3; ++i)
        session->newPoll(QString(), QString());
    start();
    for (int i = 0; i < session->pollCount(); ++i)
        EXPECT_FALSE(session->poll(i)->StopDate.has_value()) << i;
    clock.advance(60000);
    // Looked at as the base is told to stop, before the class ends with the test.
    std::vector<std::pair<std::optional<fw::Date>, std::optional<fw::Date>>> times;
    control->services.stopAcceptingVotes = [&] {
        for (int i = 0; i < session->pollCount(); ++i)
            times.emplace_back(session->poll(i)->StartDate, session->poll(i)->StopDate);
        return true;
    };
    control->btnStopClick();
    ASSERT_EQ(times.size(), 3u);
    for (size_t i = 0; i < times.size(); ++i) {
        ASSERT_TRUE(times[i].first.has_value() && times[i].second.has_value()) << i;
        EXPECT_GE(times[i].second->totalSeconds(), times[i].first->totalSeconds() + 60) << i;
    }
    context.blnSelfPacedRunning = false;
}

} // namespace
