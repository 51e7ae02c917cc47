#include "common/roster/StudentRoster.h"

#include "common/roster/tests/TestPrinters.h"
#include "framework/testing/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// The bytes of a literal, NULs included.
template <std::size_t N>
QByteArray raw(const char (&bytes)[N])
{
    return QByteArray(bytes, qsizetype(N - 1));
}

// A course folder with one roster file and the "CMS" setting that reads it.
struct Course {
    fw::testing::TempDir dir;
    QString cms = QStringLiteral("General");
    bool syncInstalled = false;
    QStringList messages;
    int syncAsked = 0;

    StudentRoster roster(RosterOptions options = {})
    {
        return StudentRoster(
            {[this] { return dir.path(); }, [this] { return cms; },
             [this] {
                 ++syncAsked;
                 return syncInstalled;
             },
             [this](const QString& m) { messages.append(m); }},
            std::move(options));
    }
    void write(const QString& name, const QByteArray& bytes) { dir.write(name, bytes); }
};

using Students = QList<QPair<QString, QString>>; // id, name in file order

Students entries(const RosterTable& table)
{
    Students result;
    for (const QString& id : table.ids())
        result.append({id, table.name(id)});
    return result;
}

Students read(const QString& text, int kind, bool syncInstalled = false)
{
    Students result;
    const auto r = StudentRoster::readRoster(text, kind, {}, [=] { return syncInstalled; });
    for (const auto& e : r.entries)
        result.append({e.id, e.name});
    return result;
}

TEST(RosterReader, FixturePerCourseSystem)
{
    const struct {
        const char* cms;
        const char* file;
        Students expected;
    } cases[] = {
        {"General", "general/Roster.txt",
         {{"123", "Mary_Ann Smith"},
          {"456", "456"},
          {"JohnSmith", "John Smith"},
          {"789", "John_Paul_Smith"},
          {"vd1", "Mary_Ann Van_Dyke"}}},
        {"Web CT V", "webct/class.txt",
         {{"jdoe", "John Doe"}, {"jroe@example.edu", "Jane Roe"}, {"epoe", "Edgar Poe"}}},
        {"Web CT CE 4.1", "webct/class.txt",
         {{"jdoe", "John Doe"}, {"jroe@example.edu", "Jane Roe"}, {"epoe", "Edgar Poe"}}},
        {"Web CT CE 6.1", "webct/class.txt",
         {{"jdoe", "John Doe"}, {"jroe@example.edu", "Jane Roe"}, {"epoe", "Edgar Poe"}}},
        {"BB", "blackboard/gb_export.csv",
         {{"jdoe", "John Doe"}, {"mvd", "Mary_Ann Van_Dyke"}, {"JaneRoe", "Jane Roe"}}},
        {"BB73", "blackboard/gb_export.csv",
         {{"jdoe", "John Doe"}, {"mvd", "Mary_Ann Van_Dyke"}, {"JaneRoe", "Jane Roe"}}},
        {"ANGEL", "angel/gradebook.csv", {{"js1", "John Smith"}, {"jd2", "Jane Doe"}}},
        // UTF-16 little-endian with its byte-order mark, tab-separated.
        {"MOODLE", "moodle/MoodleRoster.txt",
         {{"A1234", "John Smith"}, {"zm@example.edu", QString::fromUtf8("Zoë Müller")}}},
        {"BB80", "bb80/gb_export.csv", {{"jroe", "Jane Roe"}}},
        // UTF-16 big-endian with its mark.
        {"SAKAI", "sakai/sakaigradebook.csv", {{"777", "John Smith"}}},
        {"D2L", "d2l/gradesexport.csv", {{"1001", "John Doe"}, {"1002", "Jane Roe"}}},
        // UTF-8 with its mark; the "Points Possible" line is not a student.
        {"CANVAS", "canvas/roster_canvas.csv", {{"js1", "John Smith"}, {"jd2", "Jane Doe"}}},
    };
    for (const auto& c : cases) {
        Course course;
        course.cms = QString::fromLatin1(c.cms);
        const QString file = QString::fromLatin1(c.file);
        course.write(file.section(QLatin1Char('/'), -1), fixture(file));
        StudentRoster roster = course.roster();
        Students got = entries(roster.students());
        if (course.cms == QLatin1String("BB80")) {
            // The bar-form line without the sync program has no user-name cell.
            ASSERT_FALSE(got.isEmpty());
            got.removeFirst();
        }
        EXPECT_EQ(got, c.expected) << c.cms;
        EXPECT_TRUE(course.messages.isEmpty()) << c.cms;
    }
}

TEST(RosterReader, WorkedLines)
{
    const struct {
        int kind;
        const char* text;
        const char* id;
        const char* name;
    } cases[] = {
        {StudentRoster::General, "123", "123", "123"},
        {StudentRoster::Angel, "Name,User Id,Overall\nSmith, John,js1,95", "js1", "John Smith"},
        {StudentRoster::Moodle, "First name\tSurname\tEmail address\nJohn\tSmith\t#A1234", "A1234", "John Smith"},
        {StudentRoster::Sakai, "Student ID,Student Name,Grade\n777,Smith, John,A", "777", "John Smith"},
        {StudentRoster::Canvas, "Student,ID,SIS User ID,SIS Login ID\nx\nSmith, John,55,s1,js1", "js1", "John Smith"},
        // A Canvas student cell with an "@" and no comma moves the cells one place left.
        {StudentRoster::Canvas, "Student,ID,SIS User ID,SIS Login ID\nx\njs@x.edu,55,s1,js1", "55", "js@x.edu"},
        {StudentRoster::Desire2Learn, "Username,Last Name,First Name,OrgDefinedId\n#jdoe,Doe,John,#9", "jdoe",
         "John Doe"},
        // Angel: the ID column is the title's column plus one; titles after "OVERALL" are not read.
        {StudentRoster::Angel, "Name,Login Name,Overall,User Id\nDoe, Jane,jd,x,y", "jd", "Jane Doe"},
    };
    for (const auto& c : cases) {
        const Students got = read(QString::fromUtf8(c.text), c.kind);
        ASSERT_EQ(got.size(), 1) << c.text;
        EXPECT_EQ(got.first().first, QString::fromUtf8(c.id)) << c.text;
        EXPECT_EQ(got.first().second, QString::fromUtf8(c.name)) << c.text;
    }
}

TEST(RosterReader, BarFormNeedsTheSyncProgram)
{
    const QString text = QStringLiteral("Last Name,First Name,Username\nDoe,John (jdoe)| 12345\nRoe,Jane,jroe\n");
    // With the sync program the bar form gives the user name, and no "_" is left
    // where the user name was cut off ("John", not "John_").
    EXPECT_EQ(read(text, StudentRoster::Blackboard80, true),
              (Students{{"jdoe", "John Doe"}, {"jroe", "Jane Roe"}}));
    const Students without = read(text, StudentRoster::Blackboard80, false);
    ASSERT_EQ(without.size(), 2);
    EXPECT_NE(without.first().first, QStringLiteral("jdoe"));
    EXPECT_EQ(without.last(), (QPair<QString, QString>{"jroe", "Jane Roe"}));
    EXPECT_EQ(read(QStringLiteral("h\nDoe,Mary Ann  (md)"), StudentRoster::Blackboard),
              (Students{{"md", "Mary_Ann Doe"}}));
}

TEST(RosterReader, BlankLinesBeforeTheHeaderAreSkipped)
{
    for (int kind : {StudentRoster::Angel, StudentRoster::Moodle, StudentRoster::Blackboard80, StudentRoster::Sakai,
                     StudentRoster::Desire2Learn, StudentRoster::Canvas}) {
        const char* header = kind == StudentRoster::Angel          ? "Name,User Id,Overall"
                             : kind == StudentRoster::Moodle       ? "First name\tSurname\tEmail"
                             : kind == StudentRoster::Blackboard80 ? "Last Name,First Name,Username"
                             : kind == StudentRoster::Sakai        ? "Student ID,Student Name"
                             : kind == StudentRoster::Desire2Learn ? "Username,Last Name,First Name"
                                                                   : "Student,ID,SIS User ID,SIS Login ID\nskipped";
        const QString text = QStringLiteral("\r\n   \r\n") + QString::fromLatin1(header) + QStringLiteral("\r\n");
        const auto r = StudentRoster::readRoster(text, kind, {});
        EXPECT_FALSE(r.headerRejected) << kind;
    }
    // A file of blank lines only is an empty roster, not a rejected one.
    const auto blank = StudentRoster::readRoster(QStringLiteral("\n \n\n"), StudentRoster::Angel, {});
    EXPECT_FALSE(blank.headerRejected);
    EXPECT_TRUE(blank.entries.isEmpty());
}

TEST(RosterReader, ShortLinesReadAsEmptyCellsAndNeverUnderTheEmptyID)
{
    // Lines that end before the name or ID columns, and a Moodle header without an
    // e-mail column, give no student under the empty ID.
    EXPECT_EQ(read(QStringLiteral("Name,User Id,Overall\nSmith, John\nDoe\n"), StudentRoster::Angel),
              (Students{{"JohnSmith", "John Smith"}}));
    EXPECT_TRUE(read(QStringLiteral("First name\tSurname\tCity\nJohn\tSmith\tParis\n"), StudentRoster::Moodle).isEmpty());
    EXPECT_TRUE(read(QStringLiteral("Student ID,Student Name\n,\n"), StudentRoster::Sakai).isEmpty());
    // Kinds 9 and 10 skip a line that ends before the ID column.
    EXPECT_TRUE(read(QStringLiteral("Student Name,Grade,Student ID\nDoe,Jane\n"), StudentRoster::Sakai).isEmpty());
    EXPECT_EQ(read(QStringLiteral("Last,First,x,Email\nDoe,Jane"), StudentRoster::WebCTVista), Students{});
    EXPECT_EQ(read(QStringLiteral("Last Name,First Name,User ID,Email Address\nDoe,Jane,jd"), StudentRoster::WebCTVista),
              (Students{{"jd", "Jane Doe"}}));
}

TEST(RosterReader, SkippedLines)
{
    const QString text = QStringLiteral("   \n\"\"\"\n  ! comment\n!x,y,z\nSmith,John,js1\n");
    EXPECT_EQ(read(text, StudentRoster::General), (Students{{"js1", "John Smith"}}));
    RosterOptions firstCharacter;
    firstCharacter.commentRule = RosterOptions::CommentRule::FirstCharacter;
    EXPECT_EQ(StudentRoster::readRoster(text, StudentRoster::General, firstCharacter).entries.size(), 2);
    // The new-course template's example is left out only after the comment that announces it.
    const QString example = QStringLiteral("Quennet, Ysolde, yquennet\r\n");
    EXPECT_EQ(read(example, StudentRoster::General), (Students{{"yquennet", "Ysolde Quennet"}}));
    EXPECT_EQ(read(QStringLiteral("! UNIQUE ID YQUENNET.\r\n!\r\n\"Quennet\",Ysolde , yquennet\r\n") + example
                       + QStringLiteral("Quennet, Ysolde, yq2\r\n"),
                   StudentRoster::General),
              (Students{{"yq2", "Ysolde Quennet"}}));
}

TEST(RosterReader, HeaderRejectedShowsTheMessageOnceAndLeavesTheRosterEmpty)
{
    Course course;
    course.cms = QStringLiteral("ANGEL");
    course.write(QStringLiteral("gradebook.csv"), "Student,Login,Score\nSmith, John,js1,95\n");
    StudentRoster roster = course.roster();
    EXPECT_EQ(roster.studentCount(), 0);
    EXPECT_EQ(roster.studentCount(), 0);
    ASSERT_EQ(course.messages.size(), 1);
    EXPECT_EQ(course.messages.first().count(QStringLiteral("ANGEL")), 3);
    EXPECT_FALSE(course.messages.first().contains(QStringLiteral("[CMS NAME]")));

    // A quoted title never passes an equality test.
    EXPECT_TRUE(StudentRoster::readRoster(QStringLiteral("\"Name\",\"User Id\"\n"), StudentRoster::Angel, {})
                    .headerRejected);
    // Blackboard 8 is rejected only when the user-name column is missing too.
    EXPECT_TRUE(StudentRoster::readRoster(QStringLiteral("a,b\n"), StudentRoster::Blackboard80, {}).headerRejected);
    EXPECT_FALSE(StudentRoster::readRoster(QStringLiteral("a,Username\n"), StudentRoster::Blackboard80, {}).headerRejected);
}

TEST(RosterReader, ReadOnceAndKeptWhateverHappensToTheFile)
{
    Course course;
    course.write(QStringLiteral("Roster.txt"), "Smith,John,js1\nDoe,Jane,JS1\nRoe,Rick,r1\n");
    StudentRoster roster = course.roster();
    const RosterTable& first = roster.students();
    // IDs that differ only in case are one student; the later line's name wins.
    EXPECT_EQ(entries(first), (Students{{"js1", "Jane Doe"}, {"r1", "Rick Roe"}}));
    QFile::remove(course.dir.file(QStringLiteral("Roster.txt")));
    EXPECT_EQ(&roster.students(), &first);
    EXPECT_EQ(roster.studentCount(), 2);

    Course missing;
    missing.cms = QStringLiteral("SAKAI");
    StudentRoster empty = missing.roster();
    EXPECT_EQ(empty.studentCount(), 0);
    EXPECT_TRUE(missing.messages.isEmpty());
    EXPECT_EQ(missing.syncAsked, 0);
}

TEST(RosterQueries, SortedIDsAndPositions)
{
    Course course;
    course.write(QStringLiteral("Roster.txt"), "a,b,20\nc,d,100\ne,f,3\ng,h,B\ni,j,a\n");
    StudentRoster roster = course.roster();
    EXPECT_EQ(roster.studentIDs(), (QStringList{"100", "20", "3", "a", "B"}));
    EXPECT_EQ(roster.studentID(0), QStringLiteral("100"));
    EXPECT_EQ(roster.studentID(-1), QString());
    EXPECT_EQ(roster.studentID(roster.studentCount()), QString());

    Course none;
    StudentRoster empty = none.roster();
    EXPECT_EQ(empty.studentID(0), QString());
    EXPECT_TRUE(empty.studentIDs().isEmpty());
}

TEST(RosterQueries, NameParts)
{
    Course course;
    course.write(QStringLiteral("Roster.txt"), "s1, Cher\nVan Dyke,Mary Ann,s2\n");
    StudentRoster roster = course.roster();
    const struct {
        const char* id;
        const char* first;
        const char* last;
    } cases[] = {
        {"s1", "Cher", "Cher"},
        {"S2", "Mary_Ann", "Van_Dyke"},
        {"nobody", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roster.studentFirstName(QString::fromLatin1(c.id)), QString::fromLatin1(c.first)) << c.id;
        EXPECT_EQ(roster.studentLastName(QString::fromLatin1(c.id)), QString::fromLatin1(c.last)) << c.id;
    }
    EXPECT_EQ(roster.studentName(QStringLiteral("s2")), QStringLiteral("Mary_Ann Van_Dyke"));
    EXPECT_TRUE(roster.hasLastName(QStringLiteral("van_dyke")));
    EXPECT_TRUE(roster.hasLastName(QStringLiteral("Cher")));
    EXPECT_FALSE(roster.hasLastName(QString()));
    EXPECT_FALSE(roster.hasLastName(QStringLiteral("Mary_Ann")));
}

TEST(RosterQueries, LastNameOfSeveralWords)
{
    // A WebCT line without names stores its user ID as the name, blanks and all.
    Course course;
    course.cms = QStringLiteral("Web CT V");
    course.write(QStringLiteral("class.txt"), "Last Name,First Name,User ID\n,,A B C\n,,D  E F\n,,G H  I\n");
    StudentRoster roster = course.roster();
    const struct {
        const char* id;
        const char* first;
        const char* last;
    } cases[] = {
        {"A B C", "A", "B C"},
        {"D  E F", "D", "E F"},   // blanks before the second word are dropped
        {"G H  I", "G", "H  I"},  // later runs of blanks stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roster.studentFirstName(QString::fromLatin1(c.id)), QString::fromLatin1(c.first)) << c.id;
        EXPECT_EQ(roster.studentLastName(QString::fromLatin1(c.id)), QString::fromLatin1(c.last)) << c.id;
    }
    // The last-name test uses the last word alone.
    EXPECT_TRUE(roster.hasLastName(QStringLiteral("c")));
    EXPECT_FALSE(roster.hasLastName(QStringLiteral("B C")));
}

} // namespace

// A roster file read in part says so once, in either program: the file's name, what was
// wrong and how many students were kept; the file itself stays as it was.
TEST(RosterReader, ADamagedFileIsToldOnceWithWhatWasKept)
{
    QByteArray students;
    for (int i = 0; i < 12; ++i)
        students += QStringLiteral("\"Last%1, First%1\",%1,s%1,u%1\r\n").arg(i).toUtf8();
    const QByteArray canvasHeader = "Student,ID,SIS User ID,SIS Login ID\r\nPoints Possible,,,\r\n";
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : QByteArray("Smith,John,js1\r\nDoe,Jane,jd2\r\n"))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    utf16 += 'x'; // half a character

    const struct {
        const char* what;
        const char* cms;
        const char* file;
        QByteArray bytes;
        const char* damage; // "" for none
        int kept;           // by the gradebook; the instructor program keeps one per line read
        int listed;
    } cases[] = {
        // The bytes in the header hide its "Student" column; its ID column falls past every line.
        {"header", "CANVAS", "roster_canvas.csv",
         raw("\x00\x01\xFF\xFE\"Student,ID,SIS User ID,SIS Login ID\r\nPoints Possible,,,\r\n") + students,
         "bytes that are no text on line 1; a quote that is never closed on line 1", 0, 12},
        {"row", "CANVAS", "roster_canvas.csv",
         canvasHeader + students + raw("\"Roe, Rick\x00\x01,52,s52,u52\x00,x,y\r\n"),
         "bytes that are no text on line 15; a quote that is never closed on line 15", 13, 13},
        {"utf-16", "General", "Roster.txt", utf16, "it ends in the middle of a character", 2, 2},
        // The general roster drops its quotes: one that is never closed does no harm.
        {"quote", "General", "Roster.txt", "Smith,\"John,js1\r\n", "", 1, 1},
    };
    for (const auto& c : cases) {
        for (const bool instructor : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (instructor ? " (instructor)" : " (gradebook)"));
            Course course;
            course.cms = QString::fromUtf8(c.cms);
            course.write(QString::fromUtf8(c.file), c.bytes);
            StudentRoster roster = course.roster(instructor ? RosterOptions::instructor() : RosterOptions::gradebook());
            EXPECT_EQ(roster.studentCount(), instructor ? c.listed : c.kept);
            (void)roster.studentIDs();
            (void)roster.studentCount();
            if (!*c.damage) {
                EXPECT_TRUE(course.messages.isEmpty());
                continue;
            }
            ASSERT_EQ(course.messages.size(), 1);
            const QString kept = QStringLiteral("; kept %1 student").arg(instructor ? c.listed : c.kept);
            EXPECT_TRUE(course.messages.first().startsWith(QStringLiteral("This roster file could not be read whole:\n")
                                                           + QString::fromUtf8(c.file) + QStringLiteral(": ")
                                                           + QString::fromUtf8(c.damage) + kept))
                << course.messages.first().toStdString();
            QFile file(course.dir.file(QString::fromUtf8(c.file)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.bytes);
        }
    }
}
