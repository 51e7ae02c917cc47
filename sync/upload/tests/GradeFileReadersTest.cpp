// The seven grade-file readers: byte-exact upload documents from small fixtures, the grade
// files the gradebook writes read back whole, and hostile files.
#include "sync/upload/ModDataUpload.h"

#include "sync/roster/tests/RosterTestSupport.h"

#include "framework/core/Clock.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

using namespace pontivo;
using rostertest::Course;

// GoogleTest finds this by the argument's type and prints a QString in a failure message as
// readable text instead of as a list of characters.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using Reader = QString (ModDataUpload::Upload::*)(const fw::FolderItem &);

// The rig's course id is " C1 " with blanks, so each comparison with this head also checks that
// the id is trimmed.
const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><coursegradebook courseid=\"C1\">");
const QString tail = QStringLiteral("</coursegradebook>");

// One course folder with its settings, a fixed clock and an Upload bound to them. The members are
// built in the order they are declared, so upload stays after course, whose state and store it
// points to.
struct ReaderRig
{
    explicit ReaderRig(const QString &type = QStringLiteral("BB70"))
    {
        // The settings give the values the expected items fall back on: a session without
        // "|points" in its header gets 10, and the category becomes the item type. The category is
        // stored encoded and expected encoded once, which would show a double encoding.
        course.dir.write("app/Pontivo.xml",
                         "<CmsRoot wsURL=\"\" wsNameSpace=\"\"><CmsInfo Last_Selected_Index=\"0\" AutoLogin=\"False\" "
                         "PointsPossible=\"10\" Category=\"Quiz &amp; Co\"><CMS Key=\"1\" Type=\"" + type.toUtf8()
                             + "\" URL=\"https://lms.example\"/></CmsInfo></CmsRoot>");
        course.state.gCourseID = QStringLiteral(" C1 ");
        course.state.gCmsType = type;
    }
    QString read(Reader reader, const QByteArray &bytes, const QString &name = QStringLiteral("UploadFile.csv"))
    {
        // The file goes into the course folder first, because the reader takes a file on disk and
        // puts its copy under the same course.
        course.dir.write("base/Classes/Biology/" + name, bytes);
        return (upload.*reader)(fw::FolderItem(course.coursePath(name)));
    }
    // The saved copies under "Uploaded".
    QStringList copies() const
    {
        // Gives "folder/file" for the files one level below "Uploaded", and an empty list when
        // that folder was never made. Hidden files are not listed.
        QStringList out;
        QDir dir(course.dir.file("base/Classes/Biology/Uploaded"));
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &f : QDir(dir.filePath(sub)).entryList(QDir::Files))
                out << sub + u'/' + f;
        return out;
    }

    // The stamp in a copy's name comes from the clock, so the tests can expect the exact name only
    // while the time is fixed.
    fw::ScopedVirtualClock clock; // 2024-01-15 09:00:00
    fw::ui::ScriptedAnswers answers;
    Course course;
    // Only the two required links are set. Posting, error report and quit stay empty because these
    // tests call the readers directly and not FetchDataToUpload.
    ModDataUpload::Upload upload{[this] {
        ModDataUpload::Upload::Links l;
        l.state = &course.state;
        l.settings = &course.store;
        return l;
    }()};
};

// The arguments are written as they stand in the document, so a caller passes "Q&amp;A" and not
// "Q&A". The default type is the rig's category, already encoded.
QString item(const char *name, const char *points, const char *score, const char *type = "Quiz &amp; Co")
{
    return QStringLiteral("<lineitem name=\"%1\" pointspossible=\"%2\" type=\"%3\" score=\"%4\"/>")
        .arg(QLatin1String(name), QLatin1String(points), QLatin1String(type), QLatin1String(score));
}
// Without items this is an empty user element, which is what a student with only blank scores gets
// in most layouts.
QString user(const char *id, const QString &items = {})
{
    return QStringLiteral("<user id=\"%1\" usertype=\"S\">").arg(QLatin1String(id)) + items + QStringLiteral("</user>");
}

} // namespace

TEST(GradeFileReaders, EachLayoutGivesItsDocument)
{
    struct Case
    {
        const char *what;
        Reader reader;
        // Goes into both the settings and the state. For Blackboard, WebCT and Moodle it also
        // names the copy's folder, in the case it was given: "bb91" stays "bb91".
        const char *type;
        const char *file;
        QByteArray bytes;
        // Numeric layouts rewrite a score: 3.50 gives 3.5, "7 pts" gives 7 and x gives 0. Sakai
        // keeps the cleaned text, so 7.50 and x stay. A blank score leaves its item out, but in
        // Canvas, and in the Desire2Learn files with an End-of-Line Indicator column, it becomes
        // 0.
        QString users; // "" : no document
        const char *copyFolder;
    };
    // In the first case the quoted name counts as two pieces whatever commas it holds, so for co3
    // the 7 falls on Total, 3.50 on Quiz and x on the last session. "Quiz|4" splits into the name
    // Quiz and 4 points; only the first bar splits, so "A|B|C" gives A with the points "B|C". Ids
    // that begin with webct_demo_ in either case are left out, while webct_demo itself stays.
    const Case cases[] = {
        {"blackboard composite, a name with two commas", &ModDataUpload::Upload::readBlackboard, "BB70", "UploadFile.csv",
         "\"Last Name,  First Name (Username) | Student ID\",Total,Quiz|4,Q&A \"1\"\r\n"
         "\"Ortiz, Jr, Carl (co3)| co3\",7,3.50,x\r\n\"Smith, Ann (as1)| as1\",7,,\"\"\r\n",
         user("co3", item("Quiz", "4", "3.5") + item("Q&amp;A 1", "10", "0")) + user("as1"), "BB70"},
        {"blackboard 8, every cell quoted", &ModDataUpload::Upload::readBlackboard, "bb91", "UploadFile.csv",
         "\"Last Name\",\"First Name\",\"Username\",Total,\"Quiz\"|4\r\n\"Ortiz, Jr\",Carl,co3,\"7\",\"3\"\r\n,,,1,2\r\n",
         user("co3", item("Quiz", "4", "3")), "bb91"},
        {"blackboard, no total: scores after the id", &ModDataUpload::Upload::readBlackboard, "BB60", "UploadFile.csv",
         "Username,Quiz\nx<y,8.0,99\n", user("x&lt;y", item("Quiz", "10", "8")), "BB60"},
        {"angel, a name with two commas", &ModDataUpload::Upload::readAngel, "ANGEL7.2", "UploadFile.csv",
         "Name,User ID,Login Name,Total,Quiz 1|10,Quiz 2|5\n\"Doe,Jane\",jd01,jdoe,12,10,2\n\"Ortiz, Jr,Carl\",co3,c,1,,1\n",
         user("jd01", item("Quiz 1", "10", "10") + item("Quiz 2", "5", "2")) + user("co3", item("Quiz 2", "5", "1")),
         "Grades"},
        {"angel, one session", &ModDataUpload::Upload::readAngel, "ANGEL6.3", "UploadFile.csv",
         "Name,User ID,Quiz 1|10\n\"Doe,Jane\",jd01,7\n", user("jd01", item("Quiz 1", "10", "7")), "Grades"},
        {"webct, quoted name and demo ids", &ModDataUpload::Upload::readWebCT, "WEBCTVISTA", "UploadFile.csv",
         "Last Name, First Name, User ID,Total,Quiz|4,A|B|C\n\"Ortiz, Jr\",Carl ,co3 ,7,3,1\n"
         "D,E,webct_demo_1,1,1,1\nD,E,\"WEBCT_DEMO_x\",1,1,1\nD,E,webct_demo,1,7 pts,\n",
         user("co3", item("Quiz", "4", "3") + item("A", "B|C", "1")) + user("webct_demo", item("Quiz", "4", "7")),
         "WEBCTVISTA"},
        {"moodle, an empty first cell keeps its place", &ModDataUpload::Upload::readMoodle, "MOODLE", "MoodleUpload.xls",
         "First name\tSurname\tID number\tQuiz 3|10\n\tSmith\tas1\t4\nBob\t\tbs2\t\n",
         user("as1", item("Quiz 3", "10", "4")) + user("bs2"), "MOODLE"},
        {"sakai, cumulative and a name with two commas", &ModDataUpload::Upload::readSakai, "SAKAI", "UploadFile.csv",
         "Student ID,Student Name,Cumulative,Quiz 1|10.00,Q&A|4.00\nco3,\"Ortiz, Jr, Carl\",7,7.50,x\nbs2,Bob,1,,\"\"\n",
         user("co3", item("Quiz 1", "10.00", "7.50") + item("Q&amp;A", "4.00", "x")) + user("bs2"), "Grades"},
        {"sakai, quoted ids and scores lose their quotes only", &ModDataUpload::Upload::readSakai, "SAKAI", "UploadFile.csv",
         "Student ID,Student Name,Quiz 1|10,Quiz 2|4\n\" co3\",\"Ortiz, Carl\",\" 7 \",\"x\"\"y\"\nbs2,Bob, 5 ,6\n",
         user(" co3", item("Quiz 1", "10", " 7 ") + item("Quiz 2", "4", "xy")) + user("bs2", item("Quiz 1", "10", "5") + item("Quiz 2", "4", "6")),
         "Grades"},
        {"sakai, one session", &ModDataUpload::Upload::readSakai, "SAKAI", "UploadFile.csv",
         "Student ID,Student Name,Quiz\nas1,\"Smith,Ann\",4\n", user("as1", item("Quiz", "10", "4")), "Grades"},
        {"d2l, two sessions", &ModDataUpload::Upload::readD2L, "D2L", "UploadFile.csv",
         "Username,Total Points Grade,Quiz Points Grade |4,Lecture 3 points grade, End-of-Line Indicator\n"
         "as1,7, 4, ,#\n#bs2,1,2\n",
         user("as1", item("Quiz", "4", "4", "") + item("Lecture 3", "10", "0", "")) + user("#bs2"),
         "Grades"},
        {"d2l, one session", &ModDataUpload::Upload::readD2L, "D2L", "UploadFile.csv",
         "Username,Lecture 1 Points Grade |10, End-of-Line Indicator\nstudent1, 8,#\nstudent2, ,#\n",
         user("student1", item("Lecture 1", "10", "8", "")) + user("student2", item("Lecture 1", "10", "0", "")), "Grades"},
        {"d2l, single-item layout", &ModDataUpload::Upload::readD2L, "D2L", "UploadFile.csv",
         "Username,Lecture 1 Points Grade |10\nstudent1, 8\nstudent2, \n",
         user("student1", item("Lecture 1", "10", "8")) + user("student2"), "Grades"},
        {"canvas, an @ line reads its scores at their own columns", &ModDataUpload::Upload::readCanvas, "CANVAS", "UploadFile.csv",
         "Student,ID,SIS User ID,SIS Login ID,Section,Quiz,Q&A,Current Score,Final Score\n"
         "    Points Possible,\"\",\"\",\"\",\"\",4,\"5\",(read only),(read only)\n"
         "\"Ortiz, Jr,Carl\",303,303,co3,My Course,3,4,7,\"\"\n"
         "test@school.edu,77,77,t1,My Course,2,\"\",2,\"\"\n\n",
         user("303", item("Quiz", "4", "3") + item("Q&amp;A", "5", "4")) + user("77", item("Quiz", "4", "2") + item("Q&amp;A", "5", "0")),
         "Grades"},
    };
    for (const Case &c : cases) {
        // A new rig for each case gives it its own course folder and message list, so the counts
        // below belong to this case alone.
        ReaderRig rig(QString::fromLatin1(c.type));
        const QString document = rig.read(c.reader, c.bytes, QString::fromLatin1(c.file));
        EXPECT_EQ(document, c.users.isEmpty() ? QString() : head + c.users + tail) << c.what;
        EXPECT_TRUE(rig.answers.shown().empty()) << c.what;
        const QStringList copies = rig.copies();
        // An assertion and not an expectation, as copies[0] is read next; a failure here ends the
        // whole test, later cases included.
        ASSERT_EQ(copies.size(), 1) << c.what;
        EXPECT_EQ(copies[0], QString::fromLatin1(c.copyFolder) + QStringLiteral("/1_15_2024_9_0_0_UploadFile.Xml")) << c.what;
        // The copy must hold the returned document as UTF-8 byte for byte, so a byte-order mark or
        // a line end added at the end would fail.
        EXPECT_EQ(rig.course.read("base/Classes/Biology/Uploaded/" + copies[0]), document.toUtf8()) << c.what;
        // The reader runs the course window's progress bar and has to hide it again before it
        // returns.
        EXPECT_FALSE(rig.course.window.barVisible) << c.what;
    }
}

// The grade files of the gradebook's exporters (kept in the shared test data, where the
// gradebook's tests hold its exporters to them) give back every student, score and session.
TEST(GradeFileReaders, ReadTheGradebooksGradeFilesWhole)
{
    // zeroForMissing marks the layouts that upload a missing score as 0 instead of leaving the
    // item out.
    struct Case { const char *folder; Reader reader; const char *type; const char *file; bool zeroForMissing; };
    const Case cases[] = {
        {"webct", &ModDataUpload::Upload::readWebCT, "WEBCTVISTA", "uploadfile.csv", false},
        {"blackboard", &ModDataUpload::Upload::readBlackboard, "BB70", "uploadfile.csv", false},
        {"bb80", &ModDataUpload::Upload::readBlackboard, "BB91", "uploadfile.csv", false},
        {"sakai", &ModDataUpload::Upload::readSakai, "SAKAI", "uploadfile.csv", false},
        {"angel", &ModDataUpload::Upload::readAngel, "ANGEL7.2", "uploadfile.csv", false},
        {"moodle", &ModDataUpload::Upload::readMoodle, "MOODLE", "MoodleUpload.xls", false},
        {"d2l", &ModDataUpload::Upload::readD2L, "D2L", "uploadfile.csv", true},
        {"canvas", &ModDataUpload::Upload::readCanvas, "CANVAS", "uploadfile.csv", true},
    };
    // Ann: Quiz 4, "Q&A part 2" 3; Bob: Quiz 1.5 and no second score; Carl "Ortiz, Jr": 3 and 4.
    const QString expected = QStringLiteral("as1 Quiz=4/4 Q&A part 2=3/4 | bs2 Quiz=1.5/4 | co3 Quiz=3/4 Q&A part 2=4/4");
    for (const Case &c : cases) {
        ReaderRig rig(QString::fromLatin1(c.type));
        QFile file(QStringLiteral(SHARED_TEST_DATA_DIR "/grade-files/") + QLatin1String(c.folder) + u'/' + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.folder;
        // The bytes are copied into the rig's course folder, so the reader puts its "Uploaded"
        // copy there and the shared test data stays as it is.
        const QString document = rig.read(c.reader, file.readAll(), QString::fromLatin1(c.file));
        QDomDocument dom;
        // Parsing checks that the document is well-formed and decodes the entities, which is why
        // the expected text has a bare "&". It also lets one expected text serve layouts that
        // write their values differently.
        ASSERT_TRUE(dom.setContent(document)) << c.folder;
        QStringList users;
        // Each user becomes its id followed by "name=score/points" for its items, for example "bs2
        // Quiz=1.5/4". Users and items keep the document's order, so a changed order fails as
        // well.
        for (QDomElement u = dom.documentElement().firstChildElement(); !u.isNull(); u = u.nextSiblingElement()) {
            QString text = u.attribute("id");
            for (QDomElement i = u.firstChildElement(); !i.isNull(); i = i.nextSiblingElement()) {
                // Canvas and Desire2Learn upload a missing score as 0.
                if (i.attribute("score") == "0" && c.zeroForMissing)
                    continue;
                // The points go through a number because layouts may write them as 4 or 4.00, and
                // both have to read 4 here. The score is compared as text.
                text += u' ' + i.attribute("name") + u'=' + i.attribute("score") + u'/'
                    + QString::number(i.attribute("pointspossible").toDouble());
            }
            users << text;
        }
        // Canvas knows its students by its own ids (Bob has none and is left out).
        QString want = expected;
        // Besides the missing student, the ids themselves differ here: 101 and 303 stand where the
        // other files have as1 and co3.
        if (QLatin1String(c.folder) == QLatin1String("canvas"))
            want = QStringLiteral("101 Quiz=4/4 Q&A part 2=3/4 | 303 Quiz=3/4 Q&A part 2=4/4");
        EXPECT_EQ(users.join(QStringLiteral(" | ")), want) << c.folder << "\n" << document.toStdString();
    }
}

TEST(GradeFileReaders, HostileFilesGiveMessagesOrNothingNeverAnotherStudentsScore)
{
    const Reader readers[] = {&ModDataUpload::Upload::readBlackboard, &ModDataUpload::Upload::readAngel, &ModDataUpload::Upload::readWebCT,
                              &ModDataUpload::Upload::readMoodle,     &ModDataUpload::Upload::readSakai, &ModDataUpload::Upload::readD2L,
                              &ModDataUpload::Upload::readCanvas};
    // With a message, the reader must show exactly that one and return nothing. A null message
    // leaves the outcome open: the document may be empty, but if there is one it must parse.
    struct Case { const char *what; QByteArray bytes; const char *message; };
    const QByteArray big(1 << 20, 'x');
    // The length arguments keep NUL bytes at which a plain literal would be cut. In the last case
    // the four bytes after the mark are "Us" in little-endian UTF-16: a single line, so there is
    // no data line to read.
    const Case cases[] = {
        {"empty", "", "Data Upload Failed"},
        {"one line", "Username,Total,Quiz", "Data Upload Failed"},
        {"a mark and one line", "\xEF\xBB\xBFUsername,Quiz", "Data Upload Failed"},
        {"blank lines", "Username,User ID,ID number,ID\n\n  \n\r\n", nullptr},
        {"an unclosed quote", "Username,User ID,ID,Section,Quiz,A,B\n\"Doe,Jane,jd01,jd01,x,4,1,1\n", nullptr},
        {"a NUL and a 1 MB cell", QByteArray("Username,User ID,ID number\0,Quiz\n", 34) + "a\0b," + big + ",4\n", nullptr},
        {"UTF-16 with its mark", QByteArray("\xFF\xFE", 2) + QByteArray("U\0s\0", 4), "Data Upload Failed"},
    };
    for (const Reader reader : readers) {
        for (const Case &c : cases) {
            // The readers are called directly, so the made-up type does not choose between them.
            ReaderRig rig(QStringLiteral("X"));
            const QString document = rig.read(reader, c.bytes);
            // An empty result is acceptable for any of these files; text that is returned must be
            // well-formed, whatever the cells held.
            if (!document.isEmpty()) {
                QDomDocument dom;
                EXPECT_TRUE(dom.setContent(document)) << c.what;
            }
            if (c.message) {
                // The count is asserted first because element 0 is read next, and it also rules
                // out a second message for the same file.
                ASSERT_EQ(rig.answers.shown().size(), 1u) << c.what;
                EXPECT_EQ(rig.answers.shown()[0].message, QLatin1String(c.message)) << c.what;
                EXPECT_TRUE(document.isEmpty());
            }
        }
    }
    // A file that is not there, or is a folder.
    ReaderRig rig;
    // Both calls share one rig, so their messages collect in one list, in the order of the calls.
    EXPECT_EQ(rig.upload.readCanvas(fw::FolderItem(rig.course.coursePath("nothing.csv"))), QString());
    EXPECT_EQ(rig.upload.readSakai(fw::FolderItem(rig.course.coursePath("SessionData"))), QString());
    ASSERT_EQ(rig.answers.shown().size(), 2u);
    // The message carries the file's name without its folder, and the title is the default
    // applicationName, which the rig leaves as it is.
    EXPECT_EQ(rig.answers.shown()[0].message, "Error opening file : nothing.csv");
    EXPECT_EQ(rig.answers.shown()[0].title, "Pontivo");
    EXPECT_TRUE(rig.copies().isEmpty());
}

// A long document's copy is written while the rows are read; it holds the document's bytes,
// whatever character a piece ends at, and nothing else is left in the folder.
TEST(GradeFileReaders, ALongDocumentsCopyIsTheDocument)
{
    // Each of the 12 emoji takes two UTF-16 units and four UTF-8 bytes, so a piece cut at a fixed
    // length can end in the middle of a character.
    const QString name = u'Q' + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(12);
    // 430 students with 40 items each make 17,200 items. An item takes at least 96 characters, so
    // the document passes 1.6 million.
    const int students = 430;
    // Course ids of other lengths move the characters over the pieces' ends.
    for (int shift = 0; shift < 42; shift += 7) {
        // A failure then names the shift it happened at.
        SCOPED_TRACE(shift);
        // The Cumulative column is filled with 9 in each row but is no session, so the items start
        // one column after it.
        QString header = QStringLiteral("Student ID,Student Name,Cumulative");
        for (int s = 1; s <= 40; ++s)
            header += u',' + name + QString::number(s) + QStringLiteral("|10");
        QString text = header + QStringLiteral("\r\n");
        // The scores run from 0 to 10 and move on by one with each student and session: student 1
        // has 10 in session 9 and 0 in session 10. Neighbouring rows therefore differ, and a
        // repeated or lost piece would show.
        for (int i = 1; i <= students; ++i) {
            text += QStringLiteral("s%1,\"Last, First\",9").arg(i);
            for (int s = 1; s <= 40; ++s)
                text += u',' + QString::number((i + s) % 11);
            text += QStringLiteral("\r\n");
        }
        ReaderRig rig(QStringLiteral("SAKAI"));
        // The id stands near the start of the document, so each added x moves all the text after
        // it by one. Steps of 7 are odd, which changes the half of a surrogate pair that meets a
        // given position.
        rig.course.state.gCourseID = QStringLiteral("C1") + QString(shift, u'x');
        const QString document = rig.read(&ModDataUpload::Upload::readSakai, text.toUtf8());
        // Guards the test itself: should the fixture shrink, the document might no longer be long
        // enough to be written in pieces.
        ASSERT_GT(document.size(), 1 << 20);
        ASSERT_EQ(rig.copies().size(), 1);
        QDir folder(rig.course.dir.file("base/Classes/Biology/Uploaded/Grades"));
        // Hidden files count here, unlike in copies(), so a temporary file left beside the copy
        // would be found even if its name hides it.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 1);
        EXPECT_TRUE(rig.copies()[0].endsWith(u"_UploadFile.Xml"));
        QFile copy(folder.filePath(folder.entryList(QDir::Files)[0]));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of more than a
        // megabyte each.
        EXPECT_TRUE(copy.readAll() == document.toUtf8());
    }
}

TEST(GradeFileReaders, BlackboardUserNames)
{
    // The name starts after the last "(", so "A (b) (c)" gives c. Without a ")" after it, the rest
    // of the text counts, and text with no "(" comes back whole, its ")" included. Empty
    // parentheses give an empty name.
    const std::pair<const char *, const char *> cases[] = {
        {"Student Name (user1)", "user1"}, {"A (b) (c)", "c"}, {"Name (user1", "user1"},
        {"user1)", "user1)"},              {"Name ()", ""},    {"Name (", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ModDataUpload::GetBlackboardUserName(QString::fromLatin1(in)), QLatin1String(out)) << in;
}
