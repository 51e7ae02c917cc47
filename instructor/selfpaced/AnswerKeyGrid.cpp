/*
 * Keeps an answer key as editable text rows and turns it into typed key lines and file text. The
 * grid rows hold what the user sees, and Version holds the parsed numbers, answers and points.
 * Single-cell edits update both, while moves and count steps change the rows and then rebuild
 * Version from them. Checking and writing also rebuild it first, so the rows decide what is saved.
 * Writing needs a file already set in keyfile, which a successful load does.
 */
#include "instructor/selfpaced/AnswerKeyGrid.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <algorithm>

namespace instructor {

const QString AnswerKeyGrid::kPointsTooHigh = QStringLiteral("The maximum points value per question is 100.");
const QString AnswerKeyGrid::kEmptyKey = QStringLiteral("The answer key is empty.");
const QString AnswerKeyGrid::kIncompleteKey = QStringLiteral(
    "You must complete your answer key before saving. Each Correct Answer and Points field must contain data before "
    "you can save. If you wish to save an answer key that is \"in progress,\" you may add the text \"BLANK\" into the "
    "Correct Answer fields as place holders.");
const QString AnswerKeyGrid::kInvalidFile =
    QStringLiteral("The file chosen as an answer key is invalid.  Please choose a valid file.");

// Two separate tests: a lone listed character once trimmed, or text that begins with a double
// quote. The quote is missing from the list because the second test catches it. A longer text such
// as "A,B" passes, so filtering has to go character by character.
bool AnswerKeyGrid::isForbidden(const QString &key)
{
    static const QString forbidden = QStringLiteral("!#$%&'()*,/:;<=>?@[\\]`{|}~");
    const QString trimmed = fw::trim(key);
    if (trimmed.size() == 1 && forbidden.contains(trimmed.at(0)))
        return true;
    return !key.isEmpty() && key.at(0) == QLatin1Char('"');
}

// Tests each character as its own one-character string, so "A,B" becomes "AB". A space trims to
// nothing, matches neither test and is kept.
QString AnswerKeyGrid::withoutForbidden(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isForbidden(QString(c)))
            out += c;
    return out;
}

// Fifteen significant digits without trailing zeros: 2.5 gives "2.5" and 10 gives "10".
QString AnswerKeyGrid::pointsText(double points) { return QString::number(points, 'g', 15); }

void AnswerKeyGrid::newKey(int count, double points)
{
    count = std::clamp(count, 0, kMaxQuestions);
    rows.clear();
    Version.Answers.clear();
    for (int i = 1; i <= count; ++i) {
        // With points of zero or less the cell stays blank for the user to fill in, while Version
        // records 0.
        rows.push_back({QString::number(i), QString(), points > 0 ? pointsText(points) : QString()});
        Version.Answers.push_back({i, QString(), points > 0 ? points : 0});
    }
    countText = QString::number(count);
}

// Returns false in three cases: a read failure passes on the reader's message, a blank file clears
// the message, and unparsable text gives kInvalidFile. A caller can therefore see false with an
// empty message. Rows, Version and keyfile are replaced only after parsing succeeds, so a failed
// load leaves the current key as it was.
bool AnswerKeyGrid::load(const fw::FolderItem &file, QString *message)
{
    const auto bytes = fw::readBytes(file);
    if (!bytes) {
        if (message)
            *message = bytes.errorMessage();
        return false;
    }
    const QString text = fw::decodeUtf8(bytes.value());
    if (fw::trim(text).isEmpty()) {
        if (message)
            message->clear();
        return false;
    }
    const auto key = session::AnswerKeyCodec::readLines(text, session::AnswerKeyCodec::RowRule::Editor);
    if (!key) {
        if (message)
            *message = kInvalidFile;
        return false;
    }
    rows.clear();
    Version.Answers.clear();
    // The answers as the file holds them (the field trimmed): the key filter is for typing,
    // and a key loaded and saved unchanged is written as it was read.
    for (const session::KeyLine &row : key->Answers) {
        rows.push_back({QString::number(row.AnswerNumber), row.AnswerText, pointsText(row.AnswerPoints)});
        Version.Answers.push_back(row);
    }
    countText = QString::number(rows.size());
    keyfile = file;
    return true;
}

// Returns an empty string both when the edit is taken and when the cell is out of range; other
// text is a message to show.
QString AnswerKeyGrid::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= int(rows.size()) || column < 0 || column > PointsColumn)
        return {};
    const QString clean = withoutForbidden(text);
    // Version can be shorter than the grid, since matchCountToRows adds rows without touching it.
    // Padding it here keeps the index below in range.
    while (int(Version.Answers.size()) <= row)
        Version.Answers.emplace_back();
    session::KeyLine &answer = Version.Answers[size_t(row)];
    Row &cells = rows[size_t(row)];
    const QString trimmed = fw::trim(clean);
    switch (column) {
    case QuestionColumn:
        cells.question = clean;
        // Text that is not numeric stays in the cell, but Version keeps its earlier number until
        // the next rebuild, which uses the row position instead.
        if (fw::isNumeric(trimmed))
            answer.AnswerNumber = fw::toInt32(fw::val(trimmed));
        break;
    case AnswerColumn:
        cells.answer = clean;
        answer.AnswerText = clean;
        break;
    case PointsColumn:
        cells.points = clean;
        if (fw::isNumeric(trimmed)) {
            answer.AnswerPoints = fw::val(trimmed);
            // Exactly 100 is accepted. With lastvalue "5", typing 150 puts "5" back in the cell,
            // sets 5 points in Version and returns the message.
            if (answer.AnswerPoints > 100) {
                cells.points = lastvalue;
                answer.AnswerPoints = fw::isNumeric(fw::trim(lastvalue)) ? fw::val(fw::trim(lastvalue)) : 0;
                return kPointsTooHigh;
            }
        }
        break;
    }
    return {};
}

void AnswerKeyGrid::renumber()
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].question = QString::number(i + 1);
}

bool AnswerKeyGrid::moveUp(int &selected)
{
    if (selected <= 0 || selected >= int(rows.size()))
        return false;
    // The whole row is swapped and then renumbered, so the answer and points move but the numbers
    // stay in order: 1 A, 2 B with index 1 selected becomes 1 B, 2 A with index 0 selected.
    // Renumbering must come before the rebuild, which reads the question cells.
    std::swap(rows[size_t(selected)], rows[size_t(selected) - 1]);
    --selected;
    renumber();
    takeGridIntoVersion();
    return true;
}

bool AnswerKeyGrid::moveDown(int &selected)
{
    if (selected < 0 || selected + 1 >= int(rows.size()))
        return false;
    std::swap(rows[size_t(selected)], rows[size_t(selected) + 1]);
    ++selected;
    renumber();
    takeGridIntoVersion();
    return true;
}

int AnswerKeyGrid::count() const
{
    const QString t = fw::trim(countText);
    // Text that is not numeric counts as 10.
    return fw::isNumeric(t) ? int(fw::toInt32(fw::val(t))) : 10;
}

// Changes only the rows and countText, so callers must rebuild Version afterwards, as countUp and
// countDown do. Shrinking drops rows from the end along with their answers.
bool AnswerKeyGrid::matchCountToRows(double points)
{
    countText = fw::trim(countText);
    // Digits only, 1 to kMaxCount: anything else is not applied, and the field shows the
    // rows there are.
    const bool digits = !countText.isEmpty()
        && std::all_of(countText.begin(), countText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The four-character limit keeps toInt within range. "0012" gives 12, while "00012" becomes 0
    // and is refused below.
    const int n = digits && countText.size() <= 4 ? countText.toInt() : 0;
    if (n < 1 || n > kMaxCount) {
        countText = QString::number(rows.size());
        return false;
    }
    while (int(rows.size()) > n)
        rows.pop_back();
    while (int(rows.size()) < n)
        rows.push_back({QString(), QString(), points > 0 ? pointsText(points) : QString()});
    renumber();
    return true;
}

void AnswerKeyGrid::countUp(double points)
{
    // Applies a typed count first, so the step starts from it: with 5 rows and "8" typed, the grid
    // grows to 8 and then to 9.
    matchCountToRows(points);
    if (count() < kMaxQuestions) {
        rows.push_back({QString::number(rows.size() + 1), QString(), pointsText(points > 0 ? points : 0)});
        countText = QString::number(count() + 1);
    } else {
        countText = QString::number(kMaxQuestions);
    }
    takeGridIntoVersion();
}

void AnswerKeyGrid::countDown(double points)
{
    matchCountToRows(points);
    // The last remaining row is never removed, and the count shown stops at 1 to match.
    if (rows.size() > 1)
        rows.pop_back();
    countText = QString::number(std::max(1, count() - 1));
    takeGridIntoVersion();
}

void AnswerKeyGrid::takeGridIntoVersion()
{
    session::KeyLines key;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        session::KeyLine line;
        const QString number = fw::trim(r.question);
        // A blank or non-numeric question cell falls back to the row's position, counted from 1.
        // Points that are not numeric become 0.
        line.AnswerNumber = fw::isNumeric(number) ? fw::toInt32(fw::val(number)) : std::int32_t(i + 1);
        line.AnswerText = r.answer;
        const QString points = fw::trim(r.points);
        line.AnswerPoints = fw::isNumeric(points) ? fw::val(points) : 0;
        key.Answers.push_back(line);
    }
    Version = std::move(key);
}

QString AnswerKeyGrid::verify()
{
    takeGridIntoVersion();
    if (Version.Answers.empty())
        return kEmptyKey;
    // An answer of only spaces counts as missing, whereas the placeholder BLANK passes like any
    // other text.
    for (const Row &r : rows)
        if (fw::trim(r.answer).isEmpty())
            return kIncompleteKey;
    return {};
}

QString AnswerKeyGrid::fileText(const session::KeyLines &key)
{
    QString out = QStringLiteral("\"AKCSV\"\n");
    for (const session::KeyLine &row : key.Answers) {
        // Rows without an answer are left out, so the file can hold fewer lines than the grid has
        // rows.
        if (row.AnswerText.isEmpty())
            continue;
        // An answer holding a comma (only a file that quoted it can give one) is quoted, so that
        // it reads back whole.
        const QString answer = row.AnswerText.contains(QLatin1Char(','))
                                   ? QLatin1Char('"') + row.AnswerText + QLatin1Char('"')
                                   : row.AnswerText;
        // Question 3 with answer A and 2.5 points gives 3,A,2.5 on its own line.
        out += fw::trim(QString::number(row.AnswerNumber) + QLatin1Char(',') + answer + QLatin1Char(',')
                        + pointsText(row.AnswerPoints))
               + QLatin1Char('\n');
    }
    return out;
}

// Does not call verify, so a caller that wants incomplete keys refused must call it first.
fw::IoStatus AnswerKeyGrid::write()
{
    if (!keyfile)
        return fw::IoStatus::failure(-1, QStringLiteral("No file was chosen for the answer key."));
    takeGridIntoVersion();
    return fw::writeText(*keyfile, fileText(Version));
}

} // namespace instructor
