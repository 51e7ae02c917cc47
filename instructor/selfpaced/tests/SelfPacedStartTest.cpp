// Start Polling's checks in their order, on the virtual clock.
#include "instructor/selfpaced/SelfPacedStart.h"

#include "common/session/SelfPaced.h"
#include "framework/core/Clock.h"
#include "instructor/session/tests/LectureTestSupport.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using Choices = instructor::SelfPacedChoices;

// The fixture calls startSelfPaced with a fake base and a key file list of its own. Tests steer
// the base through baseFound and BASEVERSION, and read the effects from frequencies, keyFiles and
// the context.
class SelfPacedStartTest : public lecturetest::LectureFixture
{
protected:
    SelfPacedStartTest() : clock(fw::VirtualClock::defaultStartMicroseconds, fw::VirtualClock::defaultStartSeconds + 3630)
    {
        // 2024-01-15 10:00:30
        context.BASEVERSION = 87;
        // The lambda reads baseFound at the time of the call, so a test can make the base vanish
        // between two starts. The counter shows whether a start asked for the frequency at all.
        services.setBaseFrequency = [this] {
            ++frequencies;
            return baseFound;
        };
        // The services hold only a pointer, so files listed by a start appear directly in the
        // fixture's vector.
        services.answerKeyFiles = &keyFiles;
        // 255 questions pass and 256 are refused. A returned text is the refusal, and nullopt
        // means the count is accepted.
        services.refuseQuestionCount = [](int n) -> std::optional<QString> {
            if (n > 255)
                return QStringLiteral("at most 255");
            return std::nullopt;
        };
    }
    QString start(const Choices &c) { return instructor::startSelfPaced(context, c, services); }
    static Choices keyless(const char *count = "5")
    {
        Choices c;
        c.key = Choices::Key::None;
        c.numQuestions = QString::fromLatin1(count);
        return c;
    }
    // Built on keyless, so the five questions are valid and only the time limit can cause a
    // refusal.
    static Choices timed(const char *hours, const char *minutes)
    {
        Choices c = keyless();
        c.time = Choices::Time::For;
        c.hours = QString::fromLatin1(hours);
        c.minutes = QString::fromLatin1(minutes);
        return c;
    }
    static Choices stopAt(const char *text)
    {
        Choices c = keyless();
        c.time = Choices::Time::StopAt;
        c.stopAt = QString::fromLatin1(text);
        return c;
    }

    fw::ScopedVirtualClock clock;
    instructor::SelfPacedStartServices services;
    std::vector<fw::FolderItem> keyFiles;
    int frequencies = 0;
    bool baseFound = true;
};

TEST(SelfPacedStopTime, TwelveAndTwentyFourHourTexts)
{
    // 12 AM becomes hour 0 and 12 PM stays 12, while other PM hours gain 12, as 9:05 PM gives
    // 21:05. Minutes are read as a number, so "7:5" is five past seven.
    const std::tuple<const char *, int, int> cases[] = {
        {"9:05 PM", 21, 5}, {"12:30 am", 0, 30}, {"12:10 PM", 12, 10}, {"14:20", 14, 20}, {"1420", 0, 14}, {"7:5", 7, 5}};
    for (const auto &[text, hour, minute] : cases)
        EXPECT_EQ(instructor::stopTimeFromText(QString::fromLatin1(text)), std::make_pair(hour, minute)) << text;
}

TEST_F(SelfPacedStartTest, TimeLimitsInTheirForms)
{
    // The last number is the expected limit in seconds, with -1 for no limit. Three hours is 10800
    // and still allowed, but one more minute is refused. That ceiling applies to a duration only:
    // stopping at 4:30 PM is 6.5 hours after 10:00, or 23400 seconds.
    const std::tuple<Choices, const char *, int> cases[] = {
        {timed("3", "0"), "", 10800},
        {timed("3", "1"), "The limit on time is 3 hours, please adjust accordingly.", 0},
        {timed("9", "99"), "The limit on time is 3 hours, please adjust accordingly.", 0},
        {timed("0", ""), "", 100},
        {timed("", "45"), "", 2700},
        {timed("", ""), "Please enter a value in Hours and/or Minutes field(s).", 0},
        {stopAt("10:00 AM"), "", 60}, // the same minute: under 10 seconds ahead, so 60
        {stopAt("10:01"), "", 60},
        {stopAt("4:30 PM"), "", 23400}, // later today, beyond three hours
        {stopAt("1:00 AM"), "You must choose a stop time that is later than the current time.", 0},
        {stopAt("12:00 AM"), "You must choose a stop time that is later than the current time.", 0},
        {keyless(), "", -1},
    };
    for (const auto &[choices, message, seconds] : cases) {
        // A fresh object for each case keeps the start flag of an earlier success from hiding a
        // refusal that sets it wrongly.
        context.SelfPacedObject.reset();
        EXPECT_EQ(start(choices), QString::fromLatin1(message)) << choices.hours.toStdString() << choices.stopAt.toStdString();
        // The object exists after a refusal too, so its start flag, not its presence, tells
        // whether a test is ready.
        ASSERT_TRUE(context.SelfPacedObject);
        // An empty message stands for a successful start.
        if (!*message) {
            EXPECT_EQ(context.SelfPacedObject->TimeAsSeconds, seconds);
            EXPECT_EQ(context.blnSelfPacedCountDown, seconds != -1);
            EXPECT_TRUE(context.SelfPacedObject->blnStartAsSoonAsPossible);
        } else {
            EXPECT_FALSE(context.SelfPacedObject->blnStartAsSoonAsPossible);
        }
    }
}

// One context is carried through the whole test, so later steps depend on what earlier starts left
// behind: the same SelfPaced object, and a base frequency that is already set.
TEST_F(SelfPacedStartTest, KeysCountsAndTheBaseAreCheckedInOrder)
{
    Choices c;
    c.key = Choices::Key::Have;
    EXPECT_EQ(start(c), "Please choose an answer key to use.");
    // This file lacks the AKCSV first line and is refused as invalid. The next one has that line
    // but no questions, and gets the message for a blank key.
    c.file = fw::FolderItem(dir.write("bad.spp", "QLCSV\n1,A\n"));
    EXPECT_EQ(start(c), "The file chosen as an answer key is invalid.  Please choose a valid file.");
    c.file = fw::FolderItem(dir.write("blank.spp", "\"AKCSV\"\r\n"));
    EXPECT_EQ(start(c), "The answer key is blank, cannot start Self Paced Polling");
    // Emptying the list makes the count below cover only the start that succeeds.
    keyFiles.clear();

    // The .txt name shows that the content decides, not the extension. Its three question lines
    // give NumberofQuestions 3.
    c.file = fw::FolderItem(dir.write("key.txt", "\"AKCSV\"\r\n1,A,1\r\n2,B,1\r\n3,C,2\r\n"));
    EXPECT_EQ(start(c), "");
    // The raw pointer is kept to prove that later starts reuse this object. It stays valid only as
    // long as they do.
    session::SelfPaced *test = context.SelfPacedObject.get();
    EXPECT_EQ(test->NumberofQuestions, 3);
    EXPECT_EQ(keyFiles.size(), 1u) << "the key's file is listed once";
    EXPECT_EQ(frequencies, 1);

    // A keyless start afterwards keeps the same object but drops the earlier key.
    for (const char *bad : {"0", "x", ""})
        EXPECT_EQ(start(keyless(bad)), "Please enter a numeric value greater than zero in the Number of Questions field.");
    EXPECT_EQ(start(keyless("99")), "");
    EXPECT_EQ(context.SelfPacedObject.get(), test);
    EXPECT_EQ(test->NumberofQuestions, 99);
    EXPECT_FALSE(test->Key.has_value());
    EXPECT_FALSE(test->blnHasKey);
    EXPECT_EQ(frequencies, 1) << "the frequency is set once per program run";

    // The flag is cleared by hand after the successful start, so the check further down can show
    // that none of the refused starts set it again.
    test->blnStartAsSoonAsPossible = false;
    EXPECT_EQ(start(keyless("300")), "at most 255");
    // Clearing the flag makes the next start ask for the frequency again. Otherwise the earlier
    // success would skip that step and the missing base would go unnoticed.
    context.blnFreqChanged = false;
    baseFound = false;
    EXPECT_NE(start(keyless("5")), "");
    EXPECT_FALSE(context.blnSelfPacedRunning);
    baseFound = true;
    context.BASEVERSION = 50;
    // Only the first 41 characters are compared, which is exactly the length of the expected text
    // with its trailing space.
    EXPECT_EQ(start(keyless("5")).left(41), "This feature requires a newer version of ");
    EXPECT_FALSE(context.blnSelfPacedRunning);
    // The frequency was set before the firmware refusal, and that refusal does not undo it.
    EXPECT_TRUE(context.blnFreqChanged);
    EXPECT_FALSE(test->blnStartAsSoonAsPossible);

    // BASEVERSION is still 50 here, so the start succeeds only because the firmware check is
    // skipped.
    context.RunBaseless = true; // no base: neither frequency nor firmware matter
    EXPECT_EQ(start(keyless("5")), "");
    EXPECT_TRUE(context.blnSelfPacedRunning);
}

// The key is valid throughout, and each refusal comes from another check. A refused start must
// leave the key file list empty, and the retry must add the file exactly once.
TEST_F(SelfPacedStartTest, AKeyStartRefusedAndTriedAgainListsTheKeyFileOnce)
{
    const fw::FolderItem key(dir.write("key.spp", "\"AKCSV\"\r\n1,A,1\r\n2,B,1\r\n"));
    struct Refusal
    {
        const char *name;
        // A refusal may change the choices it is given, or the fixture's services and context
        // through the captured this.
        std::function<void(Choices &)> refuse; // makes one check fail
    };
    const Refusal refusals[] = {
        {"no time", [](Choices &c) { c.time = Choices::Time::For; }},
        {"over three hours", [](Choices &c) { c.time = Choices::Time::For, c.hours = "4"; }},
        {"the base's count", [this](Choices &) { services.refuseQuestionCount = [](int) { return std::optional<QString>("no"); }; }},
        {"no base", [this](Choices &) { context.blnFreqChanged = false, baseFound = false; }},
        {"old firmware", [this](Choices &) { context.BASEVERSION = 50; }},
    };
    for (const Refusal &r : refusals) {
        keyFiles.clear();
        // One refusal replaces the question count callback, so the services are copied first and
        // restored before the retry. The copy still points to the same keyFiles vector.
        const auto keptServices = services;
        Choices c;
        c.key = Choices::Key::Have;
        c.file = key;
        r.refuse(c);
        EXPECT_NE(start(c), "") << r.name;
        EXPECT_TRUE(keyFiles.empty()) << r.name;
        services = keptServices;
        baseFound = true;
        context.BASEVERSION = 87;
        // New choices drop any time limit set by the refusal, leaving a start that should pass.
        c = Choices();
        c.key = Choices::Key::Have;
        c.file = key;
        EXPECT_EQ(start(c), "") << r.name;
        ASSERT_EQ(keyFiles.size(), 1u) << r.name;
        EXPECT_EQ(keyFiles[0], key) << r.name;
    }
}

} // namespace
