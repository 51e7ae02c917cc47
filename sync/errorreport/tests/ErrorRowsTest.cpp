// The error report's rows, exports and history without windows.
#include "sync/errorreport/ErrorRows.h"

#include "framework/testing/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pontivo::ErrorReport;

namespace {

const char *kReport =
    "<?xml version='1.0' encoding='utf-8'?> <errors courseid='4711'> "
    "<Scoreupdateerrors><user id=' u77 ' usertype='S'><lineitem name='Quiz 1' pointspossible='10' type='Quiz' score='12' />"
    "<lineitem name='Second' score='1'/></user>"
    "<user id='u78'><lineitem name='Quiz 2' score='3'/></user></Scoreupdateerrors>"
    "<Unknownerrors><user id='x'/></Unknownerrors>"
    "<POINTSPOSSIBLEUPDATEERRORS><user id='U77'><lineitem name='Quiz 1' pointspossible='10' score='12'/></user>"
    "<user id='u79'><lineitem name='Quiz 3' score='5'/></user></POINTSPOSSIBLEUPDATEERRORS>"
    "<pointsPossibleMismatchErrors><user id='u77'><lineitem name='Q' pointspossible='' score='1'/></user></pointsPossibleMismatchErrors>"
    "<pointspossibleposterrors><user id='u77'><lineitem name='Quiz 1' score='12'/></user><user id='u80'/></pointspossibleposterrors>"
    "<userdoesnotexisterrors><user id=' u77 '></user></userdoesnotexisterrors>"
    "<genericerrors><error Message=' Course closed '/><error Message='Second'/></genericerrors>"
    " </errors>";

const char *kRoster =
    "<courseenrollment courseid='4711'>"
    "<user userid='U77' uniqueid=' s0042 ' firstname='A'/>"
    "<user userid='U78' id='U79' uniqueid='s0078'/>"   // userid decides: u79 is not this one
    "<user id='u79' uniqueid='s0079'/>"
    "<user id='u80' uniqueid=' '/>"                      // no unique id: the entry's own
    "</courseenrollment>";

TEST(ErrorRows, OneRowPerEntryOfTheKnownSectionsInDocumentOrder)
{
    int fetches = 0;
    Context c{.courseName = QStringLiteral(" Physics 101 "),
              .courseId = QStringLiteral("4711"),
              .enrolment = {},
              .fetchEnrolment = [&] {
                  ++fetches;
                  return QString::fromUtf8(kRoster);
              }};
    const Reading r = rowsOf(QString::fromUtf8(kReport), c);
    ASSERT_TRUE(r.readable);
    const QString label = QStringLiteral("ID - 4711 ; Desc - Physics 101");
    const std::vector<QStringList> expected = {
        {"1", "Uploaded score less than existing score in LMS", "s0042", "Quiz 1", "12", "Physics 101"},
        {"2", "Uploaded score less than existing score in LMS", "s0078", "Quiz 2", "3", "Physics 101"},
        {"3", "Uploaded score is greater than points possible", "s0042", "Quiz 1 ; Points Possible - 10", "12", label},
        {"4", "Uploaded score is greater than points possible", "s0079", "Quiz 3", "5", label},
        {"5", "Uploaded points possible does not match with the points possible in LMS", "s0042", "Q ; Points Possible - ", "1", label},
        {"6", "Uploaded points possible less than existing points possible in LMS", "s0042", "Quiz 1 ; Points Possible - ", "12", label},
        {"7", "Uploaded points possible less than existing points possible in LMS", "u80", " ; Points Possible - ", "", label},
        {"8", "Student(s) not enrolled in LMS", "u77", "", "", "Physics 101"},
        {"9", "Course closed", "", "", "", "Physics 101"},
        {"10", "Second", "", "", "", "Physics 101"},
    };
    ASSERT_EQ(r.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.rows[i], expected[i]) << i;
    // One roster fetch for the whole reading, not one per row.
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(r.rosterFetches, 1);

    c.enrolment = QString::fromUtf8(kRoster); // the upload kept the roster: no fetch
    EXPECT_EQ(rowsOf(QString::fromUtf8(kReport), c).rows, r.rows);
    EXPECT_EQ(fetches, 1);
}

TEST(ErrorRows, ReportsThatDoNotReadGiveNoRows)
{
    const char *cases[] = {
        "",
        "TRUE but not XML",
        "<errors><Scoreupdateerrors>",
        "<!DOCTYPE e [<!ENTITY x \"boom\">]><errors><genericerrors><error Message='&x;'/></genericerrors></errors>",
    };
    for (const char *text : cases) {
        const Reading r = rowsOf(QString::fromUtf8(text), {});
        EXPECT_FALSE(r.readable) << text;
        EXPECT_TRUE(r.rows.empty());
    }
    // Known sections that are empty, and a root without any: no rows, but readable.
    EXPECT_TRUE(rowsOf(QStringLiteral("<errors><genericerrors/></errors>"), {}).rows.empty());
    EXPECT_TRUE(rowsOf(QStringLiteral("<errors/>"), {}).readable);
    // A generic section that holds bare text gives that text to each entry.
    const Reading g = rowsOf(QStringLiteral("<errors><genericerrors> Bad <error Message='m'/></genericerrors></errors>"), {});
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.rows[0][1], "Bad");
}

TEST(ErrorRows, ExportsQuoteAndGuardEveryCell)
{
    const std::vector<QStringList> rows = {
        {"1", "Problem, with comma", " s1 ", "Quiz \"A\"", "=1+2", "Course\r\nName"},
        {"2", "Tab\there", "-5", "@x", "+3", "Physics, 101"},
        {"3", "", "", "", "", ""},
    };
    EXPECT_EQ(exportBytes(rows, ExportKind::Csv),
              QByteArray("Student ID, Type of Problem, Session Name, Score, Course Detail\r\n"
                         "s1,\"Problem, with comma\",\"Quiz \"\"A\"\"\",'=1+2,\"Course\r\nName\"\r\n"
                         "'-5,Tab\there,'@x,'+3,\"Physics, 101\"\r\n"
                         ",,,,"));
    const QByteArray tabbed("Student ID\tType of Problem\tSession Name\tScore\tCourse Detail\r\n"
                            "s1\tProblem, with comma\tQuiz \"A\"\t'=1+2\tCourse  Name\r\n"
                            "'-5\tTab here\t'@x\t'+3\tPhysics, 101\r\n"
                            "\t\t\t\t");
    EXPECT_EQ(exportBytes(rows, ExportKind::Excel), tabbed);
    EXPECT_EQ(exportBytes(rows, ExportKind::Text), tabbed);
    EXPECT_EQ(exportBytes({}, ExportKind::Csv), QByteArray("Student ID, Type of Problem, Session Name, Score, Course Detail"));
}

TEST(ErrorRows, ExportNamesStayInTheBaseFolder)
{
    const std::pair<QString, QString> cases[] = {
        {"Campus Moodle", "Campus Moodle_Error_Report.csv"},
        {"", "_Error_Report.csv"},
        {"../../etc/x", "_._.._etc_x_Error_Report.csv"},
        {"a\\b", "a_b_Error_Report.csv"},
        {QStringLiteral("nul") + QChar(0) + "x", "nul_x_Error_Report.csv"},
        {".hidden", "_hidden_Error_Report.csv"},
    };
    for (const auto &[description, name] : cases)
        EXPECT_EQ(exportFileName(description, ExportKind::Csv), name);
    EXPECT_EQ(exportFileName("D", ExportKind::Excel), "D_Error_Report.xls");
    EXPECT_EQ(exportFileName("D", ExportKind::Text), "D_Error_Report.txt");
}

TEST(ErrorRows, HistoryListsBothLevelsAndPassesOverJunk)
{
    fw::testing::TempDir course;
    const QString top = QStringLiteral("Uploaded/Transmission Reports/");
    course.write(top + "Error_UploadFile_1_2_2024_9_3_7.Xml", "<errors/>");
    course.write(top + "notes.txt", "x");
    course.write(top + "Moodle A/Error_UploadFile_2.xml", "<errors/>");
    course.write(top + "Moodle A/Error_UploadFile_3.XML", "<errors/>");
    course.write(top + "Moodle A/inner/deeper.xml", "<errors/>");
    course.write(top + "Canvas B/Error_UploadFile_4.xml", "<errors/>");
    QFile huge(course.write(top + "Canvas B/huge.xml", ""));
    ASSERT_TRUE(huge.resize(maxReportBytes + 1));
    ASSERT_TRUE(QFile::link(course.file(top + "Canvas B/Error_UploadFile_4.xml"), course.file(top + "Canvas B/link.xml")));
    ASSERT_TRUE(QFile::link(course.file(top + "Moodle A"), course.file(top + "Linked group")));

    const auto rows = historyOf(fw::FolderItem(course.path()), QStringLiteral("Current LMS"));
    QStringList seen;
    for (const HistoryRow &r : rows)
        seen << r.lmsDesc + u'|' + r.particulars;
    EXPECT_EQ(seen, (QStringList{"Current LMS|Error_UploadFile_1_2_2024_9_3_7.Xml", "Canvas B|Error_UploadFile_4.xml",
                                 "Moodle A|Error_UploadFile_2.xml", "Moodle A|Error_UploadFile_3.XML"}));
    EXPECT_TRUE(historyOf(fw::FolderItem(course.file("nowhere")), {}).empty());
    EXPECT_EQ(historyDate(QDateTime(QDate(2012, 7, 5), QTime(9, 3, 7))), "7/5/2012  9:3:7");
}

TEST(ErrorRows, OnlyWellFormedReportFilesLoad)
{
    fw::testing::TempDir dir;
    dir.write("ok.xml", "<?xml version='1.0'?>\n<!-- saved -->\n<errors courseid='1'><genericerrors><error Message='m'/></genericerrors></errors>");
    dir.write("bad.xml", "not xml");
    dir.write("dtd.xml", "<!DOCTYPE e [<!ENTITY a \"aaaa\">]><errors>&a;</errors>");
    dir.write("folder.xml/inside", "x");
    const auto ok = loadReport(fw::FolderItem(dir.file("ok.xml")));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->startsWith("<errors courseid=\"1\">")) << ok->toStdString();
    EXPECT_EQ(rowsOf(*ok, {}).rows.size(), 1u);
    for (const char *name : {"bad.xml", "dtd.xml", "folder.xml", "missing.xml"})
        EXPECT_FALSE(loadReport(fw::FolderItem(dir.file(name)))) << name;
}

} // namespace
