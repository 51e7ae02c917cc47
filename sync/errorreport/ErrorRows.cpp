/*
 * Turns a transmission report's XML into six-cell rows, writes such rows out as delimited text,
 * and finds and reloads saved reports. Each entry of a known section becomes a row, with student
 * ids translated by a roster index that is built only when a row first needs it. The cell
 * positions set while reading are the ones the export later picks from, so the two must change
 * together. A reloaded report comes back as text for the same reading. Failure shows as a flag, an
 * empty list or nullopt.
 */
#include "sync/errorreport/ErrorRows.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/xml/Dom.h"

#include <QFileInfo>

namespace pontivo::ErrorReport {

using fw::xml::Document;
using fw::xml::NodePtr;

namespace {

enum class Section { NotEnrolled, ScoreUpdate, PointsUpdate, PointsMismatch, PointsPost, Generic, Unknown };

// Case is ignored, so "GenericErrors" and "GENERICERRORS" both give Generic. A new section needs a
// value in the enum, a test here and a case in rowsOf.
Section sectionOf(const QString &name)
{
    const QString key = fw::upper(fw::trim(name));
    if (key == u"USERDOESNOTEXISTERRORS")
        return Section::NotEnrolled;
    if (key == u"SCOREUPDATEERRORS")
        return Section::ScoreUpdate;
    if (key == u"POINTSPOSSIBLEUPDATEERRORS")
        return Section::PointsUpdate;
    if (key == u"POINTSPOSSIBLEMISMATCHERRORS")
        return Section::PointsMismatch;
    if (key == u"POINTSPOSSIBLEPOSTERRORS")
        return Section::PointsPost;
    if (key == u"GENERICERRORS")
        return Section::Generic;
    return Section::Unknown;
}

// The element's own text (its text children joined), as the generic section's message.
QString ownText(const fw::xml::Node &element)
{
    QString out;
    for (const NodePtr &c : element.children())
        if (c->kind() == fw::xml::Node::Kind::Text)
            out += c->value();
    return out;
}

// A null node yields an empty string, so rowsOf can ask for the attributes of an entry's first
// child without testing that there is one.
QString attr(const NodePtr &node, const char *name) { return node ? fw::trim(node->attribute(QString::fromLatin1(name))) : QString(); }

const QString kPointsSeparator = QStringLiteral(" ; Points Possible - ");

} // namespace

// When the roster cannot be parsed the map stays empty, and uniqueId then hands back the id it was
// given, trimmed.
RosterIndex::RosterIndex(const QString &rosterXml)
{
    const auto doc = Document::parse(rosterXml.toUtf8());
    if (!doc)
        return;
    for (const NodePtr &c : doc->root()->elements()) {
        const bool byUserId = c->hasAttribute(QStringLiteral("userid")) && c->hasAttribute(QStringLiteral("uniqueid"));
        const bool byId = !byUserId && c->hasAttribute(QStringLiteral("id")) && c->hasAttribute(QStringLiteral("uniqueid"));
        if (!byUserId && !byId)
            continue;
        const QString key = fw::upper(fw::trim(c->attribute(byUserId ? QStringLiteral("userid") : QStringLiteral("id"))));
        // A blank uniqueid is stored too and blocks later duplicates: after userid "a1" with
        // uniqueid "", a second "A1" with "jdoe" is ignored, and uniqueId("a1") returns "a1".
        if (!m_ids.contains(key)) // the first candidate with the id decides
            m_ids.insert(key, fw::trim(c->attribute(QStringLiteral("uniqueid"))));
    }
}

QString RosterIndex::uniqueId(const QString &userId) const
{
    const QString found = m_ids.value(fw::upper(fw::trim(userId)));
    return found.isEmpty() ? fw::trim(userId) : found;
}

Reading rowsOf(const QString &report, const Context &context)
{
    Reading out;
    const auto doc = Document::parse(report.toUtf8());
    if (!doc) {
        out.readable = false;
        return out;
    }
    // Stays empty until a row asks for an id, so a report with only not-enrolled or generic
    // entries costs no fetch. Once set it is kept, even when the fetch gave back an empty text.
    std::optional<RosterIndex> roster;
    const auto lookUp = [&](const QString &id) {
        if (!roster) {
            QString text = context.enrolment;
            if (fw::trim(text).isEmpty() && context.fetchEnrolment) {
                ++out.rosterFetches;
                text = context.fetchEnrolment();
            }
            roster.emplace(text);
        }
        return fw::trim(roster->uniqueId(id));
    };
    const QString courseName = fw::trim(context.courseName);
    // Trimming the joined text drops the leading blank: course id 7 with name Algebra gives "ID -
    // 7 ; Desc - Algebra".
    const QString courseLabel = fw::trim(QStringLiteral(" ID - ") + context.courseId + QStringLiteral(" ; Desc - ") + courseName);
    int number = 1;
    for (const NodePtr &category : doc->root()->elements()) {
        const Section kind = sectionOf(category->name());
        if (kind == Section::Unknown)
            continue;
        const QString sectionText = fw::trim(ownText(*category));
        for (const NodePtr &entry : category->elements()) {
            // The cells are number, problem, student, session, score and course. Those a section
            // does not set stay empty, and the number runs on from one section to the next.
            QStringList row(6);
            row[0] = QString::number(number++);
            const NodePtr item = entry->elementAt(0);
            const QString name = attr(item, "name");
            const QString score = attr(item, "score");
            const bool hasPoints = item && item->hasAttribute(QStringLiteral("pointspossible"));
            switch (kind) {
            case Section::NotEnrolled:
                row[1] = QStringLiteral("Student(s) not enrolled in LMS");
                row[2] = attr(entry, "id");
                row[5] = courseName;
                break;
            case Section::ScoreUpdate:
                row[1] = QStringLiteral("Uploaded score less than existing score in LMS");
                row[2] = lookUp(attr(entry, "id"));
                row[3] = name;
                row[4] = score;
                row[5] = courseName;
                break;
            case Section::PointsUpdate:
            case Section::PointsMismatch:
                row[1] = kind == Section::PointsUpdate
                    ? QStringLiteral("Uploaded score is greater than points possible")
                    : QStringLiteral("Uploaded points possible does not match with the points possible in LMS");
                row[2] = lookUp(attr(entry, "id"));
                // With name "Quiz 1" and points 20 the cell reads "Quiz 1 ; Points Possible - 20";
                // without the attribute it is just "Quiz 1".
                row[3] = hasPoints ? name + kPointsSeparator + attr(item, "pointspossible") : name;
                row[4] = score;
                row[5] = courseLabel;
                break;
            case Section::PointsPost:
                row[1] = QStringLiteral("Uploaded points possible less than existing points possible in LMS");
                row[2] = lookUp(attr(entry, "id"));
                row[3] = name + kPointsSeparator + attr(item, "pointspossible");
                row[4] = score;
                row[5] = courseLabel;
                break;
            case Section::Generic:
                // Text placed directly in the section element wins and is repeated on each of its
                // entries; the entry's own Message counts only when that text is blank.
                row[1] = sectionText.isEmpty() ? attr(entry, "Message") : sectionText;
                row[5] = courseName;
                break;
            case Section::Unknown:
                break;
            }
            out.rows.push_back(row);
        }
    }
    return out;
}

// ---- exports ----

namespace {

QString guarded(const QString &cell)
{
    if (!cell.isEmpty() && (cell[0] == u'=' || cell[0] == u'+' || cell[0] == u'-' || cell[0] == u'@'))
        return u'\'' + cell;
    return cell;
}

QString csvField(const QString &cell)
{
    // The guard comes before the quoting so that its mark lands inside the quotes: =A,B becomes
    // "'=A,B". A score of -5 goes out as '-5.
    const QString v = guarded(cell);
    if (v.contains(u',') || v.contains(u'"') || v.contains(u'\r') || v.contains(u'\n'))
        return u'"' + QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return v;
}

QString tabField(const QString &cell)
{
    QString v = guarded(cell);
    for (QChar &c : v)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return v;
}

} // namespace

QByteArray exportBytes(const std::vector<QStringList> &rows, ExportKind kind)
{
    // Excel and Text get the same tab-separated bytes; only the name from exportFileName differs.
    const bool csv = kind == ExportKind::Csv;
    QString text = csv ? QStringLiteral("Student ID, Type of Problem, Session Name, Score, Course Detail")
                       : QStringLiteral("Student ID\tType of Problem\tSession Name\tScore\tCourse Detail");
    const QString separator = csv ? QStringLiteral(",") : QStringLiteral("\t");
    for (const QStringList &row : rows) {
        QStringList fields;
        // Student comes before problem here, unlike in the row, and cell 0, the row number, is
        // left out. value() gives an empty string for a missing cell, so a short row still fills
        // five fields.
        for (int column : {2, 1, 3, 4, 5}) {
            const QString cell = fw::trim(row.value(column));
            fields << (csv ? csvField(cell) : tabField(cell));
        }
        text += QStringLiteral("\r\n") + fields.join(separator);
    }
    return text.toUtf8();
}

QString exportFileName(const QString &description, ExportKind kind)
{
    QString name = description;
    for (QChar &c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0))
            c = u'_';
    // Runs after the replacements and changes one character only: "../Bio" first becomes ".._Bio",
    // then "_._Bio".
    if (name.startsWith(u'.'))
        name[0] = u'_';
    const char *suffix = kind == ExportKind::Csv ? "_Error_Report.csv" : kind == ExportKind::Excel ? "_Error_Report.xls" : "_Error_Report.txt";
    return name + QString::fromLatin1(suffix);
}

// ---- history ----

QString historyDate(const QDateTime &t)
{
    // Nothing is padded with zeros: 5 March 2024 at 09:07:02 gives "3/5/2024  9:7:2".
    return QStringLiteral("%1/%2/%3  %4:%5:%6")
        .arg(t.date().month())
        .arg(t.date().day())
        .arg(t.date().year())
        .arg(t.time().hour())
        .arg(t.time().minute())
        .arg(t.time().second());
}

namespace {

bool isLink(const fw::FolderItem &item) { return QFileInfo(item.path()).isSymLink(); }

bool isReportFile(const fw::FolderItem &item)
{
    // isFile follows links, so a link to a regular file would pass without the isLink test. A file
    // of exactly maxReportBytes is still accepted.
    return !isLink(item) && QFileInfo(item.path()).isFile() && item.name().endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)
        && item.length() <= maxReportBytes;
}

} // namespace

std::vector<HistoryRow> historyOf(const fw::FolderItem &courseFolder, const QString &currentDescription)
{
    std::vector<HistoryRow> out;
    const fw::FolderItem uploaded = courseFolder.child(QStringLiteral("Uploaded"));
    const fw::FolderItem reports = uploaded.child(QStringLiteral("Transmission Reports"));
    if (isLink(uploaded) || isLink(reports) || !reports.isFolder())
        return out;
    const auto add = [&out](const fw::FolderItem &file, const QString &group) {
        out.push_back({file.name(), historyDate(file.modificationDate()), group, file});
    };
    // Two passes put the files lying directly in the folder ahead of those in the group folders.
    for (const fw::FolderItem &item : reports.items())
        if (isReportFile(item))
            add(item, fw::trim(currentDescription));
    for (const fw::FolderItem &group : reports.items()) {
        if (isLink(group) || !group.isFolder())
            continue;
        for (const fw::FolderItem &item : group.items())
            if (isReportFile(item))
                add(item, group.name());
    }
    return out;
}

std::optional<QString> loadReport(const fw::FolderItem &file)
{
    if (!QFileInfo(file.path()).isFile() || file.length() > maxReportBytes)
        return std::nullopt;
    const auto bytes = fw::readBytes(file);
    if (!bytes)
        return std::nullopt;
    const auto doc = Document::parse(bytes.value());
    if (!doc)
        return std::nullopt;
    // The root element alone: the declaration line is left out.
    QByteArray text = Document(doc->root()).toBytes();
    const qsizetype end = text.indexOf("?>");
    // Cuts only when the text opens with a declaration; a "?>" found otherwise belongs to the
    // content and must stay. The 2 is the length of "?>".
    if (text.startsWith("<?xml") && end >= 0)
        text = text.mid(end + 2);
    return fw::trim(QString::fromUtf8(text));
}

} // namespace pontivo::ErrorReport
