#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include <gtest/gtest.h>

using namespace basesim;

namespace {

struct Sink : vottlehid::ReportSink {
    std::vector<QByteArray> reports;
    bool failed = false;
    void reportReceived(const std::uint8_t *data, std::size_t size) noexcept override
    {
        reports.emplace_back(reinterpret_cast<const char *>(data), int(size));
    }
    void linkFailed() noexcept override { failed = true; }
};

QByteArray cmd(std::initializer_list<int> bytes)
{
    QByteArray r(64, '\0');
    int i = 0;
    for (int b : bytes)
        r[i++] = char(b);
    return r;
}

bool write(vottlehid::DeviceLink &link, const QByteArray &r)
{
    std::uint8_t raw[64];
    std::memcpy(raw, r.constData(), 64);
    return link.write(raw);
}

int byte(const QByteArray &r, int i) { return std::uint8_t(r[i]); }

} // namespace

TEST(SimulatedBaseStation, ReplugGivesANewDeviceAndOldLinkFails)
{
    SimulatedBaseStation sim;
    Sink sink;
    const auto ids = sim.enumerate();
    ASSERT_EQ(ids.size(), 1u);
    auto link = sim.open(ids[0], sink);
    ASSERT_TRUE(link);
    EXPECT_TRUE(write(*link, cmd({1, 0x16})));
    sim.unplug();
    EXPECT_TRUE(sink.failed);
    EXPECT_TRUE(sim.enumerate().empty());
    EXPECT_FALSE(write(*link, cmd({1, 0x16})));
    sim.plug();
    ASSERT_EQ(sim.enumerate().size(), 1u);
    EXPECT_NE(sim.enumerate()[0], ids[0]);
    EXPECT_FALSE(sim.open(ids[0], sink)); // the old device is gone
}

TEST(SimulatedBaseStation, ALinkThatOutlivesItsStationIsDead)
{
    Sink sink;
    std::unique_ptr<vottlehid::DeviceLink> link;
    {
        SimulatedBaseStation sim;
        link = sim.open(sim.enumerate().at(0), sink);
        ASSERT_TRUE(link);
    }
    EXPECT_FALSE(write(*link, cmd({1, 0x16})));
    link.reset(); // must not touch the station
}

TEST(SimulatedBaseStation, EchoesAndFaults)
{
    SimulatedBaseStation sim;
    Sink sink;
    auto link = sim.open(sim.enumerate()[0], sink);
    ASSERT_TRUE(write(*link, cmd({1, 0x12})));
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(byte(sink.reports[0], 0), 1);
    EXPECT_EQ(byte(sink.reports[0], 1), 0x12);

    EXPECT_EQ(sim.execute("fault refuse 1"), "ok refusing the next 1 command");
    EXPECT_FALSE(write(*link, cmd({1, 0x12})));
    EXPECT_TRUE(write(*link, cmd({1, 0x12})));
    EXPECT_EQ(sim.execute("fault noecho 1"), "ok no echo for the next 1 command");
    sink.reports.clear();
    write(*link, cmd({1, 0x16}));
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(sim.execute("fault wrongecho 1"), "ok a wrong command code in the next 1 echo");
    write(*link, cmd({1, 0x16}));
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_NE(byte(sink.reports[0], 1), 0x16);
}

TEST(SimulatedBaseStation, VotesOnlyWhileVotingIsOpen)
{
    SimulatedBaseStation sim;
    Sink sink;
    auto link = sim.open(sim.enumerate()[0], sink);
    EXPECT_EQ(sim.execute("vote 0x123456 B"), "error: voting is closed");
    write(*link, cmd({1, 0x11}));
    EXPECT_EQ(sim.execute("vote 0x123456 B"), "ok vote B from 123456 taken, 1 waiting for the program");
    EXPECT_EQ(sim.execute("class 30 random"), "ok 30 votes taken, 31 waiting for the program");
    EXPECT_EQ(sim.model().pendingVotes(), 31);
    sink.reports.clear();
    write(*link, cmd({1, 0x17, 1, 0, 4}));
    EXPECT_EQ(sim.model().pendingVotes(), 0);
    // echo, then packed reports of at most 12 multiple-choice records each
    ASSERT_EQ(sink.reports.size(), 1u + 3u);
    EXPECT_EQ(byte(sink.reports[1], 1), 0x30);
    EXPECT_EQ(byte(sink.reports[1], 3), 4 + 12 * 5);
    EXPECT_EQ(byte(sink.reports[1], 4), 0x82);
}

// Every vote command says what the base did: refused while voting is closed, refused when no
// remote could send the answer in the poll's answer mode (the base would drop it unseen), and
// counted when taken.
TEST(SimulatedBaseStation, VoteCommandsSayWhatTheBaseDid)
{
    SimulatedBaseStation sim;
    Sink sink;
    auto link = sim.open(sim.enumerate()[0], sink);
    for (const char *line : {"class 30 random", "class 5 B", "burst 5", "vote 0x123456 A"})
        EXPECT_EQ(sim.execute(line), "error: voting is closed") << line;
    EXPECT_EQ(sim.model().pendingVotes(), 0);
    EXPECT_EQ(sink.reports.size(), 0u);

    write(*link, cmd({1, 0x11})); // voting open, multiple choice
    struct Case { const char *line; const char *answer; };
    const Case cases[] = {
        {"vote 0x123456 Z", "error: a remote cannot send \"Z\" in this answer mode (it takes A to E or L)"},
        {"vote 0x123456 AB", "error: a remote cannot send \"AB\" in this answer mode (it takes A to E or L)"},
        {"vote 0x123456 7", "error: a remote cannot send \"7\" in this answer mode (it takes A to E or L)"},
        {"class 3 Z", "error: a remote cannot send \"Z\" in this answer mode (it takes A to E or L)"},
        {"instructor A", "error: no instructor remote set (type its ID, e.g. 00ABCD66, in Vottle's My Settings, General, "
                         "\"Instructor's Remote ID:\", Set for Course; the base takes it at the next Start Session)"},
        {"vote 0x123456 e", "ok vote e from 123456 taken, 1 waiting for the program"},
        {"class 3 C", "ok 3 votes taken, 4 waiting for the program"},
        {"burst 5", "ok 5 votes sent to the program unasked, in 1 report"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sim.execute(c.line), c.answer) << c.line;

    write(*link, cmd({1, 0x19, 0x67})); // numeric answers
    EXPECT_TRUE(sim.execute("vote 0x100001 B").startsWith("error: a remote cannot send \"B\""));
    EXPECT_TRUE(sim.execute("vote 0x100001 123456789").startsWith("error: a remote cannot send"));
    EXPECT_TRUE(sim.execute("vote 0x100001 -12.5").startsWith("ok vote -12.5"));
    write(*link, cmd({1, 0x19, 0x68})); // text answers
    EXPECT_TRUE(sim.execute("vote 0x100001 H2O").startsWith("ok vote H2O"));
    EXPECT_TRUE(sim.execute("vote 0x100001 ABCDEFGHIJKLMNOPQ").startsWith("error: a remote cannot send"));
    EXPECT_EQ(sim.model().pendingVotes(), 6);

    // Every vote taken reaches the program.
    sink.reports.clear();
    write(*link, cmd({1, 0x17, 1, 0, 4}));
    EXPECT_EQ(sim.model().pendingVotes(), 0);

    sim.execute("generation older");
    write(*link, cmd({1, 0x19, 0x66}));
    EXPECT_TRUE(sim.execute("vote 0x100001 L").startsWith("error: a remote cannot send \"L\""));
    EXPECT_EQ(sim.execute("unplug"), "ok the base is unplugged");
    EXPECT_EQ(sim.execute("unplug"), "ok the base was unplugged already");
    for (const char *line : {"vote 0x123456 A", "class 3", "burst 2", "raw 02 30"})
        EXPECT_EQ(sim.execute(line), "error: the base is unplugged") << line;
    EXPECT_EQ(sim.execute("fault silent maybe"), "error: fault silent on|off");
}

TEST(SimulatedBaseStation, OlderBaseResendsFromTheRequestedSequence)
{
    SimulatedBaseStation sim;
    Sink sink;
    auto link = sim.open(sim.enumerate()[0], sink);
    sim.execute("generation older");
    write(*link, cmd({1, 0x11}));
    sim.execute("vote 0x000001 A");
    write(*link, cmd({1, 0x17, 1, 0, 4}));
    sim.execute("vote 0x000002 B");
    sink.reports.clear();
    write(*link, cmd({1, 0x17, 1, 0, 4})); // asks again from 0: both reports
    ASSERT_EQ(sink.reports.size(), 4u);   // echo, 02 17, two vote reports
    EXPECT_EQ(byte(sink.reports[2], 4), 0);
    EXPECT_EQ(byte(sink.reports[2], 2), 1); // more follow
    EXPECT_EQ(byte(sink.reports[3], 4), 1);
    EXPECT_EQ(byte(sink.reports[3], 5), 2);
}

TEST(SimulatedBaseStation, ControlLanguageRejectsBadInput)
{
    SimulatedBaseStation sim;
    for (const char *line : {"", "vote", "vote zz A", "vote 0x1234567 A", "class -3", "generation future",
                             "firmware x", "fault nosuch 3", "bogus"})
        EXPECT_TRUE(sim.execute(line).startsWith("error")) << line;
    EXPECT_TRUE(sim.execute("status").startsWith("ok attached=yes generation=newer"));
}

#include "framework/core/Clock.h"

TEST(SimulatedBaseStation, ScriptsRunOnTheFrameworkClock)
{
    fw::ScopedVirtualClock clock;
    SimulatedBaseStation sim;
    Sink sink;
    auto link = sim.open(sim.enumerate()[0], sink);
    write(*link, cmd({1, 0x11}));
    const QStringList answers = sim.runScript("# a small class\n"
                                              "vote 0x000010 A\n"
                                              "after 1000 class 5 B\n"
                                              "after 2000 unplug\n");
    ASSERT_EQ(answers.size(), 3);
    EXPECT_TRUE(answers[0].startsWith("ok vote A"));
    EXPECT_EQ(answers[1], "ok scheduled");
    EXPECT_EQ(answers[2], "ok scheduled");
    EXPECT_EQ(sim.model().pendingVotes(), 1);
    clock.advance(1500);
    EXPECT_EQ(sim.model().pendingVotes(), 6);
    EXPECT_TRUE(sim.attached());
    clock.advance(1000);
    EXPECT_FALSE(sim.attached());
}

TEST(SimulatedBaseStation, WaitingCommandsAndTracesAreBounded)
{
    fw::ScopedVirtualClock clock;
    SimulatedBaseStation sim;
    for (std::size_t i = 0; i < SimulatedBaseStation::kMaxScheduled; ++i)
        ASSERT_EQ(sim.execute("after 10 status"), "ok scheduled");
    EXPECT_TRUE(sim.execute("after 10 status").startsWith("error"));
    clock.advance(20); // they ran: room again
    EXPECT_EQ(sim.scheduledCount(), 0u);
    EXPECT_EQ(sim.execute("after 10 after 10 unplug"), "ok scheduled"); // one scheduling another
    clock.advance(15);
    EXPECT_EQ(sim.scheduledCount(), 1u);
    clock.advance(15);
    EXPECT_FALSE(sim.attached());

    sim.plug();
    for (std::size_t i = 0; i < SimulatedBaseStation::kTraceLimit + 10; ++i)
        sim.injectReport(cmd({2, 0x30}));
    EXPECT_LE(sim.reports().size(), SimulatedBaseStation::kTraceLimit);
    EXPECT_GE(sim.reports().size(), SimulatedBaseStation::kTraceLimit / 2);
}
