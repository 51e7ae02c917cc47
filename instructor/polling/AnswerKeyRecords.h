#pragma once
// The instructor program's answer key in memory: one row per question of a self-paced test's
// key, filled by the key's readers and its editor. (The session model's own rows carry whole
// points and a removal mark for the gradebook; these keep the points as read.)
#include <QString>

#include <cstdint>
#include <vector>

namespace instructor {

struct AnswerRow
{
    std::int32_t AnswerNumber = 0; // the question number of the key's line
    double AnswerPoints = 0;       // the question's points
    QString AnswerText;            // the correct answer, trimmed
    std::int32_t id = 0;           // left at 0 by the readers
};

struct AnswerKey
{
    std::vector<AnswerRow> Answers; // one per question line, in file order
};

} // namespace instructor
