// The instructor program's reading of the course roster: the shared reader with the
// instructor's options, beside the gradebook's where the two differ.
#include "common/roster/RemoteTranslation.h"
#include "common/roster/StudentRoster.h"

#include "common/roster/tests/TestPrinters.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Students = QList<QPair<QString, QString>>; // id, name

Students read(const QString& text, int kind, const RosterOptions& options, bool syncInstalled = false)
{
    Students result;
    const auto r = StudentRoster::readRoster(text, kind, options, [=] { return syncInstalled; });
    for (const auto& e : r.entries)
        result.append({e.id, e.name});
    return result;
}

Students instructor(const char* text, int kind, bool syncInstalled = false)
{
    return read(QString::fromUtf8(text), kind, RosterOptions::instructor(), syncInstalled);
}

Students gradebook(const char* text, int kind, bool syncInstalled = false)
{
    return read(QString::fromUtf8(text), kind, RosterOptions::gradebook(), syncInstalled);
}

struct Course {
    fw::testing::TempDir dir;
    QString cms = QStringLiteral("General");
    QStringList messages;

    StudentRoster roster()
    {
        return StudentRoster({[this] { return dir.path(); }, [this] { return cms; }, [] { return false; },
                              [this](const QString& m) { messages.append(m); }},
                             RosterOptions::instructor());
    }
};

TEST(InstructorRoster, LinesOfEveryCourseSystem)
{
    const struct {
        int kind;
        const char* text;
        Students expected; // in file order, before the sort by name
    } cases[] = {
        {StudentRoster::General, "Doe, John, jd123\nVan Dyke, Mary Ann, ab 12",
         {{"jd123", "Doe John"}, {"ab_12", "Van_Dyke Mary_Ann"}}},
        {StudentRoster::General, "jd123, John Doe\njd124", {{"jd123", "John_Doe"}, {"jd124", "jd124"}}},
        // Double quotes protect no comma: four cells.
        {StudentRoster::General, "\"Doe, Jr.\",John,jd1", {{"John", "Doe Jr."}}},
        // Duplicate IDs are kept, one entry per line.
        {StudentRoster::General, "Doe,John,jd\nRoe,Jane,jd", {{"jd", "Doe John"}, {"jd", "Roe Jane"}}},
        // The user ID is trimmed; a two-cell line is too short.
        {StudentRoster::WebCTVista, "Last Name, First Name, User ID\nDoe,John ,jdoe\nDoe,John\nRoe, Jane, jroe",
         {{"jdoe", "Doe John"}, {"jroe", "Roe Jane"}}},
        {StudentRoster::WebCTCE4, "Last Name,First Name,User ID,Email Address\nDoe,John,,jd@x.edu",
         {{"jd@x.edu", "Doe John"}}},
        {StudentRoster::Angel, "Name, User ID\n\"Doe,John\",jd1", {{"jd1", "Doe John"}}},
        {StudentRoster::Moodle, "First Name\tSurname\tEmail address\nJohn\tDoe\tj#d@x.edu", {{"jd@x.edu", "Doe John"}}},
        {StudentRoster::Sakai, "Student ID,Student Name\njd1,\"Doe,John\"", {{"jd1", "Doe John"}}},
        {StudentRoster::Desire2Learn, "Username,Last Name,First Name,End-of-Line Indicator\n#jdoe,Doe,John,#",
         {{"jdoe", "Doe John"}}},
        // Without a user-name column the first column is the ID.
        {StudentRoster::Desire2Learn, "Last Name,First Name,Grade\nDoe,John,A", {{"Doe", "Doe John"}}},
        // The second line is never a student.
        {StudentRoster::Canvas,
         "Student,ID,SIS User ID,SIS Login ID,Section\nRoe, Jane,1,u0,jroe,S\n\"Doe, John\",1234,u1,jdoe,Sec",
         {{"jdoe", "Doe John"}}},
        // No e-mail case: the cells stay where they are (the line is short of its ID column).
        {StudentRoster::Canvas, "Student,ID,SIS User ID,SIS Login ID\nx\njs@x.edu,55,s1,js1", {{"js@x.edu55", "js@x.edu 55"}}},
        {StudentRoster::Blackboard, "h\nDoe,John (jdoe)\nDoe,John,jdoe", {{"jdoe", "Doe John"}, {"DoeJohn", "Doe John"}}},
        // A Blackboard 7.3 header is skipped unchecked.
        {StudentRoster::Blackboard73, "anything\nDoe,John (jdoe)", {{"jdoe", "Doe John"}}},
        // A header line that is blank is still the header.
        {StudentRoster::Blackboard, "\nDoe,John (jdoe)", {{"jdoe", "Doe John"}}},
        // The first character decides a comment.
        {StudentRoster::General, "!Doe,John,jd\n !x,y,z", {{"z", "!x y"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instructor(c.text, c.kind), c.expected) << c.text;
}

TEST(InstructorRoster, BlackboardEightForms)
{
    // The sync program's bar form: the blank before "(" became "_".
    EXPECT_EQ(instructor("Last Name,First Name,Username,Student ID\nDoe,John (jdoe)| 12345", StudentRoster::Blackboard80, true),
              (Students{{"jdoe", "Doe John_"}}));
    EXPECT_EQ(gradebook("Last Name,First Name,Username,Student ID\nDoe,John (jdoe)| 12345", StudentRoster::Blackboard80, true),
              (Students{{"jdoe", "John Doe"}}));
    // The sync program's header read without the sync program: no user-name column, so
    // every line is an entry without ID or name (the gradebook keeps none of them).
    const char* synced = "Last Name, First Name (Username) | Student ID\nDoe,John (jdoe)| 1\nRoe,Jane (jroe)| 2";
    EXPECT_EQ(instructor(synced, StudentRoster::Blackboard80), (Students{{"", ""}, {"", ""}}));
    EXPECT_TRUE(gradebook(synced, StudentRoster::Blackboard80).isEmpty());
}

TEST(InstructorRoster, ProgramsDifferOnlyWhereTheOptionsSay)
{
    // A comment after a blank, a Desire2Learn header without user names, a Canvas e-mail
    // line and a Blackboard 7.3 header: each read one way by each program.
    EXPECT_EQ(gradebook(" !x,y,z", StudentRoster::General), Students{});
    EXPECT_EQ(gradebook("Last Name,First Name,Grade\nDoe,John,A", StudentRoster::Desire2Learn), Students{});
    EXPECT_EQ(gradebook("Student,ID,SIS User ID,SIS Login ID\nx\njs@x.edu,55,s1,js1", StudentRoster::Canvas),
              (Students{{"55", "js@x.edu"}}));
    const auto rejected = StudentRoster::readRoster(QStringLiteral("anything\nDoe,John (jdoe)"), StudentRoster::Blackboard73,
                                                    RosterOptions::gradebook());
    EXPECT_TRUE(rejected.headerRejected);
}

TEST(InstructorRoster, HeaderMessagesPerCourseSystem)
{
    const struct {
        const char* cms;
        const char* file;
        const char* system;
    } cases[] = {
        {"Angel", "gradebook.csv", "ANGEL"},        {"Moodle", "MoodleRoster.txt", "Moodle"},
        {"BB80", "gb_export.csv", "Blackboard"},    {"SAKAI", "sakaigradebook.csv", "Sakai"},
        {"D2L", "gradesexport.csv", "Desire2Learn"}, {"CANVAS", "roster_canvas.csv", "Canvas"},
    };
    for (const auto& c : cases) {
        Course course;
        course.cms = QString::fromLatin1(c.cms);
        // Quoted ANGEL titles match nothing either.
        course.dir.write(QString::fromLatin1(c.file), QByteArray("\"Name\",\"User ID\"\nDoe,John,jd\n"));
        StudentRoster roster = course.roster();
        EXPECT_EQ(roster.studentCount(), 0) << c.cms;
        EXPECT_EQ(roster.studentCount(), 0) << c.cms;
        const QString expected = QStringLiteral("There was a problem reading the %1 roster file, File headers were not "
                                                "found. Please check the %1 documentation or contact tech support")
                                     .arg(QLatin1String(c.system));
        // Asked again while empty, the roster is read again and the message shown again.
        EXPECT_EQ(course.messages, QStringList({expected, expected})) << c.cms;
    }
}

TEST(InstructorRoster, FieldPositions)
{
    const struct {
        const char* header;
        int kind;
        FieldPositions expected; // first, last, user, email
    } cases[] = {
        {"Last Name, First Name, User ID", StudentRoster::WebCTVista, {1, 0, 2, -1}},
        {"First Name,Surname,ID Number,Email Address", StudentRoster::WebCTVista, {0, 1, 2, 3}},
        {"Student,Preferred Email", StudentRoster::WebCTVista, {1, 0, 1, 1}},
        {"Last name of student,First name of student,Student Number", StudentRoster::WebCTVista, {1, 0, 2, -1}},
        {"First Name,Given first name", StudentRoster::WebCTVista, {0, 0, 2, -1}},
        {"Given first name,First Name", StudentRoster::WebCTVista, {1, 0, 2, -1}},
        {"", StudentRoster::WebCTVista, {1, 0, 2, -1}},
        {"First name\tSurname\tEmail address", StudentRoster::Moodle, {0, 1, 2, 2}},
        {"First name\tSurname\tEmail address", StudentRoster::General, {0, 0, 2, -1}},
    };
    for (const auto& c : cases) {
        const FieldPositions p = StudentRoster::fieldPositions(QString::fromUtf8(c.header), c.kind);
        EXPECT_EQ(p.first, c.expected.first) << c.header;
        EXPECT_EQ(p.last, c.expected.last) << c.header;
        EXPECT_EQ(p.user, c.expected.user) << c.header;
        EXPECT_EQ(p.email, c.expected.email) << c.header;
    }
}

TEST(InstructorRoster, ListsInNameOrderWithDuplicates)
{
    Course course;
    course.dir.write(QStringLiteral("Roster.txt"),
                     QByteArray("\xEF\xBB\xBFZeta,Ann,z1\r\nadams,Bob,a1\r\nAdams,Al,a2\r\nMoe,Joe,a1\r\n"));
    StudentRoster roster = course.roster();
    // Case-blind by name; the mark of a UTF-8 file is no part of the first name.
    EXPECT_EQ(roster.studentNames(), QStringList({"Adams Al", "adams Bob", "Moe Joe", "Zeta Ann"}));
    EXPECT_EQ(roster.studentIDs(), QStringList({"a2", "a1", "a1", "z1"}));
    EXPECT_EQ(roster.studentRemoteIDs(), QStringList(4));
    EXPECT_EQ(roster.studentCount(), 4);
    EXPECT_EQ(roster.indexOfStudent(QStringLiteral("A1")), 1);
    EXPECT_EQ(roster.indexOfStudent(QStringLiteral("a1 ")), -1);
    EXPECT_EQ(roster.studentID(-1), QString());
    EXPECT_EQ(roster.studentID(4), QString());
    EXPECT_EQ(roster.studentName(QStringLiteral("a1")), QStringLiteral("adams Bob"));
}

TEST(InstructorRoster, NamePartsAndReloadAfterACourseChange)
{
    Course course;
    course.dir.write(QStringLiteral("Roster.txt"), QByteArray("Van Dyke, Mary Ann, mvd\njd123\n"));
    StudentRoster roster = course.roster();
    EXPECT_EQ(roster.studentFirstName(QStringLiteral("mvd")), QStringLiteral("Van_Dyke"));
    EXPECT_EQ(roster.studentLastName(QStringLiteral("mvd")), QStringLiteral("Mary_Ann"));
    EXPECT_EQ(roster.studentFirstName(QStringLiteral("jd123")), QStringLiteral("jd123"));
    EXPECT_EQ(roster.studentLastName(QStringLiteral("jd123")), QStringLiteral("jd123"));
    EXPECT_EQ(roster.studentLastName(QStringLiteral("nobody")), QString());

    course.dir.write(QStringLiteral("Roster.txt"), QByteArray("a,b,c\n"));
    EXPECT_EQ(roster.studentCount(), 2); // kept until dropped
    EXPECT_EQ(roster.indexOfStudent(QStringLiteral("jd123")), 0);
    roster.RemoveRosterFromMemory();
    EXPECT_EQ(roster.studentIDs(), QStringList({"c"}));
    // Positions are those of the roster read now.
    EXPECT_EQ(roster.indexOfStudent(QStringLiteral("C")), 0);
    EXPECT_EQ(roster.indexOfStudent(QStringLiteral("jd123")), -1);
    EXPECT_EQ(roster.studentName(QStringLiteral("c")), QStringLiteral("a b"));
}

TEST(InstructorRoster, RemainingStudentsToRegister)
{
    Course course;
    course.dir.write(QStringLiteral("Roster.txt"), QByteArray("a,a,s1\nb,b,s2\nc,c,s3\n"));
    course.dir.write(QStringLiteral("RemoteID.csv"), QByteArray("#01020300,\"S1\"\n"));
    RemoteTranslation table({[&] { return course.dir.file(QStringLiteral("RemoteID.csv")); }, {}, {}, {}},
                            RegistrationOptions::instructor(false));
    StudentRoster roster = course.roster();
    EXPECT_EQ(roster.remainingStudentsToRegister(table), 1);
    table.updateRemote(QStringLiteral("#0A0B0C01"), QStringLiteral("s2"));
    table.updateRemote(QStringLiteral("#0A0B0C02"), QStringLiteral("s3"));
    EXPECT_EQ(roster.remainingStudentsToRegister(table), -1);
    Course empty;
    StudentRoster none = empty.roster();
    EXPECT_EQ(none.remainingStudentsToRegister(table), -1);
}

} // namespace
