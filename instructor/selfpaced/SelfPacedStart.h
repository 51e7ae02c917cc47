#pragma once
// The checks of the self-paced settings window's Start Polling, without widgets, in their
// fixed order: the answer key or the number of questions, the time limit (a duration of at
// most three hours, or a stop time later today, or none), the base's frequency and firmware.
// A start that passes every check fills the context's test and marks it to start as soon as
// possible; a refusal gives its message and leaves the window open.
#include "framework/io/FolderItem.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace instructor {

struct InstructorContext;

struct SelfPacedChoices
{
    enum class Key { Unset, None, Have };
    enum class Time { For, StopAt, NoLimit };
    Key key = Key::None;
    QString numQuestions; // txtNumQuestions
    Time time = Time::NoLimit;
    QString hours, minutes, stopAt;
    std::optional<fw::FolderItem> file; // fQL: the chosen answer-key file
};

struct SelfPacedStartServices
{
    // Obtains the base (reporting a lost one) and sets its frequency; false when no base
    // could be had.
    std::function<bool()> setBaseFrequency;
    // The base link's refusal of a test of that many questions (the base counts them in one
    // byte), or nothing.
    std::function<std::optional<QString>(int questions)> refuseQuestionCount;
    std::function<void()> closeResultsChart; // called only while it is open
    std::function<bool()> resultsChartOpen;
    std::vector<fw::FolderItem> *answerKeyFiles = nullptr; // the context's answerkey
};

// The clock time of a stop-time text: the hour before the first ":", the minute in the two
// characters after it (the first two without a colon, the hour then 0), "PM"/"AM" (any case)
// moving the hour.
std::pair<int, int> stopTimeFromText(const QString &text);

// Start Polling. Empty when the test was prepared; otherwise the message to show.
QString startSelfPaced(InstructorContext &context, const SelfPacedChoices &choices,
                       const SelfPacedStartServices &services);

} // namespace instructor
