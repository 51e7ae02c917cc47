#pragma once
// A course in a temporary folder with an instructor context over it (settings and
// registrations in memory), polls whose participants answer in the order given, and a
// compact view of the bins they end with.
#include "instructor/results/Aggregation.h"

#include "instructor/session/tests/LectureTestSupport.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace aggregationtest {

class AggregationFixture : public lecturetest::LectureFixture
{
protected:
    // A poll of the type ("AN", "NU", "MC" or "") whose remotes 1, 2, ... gave the answers.
    instructor::PollData &poll(const QString &type, const QStringList &answers)
    {
        polls.push_back(std::make_unique<instructor::PollData>(
            context, type.isEmpty() ? QStringLiteral("Q") : QStringLiteral("Q|") + type, QString()));
        instructor::PollData &p = *polls.back();
        for (int k = 0; k < answers.size(); ++k)
            p.recordVote(answers.at(k), QString::number(k + 1), 1, 1, 0);
        return p;
    }

    instructor::results::AggregationEnvironment env(bool running = false)
    {
        context.blnPollStart = running;
        return instructor::results::AggregationEnvironment::of(context);
    }

    // "value:count:percentage" per bin, a "*" after a correct bin.
    static QStringList view(const instructor::PollData &p)
    {
        QStringList out;
        for (const instructor::PollingAggregates &bin : p.PollingAggregatesA)
            out.append(QStringLiteral("%1:%2:%3%4")
                           .arg(bin.VoteValue)
                           .arg(bin.Count)
                           .arg(bin.Percentage)
                           .arg(bin.boolCorrect ? QStringLiteral("*") : QString()));
        return out;
    }

    // The same, in text order: for bins of equal count, whose order is not defined.
    static QStringList sorted(QStringList bins)
    {
        bins.sort();
        return bins;
    }

    std::vector<std::unique_ptr<instructor::PollData>> polls;
};

} // namespace aggregationtest
