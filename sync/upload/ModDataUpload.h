// The grade upload: the grade-file readers of every course system and the driver behind
// "Upload Scores" (ModDataUpload).
//
// The seven readers share one frame: the file is read whole (decoded by its byte-order
// mark), cut into lines, the header is searched for the reader's columns, the course window's
// progress bar runs over the lines, every student row becomes a user of the upload document
// (UploadDocument, which encodes every value once), and a document with a user is saved as a
// copy under the course folder's "Uploaded" folder before it is returned. A file that cannot
// be read, or holds no data line, gets its message and an empty result; so does a copy that
// cannot be saved (nothing is posted without it).
//
// Cells: the tab-separated Moodle file is split at every tab. The comma-separated files are
// split at commas outside double quotes, so a quoted value's comma never moves a score to
// another session or student. Where a layout writes the student's name as one quoted
// "Last, First" cell and reads the later columns one place on (ANGEL, Sakai, Canvas and the
// composite Blackboard layout), that cell always counts as two pieces, whatever commas the
// name holds, so those offsets stay as the layouts have them.
#pragma once

#include "sync/roster/CourseFolders.h"
#include "sync/upload/UploadDocument.h"

#include "framework/io/FolderItem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace pontivo {

class ModGeneralDeclarations;
class ModXML;

namespace ModDataUpload {

// The user name in the last parentheses of a Blackboard name cell.
QString GetBlackboardUserName(const QString &text);

// The cells of a comma-separated line: split at commas outside double quotes (the quotes
// stay in the cells; an unclosed quote runs to the end of the line). nameCell >= 0: that
// cell counts as two pieces, cut at its first comma, or followed by an empty piece.
QStringList splitCells(const QString &line, int nameCell = -1);
// The same cells as views of the line, into `cells` (cleared first).
void splitCellViews(QStringView line, int nameCell, std::vector<QStringView> &cells);

class Upload
{
public:
    struct Links
    {
        ModGeneralDeclarations *state = nullptr; // required
        ModXML *settings = nullptr;              // required
        QString applicationName = QStringLiteral("Pontivo");
        // The grade posting of a document (ModWebService::PostGrades); leaves gTransDescrip.
        // True once a course system answered (clean or with a report in gTransDescrip); false when
        // the posting failed and has told why.
        std::function<bool(const QString &document)> postGrades;
        // Opens the upload error report over the course window (the report is gTransDescrip).
        std::function<void()> showErrorReport;
        // Ends the program (after the success message).
        std::function<void(int code)> quit;
        // The address the "File not found" text ends with.
        QString supportAddress = QStringLiteral("support@vottle.example");
    };
    explicit Upload(Links links);

    // One whole upload of the chosen course (the course window's upload thread).
    void FetchDataToUpload();

    QString readBlackboard(const fw::FolderItem &file);
    QString readAngel(const fw::FolderItem &file);
    QString readWebCT(const fw::FolderItem &file);
    QString readMoodle(const fw::FolderItem &file);
    QString readSakai(const fw::FolderItem &file);
    QString readD2L(const fw::FolderItem &file);
    QString readCanvas(const fw::FolderItem &file);

    static const QString openErrorExplanation;
    static const QString noDataExplanation;

private:
    enum class Copy { TypeFolder, Grades };
    struct Layout;
    struct HeaderScan;
    struct Plan;
    // The course systems' layouts, and the rule of each that finds its columns.
    static const Layout blackboard, angel, webCT, moodle, sakai, d2l, canvas;
    static void blackboardHeader(const Upload &, HeaderScan &, Plan &);
    static void angelHeader(const Upload &, HeaderScan &, Plan &);
    static int totalColumn(const Upload &, const QStringList &header);
    static void scoresAfter(const HeaderScan &, Plan &, int idColumn, int total);
    static void idThenScores(const Upload &, HeaderScan &, Plan &, const char *idHeader);
    static void webCTHeader(const Upload &, HeaderScan &, Plan &);
    static void moodleHeader(const Upload &, HeaderScan &, Plan &);
    static void sakaiHeader(const Upload &, HeaderScan &, Plan &);
    static void d2lHeader(const Upload &, HeaderScan &, Plan &);
    static void canvasHeader(const Upload &, HeaderScan &, Plan &);
    // The one reader: a grade file of the layout to its document, saved as a copy.
    QString read(const Layout &layout, const fw::FolderItem &file);
    class CopyWriter;
    void yield() const;
    // The first header cell that matches (-1: none), yielding after each cell passed over.
    int findColumn(const QStringList &header, const std::function<bool(const QString &)> &matches) const;
    class Progress;

    Links m_links;
};

} // namespace ModDataUpload

} // namespace pontivo
