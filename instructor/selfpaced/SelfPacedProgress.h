#pragma once
// The figures of the self-paced progress window, without widgets: one row per remote that has
// voted in the session (in the order of its first vote) with its score and completion, and the
// class averages. The test's questions are the session's first polls, as many as bear the key
// of the session's last poll; question q is compared with the key's row q.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace session {
class SelfPaced;
}

namespace instructor {

class Lecture;

struct ProgressRow
{
    QString username; // the student ID, or the remote ID of an unregistered remote
    QString name;     // "Last, First ..." from the roster, or empty
    QString score;    // "67%", or "NA" for a test without a key
    QString complete; // "100%"
};

struct ProgressFigures
{
    std::vector<ProgressRow> rows;
    // The labels' texts; none when there are no rows (the labels then keep theirs).
    std::optional<QString> classAverage;
    std::optional<QString> averageComplete;
};

struct ProgressLookups
{
    std::function<QString(const QString &remote)> studentForRemote; // empty when unregistered
    std::function<QString(const QString &student)> studentName;     // "First Last", or empty
};

// A share of the questions as the window writes it: a whole percentage, halves up, with "%".
QString percentText(int count, int questions);

ProgressFigures scoreProgress(const Lecture &session, const session::SelfPaced *test, const ProgressLookups &lookups);

} // namespace instructor
