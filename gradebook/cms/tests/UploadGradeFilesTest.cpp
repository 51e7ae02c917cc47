// The grade files the sync program uploads: the synced roster of each course system through
// its exporter, with the sync program installed beside the gradebook (so every session cell
// carries its points), two sessions, one of them named with a comma and an ampersand. The
// files are kept in the shared test data, where the sync program's readers read them back;
// this test holds the exporters to those bytes. GRADE_FILES_WRITE=1 writes them anew.
#include "gradebook/cms/tests/GradeFileCourse.h"

#include <QDir>
#include <QFile>

using gradebooktest::Question;
using gradebooktest::remote;

namespace {

class UploadGradeFilesTest : public gradebooktest::GradeFileCourse
{
protected:
    UploadGradeFilesTest() : GradeFileCourse(QStringLiteral("Pontivo"))
    {
        Question r = quiz;
        r.votes = {{remote(1), QStringLiteral("C")}, {remote(3), QStringLiteral("A")}};
        addSession(QStringLiteral("L2403051000"), QStringLiteral("Q&A, part 2"), {r});
        sessions.loadSessions();
    }
};

TEST_F(UploadGradeFilesTest, EveryExporterWritesTheGradeFileTheSyncProgramReads)
{
    // The course-system setting, the synced roster, the folder of the grade file in testdata.
    const struct { const char *cms; const char *roster; const char *folder; } members[] = {
        {"Web CT V", "webct/class.txt", "webct"},
        {"BLACKBOARD", "blackboard/gb_export.csv", "blackboard"},
        {"BB80", "bb80/gb_export.csv", "bb80"},
        {"SAKAI", "sakai/sakaigradebook.csv", "sakai"},
        {"ANGEL", "angel/gradebook.csv", "angel"},
        {"MOODLE", "moodle/MoodleRoster.txt", "moodle"},
        {"D2L", "d2l/gradesexport.csv", "d2l"},
        {"CANVAS", "canvas/roster_canvas.csv", "canvas"},
    };
    const bool writing = qEnvironmentVariableIntValue("GRADE_FILES_WRITE") == 1;
    for (const auto &m : members) {
        QFile roster(QStringLiteral(SHARED_TEST_DATA_DIR "/synced-rosters/") + QLatin1String(m.roster));
        ASSERT_TRUE(roster.open(QIODevice::ReadOnly)) << m.roster;
        const QString rosterName = QString::fromLatin1(m.roster).section(u'/', 1);
        dir.write(rosterName, roster.readAll());
        settings.insert(QStringLiteral("CMS"), QString::fromLatin1(m.cms));
        QString written;
        ASSERT_TRUE(reports.WroteCMSExport(sessions.lectures(), written)) << m.cms;
        const QByteArray bytes = dir.read(written);
        const QString expected = QStringLiteral(SHARED_TEST_DATA_DIR "/grade-files/") + QLatin1String(m.folder) + u'/' + written;
        if (writing) {
            QDir().mkpath(QFileInfo(expected).path());
            QFile out(expected);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        QFile kept(expected);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << qPrintable(expected);
        EXPECT_EQ(kept.readAll(), bytes) << m.cms;
        QFile::remove(dir.file(rosterName));
        QFile::remove(dir.file(written));
    }
}

} // namespace
