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

} // namespace
