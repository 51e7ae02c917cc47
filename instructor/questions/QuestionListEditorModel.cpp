/*
 * Holds the rows of a question list and converts each between its CSV text and the values of a
 * form. loadText fills rows, showData turns a row's tag into an EditorQuestion, and Save_Push runs
 * validateData and then SaveData to put the form back into a row. The cell positions in showData
 * and SaveData have to agree, so a change to one needs the same change in the other. Storing,
 * moving and removing share selected, where -1 means no selection. close can store a changed
 * question first and then writes fileBytes to the target file.
 */
#include "instructor/questions/QuestionListEditorModel.h"

#include "common/base/CSV.h"
#include "common/web/HtmlText.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "instructor/questions/qlQuestionList.h"

#include <QDir>
#include <QFileInfo>

const QString QuestionListEditorModel::specialCharactersMessage = QStringLiteral(
    "Some Vottle fields cannot contain special characters (e.g., \\ / : * ? ' < > |, etc.)  Vottle has removed the "
    "special characters.");

namespace {

// Closes the answer and points pairs of an ALPHA or NUMERIC row, whose number varies; the fixed
// settings follow right after it.
const QLatin1String endMarker("|||");

QStringList cellsOf(const QString &row)
{
    return CSV::CSVFields(fw::trim(row), CSV::CsvDialect::instructor());
}

QString quoted(const QString &cell)
{
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

bool isTrue(const QString &cell)
{
    return fw::upper(fw::trim(cell)) == QLatin1String("TRUE");
}

// Cleans one field; true when something was removed (the field then holds the trimmed rest).
bool cleaned(QString &field)
{
    // A blank field counts as unchanged, so an unused label is never reported.
    if (fw::trim(field).isEmpty())
        return false;
    // Works on a copy, so a field with nothing to remove keeps its exact text, outer blanks
    // included.
    QString text = field;
    if (!modGeneralFunctions::global_handleSpecialChars(text))
        return false;
    field = fw::trim(text);
    return true;
}

} // namespace

bool QuestionListEditorModel::HandleKeyPress(const QString &character)
{
    static const QString special = QStringLiteral("><\\/|,=)(*&%$#@!~{}[]:;'?`\"");
    const QString k = fw::upper(fw::trim(character));
    // Trimming leaves nothing of a blank, so the size test gives false for it and Unspecial keeps
    // the spaces between words.
    return k.size() == 1 && special.contains(k.at(0));
}

QString QuestionListEditorModel::Unspecial(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!HandleKeyPress(QString(c)))
            out += c;
    return out;
}

bool QuestionListEditorModel::loadText(const QString &text)
{
    // Cleared before the header test, so that a refused text leaves no rows of the previous list
    // behind.
    rows.clear();
    selected = -1;
    QStringList lines = StringStuff::lines(text);
    if (lines.isEmpty() || !qlQuestionList::isQuestionListHeader(lines.first()))
        return false;
    lines.removeFirst();
    for (const QString &line : lines) {
        const QString trimmed = fw::trim(line);
        if (trimmed.isEmpty())
            continue;
        const QStringList cells = cellsOf(trimmed);
        // The whole trimmed line is kept as the tag, so a row that is not edited goes back into
        // the file with its cells as they were read.
        rows.push_back({cells.size() > 1 ? cells.at(1) : QString(), trimmed});
    }
    return true;
}

std::optional<EditorQuestion> QuestionListEditorModel::showData(const QString &tag)
{
    const QStringList cells = cellsOf(tag);
    if (cells.size() < 2)
        return std::nullopt;
    const auto cell = [&cells](qsizetype i) { return i >= 0 && i < cells.size() ? cells.at(i) : QString(); };
    EditorQuestion q;
    q.title = fw::trim(cell(1));
    const QString type = fw::upper(fw::trim(cell(3)));
    // s shifts the positions of the later cells. With MULTIPLE in cell 3 it is 1, so labels are
    // cells 4 to 8, points 9 to 13 and the settings start at 14. An unknown text in cell 3 is
    // taken as the first label: s becomes 0 and each of these positions drops by one.
    qsizetype s = 1;
    if (type == QLatin1String("NUMERIC"))
        q.typeIndex = 3;
    else if (type == QLatin1String("ALPHA"))
        q.typeIndex = 2;
    else {
        q.typeIndex = 1;
        if (type != QLatin1String("MULTIPLE"))
            s = 0;
    }
    if (q.typeIndex == 1) {
        for (int c = 0; c < 5; ++c) {
            q.labels[std::size_t(c)] = fw::trim(cell(3 + s + c));
            q.points[std::size_t(c)] = fw::trim(cell(8 + s + c));
        }
    } else {
        // Pairs start at cell 4. The bound of size - 1 keeps cells.at(j + 1) inside the row, even
        // when the marker is absent.
        qsizetype j = 4;
        while (j < cells.size() - 1 && cells.at(j) != endMarker) {
            q.correctAnswers.emplace_back(cells.at(j), cells.at(j + 1));
            j += 2;
            s += 2;
        }
        // Each pair added 2 to s. With one pair the marker is cell 6 and s is 1 + 2 - 9 = -6, so
        // anonymous is read from cell 13 - 6 = 7, right after the marker.
        s -= 9;
    }
    q.anonymous = isTrue(cell(13 + s));
    const QString answer = fw::upper(fw::trim(cell(14 + s)));
    // A to E become 1 to 5, for example C gives 67 - 65 + 1 = 3; an empty, longer or different
    // text gives 0.
    q.answerIndex = answer.size() == 1 && answer.at(0) >= QLatin1Char('A') && answer.at(0) <= QLatin1Char('E')
                        ? answer.at(0).unicode() - 'A' + 1
                        : 0;
    const QString displayCell = fw::trim(cell(15 + s));
    q.display = displayCell == QLatin1String("1") ? 1 : displayCell == QLatin1String("2") ? 2 : 0;
    q.countDown = fw::trim(cell(16 + s)) == QLatin1String("1");
    q.showAnswer = isTrue(cell(17 + s));
    const QString timer = fw::trim(cell(18 + s));
    if (!fw::isNumeric(timer))
        q.timerIndex = 0;
    else {
        const int index = fw::toInt32(fw::val(timer));
        // Outside the 16 durations nothing is selected.
        q.timerIndex = index >= 0 && index <= 15 ? index : -1;
    }
    return q;
}

// Writes the layout that showData reads with s = 1. The type cell is written each time, so a
// multiple choice row read without one gains that cell when it is stored.
QString QuestionListEditorModel::SaveData(const EditorQuestion &q, int number)
{
    QStringList cells;
    cells << QString::number(number) << fw::trim(q.title) << QString();
    cells << (q.typeIndex == 2   ? QStringLiteral("ALPHA")
              : q.typeIndex == 3 ? QStringLiteral("NUMERIC")
                                 : QStringLiteral("MULTIPLE"));
    if (q.typeIndex <= 1) {
        for (const QString &label : q.labels)
            cells << fw::trim(label);
        for (const QString &points : q.points)
            cells << fw::trim(points);
    } else {
        for (const auto &[answer, points] : q.correctAnswers)
            cells << answer << points;
        cells << endMarker;
    }
    const QString letters = QStringLiteral("ABCDE");
    cells << (q.anonymous ? QStringLiteral("True") : QStringLiteral("False"));
    // The range test guards letters.at: 3 gives index 2, the letter C, and 0 gives an empty cell.
    cells << (q.answerIndex >= 1 && q.answerIndex <= 5 ? QString(letters.at(q.answerIndex - 1)) : QString());
    cells << QString::number(q.display == 0 ? 0 : q.display == 1 ? 1 : 2);
    cells << (q.countDown ? QStringLiteral("1") : QStringLiteral("0"));
    cells << (q.showAnswer ? QStringLiteral("True") : QStringLiteral("False"));
    cells << QString::number(q.timerIndex);
    QStringList out;
    out.reserve(cells.size());
    for (const QString &c : cells)
        out << quoted(c);
    return out.join(QLatin1Char(','));
}

// Stops at the first finding. The cleaned text stays in q, so a second call gets past a field that
// was refused for special characters. A title made up only of such characters is first reported as
// cleaned and on a later call as missing.
QuestionListEditorModel::Check QuestionListEditorModel::validateData(EditorQuestion &q)
{
    using Field = Check::Field;
    if (cleaned(q.title))
        return {false, specialCharactersMessage, Field::Title, -1};
    if (q.typeIndex == 0)
        return {false, QStringLiteral("Please choose a question type."), Field::Type, -1};
    for (int c = 0; c < 5; ++c)
        if (cleaned(q.labels[std::size_t(c)]))
            return {false, specialCharactersMessage, Field::Label, c};
    if (fw::trim(q.title).isEmpty())
        return {false, QStringLiteral("A Question Title is required."), Field::None, -1};
    return {};
}

QuestionListEditorModel::Check QuestionListEditorModel::Save_Push(EditorQuestion &q)
{
    // Rows, selection and flags stay as they are until this check passes, so a refused question
    // still counts as modified.
    const Check check = validateData(q);
    if (!check.ok)
        return check;
    if (blnNewMode || selected < 0 || selected >= int(rows.size())) {
        rows.push_back({});
        selected = int(rows.size()) - 1;
        blnNewMode = false;
    }
    // Taken after push_back, which may move the rows in memory and would leave an earlier
    // reference dangling.
    Row &row = rows[std::size_t(selected)];
    row.title = fw::trim(q.title);
    // selected counts from 0 and the number cell from 1: a question added to three rows has
    // selected 3 and number 4.
    row.tag = SaveData(q, selected + 1);
    bHasBeenModified = false;
    return check;
}

bool QuestionListEditorModel::moveUp()
{
    if (selected <= 0 || selected >= int(rows.size()))
        return false;
    // The tag travels with its row unchanged, and selected follows the moved question, for example
    // from 2 to 1.
    std::swap(rows[std::size_t(selected)], rows[std::size_t(selected - 1)]);
    --selected;
    return true;
}

bool QuestionListEditorModel::moveDown()
{
    if (selected < 0 || selected + 1 >= int(rows.size()))
        return false;
    std::swap(rows[std::size_t(selected)], rows[std::size_t(selected + 1)]);
    ++selected;
    return true;
}

bool QuestionListEditorModel::removeSelected()
{
    if (selected < 0 || selected >= int(rows.size()))
        return false;
    rows.erase(rows.begin() + selected);
    // Without this the selection would pass to the row that closed the gap, and the next Save_Push
    // would overwrite it instead of adding a row.
    selected = -1;
    return true;
}

QByteArray QuestionListEditorModel::fileBytes() const
{
    QByteArray bytes("\"QLCSV\"\n");
    for (const Row &row : rows)
        if (!row.tag.isEmpty())
            bytes += fw::trim(row.tag).toUtf8() + '\n';
    return bytes;
}

QuestionListEditorModel::CloseOutcome QuestionListEditorModel::close(EditorQuestion &shown, QString &chosenFile,
                                                                     const QString &courseFolder,
                                                                     const CloseServices &services)
{
    // A shown question changed since it was last stored (or never stored) is offered first.
    if (bHasBeenModified) {
        // Without a prompt the answer is 2: the close goes on and the form's changes are not
        // stored.
        const int answer = services.unsavedPrompt ? services.unsavedPrompt() : 2;
        if (answer == 0)
            return CloseOutcome::StayOpen;
        if (answer == 1) {
            const Check check = Save_Push(shown);
            if (!check.ok) {
                if (services.refused)
                    services.refused(check);
                return CloseOutcome::StayOpen;
            }
        }
    }
    // No file to update and nothing to write. With a chosen file, an emptied list is still
    // written, as the header line alone.
    if (chosenFile.isEmpty() && rows.empty())
        return CloseOutcome::Closed;
    QString target = chosenFile;
    if (target.isEmpty()) {
        const std::optional<QString> picked = services.saveDialog ? services.saveDialog() : std::nullopt;
        bool ask = false;
        if (picked && !picked->isEmpty()) {
            target = *picked;
            if (!target.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
                target += QStringLiteral(".csv");
                ask = true; // the dialog asked about the name without the extension
            }
        } else {
            // Dismissing the dialog does not cancel the close: the list goes to the course folder
            // under this name.
            target = QDir(courseFolder).filePath(QStringLiteral("QuestionList.csv"));
            ask = true;
        }
        // When confirmation is needed, a missing confirmReplace counts as a no, so an existing
        // file is not replaced unasked.
        if (ask && QFileInfo::exists(target) && !(services.confirmReplace && services.confirmReplace(target)))
            return CloseOutcome::StayOpen;
    }
    const fw::IoStatus written = fw::writeBytes(fw::FolderItem(target), fileBytes());
    if (!written) {
        if (services.writeFailed)
            services.writeFailed(written.message());
        return CloseOutcome::StayOpen;
    }
    // Set only after the write succeeded, so after a failure under a newly picked name the next
    // close opens the dialog again.
    chosenFile = target;
    if (services.figureMaxPoints)
        services.figureMaxPoints(target);
    return CloseOutcome::Closed;
}
