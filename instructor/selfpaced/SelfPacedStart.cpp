/*
 * Checks the settings window's choices one after another and either prepares the context's test or
 * returns the message of the first check that fails. startSelfPaced settles the key or question
 * count, then the time limit, then the base, writing accepted values into the test as it goes. The
 * final question count must be known before the base is asked whether it takes it. Polling does
 * not begin here: success only raises flags and lists the key file.
 */
#include "instructor/selfpaced/SelfPacedStart.h"

#include "instructor/selfpaced/SelfPacedTest.h"
#include "instructor/session/InstructorContext.h"

#include "framework/core/Date.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <cmath>

namespace instructor {

namespace {

const QString kNoKeyFile = QStringLiteral("Please choose an answer key to use.");
const QString kInvalidKey = QStringLiteral("The file chosen as an answer key is invalid.  Please choose a valid file.");
const QString kBadCount = QStringLiteral("Please enter a numeric value greater than zero in the Number of Questions field.");
const QString kNoTime = QStringLiteral("Please enter a value in Hours and/or Minutes field(s).");
const QString kTooLong = QStringLiteral("The limit on time is 3 hours, please adjust accordingly.");
const QString kStopPassed = QStringLiteral("You must choose a stop time that is later than the current time.");
const QString kBlankKey = QStringLiteral("The answer key is blank, cannot start Self Paced Polling");
const QString kOldFirmware = QStringLiteral(
    "This feature requires a newer version of the base firmware and cannot be used until you upgrade. Contact your "
    "campus admin to get your base firmware upgraded.");
const QString kNoBase = QStringLiteral("No base station could be found, so self-paced polling cannot start.");

} // namespace

std::pair<int, int> stopTimeFromText(const QString &text)
{
    // p: the colon's position counted from 1, 0 without one.
    const qsizetype p = text.indexOf(QLatin1Char(':')) + 1;
    int hour = p > 0 ? int(fw::toInt32(fw::val(text.left(p - 1)))) : 0;
    const int minute = int(fw::toInt32(fw::val(text.mid(p, 2))));
    // With "2:30 PM" the colon gives p = 2, so the hour is 2 and the minute 30, and PM makes it
    // 14:30. Hour 12 stays 12 with PM and becomes 0 with AM.
    if (text.contains(QStringLiteral("PM"), Qt::CaseInsensitive) && hour < 12)
        hour += 12;
    else if (text.contains(QStringLiteral("AM"), Qt::CaseInsensitive) && hour == 12)
        hour = 0;
    return {hour, minute};
}

QString startSelfPaced(InstructorContext &app, const SelfPacedChoices &c, const SelfPacedStartServices &s)
{
    if (!app.SelfPacedObject)
        app.SelfPacedObject = std::make_unique<session::SelfPaced>();
    session::SelfPaced &test = *app.SelfPacedObject;
    // The key file read here joins the program's list of keys only once every check has
    // passed: a start refused and tried again lists it once.
    std::vector<fw::FolderItem> keyRead;

    if (c.key == SelfPacedChoices::Key::Have) {
        test.QuestionList = std::any(); // a new, empty question list: nothing reads it
        if (!c.file)
            return kNoKeyFile;
        if (!loadTestAnswerKey(test, *c.file, keyRead))
            return kInvalidKey;
    } else if (c.key == SelfPacedChoices::Key::None) {
        const QString count = fw::trim(c.numQuestions);
        if (!fw::isNumeric(count) || fw::val(count) <= 0)
            return kBadCount;
        // A test without a key keeps no key of an earlier start.
        test.Key.reset();
        test.blnHasKey = false;
    }

    app.blnSelfPacedCountDown = false;
    switch (c.time) {
    case SelfPacedChoices::Time::For: {
        app.blnSelfPacedCountDown = true;
        const bool hoursNumeric = fw::isNumeric(fw::trim(c.hours));
        const bool minutesNumeric = fw::isNumeric(fw::trim(c.minutes));
        if (!hoursNumeric && !minutesNumeric)
            return kNoTime;
        // One numeric field is enough; the other then adds nothing. 1 hour and 30 minutes give
        // 3600 + 1800 = 5400 seconds, and exactly 3 hours (10800) still passes.
        double seconds = 0;
        if (hoursNumeric)
            seconds += fw::val(fw::trim(c.hours)) * 3600;
        if (minutesNumeric)
            seconds += fw::val(fw::trim(c.minutes)) * 60;
        if (seconds > 10800)
            return kTooLong;
        // 0 hours and 0 minutes pass the checks above and get 100 seconds.
        test.TimeAsSeconds = seconds > 0 ? std::int32_t(seconds) : 100;
        break;
    }
    case SelfPacedChoices::Time::StopAt: {
        app.blnSelfPacedCountDown = true;
        const fw::Date now = fw::Date::now();
        // Copied from now, so the date stays today: at 23:50 a stop time of 12:10 AM lies in the
        // past and is refused.
        fw::Date stop = now;
        const auto [hour, minute] = stopTimeFromText(c.stopAt);
        stop.setHour(std::clamp(hour, 0, 23));
        stop.setMinute(std::clamp(minute, 0, 59));
        double limit = std::trunc(stop.totalSeconds() - now.totalSeconds());
        if (limit < 0)
            return kStopPassed;
        // Naming the current minute gives a difference of 0, because the seconds were copied too;
        // that becomes 60 seconds.
        if (limit < 10)
            limit = 60;
        test.TimeAsSeconds = std::int32_t(limit);
        break;
    }
    case SelfPacedChoices::Time::NoLimit:
        test.TimeAsSeconds = -1;
        break;
    }

    if (c.key == SelfPacedChoices::Key::Have) {
        // A file that could not be read was refused earlier, so this catches a valid key without
        // rows. It comes after the time checks, whose messages therefore win.
        if (!test.Key || test.Key->Answers.empty())
            return kBlankKey;
        test.NumberofQuestions = std::int32_t(std::min<size_t>(test.Key->Answers.size(), INT32_MAX));
    } else {
        test.NumberofQuestions = fw::toInt32(fw::val(fw::trim(c.numQuestions)));
    }
    // The base takes the count in one byte: refused here, before any poll exists.
    if (s.refuseQuestionCount)
        if (std::optional<QString> refusal = s.refuseQuestionCount(test.NumberofQuestions))
            return *refusal;

    app.blnBaseUpgradeMessageHasDisplayed = true;
    // The running flag is up while setBaseFrequency works, so code reached from it sees a
    // self-paced start. It is lowered before either refusal below can return.
    app.blnSelfPacedRunning = true;
    bool baseFound = true;
    if (!app.blnFreqChanged && !app.RunBaseless)
        baseFound = s.setBaseFrequency ? s.setBaseFrequency() : false;
    app.blnSelfPacedRunning = false;
    if (!baseFound)
        return kNoBase;
    // Set before the firmware check, so another attempt after that refusal does not set the
    // frequency again.
    app.blnFreqChanged = true;
    if (!app.RunBaseless && app.BASEVERSION < 68)
        return kOldFirmware;

    // From here on nothing can refuse the start, so an open chart is closed only for a test that
    // goes ahead.
    if (s.resultsChartOpen && s.resultsChartOpen() && s.closeResultsChart)
        s.closeResultsChart();
    test.blnStartAsSoonAsPossible = true;
    app.blnSelfPacedRunning = true;
    if (s.answerKeyFiles)
        s.answerKeyFiles->insert(s.answerKeyFiles->end(), keyRead.begin(), keyRead.end());
    return {};
}

} // namespace instructor
