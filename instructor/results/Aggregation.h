#pragma once
// Answer aggregation: the result bins (PollingAggregatesA) of a poll, built from the
// participants' latest answers.
//
//  - CalculateAggregates: one bin per answer text, compared on its first significant
//    characters without regard to case (multiple-choice and alphanumeric polls; the base
//    display uses it for every poll).
//  - CalculateAggregatesNumeric: one bin per value at the poll's significant digits, with
//    exponent and power forms ("categorized").
//  - CalculateAggregatesNumericDistributed (and its range-label form ...Distributed1):
//    equal ranges after trimming 5 % at each end, with mean and standard deviation.
//  - CalculateAggregatesNumericVertical: one bin per value at fixed decimal places, the
//    exponent as typed.
//
// Each run starts from nothing and reads the answers once; every answer text is outside
// input, and no text makes a run slower than n log n in the number of answers. The runs do
// not yield: callers keep a second run from starting with the context's bUpdatingAggregates.
#include "instructor/session/InstructorContext.h"
#include "instructor/session/PollData.h"

#include <QString>

#include <functional>

namespace instructor::results {

// What a run reads besides the poll record and its course settings.
struct AggregationEnvironment
{
    // A poll is running (the command bar's poll-start flag): the bin limit applies.
    bool pollRunning = false;
    // The student registered to the remote or lent it for the session; "" when none.
    // Unset: no remote is registered.
    std::function<QString(const QString &remote)> studentForRemote;

    // The environment of the program: the context's poll-start flag, and its rule for the
    // student of a voting remote (registered, else lent for the current session).
    static AggregationEnvironment of(const InstructorContext &context);
};

void CalculateAggregates(PollData &poll, const AggregationEnvironment &env);
void CalculateAggregatesNumeric(PollData &poll, const AggregationEnvironment &env);
// Returns "0" when nothing was built, else the label of the top edge of the last range.
QString CalculateAggregatesNumericDistributed(PollData &poll, const AggregationEnvironment &env);
void CalculateAggregatesNumericDistributed1(PollData &poll, const AggregationEnvironment &env);
void CalculateAggregatesNumericVertical(PollData &poll, const AggregationEnvironment &env);

// The label of a range edge: "-0.0e" above 1e9 in magnitude, whole from 100, else up to
// two decimals without trailing zeros.
QString distributedEdgeLabel(double x);

// Fills the context's aggregation calls (calculateAggregates, calculateAggregatesNumeric)
// for the program; each run reads the context's poll-start flag afresh.
void installAggregation(InstructorContext &context);

} // namespace instructor::results
