// Reading a course system's roster text into students.
#include "common/roster/BlackBoard.h"
#include "common/roster/CsvLine.h"
#include "common/roster/StudentRoster.h"

#include "framework/core/Text.h"
#include "framework/io/TextCodec.h"

#include <algorithm>

namespace {

using RosterCsv::cell;

// A name part: trimmed, with the blanks inside it turned into "_", so that one
// blank separates the first from the last name.
QString namePart(const QString& text)
{
    QString s = fw::trim(text);
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    return s;
}

QString joinName(const QString& first, const QString& last, NameOrder order)
{
    return order == NameOrder::FirstLast ? namePart(first) + QLatin1Char(' ') + namePart(last)
                                         : namePart(last) + QLatin1Char(' ') + namePart(first);
}

// The part of a Blackboard name cell before its "(user)", trimmed.
QString beforeParenthesis(const QString& cell)
{
    const qsizetype open = cell.indexOf(QLatin1Char('('));
    return fw::trim(open < 0 ? cell : cell.left(open));
}

// Blackboard "last" and "first (user)" cells. With cutFirst the first-name cell is
// cut at its "(" before its blanks become "_", so no "_" is left where the user name
// stood; otherwise the blanks go first (the blank before "(" becomes a trailing "_").
void readBlackboardName(const QStringList& fields, QString& id, QString& name, NameOrder order,
                        bool cutFirst = true)
{
    id = fw::trim(BlackBoard::UserName(cell(fields, 1)));
    const QString last = namePart(cell(fields, 0));
    const QString first = cutFirst ? namePart(beforeParenthesis(cell(fields, 1))) : namePart(cell(fields, 1));
    if (order == NameOrder::FirstLast) {
        // Joined here, not split again at a comma: a last name may hold one ("Ortiz, Jr").
        name = fw::trim(beforeParenthesis(first) + QLatin1Char(' ') + last);
    } else {
        name = fw::trim(last + QLatin1Char(' ') + beforeParenthesis(first));
    }
}

struct HeaderColumns {
    int first = -1;
    int last = -1;
    int id = -1;
    int user = -1;
};

bool equalsName(const QString& field, const char* name)
{
    return fw::equals(field, QLatin1String(name));
}

bool containsName(const QString& field, const char* name)
{
    return fw::contains(field, QLatin1String(name));
}

// Finds the columns that a course system's header line names. Returns false when
// it names none of the columns the kind needs.
bool scanHeader(const QString& header, int kind, HeaderColumns& c, const RosterOptions& options)
{
    const QStringList cells = header.split(kind == StudentRoster::Moodle ? QLatin1Char('\t') : QLatin1Char(','));
    bool hasUserName = false;
    for (int i = 0; i < cells.size(); ++i) {
        const QString f = fw::upper(fw::trim(cells.at(i)));
        switch (kind) {
        case StudentRoster::Angel:
            if (equalsName(f, "NAME")) {
                c.last = i;
                c.first = i + 1;
            } else if (equalsName(f, "USER ID") || equalsName(f, "LOGIN NAME")) {
                c.id = i + 1;
            } else if (equalsName(f, "OVERALL")) {
                i = int(cells.size()); // nothing to the right of it is scanned
            }
            break;
        case StudentRoster::Moodle:
            if (containsName(f, "FIRST"))
                c.first = i;
            else if (containsName(f, "SURNAME") || containsName(f, "LAST"))
                c.last = i;
            else if (containsName(f, "EMAIL"))
                c.id = i;
            break;
        case StudentRoster::Blackboard73:
        case StudentRoster::Blackboard80:
            if (containsName(f, "FIRST NAME"))
                c.first = i;
            else if (containsName(f, "LAST NAME"))
                c.last = i;
            else if (containsName(f, "STUDENT ID"))
                c.id = i;
            else if (containsName(f, "USERNAME"))
                c.user = i;
            break;
        case StudentRoster::Sakai:
            if (containsName(f, "STUDENT ID")) {
                c.id = i;
            } else if (containsName(f, "STUDENT NAME")) {
                c.last = i;
                c.first = i + 1;
            }
            break;
        case StudentRoster::Desire2Learn:
            if (containsName(f, "FIRST NAME")) {
                c.first = i;
            } else if (containsName(f, "LAST NAME")) {
                c.last = i;
            } else if (containsName(f, "USERNAME")) {
                c.id = i;
                hasUserName = true;
            }
            break;
        case StudentRoster::Canvas:
            if (equalsName(f, "STUDENT")) {
                c.last = i;
                c.first = i + 1;
            } else if (equalsName(f, "SIS LOGIN ID")) {
                c.id = i + 1;
                i = int(cells.size());
            }
            break;
        default:
            break;
        }
    }
    if (kind == StudentRoster::Desire2Learn && !hasUserName && !options.desire2LearnFirstColumnID) {
        for (int i = 0; i < cells.size(); ++i) {
            if (containsName(fw::trim(cells.at(i)), "ORGDEFINEDID"))
                c.id = i;
        }
    }
    const bool none = c.first < 0 && c.last < 0 && c.id < 0;
    if (kind == StudentRoster::Blackboard73 || kind == StudentRoster::Blackboard80)
        return !(none && c.user < 0);
    if (none)
        return false;
    if (kind == StudentRoster::Desire2Learn && c.id < 0 && options.desire2LearnFirstColumnID)
        c.id = 0;
    return true;
}

bool hasHeaderScan(int kind, const RosterOptions& options)
{
    switch (kind) {
    case StudentRoster::Blackboard73:
        return options.checkBlackboard73Header;
    case StudentRoster::Angel:
    case StudentRoster::Moodle:
    case StudentRoster::Blackboard80:
    case StudentRoster::Sakai:
    case StudentRoster::Desire2Learn:
    case StudentRoster::Canvas:
        return true;
    default:
        return false;
    }
}

bool isWebCT(int kind)
{
    return kind == StudentRoster::WebCTVista || kind == StudentRoster::WebCTCE4 || kind == StudentRoster::WebCTCE6;
}

int fieldsNeeded(int kind)
{
    if (kind == StudentRoster::General)
        return 1;
    return isWebCT(kind) ? 3 : 2;
}

// Where the cells of a kind's data line fold back a name that the sync program wrote
// unquoted: the last-name column, and whether that column holds "last,first" in one cell.
struct NameColumn {
    int column = -1;
    bool twoParts = false;
};

NameColumn nameColumn(int kind, const FieldPositions& positions, const HeaderColumns& columns)
{
    switch (kind) {
    case StudentRoster::WebCTVista:
    case StudentRoster::WebCTCE4:
    case StudentRoster::WebCTCE6:
        return {positions.last, false};
    case StudentRoster::Blackboard:
    case StudentRoster::Blackboard73:
        return {0, false};
    case StudentRoster::Blackboard80:
    case StudentRoster::Desire2Learn:
        return {columns.last, false};
    case StudentRoster::Angel:
    case StudentRoster::Sakai:
    case StudentRoster::Canvas:
        return {columns.last, true};
    default:
        return {};
    }
}

// The cells of a comma-separated data line. Quoted cells keep their commas, and a quoted
// "last,first" cell is cut at its last comma only, so a comma inside the last name stays
// in it. The sync program writes names unquoted: a line with more cells than its header
// has its surplus folded back into the last-name cell. A line whose quotes do not pair
// reads with its quotes dropped.
QStringList dataCells(QString line, const NameColumn& name, qsizetype headerCells)
{
    if (line.count(QLatin1Char('"')) % 2 != 0)
        line.remove(QLatin1Char('"'));
    QStringList cells = RosterCsv::fields(line);
    if (name.column < 0)
        return cells;
    if (name.twoParts && name.column < cells.size()) {
        const QString both = cells.at(name.column);
        const qsizetype comma = both.lastIndexOf(QLatin1Char(','));
        if (comma >= 0) {
            cells[name.column] = both.left(comma);
            cells.insert(name.column + 1, both.mid(comma + 1));
        }
    }
    if (headerCells < 2)
        return cells;
    return RosterCsv::foldedNameCells(cells, headerCells + (name.twoParts ? 1 : 0), name.column);
}

// Whether a character is no text: NUL and the other control characters but the tab, a byte
// that was no UTF-8 (kept as its escape), or the mark of a character UTF-16 could not give.
bool isNoText(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x7F || fw::isEscapedByte(u) || u == 0xFFFD;
}

bool holdsNoText(const QString& line)
{
    return std::any_of(line.cbegin(), line.cend(), isNoText);
}

// The damage a text shows line by line. A quote that is never closed matters where a quoted
// cell keeps its commas (every kind but the general and Moodle rosters, which drop quotes).
void findDamage(const QString& text, int kind, RosterDamage& damage)
{
    const QStringList lines = RosterCsv::lines(text);
    const bool quotesCount = kind != StudentRoster::General && kind != StudentRoster::Moodle;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (holdsNoText(line))
            damage.notText.append(int(i + 1));
        if (quotesCount && line.count(QLatin1Char('"')) % 2 != 0)
            damage.openQuote.append(int(i + 1));
    }
}

bool isComment(const QString& line, RosterOptions::CommentRule rule)
{
    if (rule == RosterOptions::CommentRule::TrimmedLine)
        return StudentRoster::startsWith(line, QStringLiteral("!"));
    return line.startsWith(QLatin1Char('!'));
}

} // namespace

QString RosterDamage::lineList(const QList<int>& lines)
{
    if (lines.size() == 1)
        return QStringLiteral("line ") + QString::number(lines.first());
    constexpr qsizetype shown = 5;
    QStringList named;
    for (qsizetype i = 0; i < lines.size() && i < shown; ++i)
        named.append(QString::number(lines.at(i)));
    if (lines.size() > shown)
        return QStringLiteral("lines ") + named.join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + QString::number(lines.size() - shown) + QStringLiteral(" more");
    const QString last = named.takeLast();
    return QStringLiteral("lines ") + named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString RosterDamage::describe() const
{
    QStringList parts;
    if (!notText.isEmpty())
        parts.append(QStringLiteral("bytes that are no text on ") + lineList(notText));
    if (!openQuote.isEmpty())
        parts.append(QStringLiteral("a quote that is never closed on ") + lineList(openQuote));
    if (cutCharacter)
        parts.append(QStringLiteral("it ends in the middle of a character"));
    return parts.join(QStringLiteral("; "));
}

QString StudentRoster::damageMessage(const QString& fileName, const RosterDamage& damage, int kept, int kind)
{
    return QStringLiteral("This roster file could not be read whole:\n") + fileName + QStringLiteral(": ")
        + damage.describe() + QStringLiteral("; kept ") + QString::number(kept)
        + (kept == 1 ? QStringLiteral(" student") : QStringLiteral(" students"))
        + QStringLiteral("\n\nThe course is shown with the students that could be read from it. Its file is left as it "
                         "is; ")
        + (kind == General ? QStringLiteral("mend it and open the course again to read it anew.")
                           : QStringLiteral("download the roster from the course system again to replace it."));
}

const QString& StudentRoster::templateExampleComment()
{
    static const QString comment = QStringLiteral("! unique id yquennet.");
    return comment;
}

const QStringList& StudentRoster::templateExampleFields()
{
    static const QStringList fields{QStringLiteral("Quennet"), QStringLiteral("Ysolde"), QStringLiteral("yquennet")};
    return fields;
}

namespace {

bool isTemplateExample(const QStringList& fields)
{
    const QStringList& example = StudentRoster::templateExampleFields();
    if (fields.size() != example.size())
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (!fw::equals(fw::trim(fields.at(i)), example.at(i)))
            return false;
    return true;
}

} // namespace

RosterReadResult StudentRoster::readRoster(const QString& text, int kind, const RosterOptions& options,
                                           const std::function<bool()>& syncProgramInstalled)
{
    RosterReadResult result;
    findDamage(text, kind, result.damage);
    // The Desire2Learn and Canvas files are read as trimmed text.
    const QStringList lines = RosterCsv::lines(kind == Desire2Learn || kind == Canvas ? fw::trim(text) : text);

    // The header is the first line that is not blank; blank lines before it are
    // not mistaken for it.
    int header = -1;
    int next = 0;
    if (kind != General) {
        while (!options.headerIsFirstLine && next < lines.size() && fw::trim(lines.at(next)).isEmpty())
            ++next;
        if (next < lines.size()) {
            header = next;
            next = header + (kind == Canvas ? 2 : 1); // Canvas's second line is never a student
        }
    }
    const QString headerLine = header >= 0 ? lines.at(header) : QString();

    FieldPositions positions;
    if (isWebCT(kind)) {
        if (options.headerIsFirstLine) {
            positions = fieldPositions(headerLine, kind);
        } else {
            const auto found = fieldPositions(headerLine);
            positions = found ? *found : FieldPositions{1, 0, 2, -1};
        }
    }

    HeaderColumns columns;
    if (header >= 0 && hasHeaderScan(kind, options) && !scanHeader(headerLine, kind, columns, options)) {
        result.headerRejected = true;
        result.message = options.incompleteRosterMessage;
        result.message.replace(QStringLiteral("[CMS NAME]"), courseSystemName(kind));
        return result;
    }

    const NameColumn name = nameColumn(kind, positions, columns);
    const qsizetype headerCells = header >= 0 ? RosterCsv::fields(headerLine).size() : 0;
    int syncInstalled = -1; // asked once, when a line first needs it
    // A new course's template announces its example student in a comment; after it, that
    // example is the template's sample and no student of the course.
    bool exampleAnnounced = false;
    for (int i = next; i < lines.size(); ++i) {
        // The lines hold no line breaks. The general and Moodle lines drop their quotes;
        // the others keep a quoted cell whole.
        const QString& line = lines.at(i);
        const QString unquoted = QString(line).remove(QLatin1Char('"'));
        if (fw::trim(unquoted).isEmpty())
            continue;
        if (isComment(unquoted, options.commentRule)) {
            if (kind == General && fw::equals(fw::trim(unquoted), templateExampleComment()))
                exampleAnnounced = true;
            continue;
        }

        QStringList fields;
        QStringList tabFields;
        if (kind == General || kind == Moodle) {
            fields = RosterCsv::fields(unquoted);
            tabFields = unquoted.split(QLatin1Char('\t'));
            if (kind == Moodle && tabFields.size() >= fields.size() - 1)
                fields = tabFields;
        } else {
            fields = dataCells(line, name, headerCells);
        }
        if (fields.size() < fieldsNeeded(kind))
            continue;
        if (exampleAnnounced && kind == General && isTemplateExample(fields))
            continue;

        QString id, name, email;
        switch (kind) {
        case General:
            if (fields.size() >= 3) {
                id = namePart(fields.at(2));
                name = joinName(fields.at(1), fields.at(0), options.nameOrder);
            } else {
                id = namePart(fields.at(0));
                if (fields.size() == 2)
                    name = namePart(fields.at(1));
            }
            break;
        case WebCTVista:
        case WebCTCE4:
        case WebCTCE6:
            id = cell(fields, positions.user);
            if (options.trimWebCTUserID)
                id = fw::trim(id);
            name = joinName(cell(fields, positions.first), cell(fields, positions.last), options.nameOrder);
            if (positions.hasEmail())
                email = cell(fields, positions.email);
            break;
        case Blackboard:
        case Blackboard73:
            readBlackboardName(fields, id, name, options.nameOrder);
            break;
        case Blackboard80: {
            bool barForm = cell(fields, 1).contains(QLatin1Char('|'));
            if (barForm) {
                if (syncInstalled < 0)
                    syncInstalled = syncProgramInstalled && syncProgramInstalled() ? 1 : 0;
                barForm = syncInstalled == 1;
            }
            if (barForm) {
                readBlackboardName(fields, id, name, options.nameOrder, options.cutBarNameBeforeBlanks);
            } else if (columns.user >= 0) {
                id = fw::trim(cell(fields, columns.user));
                name = joinName(cell(fields, columns.first), cell(fields, columns.last), options.nameOrder);
            }
            break;
        }
        case Angel:
            id = fw::trim(cell(fields, columns.id));
            name = joinName(cell(fields, columns.first), cell(fields, columns.last), options.nameOrder);
            break;
        case Moodle:
        case Sakai:
        case Desire2Learn: {
            const QStringList& f = kind == Moodle ? tabFields : fields;
            if (columns.id >= f.size())
                continue; // the line ends before its ID
            if (columns.id >= 0) {
                id = fw::trim(f.at(columns.id)).remove(QLatin1Char('#'));
                name = joinName(cell(f, columns.first), cell(f, columns.last), options.nameOrder);
            }
            break;
        }
        case Canvas:
            if (options.canvasEmailLines && fw::trim(cell(fields, columns.last)).contains(QLatin1Char('@'))) {
                id = fw::trim(cell(fields, columns.first));
                name = namePart(cell(fields, columns.last));
            } else {
                id = fw::trim(cell(fields, columns.id));
                name = joinName(cell(fields, columns.first), cell(fields, columns.last), options.nameOrder);
            }
            break;
        default:
            break;
        }

        name = fw::trim(name);
        if (name.isEmpty())
            name = id;
        if (id.isEmpty())
            id = email;
        if (id.isEmpty())
            id = QString(name).remove(QLatin1Char(' '));
        // A line that yields no ID is no student for the gradebook; the instructor
        // program lists it all the same (one entry per line read).
        if (id.isEmpty() && !options.keepEmptyIDs)
            continue;
        result.entries.append({id, name});
    }
    return result;
}
