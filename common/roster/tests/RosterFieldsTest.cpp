/*
 * Checks the pure text steps between a course-system setting and a student's fields, with no
 * complete roster ever read. The steps follow the reader's data: a setting becomes a kind, the
 * kind a file name, a title line becomes column positions, and those positions turn a student line
 * into cells. Apart from the one test that builds a StudentRoster over callbacks, the calls are
 * static and take plain strings or a file path. Tests that touch the disk make their own TempDir,
 * so no state passes between them and their order doesn't matter.
 */
#include "common/roster/BlackBoard.h"
#include "common/roster/StudentRoster.h"

#include "common/roster/tests/TestPrinters.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(CourseSystem, KindAndDisplayNameFromSetting)
{
    // Settings are trimmed and matched whole, ignoring case: "  moodle " is Moodle, but "MOODLE 2"
    // matches nothing and falls back to General. The display name keeps the trimmed spelling, even
    // for unknown settings; "bb" is the exception and is shown as "BlackBoard".
    const struct {
        const char* setting;
        int kind;
        const char* name;
    } cases[] = {
        {"  moodle ", StudentRoster::Moodle, "moodle"},
        {"bb", StudentRoster::Blackboard, "BlackBoard"},
        {"Blackboard", StudentRoster::Blackboard, "Blackboard"},
        {"web ct ce 6.1", StudentRoster::WebCTCE6, "web ct ce 6.1"},
        {"Web CT CE 6", StudentRoster::General, "Web CT CE 6"},
        {"BB73", StudentRoster::Blackboard73, "BB73"},
        {" bb80 ", StudentRoster::Blackboard80, "bb80"},
        {"Canvas", StudentRoster::Canvas, "Canvas"},
        {"MOODLE 2", StudentRoster::General, "MOODLE 2"},
        {"WebCT Vista", StudentRoster::General, "WebCT Vista"},
        {"General", StudentRoster::General, "General"},
        {"   ", StudentRoster::General, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StudentRoster::typeForSetting(QString::fromUtf8(c.setting)), c.kind) << c.setting;
        EXPECT_EQ(StudentRoster::cmsNameForSetting(QString::fromUtf8(c.setting)), QString::fromUtf8(c.name))
            << c.setting;
    }
}

TEST(CourseSystem, RosterFileIsFoundInTheCourseFolderWithoutRegardToCase)
{
    fw::testing::TempDir course;
    course.write(QStringLiteral("GB_Export.csv"), "x");
    QString cms = QStringLiteral("BB80");
    // The lambdas capture by reference, so each later change to cms reaches this same roster
    // object. The last two callbacks can stay empty because only the type and the path are asked
    // for and no students are read.
    StudentRoster roster({[&] { return course.path(); }, [&] { return cms; }, {}, {}});

    // The kind's own name is "gb_export.csv"; the result must carry the spelling found on disk, or
    // opening it would fail on a case-sensitive file system.
    EXPECT_EQ(roster.rosterFile(), course.file(QStringLiteral("GB_Export.csv")));
    cms = QStringLiteral("bb73");
    EXPECT_EQ(roster.rosterFile(), course.file(QStringLiteral("GB_Export.csv")));
    // No such file was written to the folder, so the path is built from the kind's default name
    // instead of coming back empty.
    cms = QStringLiteral("Canvas");
    EXPECT_EQ(roster.rosterFile(), course.file(QStringLiteral("roster_canvas.csv")));
    cms = QString();
    EXPECT_EQ(roster.type(), StudentRoster::General);
    EXPECT_EQ(roster.rosterFile(), course.file(QStringLiteral("Roster.txt")));
    for (int kind : {1, 5, 6})
        EXPECT_EQ(StudentRoster::rosterFileName(kind), QStringLiteral("class.txt"));
}

TEST(RosterFile, EveryKindHasItsFileAndSystemName)
{
    const struct {
        int kind;
        const char* file;
        const char* system;
    } cases[] = {
        {StudentRoster::General, "Roster.txt", ""},
        {StudentRoster::WebCTVista, "class.txt", "WebCT"},
        {StudentRoster::WebCTCE4, "class.txt", "WebCT"},
        {StudentRoster::WebCTCE6, "class.txt", "WebCT"},
        {StudentRoster::Blackboard, "gb_export.csv", "Blackboard"},
        {StudentRoster::Blackboard73, "gb_export.csv", "Blackboard"},
        {StudentRoster::Blackboard80, "gb_export.csv", "Blackboard"},
        {StudentRoster::Angel, "gradebook.csv", "ANGEL"},
        {StudentRoster::Moodle, "MoodleRoster.txt", "Moodle"},
        {StudentRoster::Sakai, "sakaigradebook.csv", "Sakai"},
        {StudentRoster::Desire2Learn, "gradesexport.csv", "Desire2Learn"},
        {StudentRoster::Canvas, "roster_canvas.csv", "Canvas"},
        {99, "Roster.txt", ""},
    };
    // The last row, 99, is no known kind and must give the same answers as General.
    for (const auto& c : cases) {
        EXPECT_EQ(StudentRoster::rosterFileName(c.kind), QString::fromLatin1(c.file)) << c.kind;
        EXPECT_EQ(StudentRoster::courseSystemName(c.kind), QString::fromLatin1(c.system)) << c.kind;
    }
    // The table can't prove this, because a null QString compares equal to an empty one.
    EXPECT_TRUE(StudentRoster::courseSystemName(StudentRoster::General).isNull());
}

TEST(RosterText, StartsWithCountsThePrefixUntrimmedAndComparesItTrimmed)
{
    EXPECT_TRUE(StudentRoster::startsWith(QStringLiteral("   !note"), QStringLiteral("!")));
    EXPECT_TRUE(StudentRoster::startsWith(QStringLiteral("anything"), QString()));
    EXPECT_TRUE(StudentRoster::startsWith(QStringLiteral("ABC"), QStringLiteral("ab")));
    // The prefix "a " has two characters, so up to two are taken from the trimmed text, giving
    // "a", which equals the trimmed prefix. In the next check the two characters are "ab", which
    // differ from "a", so a plain "begins with a" isn't enough.
    EXPECT_TRUE(StudentRoster::startsWith(QStringLiteral(" a "), QStringLiteral("a ")));
    EXPECT_FALSE(StudentRoster::startsWith(QStringLiteral("ab"), QStringLiteral("a ")));
    EXPECT_TRUE(StudentRoster::endsWith(QStringLiteral("key.SPP "), QStringLiteral(".spp")));
    EXPECT_TRUE(StudentRoster::contains(QStringLiteral("Username"), QStringLiteral("name")));
}

TEST(RosterText, FieldPositions)
{
    // Exact titles beat titles that merely contain the words, and the later of two exact ones
    // wins: "Last Name,x,Last Name" puts the last name at 2. Without a match, last, first and user
    // stay at 0, 1 and 2, as for "Student,ID,Section". With an e-mail column but no recognised
    // user title, the user position becomes the e-mail's.
    const struct {
        const char* header;
        // Zero-based columns in the order first, last, user, email; -1 means there is no e-mail
        // column.
        FieldPositions expected;
    } cases[] = {
        {"Last Name,First Name,User ID,Email Address", {1, 0, 2, 3}},
        // "Username" only contains "name": the e-mail column stands in for the user.
        {"First Name,Surname,Username,Email", {0, 1, 3, 3}},
        {"Student,ID,Section", {1, 0, 2, -1}},
        {"Preferred Last Name,Last Name,x", {1, 1, 2, -1}},
        {"Last Name,Preferred Last Name,x", {1, 0, 2, -1}},
        {"Last Name,x,Last Name", {1, 2, 2, -1}},
        {"last Name one,last Name two,x", {1, 0, 2, -1}},
        {"First and last Name,x,y", {0, 0, 2, -1}},
        {"First Name,Given first name,x", {0, 0, 2, -1}},
        {"Given first name,First Name,x", {1, 0, 2, -1}},
        {"Student,Preferred Email,x", {1, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const auto p = StudentRoster::fieldPositions(QString::fromUtf8(c.header));
        // ASSERT rather than EXPECT, since the lines below dereference the optional.
        ASSERT_TRUE(p.has_value()) << c.header;
        EXPECT_EQ(p->first, c.expected.first) << c.header;
        EXPECT_EQ(p->last, c.expected.last) << c.header;
        EXPECT_EQ(p->user, c.expected.user) << c.header;
        EXPECT_EQ(p->email, c.expected.email) << c.header;
    }
    // Tabs don't part titles here, although readRosterLine accepts them between cells, so this
    // title line yields no positions at all.
    EXPECT_FALSE(StudentRoster::fieldPositions(QStringLiteral("First Name\tSurname\tEmail")).has_value());
    EXPECT_FALSE(StudentRoster::fieldPositions(QString()).has_value());
}

TEST(RosterText, ReadRosterLine)
{
    using L = QStringList;
    // Without positions the cells are read as last, first, ID; the result is always ordered ID,
    // first, last, e-mail.
    EXPECT_EQ(StudentRoster::readRosterLine(QStringLiteral("Smith,John,js1"), nullptr),
              (L{"js1", "John", "Smith", ""}));
    EXPECT_EQ(StudentRoster::readRosterLine(QStringLiteral("Smith\tJohn\tjs1"), nullptr),
              (L{"js1", "John", "Smith", ""}));
    // Too few cells give a list holding one empty string, not an empty list, so callers can still
    // look at the first element.
    EXPECT_EQ(StudentRoster::readRosterLine(QStringLiteral("Smith,John"), nullptr), (L{""}));

    const auto p = StudentRoster::fieldPositions(QStringLiteral("Last Name,First Name,User ID,Email Address"));
    // The user cell is empty, so the e-mail address serves as the ID and also stays in its own
    // place.
    EXPECT_EQ(StudentRoster::readRosterLine(QStringLiteral("Doe,Jane,,jd@x.edu"), &*p),
              (L{"jd@x.edu", "Jane", "Doe", "jd@x.edu"}));
    // A line that ends before the e-mail column reads it as empty.
    EXPECT_EQ(StudentRoster::readRosterLine(QStringLiteral("Doe,Jane,jd"), &*p), (L{"jd", "Jane", "Doe", ""}));
}

TEST(RosterText, ReadStudentRosterNew)
{
    fw::testing::TempDir dir;
    // A missing file and one holding only blank lines both read as empty text, with no separate
    // error result.
    EXPECT_EQ(StudentRoster::readStudentRoster_New(dir.file(QStringLiteral("missing.csv"))), QString());
    EXPECT_EQ(StudentRoster::readStudentRoster_New(dir.write(QStringLiteral("blank.csv"), "\r\n  \n\n")), QString());
    EXPECT_EQ(StudentRoster::readStudentRoster_New(dir.write(QStringLiteral("a.csv"), "\n a,b \n")),
              QStringLiteral("a,b"));
}

TEST(BlackBoardCells, UserNameAndFullName)
{
    EXPECT_EQ(BlackBoard::UserName(QStringLiteral("Doe, John ( jdoe )")), QStringLiteral("jdoe"));
    EXPECT_EQ(BlackBoard::UserName(QStringLiteral("Doe, John")), QString());
    EXPECT_EQ(BlackBoard::UserName(QStringLiteral("Doe ()")), QString());
    // A closing bracket ahead of the opening one doesn't count as a pair, so there is no user
    // name.
    EXPECT_EQ(BlackBoard::UserName(QStringLiteral("x) (y")), QString());
    // The comma triggers the swap to first-name-first; the next case has none and keeps its word
    // order. Both lose the bracketed part.
    EXPECT_EQ(BlackBoard::FullName(QStringLiteral("Doe, John (jdoe)")), QStringLiteral("John Doe"));
    EXPECT_EQ(BlackBoard::FullName(QStringLiteral("Doe John (jd)")), QStringLiteral("Doe John"));
}

} // namespace
