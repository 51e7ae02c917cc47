/*
 * Computes the grade table as plain data, apart from any window. build() splits the participants
 * into registered and unregistered, orders both groups, gathers every score into one flat table
 * and turns that into rows of text. sortRows() and classAverage() then work on the finished rows
 * and read numbers back out of the cell texts, so they see values rounded to two decimals. Cell
 * positions are shared by all of them: label, average, total, then the sessions in order.
 */
#include "gradebook/summary/GradeGrid.h"

#include "gradebook/course/GradebookContext.h"
#include "gradebook/course/ScoreCache.h"
#include "gradebook/course/Sessions.h"

#include "common/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <optional>

namespace gradebook::GradeGrid {

namespace {

const QString kMask = QStringLiteral("0.00");

// Text order without regard to case, ties broken by the exact text so the order is total.
bool textBefore(const QString &a, const QString &b)
{
    // "Lee" and "lee" compare equal here, and the exact text then puts "Lee" first.
    const int c = fw::compare(a, b);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

QString listDisplayForID(const GradebookContext &context, const QString &id, bool displayID)
{
    QString label;
    if (!displayID) {
        label = fw::trim(fw::trim(context.studentLastName(id)) + QStringLiteral(", ") + fw::trim(context.studentFirstName(id)));
    } else if (id.startsWith(QLatin1Char('#'))) {
        // Only remotes are looked up in this mode. A student ID leaves the label empty and so
        // comes back as itself below.
        label = fw::trim(context.studentForRemote(id));
    }
    if (label.isEmpty() || label == QLatin1String(","))
        return id;
    return label;
}

GridModel build(Sessions &sessions, bool displayID, const std::function<void(const QString &, int, int)> &perRow)
{
    GradebookContext &context = sessions.context();
    GridModel model;

    // Participants: registered students by label (or ID), then the unregistered remotes.
    QStringList ids = sessions.participants;
    // Without recorded participants the whole roster is listed.
    if (ids.isEmpty())
        ids = context.rosterStudentIDs();
    struct Named
    {
        QString id;
        QString label;
    };
    std::vector<Named> students;
    for (const QString &id : ids) {
        // Asks for the name label whatever displayID says, so switching the display never moves a
        // participant between the two groups. A remote without a name comes back as its own "#" ID
        // and counts as unregistered.
        const QString label = listDisplayForID(context, id, false);
        if (label.startsWith(QLatin1Char('#')))
            model.unRegisteredIDs.append(label);
        else
            students.push_back({id, label});
        context.yield();
    }
    // Two students with the same name are ordered by ID. std::sort needs a consistent strict
    // order, so a new criterion must keep a tie-break of this kind.
    std::sort(students.begin(), students.end(), [displayID](const Named &a, const Named &b) {
        if (!displayID && fw::compare(a.label, b.label) != 0)
            return textBefore(a.label, b.label);
        return textBefore(a.id, b.id);
    });
    for (const Named &s : students)
        model.sortedStudentID.append(s.id);
    std::sort(model.unRegisteredIDs.begin(), model.unRegisteredIDs.end(), textBefore);

    const int n = sessions.sessionCount(true);
    model.sessionCount = n;
    model.headings = {displayID ? QStringLiteral("ID") : QStringLiteral("Name"), QStringLiteral("Average"),
                      QStringLiteral("Total")};
    std::vector<Lecture *> lectures;
    // A session that yields no lecture keeps its place as a null entry: its heading becomes "NA"
    // and its cells "Ab". Dropping it would shift later scores under the wrong headings.
    for (int i = 0; i < n; ++i) {
        Lecture *lecture = sessions.session(i);
        lectures.push_back(lecture);
        QString heading = lecture ? fw::trim(sessions.displayName(*lecture, false)) : QString();
        model.headings.append(heading.isEmpty() ? QStringLiteral("NA") : heading);
    }

    ScoreCache &scores = sessions.scores();
    // Each session's scores found once for every row.
    std::vector<std::optional<ScoreCache::SessionColumn>> columns;
    columns.reserve(lectures.size());
    for (Lecture *lecture : lectures)
        columns.push_back(lecture ? std::optional(scores.column(*lecture)) : std::nullopt);
    // A grid holds few distinct scores: each one's text is made once.
    QHash<quint64, QString> texts;
    // Keyed by the exact bits, so no two different values share an entry, even if they round to
    // the same text. The text is returned by value because a later insert may move the table's
    // contents.
    const auto text = [&texts](double value) {
        const quint64 bits = std::bit_cast<quint64>(value);
        const auto found = texts.constFind(bits);
        if (found != texts.constEnd())
            return *found;
        return *texts.insert(bits, fw::format(value, kMask));
    };
    const QString absent = QStringLiteral("Ab");
    // Every row's score in every session, asked session by session: one session's scores are
    // then looked up for all rows while they are at hand, however many sessions the course
    // holds. (Each score is asked once, and the last one asked is the last row's in the
    // last session, as a row-by-row walk leaves it.)
    const int registered = int(model.sortedStudentID.size());
    const int unregistered = int(model.unRegisteredIDs.size());
    const size_t rowCount = size_t(registered) + size_t(unregistered);
    // Joins both ID lists into one row number: with 30 registered students, row 32 is the
    // unregistered remote at index 2. It returns references into the model, so the lists must not
    // change while rows are built.
    const auto rowID = [&](size_t j) -> const QString & {
        return j < size_t(registered) ? model.sortedStudentID.at(qsizetype(j))
                                      : model.unRegisteredIDs.at(qsizetype(j) - registered);
    };
    // The case-blind key is made once per row and reused for every session.
    std::vector<fw::CaseBlindText> keys;
    keys.reserve(rowCount);
    for (size_t j = 0; j < rowCount; ++j)
        keys.push_back(fw::caseBlindKey(rowID(j)));
    const size_t columnCount = columns.size();
    // One block, row after row: with 4 sessions, row 2 and session 1 meet at 2 * 4 + 1 = 9. The
    // initial -1 means no score and stays for a session without a lecture.
    std::vector<double> values(rowCount * columnCount, -1);
    for (size_t c = 0; c < columnCount; ++c) {
        if (!columns[c])
            continue;
        for (size_t j = 0; j < rowCount; ++j)
            values[j * columnCount + c] = columns[c]->score(keys[j].text, keys[j]);
    }
    // Inside this lambda, unregistered is the row's flag and scores its slice of the table; both
    // hide outer variables of the same name.
    const auto addRow = [&](size_t j, bool unregistered) {
        GridRow row;
        row.id = rowID(j);
        row.unregistered = unregistered;
        // The term total is the sum of the row's positive session scores, in session order
        // (ScoreCache::termTotal).
        const double *scores = values.data() + j * columnCount;
        // Scores 2, 0, -1 and 3 give a total of 5 and an average of 1.25: the divisor is the
        // number of sessions, not of those answered. A 0 counts as taking part, a negative value
        // does not.
        double total = 0;
        for (size_t c = 0; c < columnCount; ++c) {
            const double s = scores[c];
            if (s >= 0)
                row.tookPart = true;
            if (s > 0)
                total += s;
        }
        const double average = n > 0 ? total / n : 0;
        row.cells.reserve(3 + qsizetype(columnCount));
        row.cells.append(listDisplayForID(context, row.id, displayID));
        row.cells.append(text(average));
        row.cells.append(text(total));
        for (size_t c = 0; c < columnCount; ++c)
            row.cells.append(scores[c] < 0 ? absent : text(scores[c]));
        model.rows.push_back(std::move(row));
    };
    model.rows.reserve(rowCount);
    // The callback runs before its row is built and counts from 1; the second loop starts again at
    // 1 with its own row count.
    for (int j = 0; j < registered; ++j) {
        if (perRow)
            perRow(QStringLiteral("Processing Session Data..."), j + 1, registered);
        addRow(size_t(j), false);
    }
    for (int j = 0; j < unregistered; ++j) {
        if (perRow)
            perRow(QStringLiteral("Adding unregistered remotes..."), j + 1, unregistered);
        addRow(size_t(registered) + size_t(j), true);
    }
    return model;
}

QString classAverage(const GridModel &model)
{
    double sum = 0;
    int count = 0;
    for (const GridRow &row : model.rows) {
        if (!row.tookPart)
            continue;
        // Totals of 4.00 and 0.00 from two who took part, plus one who did not, give 4 / 2 = 2.00.
        sum += fw::val(row.cells.value(iTotal));
        ++count;
    }
    return QStringLiteral("Class Average : ") + (count >= 1 ? fw::format(sum / count, kMask) : QStringLiteral("0.00"));
}

double cellValue(const QString &text) { return fw::val(QString(text).remove(QLatin1Char('%'))); }

// Only the rows move; the model's two ID lists keep the order build() gave them. A direction of 0
// sorts ascending.
void sortRows(std::vector<GridRow> &rows, int column, int direction)
{
    const int dir = direction < 0 ? -1 : 1;
    std::stable_sort(rows.begin(), rows.end(), [column, dir](const GridRow &a, const GridRow &b) {
        int c = 0;
        if (column == 0) {
            c = fw::compare(a.cells.value(0), b.cells.value(0));
        } else {
            // "Ab" reads as 0 and so ties with "0.00". value() gives an empty text for a column
            // the row lacks, so an unknown column leaves the order to the IDs.
            const double va = cellValue(a.cells.value(column));
            const double vb = cellValue(b.cells.value(column));
            c = va < vb ? -1 : (va > vb ? 1 : 0);
        }
        // Ties turn round with the direction too, so for distinct IDs a descending sort is the
        // exact mirror of the ascending one.
        if (c == 0)
            return dir > 0 ? textBefore(a.id, b.id) : textBefore(b.id, a.id);
        return dir * c < 0;
    });
}

} // namespace gradebook::GradeGrid
