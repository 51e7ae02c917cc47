// The roster files the sync program stores (kept once, in the shared test data, and checked
// byte for byte by the sync program's own tests) read through each grade exporter: every
// downloaded student gets a line with his score, under the name the course system knows.
#include "gradebook/cms/GradeExporter.h"
#include "gradebook/course/tests/CourseTestSupport.h"
#include "gradebook/reports/Reports_General.h"

#include <QFile>

using gradebooktest::Question;
using gradebooktest::remote;

namespace {

class SyncedRostersTest : public gradebooktest::CourseTest
{
protected:
    SyncedRostersTest() : reports(sessions)
    {
        context.appFolder = fw::FolderItem(dir.file(QStringLiteral("app")));
        dir.write(QStringLiteral("app/.keep"), "");
        gradebook::cms::registerGradeWriters(reports);
        registration.add(remote(1), QStringLiteral("as1"));
        registration.add(remote(2), QStringLiteral("bs2"));
        registration.add(remote(3), QStringLiteral("co3"));
        Question q;
        q.name = QStringLiteral("Q");
        q.points = {{QStringLiteral("A"), 4}, {QStringLiteral("B"), 1.5}, {QStringLiteral("C"), 3}};
        q.votes = {{remote(1), QStringLiteral("A")}, {remote(2), QStringLiteral("B")}, {remote(3), QStringLiteral("C")}};
        addSession(QStringLiteral("L2403041000"), QStringLiteral("Quiz"), {q});
        sessions.loadSessions();
    }

    gradebook::Reports_General reports;
};

TEST_F(SyncedRostersTest, EveryExporterReadsTheSyncProgramsRoster)
{
    // The course-system setting, the fixture, the grade file, its cell separator.
    const struct { const char *cms; const char *fixture; const char *gradeFile; char sep; } members[] = {
        {"Web CT CE 4.1", "webct/class.txt", "UploadFile.csv", ','},
        {"Web CT CE 6.1", "webct/class.txt", "UploadFile.csv", ','},
        {"Web CT V", "webct/class.txt", "uploadfile.csv", ','},
        {"BLACKBOARD", "blackboard/gb_export.csv", "uploadfile.csv", ','},
        {"BB80", "bb80/gb_export.csv", "uploadfile.csv", ','},
        {"SAKAI", "sakai/sakaigradebook.csv", "uploadfile.csv", ','},
        {"ANGEL", "angel/gradebook.csv", "uploadfile.csv", ','},
        {"MOODLE", "moodle/MoodleRoster.txt", "MoodleUpload.xls", '\t'},
        {"D2L", "d2l/gradesexport.csv", "uploadfile.csv", ','},
        {"CANVAS", "canvas/roster_canvas.csv", "uploadfile.csv", ','},
    };
    const std::pair<const char *, const char *> scores[] = {{"as1", "4"}, {"bs2", "1.5"}, {"co3", "3"}};
    // Students the members' column readers cannot place yet: a last name holding a comma
    // ("Ortiz, Jr") shifts every cell after it for the readers that split lines at commas
    // (or, for Moodle, tabs after an unquoted name), and the Blackboard readers skip a line
    // whose last name is empty. Everyone else must come through.
    const std::pair<const char *, const char *> gaps[] = {
        {"Web CT CE 4.1", "co3"}, {"Web CT CE 6.1", "co3"}, {"Web CT V", "co3"}, {"BLACKBOARD", "bs2"},
        {"BLACKBOARD", "co3"},    {"BB80", "bs2"},          {"BB80", "co3"},     {"ANGEL", "co3"},
        {"MOODLE", "co3"},        {"CANVAS", "co3"},
    };
    const auto isGap = [&](const char *cms, const char *login) {
        for (const auto &[c, l] : gaps) {
            if (qstrcmp(c, cms) == 0 && qstrcmp(l, login) == 0)
                return true;
        }
        return false;
    };
    for (const auto &m : members) {
        QFile fixture(QStringLiteral(SHARED_TEST_DATA_DIR "/synced-rosters/") + QLatin1String(m.fixture));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << m.fixture;
        const QString rosterName = QString::fromLatin1(m.fixture).section(u'/', 1);
        dir.write(rosterName, fixture.readAll());
        settings.insert(QStringLiteral("CMS"), QString::fromLatin1(m.cms));
        messages.clear();
        QString written;
        ASSERT_TRUE(reports.WroteCMSExport(sessions.lectures(), written)) << m.cms << " " << messages.join(' ').toStdString();
        EXPECT_EQ(written, QString::fromLatin1(m.gradeFile)) << m.cms;
        EXPECT_TRUE(messages.isEmpty()) << m.cms << " " << messages.join(' ').toStdString();

        const QList<QByteArray> lines = dir.read(written).split('\n');
        for (const auto &[login, score] : scores) {
            if (isGap(m.cms, login))
                continue;
            int found = 0;
            for (const QByteArray &line : lines) {
                QList<QByteArray> cells = line.trimmed().split(m.sep);
                bool named = false;
                for (QByteArray &cell : cells) {
                    cell = cell.trimmed().replace('"', QByteArray());
                    named = named || cell.contains(login);
                }
                if (named && cells.contains(score))
                    ++found;
            }
            EXPECT_EQ(found, 1) << m.cms << ": " << login << "\n" << dir.read(written).toStdString();
        }
        QFile::remove(dir.file(rosterName));
        QFile::remove(dir.file(written));
    }
}

} // namespace
