#include "sync/upload/ModDataUpload.h"

#include "sync/roster/CourseFolders.h"
#include "sync/roster/ModGeneralDeclarations.h"
#include "sync/settings/ModXML.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <memory>
#include <tuple>
#include <unordered_map>

namespace pontivo::ModDataUpload {

using namespace UploadDocument;

const QString Upload::openErrorExplanation = QStringLiteral(
    "The file may be currupt or may be opened by another Application with exclusive rights; Please check the file and then "
    "try again");
const QString Upload::noDataExplanation = QStringLiteral("No data found in the UploadFile to be uploaded");

namespace {

bool equalsCaseBlind(QStringView a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// clean(cell) as a view: of the cell itself when it holds no quote, else of `scratch`, which
// then holds the cleaned text.
QStringView cleanView(QStringView cell, QString &scratch)
{
    const QStringView trimmed = cell.trimmed();
    if (!trimmed.contains(u'"'))
        return trimmed;
    scratch = clean(trimmed);
    return scratch;
}

// equalsCaseBlind(clean(cell), b), without a copy of a cell that holds no quote.
bool cleanEquals(QStringView cell, const char *b)
{
    QString scratch;
    return equalsCaseBlind(cleanView(cell, scratch), b);
}

// Blanks (not tabs) off both ends: a tab-separated line keeps its empty leading cells.
QStringView trimBlanks(QStringView text)
{
    qsizetype first = 0, end = text.size();
    while (first < end && (text.at(first) == u' ' || text.at(first) == QChar(0xA0)))
        ++first;
    while (end > first && (text.at(end - 1) == u' ' || text.at(end - 1) == QChar(0xA0)))
        --end;
    return text.sliced(first, end - first);
}

// The lines of a text, cut at CR LF, CR or LF; the last line may be empty.
std::vector<QStringView> textLines(QStringView text)
{
    std::vector<QStringView> out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    const char16_t *const p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c > u'\r') // neither line end, nor any other control character
            continue;
        if (c == u'\r' || c == u'\n') {
            out.push_back(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    out.push_back(text.sliced(start));
    return out;
}

// The cells of a tab-separated line: cut at every tab.
void splitTabs(QStringView line, std::vector<QStringView> &cells)
{
    cells.clear();
    qsizetype start = 0;
    const qsizetype n = line.size();
    const char16_t *const p = line.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\t') {
            cells.push_back(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    cells.push_back(line.sliced(start));
}

QStringList toList(const std::vector<QStringView> &cells)
{
    QStringList out;
    out.reserve(qsizetype(cells.size()));
    for (const QStringView cell : cells)
        out.append(cell.toString());
    return out;
}

// The number texts of score cells: a grade file holds few distinct scores, each written many
// times, so each is worked out once (up to a bound on what is kept).
class ScoreTexts
{
public:
    const QString &of(QStringView cell)
    {
        if (const auto it = m_known.find(cell); it != m_known.end())
            return it->second;
        m_last = numberText(cell);
        if (m_known.size() < kKept && cell.size() <= 32)
            return m_known.emplace(cell.toString(), m_last).first->second;
        return m_last;
    }

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(QStringView text) const { return qHash(text); }
    };
    struct Equal
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };
    static constexpr size_t kKept = 4096;
    std::unordered_map<QString, QString, Hash, Equal> m_known;
    QString m_last;
};

} // namespace

void splitCellViews(QStringView line, int nameCell, std::vector<QStringView> &cells)
{
    cells.clear();
    bool quoted = false;
    qsizetype start = 0;
    const qsizetype n = line.size();
    const char16_t *const p = line.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c > u',') // neither a quote nor a comma
            continue;
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted) {
            cells.push_back(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    cells.push_back(line.sliced(start));
    if (nameCell >= 0 && size_t(nameCell) < cells.size()) {
        const QStringView name = cells[size_t(nameCell)];
        const qsizetype comma = name.indexOf(u',');
        if (comma >= 0) {
            cells[size_t(nameCell)] = name.left(comma);
            cells.insert(cells.begin() + nameCell + 1, name.sliced(comma + 1));
        } else {
            cells.insert(cells.begin() + nameCell + 1, QStringView());
        }
    }
}

QStringList splitCells(const QString &line, int nameCell)
{
    std::vector<QStringView> cells;
    splitCellViews(line, nameCell, cells);
    return toList(cells);
}

// Shows the course window's progress bar over the lines of one file and hides it again.
class Upload::Progress
{
public:
    Progress(Upload &owner, qsizetype lines) : m_window(owner.m_links.state->links().courseWindow)
    {
        if (!m_window)
            return;
        m_window->setProgressVisible(true);
        m_window->setProgressValue(0);
        m_window->setProgressMaximum(int(qMin<qsizetype>(lines + 1, 0x7fffffff)));
    }
    ~Progress()
    {
        if (m_window)
            m_window->setProgressVisible(false);
    }
    void step()
    {
        if (!m_window)
            return;
        const int v = m_window->progressValue();
        m_window->setProgressValue(v < m_window->progressMaximum() ? v + 1 : 0);
    }

private:
    CourseWindow *m_window;
};

// The copy of the document in the course folder ("Uploaded/<type or Grades>/<stamp>_UploadFile.Xml",
// written atomically). A long document is written while it is built, a piece at a time, so
// that the disk takes it while the rest is read; the copy's name is stamped when its writing
// begins. A short one is written whole at the end.
class Upload::CopyWriter
{
public:
    CopyWriter(Upload &owner, Copy copy) : m_owner(owner), m_copy(copy) {}

    // Writes what the document has gained since the last piece, once that is long enough.
    void pieceOf(const QString &document)
    {
        if (document.size() - m_written >= kPiece && m_status)
            write(document, false);
    }

    // Writes the rest and puts the copy in place; false after the failure's message.
    bool finish(const QString &document)
    {
        if (m_status)
            write(document, true);
        if (m_status && m_file) {
            m_status = m_file->commit();
        } else if (m_status) {
            const fw::FolderItem file = target();
            if (m_status)
                m_status = fw::writeText(file, document);
        }
        if (m_status)
            return true;
        ModGeneralDeclarations &S = *m_owner.m_links.state;
        fw::ui::Window *parent = S.links().courseWindow ? S.links().courseWindow->window() : nullptr;
        S.ShowMessage(QStringLiteral("Data Upload Failed"), m_owner.m_links.applicationName, parent,
                      QStringLiteral("The copy of the upload could not be saved in the course folder: ") + m_status.message(), -1);
        return false;
    }

private:
    static constexpr qsizetype kPiece = qsizetype(1) << 20;

    // The copy's file in its folder, made when missing.
    fw::FolderItem target()
    {
        ModGeneralDeclarations &S = *m_owner.m_links.state;
        const fw::FolderItem course = CheckSessionDataFolder(S.links().baseFolder).parent();
        QString sub = m_copy == Copy::Grades ? QStringLiteral("Grades") : fw::trim(S.gCmsType);
        if (!fw::FolderItem::isPlainName(sub))
            sub = QStringLiteral("Grades");
        const fw::FolderItem folder = course.child(QStringLiteral("Uploaded")).child(sub);
        m_status = folder.isFolder() ? fw::IoStatus() : folder.createFolder(true);
        return folder.child(stampNow() + QStringLiteral("_UploadFile.Xml"));
    }

    // Encodes and writes the document from where the last piece ended: all of it at the end,
    // else up to a whole character. A short document (nothing written yet at the end) is left
    // to the whole write.
    void write(const QString &document, bool last)
    {
        if (!m_file) {
            if (last)
                return;
            const fw::FolderItem file = target();
            if (!m_status)
                return;
            m_file = std::make_unique<fw::AtomicFile>(file);
            if (m_status = m_file->open(); !m_status)
                return;
            m_buffer.resize(3 * kPiece);
        }
        qsizetype end = document.size();
        if (!last && QChar::isHighSurrogate(document.at(end - 1).unicode()))
            --end;
        while (m_written < end && m_status) {
            qsizetype n = qMin(kPiece, end - m_written);
            if (m_written + n < end && QChar::isHighSurrogate(document.at(m_written + n - 1).unicode()))
                --n;
            const char *stop = fw::encodeUtf8To(m_buffer.data(), QStringView(document).sliced(m_written, n));
            m_status = m_file->write(QByteArrayView(m_buffer.constData(), stop - m_buffer.constData()));
            m_written += n;
        }
    }

    Upload &m_owner;
    Copy m_copy;
    std::unique_ptr<fw::AtomicFile> m_file;
    QByteArray m_buffer;
    qsizetype m_written = 0; // the document's characters in the file so far
    fw::IoStatus m_status;
};

Upload::Upload(Links links) : m_links(std::move(links)) {}

void Upload::yield() const
{
    if (m_links.state->links().yield)
        m_links.state->links().yield();
}

QString GetBlackboardUserName(const QString &text)
{
    const qsizetype open = text.lastIndexOf(u'(');
    if (open < 0)
        return text;
    QString part = text.mid(open + 1);
    const qsizetype close = part.indexOf(u')');
    if (close >= 0)
        part.truncate(close);
    return fw::trim(part);
}

// ---- the layouts --------------------------------------------------------------------------

namespace layout {

enum class Cells { Comma, Tab };
// Whitespace: the line is trimmed. Blanks: only blanks, so that an empty first cell stays.
enum class LineTrim { Whitespace, Blanks };
// When a row's id cell counts as empty: once trimmed, or once trimmed and freed of quotes.
enum class IdBlank { Trimmed, Cleaned };
// When a score column gives a line item: its cell is there and not blank; its cell is there;
// the cell after it is there.
enum class Present { Filled, Cell, NextCell };
// A score as its number in plain form, or as the cell's text, cleaned.
enum class Score { Number, Cleaned };

} // namespace layout

using namespace layout;

// How one course system's grade file reads: everything but the header's columns is data here;
// the columns are found by the layout's header rule (below), which fills in a Plan.
struct Upload::Layout
{
    Cells cells;
    LineTrim lineTrim;
    int firstLine;           // the first student line (the lines count from 0)
    int nameCell;            // the cell that counts as two pieces ("Last, First"); -1: none
    IdBlank idBlank;
    Present present;
    Score score;
    const char *skipIdPrefix; // ids beginning with it (in any case) are left out; "" none
    bool idFromUserName;     // the id is the "(user)" of cell 1 when that cell holds "|"
    Copy copy;
    void (*header)(const Upload &, HeaderScan &, Plan &);
};

// The header of a file as a layout's rule sees it.
struct Upload::HeaderScan
{
    QStringView firstLine;  // the header line
    QStringList header;     // its cells, split as the layout splits
    QStringView secondLine; // the line after it
    QString defaultPoints;  // the settings' points possible
    QString category;       // the settings' category
};

// Where one file's values stand, worked out from its header once.
struct Upload::Plan
{
    struct Column
    {
        int cell;     // the cell of the row
        QString head; // the line item's text up to its score
    };
    bool reads = false; // the id column was found: the rows are read
    int nameCell = -1;
    int idCell = -1;
    int minCells = 0; // a student row has more cells than this
    Present present = Present::Filled;
    std::vector<Column> columns;

    // A score column of the item the header cell names: "name|points", or the name alone with
    // the settings' default.
    void add(int cell, const QString &headerCell, const HeaderScan &scan)
    {
        const qsizetype bar = headerCell.indexOf(u'|');
        if (bar >= 0)
            add(cell, clean(headerCell.left(bar)), clean(headerCell.mid(bar + 1)), scan.category);
        else
            add(cell, clean(headerCell), scan.defaultPoints, scan.category);
    }
    void add(int cell, const QString &name, const QString &points, const QString &type)
    {
        columns.push_back({cell, itemHead(name, points, type)});
    }
};

namespace {

bool headerContains(const QString &cell, const char *text)
{
    return fw::upper(cell).contains(QLatin1String(text));
}

} // namespace

// "Last Name, First Name (Username) | Student ID" in one cell (the composite layout), or
// separate name cells; the scores follow "Total", or the id when there is none.
void Upload::blackboardHeader(const Upload &upload, HeaderScan &scan, Plan &plan)
{
    QStringList &header = scan.header;
    if (!header.isEmpty() && headerContains(header[0], "STUDENT ID") && header[0].contains(u',')) {
        header = splitCells(scan.firstLine.toString(), 0);
        plan.nameCell = 0;
    } else if (header.size() > 1 && headerContains(header[1], "STUDENT ID")) {
        plan.nameCell = 0;
    }
    int idColumn = upload.findColumn(header, [](const QString &cell) { return headerContains(cell, "STUDENT ID"); });
    const int total = totalColumn(upload, header);
    if (idColumn < 0)
        idColumn = upload.findColumn(header, [](const QString &cell) { return cleanEquals(cell, "USERNAME"); });
    scoresAfter(scan, plan, idColumn, total);
}

// The name cell is two pieces, so the id and every score stand one cell right of their
// header cells; the scores follow "Total", or the login after the id.
void Upload::angelHeader(const Upload &upload, HeaderScan &scan, Plan &plan)
{
    const QStringList &header = scan.header;
    const int h = upload.findColumn(header, [](const QString &cell) { return headerContains(fw::trim(cell), "USER ID"); });
    const int t = totalColumn(upload, header);
    const int s = t >= 0 ? t + 1 : h + 2;
    plan.reads = h >= 0;
    plan.idCell = h + 1;
    plan.minCells = s;
    if (s < header.size()) {
        for (int k = qMax(0, s); k < header.size(); ++k)
            plan.add(k + 1, header[k], scan);
    } else if (s - 1 >= 0 && s - 1 < header.size()) {
        // One session: its column follows the id column.
        plan.add(s, header[s - 1], scan);
    }
}

// The id under its header (equal once trimmed); the scores follow "Total", or the id when there
// is none.
void Upload::idThenScores(const Upload &upload, HeaderScan &scan, Plan &plan, const char *idHeader)
{
    const QStringList &header = scan.header;
    const int idColumn = upload.findColumn(header, [idHeader](const QString &cell) { return equalsCaseBlind(fw::trim(cell), idHeader); });
    scoresAfter(scan, plan, idColumn, totalColumn(upload, header));
}

// The "Total" column (-1: none).
int Upload::totalColumn(const Upload &upload, const QStringList &header)
{
    return upload.findColumn(header, [](const QString &cell) { return cleanEquals(cell, "TOTAL"); });
}

// The id in its own column and a score in every column after the total, or after the id when
// there is no total.
void Upload::scoresAfter(const HeaderScan &scan, Plan &plan, int idColumn, int total)
{
    const int first = total >= 0 ? total + 1 : idColumn + 1;
    plan.reads = idColumn >= 0;
    plan.idCell = idColumn;
    plan.minCells = first;
    for (int k = qMax(0, first); k < scan.header.size(); ++k)
        plan.add(k, scan.header[k], scan);
}

void Upload::webCTHeader(const Upload &upload, HeaderScan &scan, Plan &plan)
{
    idThenScores(upload, scan, plan, "USER ID");
}

// Tab-separated, the id under "ID number".
void Upload::moodleHeader(const Upload &upload, HeaderScan &scan, Plan &plan)
{
    idThenScores(upload, scan, plan, "ID NUMBER");
}

// The id is the first cell; the quoted name (two pieces) follows, so every score stands one
// cell right of its header cell; the scores follow "Cumulative", or the name.
void Upload::sakaiHeader(const Upload &upload, HeaderScan &scan, Plan &plan)
{
    const QStringList &header = scan.header;
    int first = -1;
    if (const int at = upload.findColumn(header, [](const QString &cell) { return cleanEquals(cell, "Cumulative"); }); at >= 0)
        first = at + 1;
    if (first < 0) {
        first = header.size() >= 3 && equalsCaseBlind(fw::trim(header[0]), "STUDENT ID")
                    && equalsCaseBlind(fw::trim(header[1]), "STUDENT NAME")
                    ? 2
                    : 1;
    }
    plan.reads = true;
    plan.idCell = 0;
    plan.minCells = first;
    if (first <= header.size() - 1) {
        for (int j = first; j < header.size(); ++j)
            plan.add(j + 1, header[j], scan);
    } else if (!header.isEmpty()) {
        plan.add(int(header.size()), header.last(), scan);
    }
}

// The scores follow "Total Points Grade" (or the user name) up to the end-of-line column, and
// carry no category; a file of one score column has no end-of-line column and keeps its
// category. "Points Grade" is no part of an item's name.
void Upload::d2lHeader(const Upload &upload, HeaderScan &scan, Plan &plan)
{
    const QStringList &header = scan.header;
    const int userColumn = upload.findColumn(header, [](const QString &cell) { return equalsCaseBlind(fw::trim(cell), "USERNAME"); });
    int first = -1;
    if (const int at = upload.findColumn(header, [](const QString &cell) { return cleanEquals(cell, "Total Points Grade"); }); at >= 0)
        first = at + 1;
    if (first < 0)
        first = 1;
    const int last = int(header.size()) - 1;
    const bool single = first >= last;
    plan.reads = userColumn >= 0;
    plan.idCell = userColumn;
    plan.minCells = first;
    // Every score of a row with cells past it is sent, an empty one as 0; a single column only
    // when filled.
    plan.present = single ? Present::Filled : Present::NextCell;
    const auto dropPointsGrade = [](QString text) {
        return text.remove(QStringLiteral("Points Grade"), Qt::CaseInsensitive);
    };
    const auto add = [&](int k) {
        const QString &h = header[k];
        const QString type = single ? scan.category : QString();
        const qsizetype bar = h.indexOf(u'|');
        if (bar >= 0)
            plan.add(k, clean(fw::trim(dropPointsGrade(h.left(bar)))), clean(h.mid(bar + 1)), type);
        else
            plan.add(k, fw::trim(dropPointsGrade(clean(h))), scan.defaultPoints, type);
    };
    if (!single) {
        for (int k = first; k < last; ++k)
            add(k);
    } else if (first < header.size()) {
        add(first);
    }
}

// The second line holds each item's points possible; the name cell is two pieces whatever it
// holds ("Last, First", an address with "@" and no comma, a name with two commas), so the id
// and every score stand one place right of their header cells; the items run from after
// "Section" to before the two score columns at the end, and every one is sent.
void Upload::canvasHeader(const Upload &upload, HeaderScan &scan, Plan &plan)
{
    const QStringList &header = scan.header;
    const int section = upload.findColumn(header, [](const QString &cell) { return cleanEquals(cell, "Section"); });
    const int idColumn = upload.findColumn(header, [](const QString &cell) { return equalsCaseBlind(fw::trim(cell), "ID"); });
    const int first = section >= 0 ? section + 1 : idColumn + 2;
    const QStringList points = splitCells(scan.secondLine.toString());
    const int lastItem = int(header.size()) - 3;
    plan.reads = idColumn >= 0;
    plan.idCell = idColumn + 1;
    for (int col = qMax(0, first); col <= lastItem; ++col)
        plan.add(col + 1, clean(header[col]), fw::trim(clean(points.value(col))), scan.category);
}

const Upload::Layout Upload::blackboard{Cells::Comma, LineTrim::Whitespace, 1, -1, IdBlank::Trimmed, Present::Filled,
                                        Score::Number, "", true, Copy::TypeFolder, &Upload::blackboardHeader};
const Upload::Layout Upload::angel{Cells::Comma, LineTrim::Whitespace, 1, 0, IdBlank::Trimmed, Present::Filled,
                                   Score::Number, "", false, Copy::Grades, &Upload::angelHeader};
const Upload::Layout Upload::webCT{Cells::Comma, LineTrim::Whitespace, 1, -1, IdBlank::Trimmed, Present::Filled,
                                   Score::Number, "webct_demo_", false, Copy::TypeFolder, &Upload::webCTHeader};
const Upload::Layout Upload::moodle{Cells::Tab, LineTrim::Blanks, 1, -1, IdBlank::Trimmed, Present::Filled,
                                    Score::Number, "", false, Copy::TypeFolder, &Upload::moodleHeader};
const Upload::Layout Upload::sakai{Cells::Comma, LineTrim::Whitespace, 1, 1, IdBlank::Trimmed, Present::Filled,
                                   Score::Cleaned, "", false, Copy::Grades, &Upload::sakaiHeader};
const Upload::Layout Upload::d2l{Cells::Comma, LineTrim::Whitespace, 1, -1, IdBlank::Trimmed, Present::Filled,
                                 Score::Number, "", false, Copy::Grades, &Upload::d2lHeader};
const Upload::Layout Upload::canvas{Cells::Comma, LineTrim::Whitespace, 2, 0, IdBlank::Cleaned, Present::Cell,
                                   Score::Number, "", false, Copy::Grades, &Upload::canvasHeader};

QString Upload::readBlackboard(const fw::FolderItem &file) { return read(blackboard, file); }
QString Upload::readAngel(const fw::FolderItem &file) { return read(angel, file); }
QString Upload::readWebCT(const fw::FolderItem &file) { return read(webCT, file); }
QString Upload::readMoodle(const fw::FolderItem &file) { return read(moodle, file); }
QString Upload::readSakai(const fw::FolderItem &file) { return read(sakai, file); }
QString Upload::readD2L(const fw::FolderItem &file) { return read(d2l, file); }
QString Upload::readCanvas(const fw::FolderItem &file) { return read(canvas, file); }

// ---- the one reader -------------------------------------------------------------------------

QString Upload::read(const Layout &layout, const fw::FolderItem &file)
{
    ModGeneralDeclarations &S = *m_links.state;
    fw::ui::Window *parent = S.links().courseWindow ? S.links().courseWindow->window() : nullptr;
    const auto read = file.isFile() && file.isReadable() ? fw::readText(file) : fw::IoResult<QString>(fw::IoStatus::failure(-1, {}));
    if (!read) {
        S.ShowMessage(QStringLiteral("Error opening file : ") + file.name(), QStringLiteral("Pontivo"), parent,
                      openErrorExplanation, -1);
        return {};
    }
    const QString &text = read.value();
    const std::vector<QStringView> lines = textLines(text);
    if (lines.size() < 2) {
        S.ShowMessage(QStringLiteral("Data Upload Failed"), m_links.applicationName, parent, noDataExplanation, -1);
        return {};
    }

    std::vector<QStringView> row;
    const auto split = [&layout, &row](QStringView line, int nameCell) {
        if (layout.cells == Cells::Tab)
            splitTabs(line, row);
        else
            splitCellViews(line, nameCell, row);
    };

    // The settings' defaults do not change during a read: fetched once.
    HeaderScan scan;
    std::tie(scan.defaultPoints, scan.category) = m_links.settings->FetchAngelDefaults();
    split(lines[0], -1);
    scan.firstLine = lines[0];
    scan.header = toList(row);
    scan.secondLine = lines[1];
    Plan plan;
    plan.nameCell = layout.nameCell;
    plan.present = layout.present;
    plan.columns.reserve(size_t(scan.header.size()) + 1);
    layout.header(*this, scan, plan);

    const QLatin1String skipPrefix(layout.skipIdPrefix);
    ScoreTexts numbers;
    QString document = head(S.gCourseID);
    const qsizetype headLength = document.size();
    CopyWriter copy(*this, layout.copy);
    qsizetype users = 0;
    QString idText;    // a row's id when it is no part of its line
    QString scoreText; // a cleaned score that is no part of its line
    {
        Progress progress(*this, qsizetype(lines.size()));
        for (size_t l = size_t(layout.firstLine); l < lines.size(); ++l) {
            const QStringView line = layout.lineTrim == LineTrim::Blanks ? trimBlanks(lines[l]) : lines[l].trimmed();
            if (plan.reads && !line.trimmed().isEmpty()) {
                split(line, plan.nameCell);
                const qsizetype cells = qsizetype(row.size());
                const bool idFilled = plan.idCell < cells
                    && (layout.idBlank == IdBlank::Cleaned ? !blankCell(row[size_t(plan.idCell)])
                                                           : !row[size_t(plan.idCell)].trimmed().isEmpty());
                QStringView id;
                if (idFilled) {
                    const QStringView field1 = cells > 1 ? row[1].trimmed() : QStringView();
                    if (layout.idFromUserName && field1.contains(u'|')) {
                        idText = GetBlackboardUserName(field1.toString()).remove(u'"');
                        id = idText;
                    } else {
                        id = cleanView(row[size_t(plan.idCell)], idText);
                    }
                }
                const bool skipped = !skipPrefix.isEmpty() && id.startsWith(skipPrefix, Qt::CaseInsensitive);
                if (idFilled && cells > plan.minCells && !skipped) {
                    appendUserStart(document, id);
                    for (const Plan::Column &column : plan.columns) {
                        const qsizetype at = column.cell;
                        const bool present = plan.present == Present::Filled ? at < cells && !blankCell(row[size_t(at)])
                            : plan.present == Present::Cell                ? at < cells
                                                                           : at + 1 < cells;
                        if (present) {
                            const QStringView cell = row[size_t(at)];
                            if (layout.score == Score::Number)
                                appendItem(document, column.head, numbers.of(cell));
                            else
                                appendItem(document, column.head, cleanView(cell, scoreText));
                        }
                        yield();
                    }
                    appendUserEnd(document);
                    if (++users == 1) {
                        // Room for the rest, as long again for every line left as the first
                        // student took (within a bound of the file's own length), so that the
                        // document does not move as it grows.
                        const qsizetype each = document.size() - headLength;
                        const qsizetype left = qsizetype(lines.size()) - qsizetype(l) - 1;
                        document.reserve(document.size() + qMin(each * left, 32 * text.size()) + tail().size());
                    }
                    copy.pieceOf(document);
                }
            }
            progress.step();
            yield();
        }
    }
    if (users == 0)
        return {};
    document += tail();
    if (!copy.finish(document))
        return {};
    return document;
}

int Upload::findColumn(const QStringList &header, const std::function<bool(const QString &)> &matches) const
{
    for (int i = 0; i < header.size(); ++i) {
        if (matches(header[i]))
            return i;
        yield();
    }
    return -1;
}

void Upload::FetchDataToUpload()
{
    ModGeneralDeclarations &S = *m_links.state;
    CourseWindow *course = S.links().courseWindow;
    fw::ui::Window *parent = course ? course->window() : nullptr;
    const fw::FolderItem folder = courseFolder(S.links().baseFolder);

    using Layout = CourseSystems::FileLayout;
    const CourseSystems::System *row = CourseSystems::forTypeCode(S.gCmsType);
    QString (Upload::*reader)(const fw::FolderItem &) = nullptr;
    switch (row ? row->fileLayout : Layout::None) {
    case Layout::Blackboard: reader = &Upload::readBlackboard; break;
    case Layout::Angel: reader = &Upload::readAngel; break;
    case Layout::WebCT: reader = &Upload::readWebCT; break;
    case Layout::Moodle: reader = &Upload::readMoodle; break;
    case Layout::Sakai: reader = &Upload::readSakai; break;
    case Layout::D2L: reader = &Upload::readD2L; break;
    case Layout::Canvas: reader = &Upload::readCanvas; break;
    case Layout::None: break;
    }
    if (!reader || !row->scoreFile)
        return;
    if (row->family == CourseSystems::Family::Canvas && course)
        course->setStatusText(QStringLiteral("Fetching data to upload..."));
    const QString fileName = QString::fromLatin1(row->scoreFile);
    S.strScoreFileName = fileName;
    const fw::FolderItem gradeFile = folder.child(fileName);
    if (gradeFile.isNull() || !gradeFile.exists()) {
        const QString explanation =
            QStringLiteral("We cannot locate your Scorva score file, ") + fileName
            + QStringLiteral(", within your course folder. In order to upload your students' scores to your course management "
                             "system, ")
            + QStringLiteral("the ") + fileName + QStringLiteral(" file must be housed in your course folder. To create the ")
            + fileName + QStringLiteral(", simply export relevant sessions from the main Scorva screen.") + QStringLiteral("\r\r")
            + QStringLiteral("Note: You can export multiple sessions or one session (via Scorva). See accompanying "
                             "documentation for more ")
            + QStringLiteral("information or contact us at ") + m_links.supportAddress + QStringLiteral(".");
        S.ShowMessage(QStringLiteral("File not found"), m_links.applicationName, parent, fw::trim(explanation), -1);
        return;
    }
    const QString document = (this->*reader)(gradeFile);
    if (fw::trim(document).isEmpty())
        return;
    // A posting that failed (no answer, an answer that does not read) has told why; the grade
    // file stays and the window stays usable.
    if (!m_links.postGrades)
        return;
    if (course)
        course->updateMessage(QStringLiteral("Uploading scores..."));
    const bool posted = m_links.postGrades(document);
    if (course)
        course->updateMessage(QString());
    if (!posted) {
        const QString why = fw::trim(S.strCMSError);
        S.strCMSError.clear();
        S.ShowMessage(QStringLiteral("Upload Failed"), m_links.applicationName, parent,
                      why.isEmpty() ? QStringLiteral("The scores were not uploaded. The score file is kept; please try again.") : why,
                      -1);
        return;
    }
    if (!fw::trim(S.gTransDescrip).isEmpty()) {
        if (m_links.showErrorReport)
            m_links.showErrorReport();
        return;
    }
    S.ShowMessage(QStringLiteral("Data uploaded successfully."), QStringLiteral("Pontivo."), parent,
                  QStringLiteral("Scores from Scorva were uploaded successfully to your LMS server"), -1);
    if (m_links.quit)
        m_links.quit(0);
}

} // namespace pontivo::ModDataUpload
