// The upload error report without its windows: the rows of a transmission report, the
// three exports of those rows, and the history of saved reports.
//
// Reading (rowsOf): one row per entry of the six known sections, in document order, numbered
// from 1; other sections are passed over. Course-system ids become the students' unique ids
// through the course roster, fetched at most once per reading (the upload's copy, else one
// fetch). Reports and rosters are read with the framework's XML reader: a DTD that declares
// entities, or any entity beyond the XML ones, is refused like malformed text.
//
// Exports: the header and one line per row (student id, problem, session, score, course),
// CR LF between lines. The comma-separated file quotes as RFC 4180 does; in the tab-separated
// ones a tab or line end inside a cell becomes a blank. A cell that begins with "=", "+", "-"
// or "@" gets a "'" in front, so a spreadsheet never runs a server's text as a formula.
//
// History: report files (".xml", any letter case, regular files, not links) lying directly in
// "Uploaded/Transmission Reports" of the course folder (named after the current entry) and one
// folder below it (named after that folder); files over maxReportBytes are left out.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace pontivo::ErrorReport {

inline constexpr qint64 maxReportBytes = 10 * 1024 * 1024;

struct Context
{
    QString courseName;   // the course window's chosen course, trimmed
    QString courseId;     // gCourseID as it stands
    QString enrolment;    // gUploadEnrolment: the roster the upload fetched ("" when none)
    // Fetches the roster when the upload kept none (GetEnrolmentReport); called at most once.
    std::function<QString()> fetchEnrolment;
};

struct Reading
{
    std::vector<QStringList> rows; // six cells each
    bool readable = true;          // false: the report is not well-formed XML (no rows)
    int rosterFetches = 0;
};

Reading rowsOf(const QString &report, const Context &context);

// The roster's lookup of unique ids: the first child with userid (else id) equal to the
// key (trimmed, case-blind) and a uniqueid that is not blank; else the key, trimmed.
class RosterIndex
{
public:
    explicit RosterIndex(const QString &rosterXml);
    QString uniqueId(const QString &userId) const;

private:
    QHash<QString, QString> m_ids;
};

enum class ExportKind { Csv, Excel, Text };
QByteArray exportBytes(const std::vector<QStringList> &rows, ExportKind kind);
// "<description>_Error_Report.csv" (".xls", ".txt"), with "/", "\", NUL and a leading "."
// of the description made "_".
QString exportFileName(const QString &description, ExportKind kind);

struct HistoryRow
{
    QString particulars;  // the file's name
    QString uploaded;     // "M/D/YYYY  h:m:s" of its modification time
    QString lmsDesc;      // the group folder's name, or the current description
    fw::FolderItem file;
};
std::vector<HistoryRow> historyOf(const fw::FolderItem &courseFolder, const QString &currentDescription);
QString historyDate(const QDateTime &localTime);

// The saved report as the error report reads it (its root element written out), or nullopt
// when the item is no regular file, is too large, or is not well-formed XML.
std::optional<QString> loadReport(const fw::FolderItem &file);

} // namespace pontivo::ErrorReport
