// The roster files the sync program stores (kept once, in the shared test data) read
// through the shared roster reader with each program's options, by every course-system
// kind that reads that file: each student keeps his own ID and whole name, whether his
// last name holds a comma ("Ortiz, Jr") or is empty.
#include "common/roster/StudentRoster.h"

#include "common/roster/tests/TestPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Students = QList<QPair<QString, QString>>; // id, name in file order

QString syncedRoster(const char* file)
{
    QFile f(QStringLiteral(SHARED_TEST_DATA_DIR "/synced-rosters/") + QLatin1String(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    return QString::fromUtf8(f.readAll());
}

TEST(SyncedRosterReader, EveryKindReadsTheSyncProgramsFileWithBothProgramsOptions)
{
    // The file the sync program writes for a course whose "CMS" setting names the kind.
    const struct {
        const char* file;
        std::initializer_list<int> kinds;
    } files[] = {
        {"webct/class.txt", {StudentRoster::WebCTVista, StudentRoster::WebCTCE4, StudentRoster::WebCTCE6}},
        {"blackboard/gb_export.csv", {StudentRoster::Blackboard, StudentRoster::Blackboard73}},
        {"bb80/gb_export.csv", {StudentRoster::Blackboard80}},
        {"angel/gradebook.csv", {StudentRoster::Angel}},
        {"moodle/MoodleRoster.txt", {StudentRoster::Moodle}},
        {"sakai/sakaigradebook.csv", {StudentRoster::Sakai}},
        {"d2l/gradesexport.csv", {StudentRoster::Desire2Learn}},
        {"canvas/roster_canvas.csv", {StudentRoster::Canvas}},
    };
    const Students gradebook = {{"as1", "Ann Smith"}, {"bs2", "Bob"}, {"co3", "Carl Ortiz,_Jr"}};
    const Students instructor = {{"as1", "Smith Ann"}, {"bs2", "Bob"}, {"co3", "Ortiz,_Jr Carl"}};
    for (const auto& f : files) {
        const QString text = syncedRoster(f.file);
        for (const int kind : f.kinds) {
            for (const auto& [options, expected] :
                 {std::pair{RosterOptions::gradebook(), gradebook}, std::pair{RosterOptions::instructor(), instructor}}) {
                const RosterReadResult r = StudentRoster::readRoster(text, kind, options, [] { return true; });
                EXPECT_FALSE(r.headerRejected) << f.file << " kind " << kind;
                Students got;
                for (const RosterEntry& e : r.entries)
                    got.append({e.id, e.name});
                EXPECT_EQ(got, expected) << f.file << " kind " << kind;
            }
        }
    }
}

TEST(SyncedRosterReader, CourseSystemExportsKeepQuotedCellsWhole)
{
    // A course system's own export quotes a cell that holds a comma; other commas in the
    // line move no column, and a line whose quotes do not pair reads without them.
    const struct {
        int kind;
        const char* text;
        Students expected;
    } cases[] = {
        {StudentRoster::WebCTVista, "Last Name,First Name,User ID\n\"Ortiz, Jr\",Carl,co3\n", {{"co3", "Carl Ortiz,_Jr"}}},
        {StudentRoster::WebCTVista, "Last Name,First Name,User ID\nOrtiz, Jr,Carl,co3,,\n", {{"co3", "Carl Ortiz,_Jr"}}},
        {StudentRoster::WebCTVista, "Last Name,First Name,User ID\nO\"Neil,Pat,pn1\n", {{"pn1", "Pat ONeil"}}},
        {StudentRoster::Blackboard, "Last Name,First Name,Grade\n\"Ortiz, Jr\",\"Carl (co3)\",90\n", {{"co3", "Carl Ortiz,_Jr"}}},
        {StudentRoster::Angel, "Name,User Id,Overall\n\"Ortiz, Jr, Carl\",co3,95\n", {{"co3", "Carl Ortiz,_Jr"}}},
        {StudentRoster::Desire2Learn, "Username,Last Name,First Name,End-of-Line Indicator\nco3,\"Ortiz, Jr\",Carl,#\n",
         {{"co3", "Carl Ortiz,_Jr"}}},
        {StudentRoster::Canvas,
         "Student,ID,SIS User ID,SIS Login ID,Section\n    Points Possible,,,,\n\"Ortiz, Jr, Carl\",303,303,co3,\"A, B\"\n",
         {{"co3", "Carl Ortiz,_Jr"}}},
    };
    for (const auto& c : cases) {
        const RosterReadResult r = StudentRoster::readRoster(QString::fromUtf8(c.text), c.kind, {});
        Students got;
        for (const RosterEntry& e : r.entries)
            got.append({e.id, e.name});
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(SyncedRosterReader, RosterLineFoldsCellsPastTheHeaderIntoTheLastName)
{
    const auto p = StudentRoster::fieldPositions(QStringLiteral("Last Name, First Name, User ID"));
    ASSERT_TRUE(p.has_value());
    const QString line = QStringLiteral("Ortiz, Jr,Carl ,co3");
    EXPECT_EQ(StudentRoster::readRosterLine(line, &*p, 3), (QStringList{"co3", "Carl ", "Ortiz, Jr", ""}));
    // Without the header's count the cells stand where they fall.
    EXPECT_EQ(StudentRoster::readRosterLine(line, &*p).value(0), QStringLiteral("Carl "));
}

} // namespace
