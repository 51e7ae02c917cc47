#pragma once
// The grade grid's content: one row per participant (registered students in label order,
// then unregistered remotes by ID), its label, average, total and one cell per loaded
// session, every score from the score cache. Both lists of the main window show this one
// model, so they always pair the same participant's cells by row; sorting orders the model
// once, with a strict weak order (the column's value, ties by participant ID).
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace gradebook {

struct GradebookContext;
class Sessions;

struct GridRow
{
    QString id;            // the row tag: a student ID, or a remote ID beginning with "#"
    QStringList cells;     // label, average, total, then one cell per session
    bool unregistered = false;
    bool tookPart = false; // answered in at least one loaded session (a score, not "Ab")
};

struct GridModel
{
    QStringList headings;  // "Name" or "ID", "Average", "Total", then the session headings
    std::vector<GridRow> rows;
    QStringList sortedStudentID; // the registered participants in row order
    QStringList unRegisteredIDs; // the unregistered remotes in row order
    int sessionCount = 0;
};

namespace GradeGrid {

inline constexpr int iAverage = 1;
inline constexpr int iTotal = 2;

// The text that labels an ID's row: with displayID cleared the roster's "last, first"; with
// it set, for a remote the student ID it is registered to; the ID itself whenever that is
// empty or ",".
QString listDisplayForID(const GradebookContext &context, const QString &id, bool displayID);

// The whole grid of the loaded course. perRow runs once per participant (progress, yield).
GridModel build(Sessions &sessions, bool displayID, const std::function<void(const QString &task, int row, int rows)> &perRow = {});

// "Class Average : " and the mean of the totals of the participants who answered in at least
// one session ("0.00" with none): the base of the reports' session averages, so a student who
// answered and scored 0 counts and one who never answered does not.
QString classAverage(const GridModel &model);

// A cell read as a number for sorting: every "%" removed, then the number the text begins
// with ("Ab" reads 0).
double cellValue(const QString &text);

// Orders the rows by the column (0: the label text without regard to case; any other: the
// value), ties by participant ID; direction 1 ascending, -1 descending.
void sortRows(std::vector<GridRow> &rows, int column, int direction);

} // namespace GradeGrid

} // namespace gradebook
