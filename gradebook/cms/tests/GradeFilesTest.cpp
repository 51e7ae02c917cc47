// Grade files of every course system, byte for byte, and their failures: a missing roster,
// a roster without students, a file that cannot be written, a twin under another case.
#include "gradebook/cms/Angel.h"
#include "gradebook/cms/BlackBoardExport.h"
#include "gradebook/cms/Canvas.h"
#include "gradebook/cms/D2L.h"
#include "gradebook/cms/Sakai.h"
#include "gradebook/cms/GradeExporter.h"
#include "gradebook/course/tests/CourseTestSupport.h"
#include "gradebook/reports/Reports_General.h"

#include "framework/io/IoFault.h"
#include "framework/testing/SystemReason.h"

#include <QDir>
#include <cerrno>

using gradebooktest::Question;
using gradebooktest::remote;

namespace {

// Builds a small course in the test folder and runs whole exports through Reports_General, so that
// tests can check the bytes written and the messages shown. A typical test writes the roster file
// of one course system, calls exportAll with that system's name and compares the result. Both
// sessions carry the same name on purpose: the exporter has to tell them apart, and the second
// appears as "Quiz-2" in the expected files.
class GradeFilesTest : public gradebooktest::CourseTest
{
protected:
    GradeFilesTest() : reports(sessions)
    {
        // The program folder lies inside the test folder and starts with a neutral file, so
        // exports begin in the state without the sync program until a test calls syncProgram().
        context.appFolder = fw::FolderItem(dir.file(QStringLiteral("app")));
        dir.write(QStringLiteral("app/.keep"), "");
        gradebook::cms::registerGradeWriters(reports);
        registration.add(remote(1), QStringLiteral("jdoe"));
        registration.add(remote(2), QStringLiteral("RROE")); // another case than the roster's
        // Two sessions named Quiz worth 2 and 3: jdoe scores 2 and 1.5, rroe only the second, 3.
        Question a;
        a.name = QStringLiteral("Q");
        a.points = {{QStringLiteral("A"), 2}};
        // Only jdoe answers here. In the expected files rroe's cell for this session is therefore
        // empty, not 0, and his total comes from the second session alone.
        a.votes = {{remote(1), QStringLiteral("A")}};
        addSession(QStringLiteral("L2403041000"), QStringLiteral("Quiz"), {a});
        Question b;
        b.name = QStringLiteral("Q");
        b.points = {{QStringLiteral("A"), 3}, {QStringLiteral("B"), 1.5}};
        // B earns jdoe 1.5 and A earns rroe 3, which makes the totals 2 + 1.5 = 3.5 and 3 wherever
        // both sessions are exported.
        b.votes = {{remote(1), QStringLiteral("B")}, {remote(2), QStringLiteral("A")}};
        addSession(QStringLiteral("L2403051000"), QStringLiteral("Quiz"), {b});
        // Tests pick their lectures with sessions.session(0) and sessions.lectures(), so the list
        // is loaded once both sessions have been added.
        sessions.loadSessions();
    }
    // Puts the program's file where the exporters look for it. Formats that show points in a
    // session heading then write "Quiz|2" where they wrote "Quiz" before. The file stays until a
    // test removes it.
    void syncProgram() { dir.write(QStringLiteral("app/Pontivo"), "program"); }
    // Runs the export of the course's system over the sessions; the written file's bytes.
    QByteArray exportAll(const QString &cms, const std::vector<gradebook::Lecture *> &list, QString *file = nullptr)
    {
        // This setting selects the course system, so one fixture can run the exports of them all
        // in turn.
        settings.insert(QStringLiteral("CMS"), cms);
        QString name;
        // A marker text is returned because an empty byte array could also be a grade file without
        // content; tests that expect a failure compare with exactly this text.
        if (!reports.WroteCMSExport(list, name))
            return "<failed>";
        // Reached on success alone: after a failed export the caller's string keeps its former
        // value.
        if (file)
            *file = name;
        // The name comes from the export itself. With the Sapling export switched on it is the
        // Sapling file, not the file of the course system.
        return dir.read(name);
    }

    gradebook::Reports_General reports;
};

// One row of the byte-for-byte table: a course system, the roster it reads and the two grade files
// expected from that roster. The two results differ in the number of sessions as well as in the
// sync program, so a row covers the file with and without a total column and both forms of the
// session heading.
struct Member
{
    // The value of the CMS setting. The rows spell it in mixed case, such as "bb" and "SAKAI", so
    // the lookup must not depend on case.
    const char *cms;
    const char *rosterFile;
    // Kept as raw bytes, so that a row can hold a byte order mark and CR LF line ends; the "web ct
    // v" row has both.
    QByteArray roster;
    const char *gradeFile;
    QByteArray twoSessions; // the sync program installed
    QByteArray oneSession;  // not installed
};

TEST_F(GradeFilesTest, EveryMemberByteForByte)
{
    // Several rosters carry lines that must vanish from the result, such as "none" for Sakai,
    // "short" for Angel and "lonely" for D2L. Others check small differences of format: Vista's
    // total separator starts with a blank, so "jdoe ,3.5" appears with a total but "jdoe,2"
    // without one. In the first D2L row jdoe and #rroe both come out with a single "#", and in the
    // Canvas row rick@roe keeps his ID and login while his SIS User ID becomes empty.
    const Member members[] = {
        {"Web CT CE 4.1", "class.txt", "Last Name, First Name, User ID\nDoe,Jane ,jdoe\nRoe,Rick ,rroe\n", "UploadFile.csv",
         "Last Name, First Name, User ID,Total,Quiz|2,Quiz-2|3\r\nDoe,Jane ,jdoe,3.5,2,1.5\r\nRoe,Rick ,rroe,3,,3\r\n",
         "Last Name, First Name, User ID,Quiz\r\nDoe,Jane ,jdoe,2\r\nRoe,Rick ,rroe,\r\n"},
        {"Web CT CE 6.1", "class.txt", "Last Name, First Name, User ID\nDoe,Jane ,jdoe\nRoe,Rick ,rroe\n", "UploadFile.csv",
         "Last Name, First Name, User ID, Total,Quiz|2,Quiz-2|3\r\nDoe,Jane ,jdoe,3.5,2,1.5\r\nRoe,Rick ,rroe,3,,3\r\n",
         "Last Name, First Name, User ID,Quiz\r\nDoe,Jane ,jdoe,2\r\nRoe,Rick ,rroe,\r\n"},
        // Columns in another order, quotes, an e-mail column standing in for an empty ID, CR LF.
        {"web ct v", "class.txt",
         "\xEF\xBB\xBFUser ID,Last Name,First Name,Email Address\r\njdoe,\"Doe\",Jane ,j@x\r\n,Roe,Rick ,rroe\r\n\r\n",
         "uploadfile.csv",
         "Last Name,First Name,User ID,Total,Quiz|2,Quiz-2|3\r\nDoe,Jane ,jdoe ,3.5,2,1.5\r\nRoe,Rick ,rroe ,3,,3\r\n",
         "Last Name,First Name,User ID,Quiz\r\nDoe,Jane ,jdoe,2\r\nRoe,Rick ,rroe,\r\n"},
        {"bb", "gb_export.csv",
         "Last Name, First Name (Username) | Student ID\nDoe,Jane (jdoe)| jdoe\nRoe,Rick (rroe)| rroe\n", "uploadfile.csv",
         "\"Last Name,  First Name (Username) | Student ID\",Total,Quiz|2,Quiz-2|3\r\n\"Doe, Jane (jdoe)| jdoe\",3.5,2,1.5\r\n"
         "\"Roe, Rick (rroe)| rroe\",3,,3\r\n",
         "\"Last Name,  First Name (Username) | Student ID\",Quiz\r\n\"Doe, Jane (jdoe)| jdoe\",2\r\n\"Roe, Rick (rroe)| rroe\",\r\n"},
        {"BB80", "gb_export.csv", "Last Name, First Name, Username\nDoe,Jane,jdoe\nRoe , Rick , rroe\n", "uploadfile.csv",
         "\"Last Name\",\"First Name\",\"Username\",Total,\"Quiz\"|2,\"Quiz-2\"|3\r\nDoe,Jane,jdoe,\"3.5\",\"2\",\"1.5\"\r\n"
         "Roe,Rick,rroe,\"3\",,\"3\"\r\n",
         "\"Last Name\",\"First Name\",\"Username\",\"Quiz\"\r\nDoe,Jane,jdoe,\"2\"\r\nRoe,Rick,rroe,\r\n"},
        {"SAKAI", "sakaigradebook.csv", "Section,student id , Student Name\nA1,jdoe,\"Doe,Jane\"\nA1,rroe,\"Roe,Rick\"\nnone\n",
         "uploadfile.csv",
         "Student ID,Student Name,Cumulative,Quiz|2.00,Quiz-2|3.00\r\njdoe,\"Doe,Jane\",3.5,2,1.5\r\nrroe,\"Roe,Rick\",3,,3\r\n",
         "Student ID,Student Name,Quiz [2]\r\njdoe,\"Doe,Jane\",2\r\nrroe,\"Roe,Rick\",\r\n"},
        {"ANGEL", "gradebook.csv", "Name, User ID\n\"Doe,Jane\",jdoe\n\"Roe,Rick\",rroe\nshort\n", "uploadfile.csv",
         "Name,User ID,Total,Quiz|2,Quiz-2|3\r\n\"Doe,Jane\",jdoe,3.5,2,1.5\r\n\"Roe,Rick\",rroe,3,,3\r\n",
         "Name,User ID,Quiz\r\n\"Doe,Jane\",jdoe,2\r\n\"Roe,Rick\",rroe,\r\n"},
        // Both identity columns before "OVERALL": the scores stand under the login name.
        {"angel", "gradebook.csv", "Name,user id , LOGIN NAME,OVERALL\n\"Doe, Jane\",1001,jdoe,90\n\"Roe\",2,\n", "uploadfile.csv",
         "Name,User ID,Login Name,Total,Quiz|2,Quiz-2|3\r\n\"Doe, Jane\",1001,jdoe,3.5,2,1.5\r\n",
         "Name,User ID,Login Name,Quiz\r\n\"Doe, Jane\",1001,jdoe,2\r\n"},
        // A comma inside a surname stays in its cell: the ID and the scores keep their columns.
        {"MOODLE", "MoodleRoster.txt", "\"Email address\"\t first name \tSurname\njdoe\tJane\tDoe\n\nrroe\tRick\tRoe, Jr\n",
         "MoodleUpload.xls",
         "First name\tSurname\tID number\tTotal\tQuiz|2\tQuiz-2|3\r\nJane\tDoe\tjdoe\t3.5\t2\t1.5\r\n"
         "Rick\tRoe, Jr\trroe\t3\t\t3\r\n",
         "First name\tSurname\tID number\tQuiz\r\nJane\tDoe\tjdoe\t2\r\nRick\tRoe, Jr\trroe\t\r\n"},
        {"D2L", "gradesexport.csv", "Username,Last Name,First Name,End-of-Line Indicator\r\njdoe,Doe,Jane,#\r\n#rroe,Roe,Rick,#\r\nlonely\r\n",
         "uploadfile.csv",
         "Username,Total Points Grade,Quiz Points Grade |2,Quiz-2 Points Grade |3, End-of-Line Indicator\r\n"
         "#jdoe,3.5, 2, 1.5,#\r\n#rroe,3, , 3,#\r\n",
         "Username,Quiz Points Grade , End-of-Line Indicator\r\n#jdoe, 2,#\r\n#rroe, ,#\r\n"},
        {"D2L", "gradesexport.csv", "\"OrgDefinedId\",Last Name,First Name\njdoe,Doe,Jane\n", "uploadfile.csv",
         "OrgDefinedID,Total Points Grade,Quiz Points Grade |2,Quiz-2 Points Grade |3, End-of-Line Indicator\r\njdoe,3.5, 2, 1.5,#\r\n",
         "OrgDefinedID,Quiz Points Grade , End-of-Line Indicator\r\njdoe, 2,#\r\n"},
        {"CANVAS", "roster_canvas.csv",
         "Student,ID,SIS User ID, sis login id ,Section,Extra\n    Points Possible,,,,\n\"Doe, Jane\",11,S11,jdoe,Sec 1,x\n"
         "rick@roe,12,S12,rroe,Sec 1\nshort,1\n",
         "uploadfile.csv",
         "Student,ID,SIS User ID,sis login id,Section,Quiz,Quiz-2,Current Score,Final Score\r\n"
         "     Points Possible,\"\",\"\",\"\",\"\",2,3,(read only),(read only)\r\n"
         "\"Doe, Jane\",11,S11,jdoe,Sec 1,2,1.5,3.5,\"\"\r\nrick@roe,12,,rroe,Sec 1,\"\",3,3,\"\"\r\n",
         "Student,ID,SIS User ID,sis login id,Section,Quiz,Current Score,Final Score\r\n"
         "     Points Possible,\"\",\"\",\"\",\"\",2,(read only),(read only)\r\n"
         "\"Doe, Jane\",11,S11,jdoe,Sec 1,2\r\nrick@roe,12,,rroe,Sec 1,\"\"\r\n"},
    };
    for (const Member &m : members) {
        const QString rosterPath = QString::fromLatin1(m.rosterFile);
        dir.write(rosterPath, m.roster);
        QString file;
        // The row before this one left the sync program installed, and the first export of a row
        // needs it gone.
        QFile::remove(dir.file(QStringLiteral("app/Pontivo")));
        // The first session alone gives no total column: one score needs no sum. jdoe has 2 and
        // rroe nothing.
        const QByteArray one = exportAll(QString::fromLatin1(m.cms), {sessions.session(0)}, &file);
        // Compared as std::string so that a mismatch is printed as text; the system's name tells
        // which row failed.
        EXPECT_EQ(one.toStdString(), QByteArray(m.oneSession).toStdString()) << m.cms;
        EXPECT_EQ(file, QString::fromLatin1(m.gradeFile)) << m.cms;
        // Installed between the two exports, since the expected bytes of the second one depend on
        // it.
        syncProgram();
        const QByteArray two = exportAll(QString::fromLatin1(m.cms), sessions.lectures());
        EXPECT_EQ(two.toStdString(), QByteArray(m.twoSessions).toStdString()) << m.cms;
        // Rows share file names such as class.txt and uploadfile.csv. Removing both files keeps a
        // row from reading the roster, or passing on the grades, of an earlier one.
        QFile::remove(dir.file(rosterPath));
        QFile::remove(dir.file(QString::fromLatin1(m.gradeFile)));
    }
}

TEST_F(GradeFilesTest, FailuresOfEveryMember)
{
    // Each entry holds the CMS setting, the system's word in the messages and the roster file
    // asked for. The three Blackboard settings share one word and one file, while the WebCT ones
    // share the file but not the word.
    const std::tuple<const char *, const char *, const char *> members[] = {
        {"Web CT CE 4.1", "Web CT 4", "class.txt"}, {"Web CT CE 6.1", "Web CT 6", "class.txt"},
        {"Web CT V", "Web CT Vista", "class.txt"},  {"BLACKBOARD", "Blackboard", "gb_export.csv"},
        {"BB73", "Blackboard", "gb_export.csv"},    {"BB80", "Blackboard", "gb_export.csv"},
        {"SAKAI", "Sakai", "sakaigradebook.csv"},   {"ANGEL", "Angel", "gradebook.csv"},
        {"MOODLE", "Moodle", "MoodleRoster.txt"},   {"D2L", "Desire2Learn", "gradesexport.csv"},
        {"CANVAS", "Canvas", "roster_canvas.csv"}};
    for (const auto &[cms, word, roster] : members) {
        // Messages pile up over the loop, so they are cleared before an export whose whole list is
        // compared.
        messages.clear();
        EXPECT_EQ(exportAll(QString::fromLatin1(cms), sessions.lectures()), QByteArray("<failed>"));
        EXPECT_EQ(messages, QStringList{gradebook::cms::missingRosterText(QString::fromLatin1(word), QString::fromLatin1(roster))})
            << cms;
        // The comparison above uses the same function as the exporter and would not notice a
        // change in its wording; this one pins the start of the sentence. value(0) gives an empty
        // string when there is no message, so the check fails instead of reading past the end.
        EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("Exporting session data for ") + QString::fromLatin1(word)
                                                 + QStringLiteral(" requires a ")));

        // An empty roster gives no student; so does a Sakai roster without its headings.
        for (const QByteArray &content : {QByteArray(), QByteArray("\n\n"), QByteArray("Colour,Size,Weight\nred,big,1\n")}) {
            // The first letters S, A and D stand for SAKAI, ANGEL and D2L, which find their
            // columns by heading. For them a roster headed Colour, Size and Weight holds no
            // student, although its second line has three filled cells.
            if (!QByteArray("SAD").contains(QByteArray(cms).left(1)) && content.startsWith("Colour"))
                continue; // the other members read columns by position
            // Canvas therefore runs with the empty file alone and skips the one of blank lines
            // too.
            if (QByteArray(cms) == "CANVAS" && !content.isEmpty())
                continue; // a Canvas roster without "Section" is refused by name, below
            dir.write(QString::fromLatin1(roster), content);
            messages.clear();
            EXPECT_EQ(exportAll(QString::fromLatin1(cms), sessions.lectures()), QByteArray("<failed>"));
            // Angel and Canvas name themselves in this message; the other members share one text.
            // A new member with its own wording needs a branch here.
            const QString noStudents = QByteArray(cms) == "ANGEL"    ? QStringLiteral("No student names found in Angel grade book file")
                                       : QByteArray(cms) == "CANVAS" ? QStringLiteral("No student names found in Canvas grade book file")
                                                                     : QStringLiteral("No student names found in grade book file");
            // Only the last message is compared. With no message at all the index is -1, for which
            // value() returns an empty string, and the check fails cleanly.
            EXPECT_EQ(messages.value(messages.size() - 1), noStudents) << cms;
        }
        // The next entry may use the same roster file and begins with the case where it is
        // missing, so it must not find this one.
        QFile::remove(dir.file(QString::fromLatin1(roster)));
    }
}

TEST_F(GradeFilesTest, WriteFaultKeepsTheOldFileAndShowsTheDialogOnly)
{
    dir.write(QStringLiteral("sakaigradebook.csv"), "Student ID,Student Name\njdoe,\"Doe,Jane\"\n");
    // Old content under the very name the export writes: it has to survive the failed attempt.
    dir.write(QStringLiteral("uploadfile.csv"), "old grades");
    // The text holds a [filename] mark, which the expected message shows replaced by
    // uploadfile.csv.
    context.writeException = QStringLiteral("The [filename] could not be saved.");
    {
        // Makes writing this one file fail as if the disk were full. The fault ends with the
        // block, so the old file is read back below without it.
        fw::ScopedIoFault fault(root().child(QStringLiteral("uploadfile.csv")), fw::IoFault::Write, ENOSPC);
        EXPECT_EQ(exportAll(QStringLiteral("SAKAI"), sessions.lectures()), QByteArray("<failed>"));
    }
    // What failed and why, under the gradebook's name.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot write ") + root().child(QStringLiteral("uploadfile.csv")).path()
                                    + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC) + QStringLiteral(".|Scorva|The uploadfile.csv could not be saved.")});
    // A writer that emptied the file before its first write would leave nothing here, and the
    // teacher would lose the earlier grades.
    EXPECT_EQ(dir.read(QStringLiteral("uploadfile.csv")), QByteArray("old grades"));
}

TEST_F(GradeFilesTest, ACaseTwinIsReplacedNotLeftBeside)
{
    dir.write(QStringLiteral("class.txt"), "Last Name, First Name, User ID\nDoe,Jane ,jdoe\n");
    // This export writes UploadFile.csv, so the file already there differs from its target in
    // letter case alone.
    dir.write(QStringLiteral("uploadfile.csv"), "stale twin");
    QString file;
    const QByteArray written = exportAll(QStringLiteral("Web CT CE 4.1"), {sessions.session(0)}, &file);
    EXPECT_TRUE(written.startsWith("Last Name"));
    // QDir's name filters ignore case unless told otherwise, so a file ending in .CSV would be
    // listed as well.
    const QStringList grades = QDir(dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    // Counting without regard to case gives 2 if the stale file were left beside the new one on a
    // file system that tells case apart.
    EXPECT_EQ(grades.filter(QStringLiteral("uploadfile.csv"), Qt::CaseInsensitive).size(), 1) << grades.join(' ').toStdString();

    // Now the exact name and a twin exist together, so finding the right file must not end the
    // search for others. The new file keeps the exporter's own spelling, and again one file is
    // left.
    dir.write(QStringLiteral("UploadFile.csv"), "exact");
    dir.write(QStringLiteral("UPLOADFILE.CSV"), "another twin");
    exportAll(QStringLiteral("Web CT CE 4.1"), {sessions.session(0)}, &file);
    EXPECT_EQ(file, QStringLiteral("UploadFile.csv"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files).filter(QStringLiteral("uploadfile"), Qt::CaseInsensitive).size(), 1);
}

TEST_F(GradeFilesTest, MissingRosterWithTheSyncProgramAsksTheQuestion)
{
    syncProgram();
    QStringList asked;
    // The question is recorded and answered with 0, after which the export fails. The empty
    // message list below shows that the question takes the place of the missing-roster message and
    // does not come on top of it.
    context.ui.askQuestion = [&](const QString &m, const QString &, const QString &, const QString &, const QString &) {
        asked.append(m);
        return 0;
    };
    EXPECT_EQ(exportAll(QStringLiteral("BB80"), sessions.lectures()), QByteArray("<failed>"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Blackboard Roster not found")});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(GradeFilesTest, SaplingFileFollowsAnyExport)
{
    // The Sapling file takes its students from this table and not from the Sakai roster, which
    // lists jdoe alone; rroe still gets a line. A name of one word, such as "Cher", fills both the
    // first and the last name.
    roster.names = {{QStringLiteral("jdoe"), QStringLiteral("Jane Doe")}, {QStringLiteral("rroe"), QStringLiteral("Cher")}};
    dir.write(QStringLiteral("sakaigradebook.csv"), "Student ID,Student Name\njdoe,\"Doe,Jane\"\n");
    // Stays on for the rest of the test, so the later exports under "General" end with the Sapling
    // file too.
    reports.blnDoSaplingExport = true;
    QString file;
    const QByteArray sapling = exportAll(QStringLiteral("SAKAI"), sessions.lectures(), &file);
    // The reported name is that of the file written last, and exportAll returns its bytes.
    EXPECT_EQ(file, QStringLiteral("uploadfile_sapling.txt"));
    EXPECT_EQ(sapling.toStdString(), "First name\tLast Name\tID number\tTotal\tQuiz\tQuiz-2\r\n"
                                     "Jane\tDoe\tjdoe\t3.5\t2\t1.5\r\nCher\tCher\trroe\t3\t\t3\r\n");
    // The Sakai file must have been written as well: the Sapling export is an addition, not a
    // replacement.
    EXPECT_TRUE(dir.read(QStringLiteral("uploadfile.csv")).startsWith("Student ID,Student Name"));

    // An empty roster table still gives the file, with its header alone.
    roster.names.clear();
    EXPECT_EQ(exportAll(QStringLiteral("General"), sessions.lectures()), QByteArray("<failed>")); // options cancelled
    // With choices supplied and a file picked, the "General" export gets past the point where it
    // failed above. The bytes compared are again those of the Sapling file, not of mine.csv.
    context.ui.exportOptions = [] { return std::optional<gradebook::ExportChoices>(gradebook::ExportChoices()); };
    context.ui.saveFileDialog = [this](const QString &, const QString &, const QString &, const QString &, const QString &) {
        return std::optional<fw::FolderItem>(root().child(QStringLiteral("mine.csv")));
    };
    // One session means no total column, and without names in the table no line follows the
    // header.
    EXPECT_EQ(exportAll(QStringLiteral("General"), {sessions.session(0)}), QByteArray("First name\tLast Name\tID number\tQuiz\r\n"));
}

TEST_F(GradeFilesTest, CanvasRosterWithoutSectionIsRefusedByName)
{
    // The heading ends before "Section", while the student line is otherwise complete, so the
    // missing column is the sole reason for the refusal.
    dir.write(QStringLiteral("roster_canvas.csv"), "Student,ID,SIS User ID,SIS Login ID\nPoints\n\"Doe, Jane\",11,S11,jdoe\n");
    EXPECT_EQ(exportAll(QStringLiteral("CANVAS"), sessions.lectures()), QByteArray("<failed>"));
    // An ASSERT, because the next line reads message 0 and must not run on an empty list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("\"Section\""))) << messages.at(0).toStdString();
    // The refusal has to come before anything is written, so no grade file may exist.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("uploadfile.csv"))));
}

TEST_F(GradeFilesTest, NoSessionExported)
{
    dir.write(QStringLiteral("class.txt"), "Last Name, First Name, User ID\nDoe,Jane ,jdoe\n");
    // With an empty session list the file repeats the identity columns alone, with neither total
    // nor session cells.
    EXPECT_EQ(exportAll(QStringLiteral("Web CT CE 4.1"), {}), QByteArray("Last Name, First Name, User ID\r\nDoe,Jane ,jdoe\r\n"));
    dir.write(QStringLiteral("roster_canvas.csv"), "Student,ID,SIS User ID,SIS Login ID,Section\nPoints\n\"Doe, Jane\",11,S11,jdoe,A\n");
    // Canvas keeps its two closing score headings and the points-possible line even without
    // sessions, while the student's line ends after the section.
    EXPECT_EQ(exportAll(QStringLiteral("CANVAS"), {}).toStdString(),
              "Student,ID,SIS User ID,SIS Login ID,Section,Current Score,Final Score\r\n"
              "     Points Possible,\"\",\"\",\"\",\"\",(read only),(read only)\r\n\"Doe, Jane\",11,S11,jdoe,A\r\n");
}

TEST_F(GradeFilesTest, RosterOfItsHeadingAlone)
{
    // Members whose name list starts with the heading write the header line alone; those
    // whose list holds students only have no student and fail.
    const std::tuple<const char *, const char *, QByteArray, QByteArray> members[] = {
        {"Web CT CE 4.1", "class.txt", "Last Name, First Name, User ID\n", "Last Name, First Name, User ID\r\n"},
        {"BLACKBOARD", "gb_export.csv", "Last Name, First Name (Username) | Student ID\n",
         "\"Last Name,  First Name (Username) | Student ID\"\r\n"},
        {"BB80", "gb_export.csv", "Last Name, First Name, Username\n", "\"Last Name\",\"First Name\",\"Username\"\r\n"},
        {"ANGEL", "gradebook.csv", "Name, User ID\n", "Name,User ID\r\n"},
        {"ANGEL", "gradebook.csv", "Name,User ID,Login Name,OVERALL\n", "Name,User ID,Login Name\r\n"},
        {"SAKAI", "sakaigradebook.csv", "Student ID,Student Name\n", "<failed>"},
        {"MOODLE", "MoodleRoster.txt", "First name,Surname,ID number\n", "<failed>"},
        {"D2L", "gradesexport.csv", "OrgDefinedId,Username,Last Name,First Name,Email\n", "<failed>"},
    };
    // Two of the systems appear with more than one setting or heading, so each entry writes its
    // own roster and removes it after the export.
    for (const auto &[cms, roster, content, expected] : members) {
        dir.write(QString::fromLatin1(roster), content);
        // No session is passed, so a successful export consists of the header line and nothing
        // else. "<failed>" marks the members that need at least one student.
        EXPECT_EQ(exportAll(QString::fromLatin1(cms), {}).toStdString(), expected.toStdString()) << cms << " " << content.toStdString();
        QFile::remove(dir.file(QString::fromLatin1(roster)));
    }
}

TEST_F(GradeFilesTest, CanvasProgressBuildsThenWritesEveryLine)
{
    dir.write(QStringLiteral("roster_canvas.csv"), "Student,ID,SIS User ID,SIS Login ID,Section\nPoints\n"
                                                   "\"Doe, Jane\",11,S11,jdoe,A\n\"Roe, Rick\",12,S12,rroe,A\n");
    QStringList progress;
    context.ui.progressValue = [&](const QString &task, double value, double maximum) {
        // Each call is kept as one line of text. The default number format prints 1.0 as "1",
        // which lets the expected lines be built from integers.
        progress << QStringLiteral("%1 %2/%3").arg(task).arg(value).arg(maximum);
    };
    EXPECT_NE(exportAll(QStringLiteral("CANVAS"), {sessions.session(0)}), QByteArray("<failed>"));
    // Two students (the last index 1): the header, the points-possible line and two students.
    const QString cms = context.roster->cmsName();
    QStringList expected;
    // The first phase counts students by index, here 0 and 1, against the last index as maximum.
    for (int i : {0, 1})
        expected << QStringLiteral("Exporting for %1... %2/1").arg(cms).arg(i);
    // The second phase counts written lines from 1: header, points possible and two students make
    // 4. The maximum remains the last student index, so the value runs past it, up to 4/1.
    for (int line : {1, 2, 3, 4})
        expected << QStringLiteral("Writing File %1... %2/1").arg(cms).arg(line);
    EXPECT_EQ(progress, expected);
}

// An unquoted comma gives a line more cells than its heading, and the surplus belongs to the last
// name. "Roe, Jr,Rick,rroe" has four cells under three headings, so the first two become "Roe, Jr"
// and rroe stays the user ID. Two blank cells at the end of such a line do not count as surplus,
// or the name would swallow Rick and rroe.
TEST_F(GradeFilesTest, NamesHoldingCommasOrLeftEmpty)
{
    // A last name with a comma (quoted by a course system, unquoted by the sync program) or an
    // empty one: the student keeps his ID and scores, and the name comes through whole.
    const struct { const char *cms; const char *rosterFile; const char *roster; const char *grades; } cases[] = {
        {"Web CT CE 4.1", "class.txt", "User ID,Last Name,First Name\njdoe,\"Doe, Jr\",Jane\nrroe,Roe, Jr,Rick\n",
         "Last Name,First Name,User ID,Total,Quiz,Quiz-2\r\n\"Doe, Jr\",Jane,jdoe,3.5,2,1.5\r\n\"Roe, Jr\",Rick,rroe,3,,3\r\n"},
        // A line with an empty last name and no user name still names nobody.
        {"BB", "gb_export.csv",
         "Last Name, First Name (Username) | Student ID\n,Jane (jdoe)| jdoe\nRoe, Jr,Rick (rroe)| rroe\n,no user\n",
         "\"Last Name,  First Name (Username) | Student ID\",Total,Quiz,Quiz-2\r\n\", Jane (jdoe)| jdoe\",3.5,2,1.5\r\n"
         "\"Roe, Jr, Rick (rroe)| rroe\",3,,3\r\n"},
        {"BB80", "gb_export.csv", "Last Name, First Name, Username\n,Jane,jdoe\nRoe, Jr,Rick,rroe\n,,\n",
         "\"Last Name\",\"First Name\",\"Username\",Total,\"Quiz\",\"Quiz-2\"\r\n,Jane,jdoe,\"3.5\",\"2\",\"1.5\"\r\n"
         "\"Roe, Jr\",Rick,rroe,\"3\",,\"3\"\r\n"},
        // Cells past the heading's are a comma inside the last name only when they are not
        // blank or standing under a heading of their own.
        {"Web CT CE 4.1", "class.txt", "Last Name,First Name,User ID\nDoe,Jane,jdoe,\nRoe, Jr,Rick,rroe,,\n",
         "Last Name,First Name,User ID,Total,Quiz,Quiz-2\r\nDoe,Jane,jdoe,3.5,2,1.5\r\n\"Roe, Jr\",Rick,rroe,3,,3\r\n"},
        {"BB80", "gb_export.csv", "Last Name, First Name, Username, Student ID\nDoe,Jane,jdoe,1\nRoe, Jr,Rick,rroe,2\n",
         "\"Last Name\",\"First Name\",\"Username\",Total,\"Quiz\",\"Quiz-2\"\r\nDoe,Jane,jdoe,\"3.5\",\"2\",\"1.5\"\r\n"
         "\"Roe, Jr\",Rick,rroe,\"3\",,\"3\"\r\n"},
        {"BB", "gb_export.csv", "Last Name, First Name (Username) | Student ID\nDoe,Jane (jdoe)| jdoe,90\n",
         "\"Last Name,  First Name (Username) | Student ID\",Total,Quiz,Quiz-2\r\n\"Doe, Jane (jdoe)| jdoe\",3.5,2,1.5\r\n"},
        {"ANGEL", "gradebook.csv", "Name,User ID,Login Name,OVERALL\n\"Doe, Jr,Jane\",1001,jdoe,90\n",
         "Name,User ID,Login Name,Total,Quiz,Quiz-2\r\n\"Doe, Jr,Jane\",1001,jdoe,3.5,2,1.5\r\n"},
        {"CANVAS", "roster_canvas.csv",
         "Student,ID,SIS User ID,SIS Login ID,Section\nPoints\n\"Doe\",11,S11,jdoe,A\n\"Roe, Jr,Rick\",12,S12,rroe,A\n",
         "Student,ID,SIS User ID,SIS Login ID,Section,Quiz,Quiz-2,Current Score,Final Score\r\n"
         "     Points Possible,\"\",\"\",\"\",\"\",2,3,(read only),(read only)\r\n\"Doe\",11,S11,jdoe,A,2,1.5,3.5,\"\"\r\n"
         "\"Roe, Jr,Rick\",12,S12,rroe,A,\"\",3,3,\"\"\r\n"},
    };
    for (const auto &c : cases) {
        dir.write(QString::fromLatin1(c.rosterFile), c.roster);
        // The sync program is not installed in this test, so the session headings carry no points,
        // although both sessions are exported and a total is present.
        EXPECT_EQ(exportAll(QString::fromLatin1(c.cms), sessions.lectures()).toStdString(), std::string(c.grades)) << c.cms;
        QFile::remove(dir.file(QString::fromLatin1(c.rosterFile)));
    }
    // The messages were never cleared in the loop, so this one check covers all cases: none of
    // these names may lead to a complaint.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(GradeFilesTest, UserNameForms)
{
    // The user name is the third field. Blanks around it go while those inside stay, as in "j
    // smith"; a line of two fields gives an empty string, and the quoted comma in "Ortiz, Jr" does
    // not shift the count.
    const std::pair<const char *, const char *> eight[] = {
        {"Smith,John,jsmith", "jsmith"}, {"Smith , John , j smith ", "j smith"}, {"Smith,John", ""},
        {"\"Ortiz, Jr\",Carl,co3", "co3"}};
    for (const auto &[element, id] : eight)
        EXPECT_EQ(gradebook::cms::BlackBoardExport::UserName8(QString::fromLatin1(element)), QString::fromLatin1(id)) << element;

    // A line a member cannot take apart: the message, and an ID that matches no participant.
    const QString none = QStringLiteral("Error Unable to get username");
    // The exporters are built directly on the reports and no roster is read first, so UserName
    // works here from the element alone.
    gradebook::cms::Angel angel(reports);
    gradebook::cms::Sakai sakai(reports);
    gradebook::cms::D2L d2l(reports);
    gradebook::cms::Canvas canvas(reports);
    EXPECT_EQ(angel.UserName(QStringLiteral("\"Doe, Jane\",jdoe")), QStringLiteral("jdoe"));
    EXPECT_EQ(angel.UserName(QStringLiteral("a,b")), none);
    EXPECT_EQ(sakai.UserName(QStringLiteral("jdoe,\"Doe,Jane\"")), QStringLiteral("jdoe"));
    // Without quotes the name's comma splits it, giving three fields where Sakai accepts exactly
    // two.
    EXPECT_EQ(sakai.UserName(QStringLiteral("jdoe,Doe,Jane")), none);
    EXPECT_EQ(d2l.UserName(QStringLiteral("single")), none);
    EXPECT_EQ(canvas.UserName(QStringLiteral("\"Doe, Jane\",11,S11")), QStringLiteral("11")); // no login column read: part 2, the Canvas ID
    EXPECT_EQ(canvas.UserName(QStringLiteral("a,b")), none);
    // Each refused line leaves one message, in the order of the calls above: Angel, Sakai, D2L,
    // Canvas. The lines that could be read add nothing, which comparing the whole list also
    // proves.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Unable to convert username : a,b"),
                                     QStringLiteral("Unable to convert username : jdoe,Doe,Jane"),
                                     QStringLiteral("Unable to convert username : single"),
                                     QStringLiteral("Unable to convert username : a,b")}));
}

} // namespace
