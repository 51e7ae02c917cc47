/*
 * Runs the roster writers, the storing of their text and the helpers around them against a
 * temporary course. A test fills state.Roster, or feeds it through SaveRosterValues, then calls a
 * writer directly for its text or WriteToFile for the bytes on disk. The state, the fake window
 * and the files all belong to one Course, so cases in a loop see what earlier cases left and must
 * reset whatever matters. Config.csv in the course folder decides the Blackboard layout,
 * separately from the type code in the settings store.
 */
#include "RosterTestSupport.h"

#include <gtest/gtest.h>

using namespace pontivo;
using rostertest::Course;

namespace {

// Each record probes one rule: padding that must be trimmed, an empty last name and alternate ID,
// a blank StudentID that must yield no row, and a last name with its own comma.
const std::vector<clsRoster> kRoster = {
    {" Ann ", " Smith ", " as1 ", "", " 101 "},
    {"Bob", "", "bs2", "", ""},
    {"Nobody", "Here", "   ", "", ""},
    {"Carl", "Ortiz, Jr", "co3", "", "303"},
};

} // namespace

TEST(RosterFiles, EveryFormatByteForByte)
{
    Course c;
    c.state.Roster = kRoster;
    // Line ends differ by format and are part of the expectation: D2L rows end in CR LF, Canvas
    // rows in a bare CR, the others in LF. Canvas writes "My Course" as the section although the
    // fake window's course text is empty here.
    const struct { QString (ModGeneralDeclarations::*writer)(); const char *text; } cases[] = {
        {&ModGeneralDeclarations::FormatForBB,
         "Last Name, First Name (Username) | Student ID\nSmith,Ann (as1)| as1\n,Bob (bs2)| bs2\nOrtiz, Jr,Carl (co3)| co3\n"},
        {&ModGeneralDeclarations::FormatForAngel, "Name, User ID\n\"Smith,Ann\",as1\n\",Bob\",bs2\n\"Ortiz, Jr,Carl\",co3\n"},
        {&ModGeneralDeclarations::FormatForWebCT,
         "Last Name, First Name, User ID\nSmith,Ann ,as1\n,Bob ,bs2\nOrtiz, Jr,Carl ,co3\n"},
        {&ModGeneralDeclarations::FormatForMoodle,
         "First Name\tSurname\tEmail address\nAnn\tSmith\tas1\nBob\t\tbs2\nCarl\tOrtiz, Jr\tco3\n"},
        {&ModGeneralDeclarations::formatForSakai,
         "Student ID,Student Name\nas1,\"Smith,Ann\"\nbs2,\",Bob\"\nco3,\"Ortiz, Jr,Carl\"\n"},
        {&ModGeneralDeclarations::formatForD2L,
         "Username,Last Name,First Name,End-of-Line Indicator\nas1,Smith,Ann,#\r\nbs2,,Bob,#\r\nco3,Ortiz, Jr,Carl,#\r\n"},
        {&ModGeneralDeclarations::formatForCanvas,
         "Student,ID,SIS User ID,SIS Login ID,Section\r    Points Possible,\"\",\"\",\"\",\"\",\"\"\n"
         "\"Smith,Ann\",101,101,as1,My Course\r\",Bob\",,,bs2,My Course\r\"Ortiz, Jr,Carl\",303,303,co3,My Course\r"},
    };
    for (const auto &k : cases)
        EXPECT_EQ((c.state.*k.writer)(), QString::fromUtf8(k.text)) << k.text;

    // With no record that has a StudentID the result is empty text, not a header standing alone;
    // the empty roster below must give the same.
    c.state.Roster = {{"x", "y", "  ", "", ""}};
    for (const auto &k : cases)
        EXPECT_EQ((c.state.*k.writer)(), "") << k.text;
    c.state.Roster.clear();
    for (const auto &k : cases)
        EXPECT_EQ((c.state.*k.writer)(), "") << k.text;
}

TEST(RosterFiles, StoredFilesMatchTheSharedFixtures)
{
    Course c;
    c.state.Roster = kRoster;
    // The type picks the writer and file name, while the CMS line picks between the two Blackboard
    // layouts. The second case therefore pairs type BB91 with the setting BB80.
    const struct { const char *fixture; const char *type; const char *config; } cases[] = {
        {"blackboard/gb_export.csv", "BB70", "CMS,BB70"}, {"bb80/gb_export.csv", "BB91", "CMS,BB80"},
        {"angel/gradebook.csv", "ANGEL6.3", ""}, {"webct/class.txt", "WEBCTVISTA", ""},
        {"moodle/MoodleRoster.txt", "MOODLE", ""}, {"sakai/sakaigradebook.csv", "SAKAI", ""},
        {"d2l/gradesexport.csv", "D2L", ""}, {"canvas/roster_canvas.csv", "CANVAS", ""},
    };
    for (const auto &k : cases) {
        c.dir.write("base/Classes/Biology/SessionData/Config.csv", k.config);
        c.setType(k.type);
        // The part after the slash is the name WriteToFile must choose: "bb80/gb_export.csv" gives
        // "gb_export.csv".
        const QString file = QString::fromLatin1(k.fixture).section(u'/', 1);
        // Both Blackboard cases store gb_export.csv. A file left by the first would bring up the
        // overwrite question, for which the single scripted "OK" is no answer.
        QFile::remove(c.coursePath(file));
        fw::ui::ScriptedAnswers answers;
        answers.then("OK");
        ASSERT_EQ(c.state.WriteToFile(), ModGeneralDeclarations::WriteOutcome::Completed) << k.fixture;
        QFile fixture(QStringLiteral(SHARED_TEST_DATA_DIR "/synced-rosters/") + k.fixture);
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << k.fixture;
        EXPECT_EQ(c.read("base/Classes/Biology/" + file), fixture.readAll()) << k.fixture;
    }
}

TEST(RosterFiles, BlackboardLayoutFollowsTheCourseSetting)
{
    Course c;
    c.state.Roster = {{"Ann", "Smith", "as1", "", ""}};
    // The setting is found whatever its quotes, padding or letter case, and a later CMS line does
    // not override the first: BB80 followed by BB73 still gives the three-column layout.
    for (const char *config : {"\"cms\",\" bb80 \"\r\n", "CMS,BB80\r\nCMS,BB73\r\n"}) {
        c.dir.write("base/Classes/Biology/SessionData/Config.csv", config);
        EXPECT_EQ(c.state.FormatForBB(), "Last Name, First Name, Username\nSmith,Ann,as1\n") << config;
    }
    // Another code, or a settings file without a CMS line, falls back to the layout with the user
    // name in parentheses.
    for (const char *config : {"\"CMS\",\"BB73\"\r\n", "Other,1\r\n"}) {
        c.dir.write("base/Classes/Biology/SessionData/Config.csv", config);
        EXPECT_TRUE(c.state.FormatForBB().startsWith("Last Name, First Name (Username)")) << config;
    }
}

TEST(RosterFiles, CanvasAtSignFormAndStatusLines)
{
    Course c;
    // Both last names hold "@". Such a row shows first name and StudentID instead of last and
    // first name, so Bob becomes "Bob,bob2".
    c.state.Roster = {{"ann@x.edu", "ann@x.edu", "ann1", "", "11"}, {"Bob", "b@y.edu", "bob2", "", ""}, {"", "", "", "", ""}};
    EXPECT_EQ(c.state.formatForCanvas(), "Student,ID,SIS User ID,SIS Login ID,Section\r    Points Possible,\"\",\"\",\"\",\"\",\"\"\n"
                                         "\"ann@x.edu,ann1\",11,11,ann1,My Course\r\"Bob,bob2\",,,bob2,My Course\r");
    // The status line counts records, not rows: the third record has no StudentID and is not
    // written, yet it is announced.
    EXPECT_EQ(c.window.messages, (QStringList{"Formatting Roster 1 of 3", "Formatting Roster 2 of 3", "Formatting Roster 3 of 3"}));
}

TEST(RosterFiles, ProgressStepsFollowEachFormatsRule)
{
    Course c;
    c.window.visible = true;
    c.state.Roster = kRoster; // four records, one without StudentID
    c.state.formatForSakai(); // a step for every record
    EXPECT_FALSE(c.window.barVisible);
    // The bar runs from 0 to the record count less one, so four records end at 3.
    EXPECT_EQ(c.window.value, 3);
    const int sakaiSteps = c.window.steps;
    c.window.steps = 0;
    c.state.formatForD2L(); // a step only for written records
    // The one step of difference is the record with the blank StudentID, which Sakai counts and
    // D2L passes over.
    EXPECT_EQ(sakaiSteps - c.window.steps, 1);

    // A single record gives a maximum of 0 (1 - 1), and the value must stay within it.
    c.state.Roster = {kRoster[0]};
    c.window.steps = 0;
    c.state.FormatForMoodle();
    EXPECT_EQ(c.window.maximum, 0);
    EXPECT_EQ(c.window.value, 0);
}

TEST(RosterFiles, DownloadedRecordsReplaceTheirStudentOnlyWhileFirstRun)
{
    Course c;
    c.state.SaveRosterValues("Ann", "Smith", " AS1 ", "1", "");
    // While blnFirstRun is false a repeated StudentID is appended, so the roster now holds "AS1"
    // and "as1" as two records.
    c.state.SaveRosterValues("Ann", "Smith", "as1", "2", "");
    EXPECT_EQ(c.state.Roster.size(), 2u);
    c.state.blnFirstRun = true;
    // The match ignores case and takes the first record found. Names and remote are replaced, but
    // the StudentID keeps its stored spelling "AS1".
    c.state.SaveRosterValues("Anne", "Smyth", "as1", "3", "x");
    c.state.SaveRosterValues("No", "Id", "  ", "4", "");
    ASSERT_EQ(c.state.Roster.size(), 2u);
    EXPECT_EQ(c.state.Roster[0].FirstName, "Anne");
    EXPECT_EQ(c.state.Roster[0].StudentID, "AS1");
    EXPECT_EQ(c.state.Roster[0].RemoteID, "3");
    c.state.beginRosterDownload();
    EXPECT_TRUE(c.state.Roster.empty());
}

TEST(RosterFiles, RequestPathsTakeIdsAsSegments)
{
    using M = ModGeneralDeclarations;
    EXPECT_EQ(M::fillPath(M::canvas_getEnrollment_EndPoint, {{":", " 56 "}}), "api/v1/courses/56/enrollments");
    EXPECT_EQ(M::fillPath(M::canvas_ModifyAssignment, {{":course_id", "12"}, {":id", "34"}}), "/api/v1/courses/12/assignments/34");
    // The colon inside the value comes out as %3A, so it remains data within the last segment.
    EXPECT_EQ(M::fillPath(M::canvas_getSingleSubmission, {{":course_id", "1"}, {":assignment_id", "2"}, {":id", "sis_user_id:x"}}),
              "api/v1/courses/1/assignments/2/submissions/sis_user_id%3Ax");
    // The slashes, "?" and "=" are encoded while the dots stay. Without a real slash ".." is no
    // path step, and the value remains one segment between "courses" and "enrollments".
    EXPECT_EQ(M::fillPath(M::canvas_getEnrollment_EndPoint, {{":", "../../users?x=1"}}),
              "api/v1/courses/..%2F..%2Fusers%3Fx%3D1/enrollments");
}

TEST(RosterFiles, WebCTRowsAndCourseCheck)
{
    Course c;
    auto node = fw::xml::Node::element("course");
    node->setAttribute("name", " Bio ");
    node->setAttribute("coursename", " Biology 101 ");
    // S stands for the name attribute and C for coursename, in the order given and joined by " -
    // ". Padding and case do not matter; a missing or unknown option gives the name alone.
    const struct { const char *option; const char *row; } cases[] = {
        {nullptr, "Bio"}, {" sc ", "Bio - Biology 101"}, {"CS", "Biology 101 - Bio"}, {"c", "Biology 101"}, {"S", "Bio"}, {"x", "Bio"}};
    for (const auto &k : cases) {
        // The null case has to come first: it needs Config.xml to be absent, and every later case
        // writes that file.
        if (k.option)
            c.dir.write("app/Config.xml", QByteArray("<C WebCT=\"") + k.option + "\"/>");
        EXPECT_EQ(c.state.makeWebCT(*node), k.row) << (k.option ? k.option : "none");
    }
    c.dir.write("app/Config.xml", "<C WebCT=\"SC\"/>");
    node->removeAttribute("coursename");
    // An absent coursename leaves "Bio - " with nothing behind it, and trimming the row takes off
    // the last space.
    EXPECT_EQ(c.state.makeWebCT(*node), "Bio -");

    fw::ui::ScriptedAnswers answers;
    answers.then("OK");
    // Blanks alone count as no course chosen, which brings up the message and a false result.
    c.window.course = "   ";
    EXPECT_FALSE(c.state.CheckGradeForm());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, "Course Required");
    c.window.course = "Bio";
    EXPECT_TRUE(c.state.CheckGradeForm());
}
