#include "LinkFixture.h"

#include "framework/rt/Events.h"
#include "framework/rt/Thread.h"
#include "framework/rt/Timer.h"
#include "instructor/device/BaseMonitor.h"

namespace {
QByteArray hex(const char *text)
{
    QByteArray r = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    r.resize(64, '\0');
    return r;
}
} // namespace

TEST_F(LinkTest, DeviceManagerAndWrapperIdentity)
{
    auto manager = link->DeviceManager();
    EXPECT_EQ(manager, link->DeviceManager());
    EXPECT_TRUE(app.isMacintosh);
    ASSERT_EQ(manager->deviceCount(), 1);
    VTDWrapperRef a = manager->device(0);
    EXPECT_EQ(a, manager->device(0));
    EXPECT_EQ(a->messagesWaiting(), 0);
    sim().replug();
    VTDWrapperRef b = manager->device(0);
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->sendMessage(BaseProtocol::command(BaseProtocol::CmdLogin))); // the old base is gone
    link->mDM.reset();
    EXPECT_NE(manager, link->DeviceManager());
}

TEST_F(LinkTest, NewerBaseInitialisation)
{
    services.prefs["InstructorRemote"] = "12ABCD74";
    services.prefs["WelcomeMessage"] = "  hello world ";
    VTDWrapperRef base = link->DaviderBase(true);
    ASSERT_TRUE(base);
    EXPECT_EQ(sent(), QStringList({"15", "17 04", "29", "31", "2A", "29", "17 04", "10", "12", "16", "1E", "17 03"}));
    EXPECT_EQ(app.BASEVERSION, 87);
    EXPECT_FALSE(link->lcdAck);
    EXPECT_EQ(services.stored["BaseFirmwareVersion"], "3.1");
    EXPECT_EQ(link->baseFirmware, "3.1");
    EXPECT_EQ(sim().model().welcomeText(), "HELLO WO");
    EXPECT_EQ(app.WelcomeMessageLastSent, "hello wo");
    EXPECT_EQ(sim().model().instructorRemote(), 0x12ABCD);
    EXPECT_EQ(app.InstructorRemoteLastSent, "12ABCD74");
    EXPECT_EQ(app.strDuplicateBase, "");
    sim().clearTrace();
    EXPECT_EQ(link->DaviderBase(true), base);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(LinkTest, OlderBaseInitialisation)
{
    sim().model().setGeneration(basesim::Generation::Older);
    sim().model().setFirmware(1, 7);
    services.prefs["InstructorRemote"] = "12ABCD74";
    services.prefs["Frequency1"] = "c";
    ASSERT_TRUE(link->DaviderBase(true));
    EXPECT_EQ(sent(), QStringList({"15", "17 04", "17 04", "10", "12", "16", "17 06", "17 03"}));
    EXPECT_EQ(app.BASEVERSION, 0);
    EXPECT_TRUE(link->lcdAck);
    EXPECT_EQ(services.stored["rfmicro"], "21.41");
    EXPECT_EQ(sim().model().frequencyPair(), "CA");
}

TEST_F(LinkTest, AnotherBaseOnTheFrequencyIsHeardAndLateEchoesAreNot)
{
    services.prefs["Frequency1"] = "b";
    services.prefs["Frequency2"] = "c";
    services.label = "Setting up the base";
    sim().model().setOtherBase("BC", "ROOM 12");
    // A late echo arrives while the program listens; its bytes would read as "AB".
    fw::Timer late(fw::Timer::Mode::Single, 6000, [] { sim().injectReport(hex("01 8B 8C")); });
    ASSERT_TRUE(link->DaviderBase(true));
    EXPECT_EQ(app.strDuplicateBase, "ROOM 12");
    EXPECT_TRUE(services.label.startsWith("Setting up the base."));
}

TEST_F(LinkTest, HandshakeCanBeSwitchedOff)
{
    services.prefs["CheckFreqInUse"] = "FALSE";
    app.strDuplicateBase = "earlier";
    ASSERT_TRUE(link->DaviderBase(true));
    EXPECT_FALSE(sent().contains("2A"));
    EXPECT_EQ(app.strDuplicateBase, "earlier");
}

TEST_F(LinkTest, PacingAfterVoteStoreCommands)
{
    VTDWrapperRef base = initialised();
    ASSERT_TRUE(base);
    link->ClearVotes(base);
    link->BaseLogin(base);
    ASSERT_TRUE(link->SentPollStop(base));
    ASSERT_EQ(sendTimes.size(), 4u);
    EXPECT_GE(sendTimes[1] - sendTimes[0], 80000.0);
    EXPECT_GE(sendTimes[2] - sendTimes[1], 10000.0);
    EXPECT_LT(sendTimes[2] - sendTimes[1], 80000.0);
}

TEST_F(LinkTest, RefusedSendKeepsTheDeadlineAndReadsNoReply)
{
    VTDWrapperRef base = initialised();
    const double deadline = link->safeTime;
    sim().execute("fault refuse 1");
    EXPECT_FALSE(link->SentMessage(base, BaseProtocol::command(BaseProtocol::CmdLogin), true));
    EXPECT_EQ(link->safeTime, deadline);
    EXPECT_EQ(sendTimes.size(), 1u); // logged all the same
    EXPECT_FALSE(link->SentPollStopKill(base));
}

TEST_F(LinkTest, OnlyAMatchingReportIsAnEcho)
{
    VTDWrapperRef base = initialised();
    app.VoteType = "Multiple";
    ASSERT_TRUE(link->startedAcceptingVotes(base));
    sim().model().burst(3); // a vote report arrives before the echo of the next command
    sim().execute("fault wrongecho 1");
    link->BaseLogin(base);
    EXPECT_TRUE(logged("Failed confirmation on 22"));
    ASSERT_TRUE(link->ReadVotes(base));
    EXPECT_EQ(services.voteQueue().count(), 3);
}

TEST_F(LinkTest, ABaseThatNeverConfirmsIsLost)
{
    VTDWrapperRef base = initialised();
    sim().execute("fault silent on");
    EXPECT_TRUE(link->SentMessage(base, BaseProtocol::command(BaseProtocol::CmdLogin), true));
    EXPECT_TRUE(link->SentMessage(base, BaseProtocol::command(BaseProtocol::CmdLogin), true));
    EXPECT_FALSE(link->SentMessage(base, BaseProtocol::command(BaseProtocol::CmdLogin), true));
    EXPECT_TRUE(logged("taken as lost"));
    const double before = fw::microseconds();
    EXPECT_FALSE(link->SentMessage(base, BaseProtocol::command(BaseProtocol::CmdLogin), true));
    EXPECT_LT(fw::microseconds() - before, 100000.0); // no further second spent on it
    services.onAlert = [](auto) { return false; };
    EXPECT_FALSE(link->DaviderBase(true));
    EXPECT_EQ(services.events, QStringList({"save", "alert", "quit"}));
}

TEST_F(LinkTest, RetryGivesASilentBaseAnotherChance)
{
    VTDWrapperRef base = initialised();
    sim().execute("fault silent on");
    for (int i = 0; i < 3; ++i)
        link->BaseLogin(base);
    services.onAlert = [](auto) {
        sim().execute("fault silent off");
        return true;
    };
    EXPECT_EQ(link->DaviderBase(true), base);
    EXPECT_TRUE(link->SentMessage(base, BaseProtocol::command(BaseProtocol::CmdLogin), true));
    EXPECT_EQ(services.events.count("alert"), 1);
}

TEST_F(LinkTest, LostAndReplugged)
{
    VTDWrapperRef first = initialised();
    ASSERT_TRUE(first);
    services.commandBar = true;
    app.blnPollStart = true;
    services.onAlert = [](auto) {
        sim().plug();
        return true;
    };
    sim().unplug();
    VTDWrapperRef second = link->DaviderBase(true);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // Saved before the alert, the poll stopped and kept (no poll is removed).
    EXPECT_EQ(services.events, QStringList({"save", "alert", "stop polling"}));
    EXPECT_TRUE(app.killplugin);
    EXPECT_EQ(sent().count("15"), 1); // set up once: the base attached anew is not reset
    EXPECT_EQ(sent().last(), "17 03");
}

TEST_F(LinkTest, QuitEndsEveryLaterAcquisition)
{
    ASSERT_TRUE(initialised());
    sim().unplug();
    EXPECT_FALSE(link->DaviderBase(true));
    EXPECT_TRUE(link->quiting);
    EXPECT_EQ(services.quitCode, 0);
    sim().plug();
    EXPECT_FALSE(link->DaviderBase(true));
    link->AlertNoBase();
    EXPECT_EQ(services.events.count("alert"), 1);
}

TEST_F(LinkTest, SelfPacedTestEndsWhenTheBaseIsLost)
{
    ASSERT_TRUE(initialised());
    app.blnSelfPacedRunning = true;
    sim().unplug();
    EXPECT_FALSE(link->DaviderBase(true));
    EXPECT_TRUE(app.blnBaseIsLost);
    EXPECT_EQ(services.events, QStringList({"save", "self-paced alert", "stop polling"}));
}

TEST_F(LinkTest, AlertNoBaseRetriesUntilABaseIsBack)
{
    ASSERT_TRUE(initialised());
    sim().unplug();
    int alerts = 0;
    services.onAlert = [&](auto) {
        if (++alerts == 2)
            sim().plug();
        return true;
    };
    link->AlertNoBase();
    EXPECT_EQ(alerts, 2);
    EXPECT_EQ(services.events.count("save"), 1);
    EXPECT_TRUE(app.blewup);
    EXPECT_FALSE(app.killplugin);
}

TEST_F(LinkTest, AfterRetryTheBusyPointerShowsUntilTheBaseIsSetUpAgain)
{
    for (const bool polling : {false, true}) {
        SCOPED_TRACE(polling);
        ASSERT_TRUE(link->DaviderBase(true));
        services.events.clear();
        services.busy.clear();
        services.commandBar = true;
        app.blnPollStart = polling;
        sim().unplug();
        services.onAlert = [](auto) {
            sim().plug();
            return true;
        };
        // When the pointer goes back to normal the base is set up and takes a poll at once.
        bool readyWhenShown = false;
        services.onBusy = [&](bool on) {
            if (!on)
                readyWhenShown = link->lastBase && !sent().isEmpty() && sent().last() == "17 03";
        };
        sim().clearTrace();
        services.looking.clear();
        link->AlertNoBase();
        EXPECT_EQ(services.busy, (std::vector<bool>{true, false}));
        EXPECT_EQ(services.looking, (std::vector<bool>{true, false}));
        EXPECT_TRUE(readyWhenShown);
        ASSERT_TRUE(link->lastBase);
        // The base plugged in again is set up once: its status asked once, the frequency's
        // listening done once.
        EXPECT_EQ(sent().count("15"), 1);
        EXPECT_EQ(sent().last(), "17 03");
        EXPECT_FALSE(app.killplugin);
        const std::size_t before = sim().commands().size();
        EXPECT_EQ(link->DaviderBase(true), link->lastBase); // nothing is left for the next caller
        EXPECT_EQ(sim().commands().size(), before);
        EXPECT_EQ(services.events.count("stop polling"), polling ? 1 : 0);
        services.onBusy = {};
    }
}

// The acquisition's own lost-base alert (the bar's heartbeat asking for the base): after
// "Retry" on a base plugged in again the base is set up once, also when another caller of the
// acquisition sets it up while the handling lets events run, and a window says it is looked for.
TEST_F(LinkTest, RetryInTheAcquisitionSetsUpAReturningBaseOnce)
{
    for (const bool setUpMeanwhile : {false, true}) {
        SCOPED_TRACE(setUpMeanwhile);
        ASSERT_TRUE(link->DaviderBase(true));
        services.looking.clear();
        sim().unplug();
        services.onAlert = [](auto) {
            sim().plug();
            return true;
        };
        services.onBusy = [&](bool on) {
            if (on && setUpMeanwhile)
                (void)link->DaviderBase(false); // as the bar's vote request would, in the pause
        };
        sim().clearTrace();
        EXPECT_TRUE(link->DaviderBase(true));
        services.onBusy = {};
        EXPECT_EQ(sent().count("15"), 1);
        EXPECT_EQ(services.looking, (std::vector<bool>{true, false}));
        const std::size_t before = sim().commands().size();
        EXPECT_EQ(link->DaviderBase(true), link->lastBase); // set up: nothing is left to do
        EXPECT_EQ(sim().commands().size(), before);
    }
}

// "Retry" while the base is still unplugged: the search that follows runs its course, and the
// bar's base checks meanwhile (an acquisition, then AlertNoBase when it finds nothing) open no
// second alert beside its window; the alert comes again once the search has ended, and a base
// plugged in during a search is taken by it. Both entry points: the acquisition's own alert and
// AlertNoBase.
TEST_F(LinkTest, TheSearchAfterRetryIsNeverShownBesideAnAlert)
{
    for (const bool fromAcquisition : {true, false}) {
        for (const bool plugDuringSearch : {false, true}) {
            SCOPED_TRACE(testing::Message() << fromAcquisition << plugDuringSearch);
            link = std::make_unique<DaviderExtensions>(&bindings(), app, services);
            ASSERT_TRUE(link->DaviderBase(true));
            services.events.clear();
            services.looking.clear();
            services.commandBar = true;
            sim().unplug();
            int alerts = 0;
            int alertsBesideTheSearch = 0;
            services.onAlert = [&](auto) {
                ++alerts;
                if (!services.looking.empty() && services.looking.back())
                    ++alertsBesideTheSearch;
                if (alerts == 2)
                    sim().plug();
                return alerts <= 2; // a third alert would be a loop: Quit ends it
            };
            int searches = 0;
            services.onLooking = [&](bool on) {
                if (!on || ++searches != 1)
                    return;
                if (plugDuringSearch)
                    sim().plug();
                // The bar's heartbeat, while the search lets events run.
                if (!link->DaviderBase(true))
                    link->AlertNoBase(true);
            };
            const auto heartbeat = [&] {
                if (!link->DaviderBase(true))
                    link->AlertNoBase(true);
            };
            if (fromAcquisition)
                (void)link->DaviderBase(true);
            else
                link->AlertNoBase(true);
            heartbeat(); // the next turn of the bar after the first handling ended
            services.onLooking = {};
            EXPECT_EQ(alertsBesideTheSearch, 0);
            EXPECT_EQ(alerts, plugDuringSearch ? 1 : 2);
            EXPECT_FALSE(link->quiting);
            EXPECT_TRUE(link->lastBase);
            ASSERT_FALSE(services.looking.empty());
            EXPECT_FALSE(services.looking.back());
            for (std::size_t i = 0; i < services.looking.size(); ++i)
                EXPECT_EQ(services.looking[i], i % 2 == 0) << i; // one window at a time, each closed
        }
    }
}

// A base unplugged and plugged in at once comes back idle, as after power-on. While nothing took
// votes it is set up on the quiet; while a poll or roll call took them it is a lost base: no
// caller sets it up silently, the loss is told (the class saved first), and after "Retry" the base
// is set up once, and roll call, told by the handling's end, opens its vote again.
TEST_F(LinkTest, ABasePluggedBackAtOnceIsLostWhileItTookVotes)
{
    for (const bool takingVotes : {false, true}) {
        SCOPED_TRACE(takingVotes);
        link = std::make_unique<DaviderExtensions>(&bindings(), app, services);
        const VTDWrapperRef base = initialised();
        services.events.clear();
        app.blewup = false;
        if (takingVotes) {
            ASSERT_TRUE(link->startedAcceptingVotes(base));
        }
        services.onAlert = [](auto) { return true; };
        sim().replug();
        sim().clearTrace();
        EXPECT_EQ(bool(link->DaviderBase(false)), !takingVotes);
        if (takingVotes) {
            EXPECT_TRUE(sent().isEmpty());
        }
        const VTDWrapperRef again = link->DaviderBase(true);
        ASSERT_TRUE(again);
        EXPECT_NE(again, base);
        EXPECT_EQ(sent().count("15"), 1); // set up once
        EXPECT_EQ(services.events.count("save"), takingVotes ? 1 : 0);
        EXPECT_EQ(services.events.count("alert"), takingVotes ? 1 : 0);
        EXPECT_FALSE(link->acceptingVotes(again));
        EXPECT_EQ(app.blewup, takingVotes);
        // Roll call's next second.
        if (app.blewup) {
            ASSERT_TRUE(link->startedAcceptingVotes(link->DaviderBase(true)));
            EXPECT_TRUE(sim().model().votingOpen());
        }
    }
}

// One handling of a lost base at a time, whichever road notices the loss: while its alert or
// its search is shown, the calls its waits let through (the bar's turns, roll call's timer) get
// no base and open no alert of their own, and a thread that asks meanwhile waits for the
// handling's end and takes the base it found. Both entry points.
TEST_F(LinkTest, ALossNoticedTwiceIsHandledOnce)
{
    for (const bool fromAcquisition : {true, false}) {
        SCOPED_TRACE(fromAcquisition);
        link = std::make_unique<DaviderExtensions>(&bindings(), app, services);
        ASSERT_TRUE(link->DaviderBase(true));
        services.events.clear();
        services.looking.clear();
        sim().unplug();
        int notices = 0;
        const auto noticeAgain = [&] {
            if (++notices > 2)
                return; // (a second handling would notice its own loss without end)
            EXPECT_TRUE(link->handlingLoss());
            EXPECT_FALSE(link->DaviderBase(true));
            link->AlertNoBase(true);
        };
        VTDWrapperRef waited;
        bool waitEnded = false;
        fw::Thread other([&] {
            waited = link->DaviderBase(true);
            waitEnded = true;
        });
        int alerts = 0;
        services.onAlert = [&](auto) {
            if (++alerts == 1) {
                noticeAgain();
                other.run();
                fw::doEvents();
                EXPECT_FALSE(waitEnded);
            }
            sim().plug();
            return true;
        };
        services.onLooking = [&](bool on) {
            if (on)
                noticeAgain();
        };
        VTDWrapperRef found;
        if (fromAcquisition) {
            found = link->DaviderBase(true);
        } else {
            link->AlertNoBase(true);
            found = link->lastBase;
        }
        services.onLooking = {};
        ASSERT_TRUE(found);
        EXPECT_EQ(alerts, 1);
        EXPECT_EQ(services.events.count("save"), 1);
        EXPECT_EQ(services.looking, (std::vector<bool>{true, false}));
        for (int turn = 0; turn < 10 && !waitEnded; ++turn)
            fw::doEvents();
        EXPECT_TRUE(waitEnded);
        EXPECT_EQ(waited, found);
        EXPECT_FALSE(link->handlingLoss());
    }
}

// A class ended while its lost base is looked for ends the handling, whatever it runs on: the
// bar's base reader, which the bar's close kills, or the main stack (roll call's opening, the
// bar's turn), to which the close returns. What the handling took (the search window, the busy
// pointer, the alert's guard) goes with it within a step, and so does the lost base: what the
// ended class still asks tells nothing. The next class's start then sets up the base plugged in
// meanwhile, and a later loss is told again.
TEST_F(LinkTest, AHandlingEndsWithItsClass)
{
    for (const bool onReader : {true, false}) {
        for (const bool fromAcquisition : {true, false}) {
            SCOPED_TRACE(testing::Message() << onReader << fromAcquisition);
            link = std::make_unique<DaviderExtensions>(&bindings(), app, services);
            ASSERT_TRUE(link->DaviderBase(true));
            services.events.clear();
            services.looking.clear();
            services.busy.clear();
            services.quitCode = -1;
            services.commandBar = true;
            sim().unplug();
            services.onAlert = [](auto) { return true; };
            const auto handle = [&] {
                if (fromAcquisition)
                    (void)link->DaviderBase(true);
                else
                    link->AlertNoBase(true);
            };
            fw::Thread reader(handle);
            double classEnded = 0, searchEnded = 0;
            std::unique_ptr<fw::Timer> closeBox;
            services.onLooking = [&](bool on) {
                if (!on) {
                    searchEnded = fw::microseconds();
                    return;
                }
                closeBox = std::make_unique<fw::Timer>(fw::Timer::Mode::Single, 700, [&] {
                    classEnded = fw::microseconds();
                    services.commandBar = false;
                    if (onReader)
                        reader.kill();
                });
            };
            if (onReader) {
                reader.run();
                for (int turn = 0; turn < 100 && reader.isRunning(); ++turn)
                    fw::doEvents(10);
                EXPECT_FALSE(reader.isRunning());
            } else {
                handle();
            }
            services.onLooking = {};
            ASSERT_GT(classEnded, 0);
            EXPECT_LE(searchEnded - classEnded, 1000.0 * (DaviderExtensions::kHandlingStepMs + 50));
            EXPECT_EQ(services.looking, (std::vector<bool>{true, false}));
            EXPECT_EQ(services.busy, (std::vector<bool>{true, false}));
            EXPECT_FALSE(link->handlingLoss());
            EXPECT_FALSE(link->bWaitingForMessage);
            EXPECT_EQ(services.events.count("alert"), 1);
            EXPECT_EQ(services.quitCode, -1);
            // What the ended class still asks (the reader's next turn, the close's stop) finds
            // no base and tells nothing.
            EXPECT_FALSE(link->DaviderBase(true));
            EXPECT_EQ(services.events.count("alert"), 1);

            // The next class, the base plugged in: its start finds and sets it up.
            sim().plug();
            services.commandBar = true;
            sim().clearTrace();
            EXPECT_TRUE(link->DaviderBase(true));
            EXPECT_EQ(sent().count("15"), 1);
            // A later loss is told.
            sim().unplug();
            services.onAlert = [](auto) { return false; };
            EXPECT_FALSE(link->DaviderBase(true));
            EXPECT_EQ(services.events.count("alert"), 2);
            services.commandBar = false;
            sim().plug();
        }
    }
}

TEST_F(LinkTest, OpeningTheVoteInEachAnswerMode)
{
    VTDWrapperRef base = initialised();
    struct Case { const char *type; QStringList expected; } cases[] = {
        {"numeric", {"17 03", "17 05", "19 67", "11"}},
        {"  ", {"17 03", "17 05", "19 66", "11"}},
        {"ALPHA", {"17 03", "17 05", "19 68", "11"}},
        {"Ranking", {"17 03", "17 05", "11"}},
    };
    for (const Case &c : cases) {
        app.VoteType = c.type;
        sim().clearTrace();
        ASSERT_TRUE(link->startedAcceptingVotes(base)) << c.type;
        EXPECT_EQ(sent(), c.expected) << c.type;
        EXPECT_TRUE(sim().model().votingOpen());
        sim().clearTrace();
        EXPECT_TRUE(link->startedAcceptingVotes(base)); // already open: nothing is sent
        EXPECT_TRUE(sent().isEmpty());
        link->pollingBases.reset();
    }
    app.RunBaseless = true;
    app.VoteType = "numeric";
    sim().clearTrace();
    ASSERT_TRUE(link->EnabledVoting(base));
    EXPECT_EQ(sent(), QStringList({"17 03", "17 05", "11"}));
}

TEST_F(LinkTest, AMissingBaseIsLostNotDereferenced)
{
    EXPECT_FALSE(link->startedAcceptingVotes(nullptr));
    EXPECT_FALSE(link->EnabledVoting(nullptr));
    EXPECT_FALSE(link->RequestVotes(nullptr));
    EXPECT_FALSE(link->ReadVotes(nullptr));
    EXPECT_FALSE(link->EnableMultiplechoice(nullptr));
}

TEST_F(LinkTest, AnswerModeGoesToTheBaseBeingOpened)
{
    VTDWrapperRef base = initialised();
    link->lastBase.reset(); // the current base is not the one being opened
    app.VoteType = "Numeric";
    ASSERT_TRUE(link->startedAcceptingVotes(base));
    EXPECT_TRUE(sent().contains("19 67"));
    EXPECT_EQ(sim().model().answerMode(), 0x67);
}

TEST_F(LinkTest, SelfPacedQuizOfMoreThan255QuestionsIsRefused)
{
    VTDWrapperRef base = initialised();
    app.blnSelfPacedRunning = true;
    app.VoteType = "Alpha";
    app.selfPacedQuestions = 300;
    EXPECT_FALSE(link->startedAcceptingVotes(base));
    EXPECT_EQ(services.notices.size(), 1);
    EXPECT_TRUE(sent().isEmpty()); // refused before the base is half-opened
    EXPECT_FALSE(sim().model().votingOpen());
    app.selfPacedQuestions = 12;
    sim().clearTrace();
    ASSERT_TRUE(link->EnableAlphaNumeric(base));
    ASSERT_EQ(sim().commands().size(), 1u);
    const QByteArray quiz = sim().commands()[0];
    EXPECT_EQ(BaseProtocol::byteAt(quiz, 2), 0x6A);
    EXPECT_EQ(BaseProtocol::byteAt(quiz, 3), 12);
    EXPECT_LT(BaseProtocol::byteAt(quiz, 4), 100);
    app.selfPacedQuestions = 0;
    sim().clearTrace();
    ASSERT_TRUE(link->EnableAlphaNumericQuiz(base));
    EXPECT_EQ(BaseProtocol::byteAt(sim().commands()[0], 3), 1);
}

TEST_F(LinkTest, FrequencyAndInstructorRemote)
{
    VTDWrapperRef base = initialised();
    link->NextVoteID = 9;
    app.blnFreqChanged = false;
    sim().execute("fault refuse 1");
    EXPECT_FALSE(link->SetBaseFrequency(base, "b", "d"));
    EXPECT_EQ(link->NextVoteID, 0);
    EXPECT_FALSE(app.blnFreqChanged);
    ASSERT_TRUE(link->SetBaseFrequency(base, "b", "d"));
    EXPECT_TRUE(app.blnFreqChanged);
    EXPECT_EQ(sent(), QStringList({"10", "12", "16"}));
    EXPECT_EQ(sim().model().frequencyPair(), "BD");
    sim().clearTrace();
    EXPECT_TRUE(link->SetInstructorRemote(base, "00000000")); // nothing set yet: nothing sent
    EXPECT_TRUE(sent().isEmpty());
    ASSERT_TRUE(link->SetInstructorRemote(base, "#12ABCD74"));
    ASSERT_TRUE(link->SetInstructorRemote(base, ""));
    ASSERT_EQ(sim().commands().size(), 2u);
    EXPECT_EQ(BaseProtocol::logForm(sim().commands()[1].left(5), true), "01 1E 00 00 00");
    EXPECT_EQ(sim().model().instructorRemote(), 0);
}

TEST_F(LinkTest, DisplayLinesAndWelcomeText)
{
    VTDWrapperRef base = initialised();
    ASSERT_TRUE(link->LCDWrite(base, "Question 3", 1));
    ASSERT_TRUE(link->LCDWrite(base, "12 votes", 2));
    ASSERT_TRUE(link->RemoteWelcomeMessage(base, "hi2"));
    EXPECT_EQ(sim().model().displayLine(1), "Question 3");
    EXPECT_EQ(sim().model().displayLine(2), "12 votes");
    EXPECT_EQ(sim().model().welcomeText(), "HI2");
}

TEST_F(LinkTest, ABaseOfAnotherGenerationPluggedInIsRecognised)
{
    struct Case { basesim::Generation from, to; std::int32_t version; } cases[] = {
        {basesim::Generation::Older, basesim::Generation::Newer, 87},
        {basesim::Generation::Older, basesim::Generation::Middle, 50},
        {basesim::Generation::Newer, basesim::Generation::Older, 0},
    };
    for (const Case &c : cases) {
        sim().model().setGeneration(c.from);
        sim().replug();
        ASSERT_TRUE(link->DaviderBase(true));
        sim().model().setGeneration(c.to);
        sim().replug();
        ASSERT_TRUE(link->DaviderBase(true));
        EXPECT_EQ(app.BASEVERSION, c.version) << basesim::generationName(c.to).toStdString();
    }
}

TEST_F(LinkTest, AnotherBaseSpeakingInVoteReportsIsHeardNotCounted)
{
    // The other base's text may come in reports with the newer bases' vote header.
    sim().model().setOtherBase("AA", "AB10", 0x30);
    VTDWrapperRef base = link->DaviderBase(true);
    ASSERT_TRUE(base);
    EXPECT_EQ(app.strDuplicateBase, "AB10");
    EXPECT_EQ(link->messagesWaiting(base), 0);
    app.VoteType = "Multiple";
    ASSERT_TRUE(link->startedAcceptingVotes(base));
    ASSERT_TRUE(link->RequestVotes(base));
    ASSERT_TRUE(link->ReadVotes(base));
    EXPECT_EQ(services.voteQueue().count(), 0); // no phantom remote
}

TEST_F(LinkTest, KeptReportsServeTheirOwnReaders)
{
    VTDWrapperRef base = initialised();
    const QByteArray stray = hex("02 30 00 09 81 12 34 56");

    // A statistics record that comes before the echo is the statistics reader's.
    sim().model().faults().missingStatistics = 2;
    sim().injectReport(hex("02 18 00 00 01 2C 00 03 00 00 00 00 00 05"));
    QString text;
    ASSERT_TRUE(link->GotStatistics(base, text));
    EXPECT_TRUE(text.startsWith("Question Statistics: Messages=300"));
    EXPECT_EQ(link->messagesWaiting(base), 0);

    // A vote report kept while no poll runs belongs to no poll: the opening discards it.
    sim().injectReport(stray);
    link->BaseLogin(base);
    EXPECT_EQ(link->messagesWaiting(base), 1);
    app.VoteType = "Multiple";
    ASSERT_TRUE(link->startedAcceptingVotes(base));
    EXPECT_EQ(link->messagesWaiting(base), 0);
    // Kept during the poll, it is the vote readers'.
    sim().injectReport(stray);
    link->BaseLogin(base);
    ASSERT_TRUE(link->ReadVotes(base));
    EXPECT_EQ(services.voteQueue().count(), 1);
}

TEST_F(LinkTest, AnOlderBaseIsNotAskedAgainForAKeptNonVoteReport)
{
    sim().model().setGeneration(basesim::Generation::Older);
    VTDWrapperRef base = initialised();
    app.VoteType = "Multiple";
    ASSERT_TRUE(link->startedAcceptingVotes(base));
    sim().injectReport(hex("02 31"));
    link->BaseLogin(base);
    sim().clearTrace();
    ASSERT_TRUE(link->RequestVotes(base));
    ASSERT_TRUE(link->ReadVotes(base));
    EXPECT_EQ(sent().count("17 01"), 1);
}

TEST_F(LinkTest, ANewerBasePluggedInAgainGivesItsStatusWithoutTheOlderBasesWait)
{
    // The first base of a run is read the older bases' way (its generation is unknown); one
    // plugged in after a newer base gives its status in the echo, like the same base again.
    struct Case { basesim::Generation before, now; bool waits; } cases[] = {
        {basesim::Generation::Newer, basesim::Generation::Newer, false},
        {basesim::Generation::Middle, basesim::Generation::Newer, false},
        {basesim::Generation::Older, basesim::Generation::Newer, true},
    };
    for (const Case &c : cases) {
        const std::string name = basesim::generationName(c.before).toStdString();
        link = std::make_unique<DaviderExtensions>(&bindings(), app, services);
        app.BASEVERSION = -1;
        sim().model().setGeneration(c.before);
        sim().replug();
        sendTimes.clear();
        ASSERT_TRUE(link->DaviderBase(true)) << name;
        ASSERT_GE(sendTimes.size(), 2u);
        if (c.before != basesim::Generation::Older) { // the first base of the run: read the older way
            EXPECT_GE(sendTimes[1] - sendTimes[0], 1e6) << name;
        }
        sim().model().setGeneration(c.now);
        sim().replug();
        sendTimes.clear();
        ASSERT_TRUE(link->DaviderBase(true)) << name;
        EXPECT_EQ(app.BASEVERSION, 87) << name;
        ASSERT_GE(sendTimes.size(), 2u);
        EXPECT_EQ(sendTimes[1] - sendTimes[0] >= 1e6, c.waits) << name;
    }
}

TEST_F(LinkTest, ABaseSetUpAgainKeepsItsGeneration)
{
    struct Case { basesim::Generation generation; std::int32_t version; } cases[] = {
        {basesim::Generation::Older, 0},
        {basesim::Generation::Middle, 50},
        {basesim::Generation::Newer, 87},
    };
    for (const Case &c : cases) {
        const std::string name = basesim::generationName(c.generation).toStdString();
        sim().model().setGeneration(c.generation);
        sim().replug();
        ASSERT_TRUE(link->DaviderBase(true)) << name;
        ASSERT_EQ(app.BASEVERSION, c.version) << name;
        link->ResetBase();
        sim().model().faults().missingStatistics = 100; // every statistics exchange fails
        sendTimes.clear();
        ASSERT_TRUE(link->DaviderBase(true)) << name;
        EXPECT_EQ(app.BASEVERSION, c.version) << name;
        // A newer base known as such gives its status in the echo: no second spent waiting.
        if (c.generation != basesim::Generation::Older) {
            ASSERT_GE(sendTimes.size(), 2u);
            EXPECT_LT(sendTimes[1] - sendTimes[0], 500000.0) << name;
        }
        sim().model().faults().missingStatistics = 0;
    }
}

TEST_F(LinkTest, QuittingEndsASetUpUnderWay)
{
    const double start = fw::microseconds();
    // The program quits while the newer base's set-up lets the event loop run.
    fw::Timer quit(fw::Timer::Mode::Single, 1500, [this] { link->quiting = true; });
    link->DaviderBase(false);
    EXPECT_LT(fw::microseconds() - start, 4000000.0); // not the eight seconds of a whole set-up
    EXPECT_FALSE(sent().contains("2A"));
    sim().clearTrace();
    EXPECT_FALSE(link->DaviderBase(false));
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(LinkTest, TheMonitorFollowsTheBaseOutAndBackIn)
{
    using S = BaseMonitor::State;
    std::vector<S> seen;
    QString shown;
    BaseMonitor monitor(*link, [&](S state, const QString &text) {
        seen.push_back(state);
        shown = text;
    });
    sim().model().setOtherBase("AA", "ROOM 12");
    monitor.start();
    EXPECT_EQ(shown, "Base station ready, firmware 3.1. Another base is using this frequency!");

    sim().unplug();
    fw::doEvents(BaseMonitor::kIntervalMs + 100);
    EXPECT_EQ(monitor.state(), S::Unplugged);

    sim().model().setOtherBase(QString(), QString());
    sim().plug();
    sim().clearTrace();
    fw::doEvents(BaseMonitor::kIntervalMs + 100);
    EXPECT_EQ(monitor.state(), S::Ready);
    EXPECT_EQ(sent().count("15"), 1); // the returning base is set up again
    EXPECT_EQ(shown, "Base station ready, firmware 3.1.");
    EXPECT_EQ(seen, std::vector<S>({S::Looking, S::Ready, S::Unplugged, S::SettingUp, S::Ready}));

    fw::doEvents(3 * BaseMonitor::kIntervalMs); // a base that stays is left alone
    EXPECT_EQ(sent().count("15"), 1);
}

TEST_F(LinkTest, TheMonitorSetsUpABaseAttachedAfterStart)
{
    sim().unplug();
    BaseMonitor monitor(*link, nullptr);
    monitor.start();
    EXPECT_EQ(monitor.state(), BaseMonitor::State::NotFound);
    sim().plug();
    fw::doEvents(BaseMonitor::kIntervalMs + 100);
    EXPECT_EQ(monitor.state(), BaseMonitor::State::Ready);
    EXPECT_TRUE(link->lastBase);
}
