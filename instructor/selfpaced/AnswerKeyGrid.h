#pragma once
// The answer key editor's grid and key without widgets: the cells as the teacher sees them
// (question number, correct answer, points), the key they are saved from, the key filter,
// the count of questions, row moves, the completeness check and the answer-key file.
//
// The grid is the truth: before a check or a write the grid is taken into the key, so rows
// removed by lowering the count are not written and rows added by raising it carry the
// points their cells show.
#include "common/session/SelfPaced.h"

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QString>

#include <optional>
#include <vector>

namespace instructor {

class AnswerKeyGrid
{
public:
    enum Column { QuestionColumn = 0, AnswerColumn = 1, PointsColumn = 2 };
    struct Row
    {
        QString question, answer, points;
    };

    std::vector<Row> rows;
    session::KeyLines Version;
    std::optional<fw::FolderItem> keyfile;
    QString countText = QStringLiteral("10"); // txtNumOfQuestions
    QString lastvalue;                        // the points cell's text before the last key

    static constexpr int kMaxQuestions = 99; // what the count field and its arrows reach
    static constexpr int kMaxCount = 200;     // the largest count the field's Return applies
    static const QString kPointsTooHigh;
    static const QString kEmptyKey;
    static const QString kIncompleteKey;
    static const QString kInvalidFile;

    // True for a key or character that may not stand in a cell: the 26 punctuation characters
    // (the whole text trimmed), or a text that begins with a double quote. The help key is
    // the window's business; "È" is a character like any other.
    static bool isForbidden(const QString &key);
    static QString withoutForbidden(const QString &text);

    // A new key of `count` empty questions, numbered from 1, each worth `points` (> 0) or none.
    void newKey(int count, double points);

    // Reads an answer-key file by the editor's row rule. Empty when loaded; else the message
    // to show (none for a file without a line: the empty text and false).
    bool load(const fw::FolderItem &file, QString *message);

    // A cell's new text: forbidden characters removed, the key's answer grown to the row and
    // the cell stored. A points value above 100 brings back lastvalue; the result is then the
    // message to show.
    QString setCell(int row, int column, const QString &text);

    // The selected row moved one place; false when it cannot move. The row keeps its answer
    // and points; the question column is renumbered from 1.
    bool moveUp(int &selected);
    bool moveDown(int &selected);

    // The count field's number (10 when it is no number).
    int count() const;
    // Rows added (with the points) or removed at the end to match the count field, then all
    // numbered from 1; the field's text is trimmed. A count that is empty, 0, not all digits
    // or above kMaxCount is not applied: the field shows the row count and false is given.
    bool matchCountToRows(double points);
    void countUp(double points);
    void countDown(double points);

    // The grid into the key: one answer per row, numbered by the question cell (its position
    // when that is no number), points from the points cell.
    void takeGridIntoVersion();
    // Empty when the key may be saved; else the message.
    QString verify();
    // The file's text: the header and one line per answered row.
    static QString fileText(const session::KeyLines &key);
    // Takes the grid into the key and replaces keyfile atomically; a failure keeps the old file.
    fw::IoStatus write();

private:
    void renumber();
    static QString pointsText(double points);
};

} // namespace instructor
