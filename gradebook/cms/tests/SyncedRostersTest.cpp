// The roster files the sync program stores (kept once, in the shared test data, and checked
// byte for byte by the sync program's own tests) read through each grade exporter: every
// downloaded student gets a line with his score, under the name the course system knows.
#include "common/base/CSV.h"
#include "gradebook/cms/tests/GradeFileCourse.h"

#include <QFile>

#include <algorithm>

using gradebooktest::Question;
using gradebooktest::remote;

namespace {

class SyncedRostersTest : public gradebooktest::GradeFileCourse
{
protected:
    SyncedRostersTest() : GradeFileCourse(QStringLiteral(".keep")) { sessions.loadSessions(); }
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
    // A grade-file line in cells: quoted cells keep their commas; the tab-separated file
    // has no quoting.
    const auto cellsOf = [](const QByteArray &line, char sep) {
        const QString text = QString::fromUtf8(line.trimmed());
        QStringList cells = sep == '\t' ? text.split(QLatin1Char('\t')) : CSV::CSVFields(text);
        for (QString &cell : cells)
            cell = cell.trimmed().remove(QLatin1Char('"'));
        return cells;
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

        const QByteArray file = dir.read(written);
        const QList<QByteArray> lines = file.split('\n');
        const QStringList header = cellsOf(lines.value(0), m.sep);
        const auto quiz = std::find_if(header.begin(), header.end(),
                                       [](const QString &cell) { return cell.startsWith(QLatin1String("Quiz")); });
        const int scoreColumn = quiz == header.end() ? -1 : int(quiz - header.begin());
        ASSERT_GE(scoreColumn, 0) << m.cms << "\n" << file.toStdString();
        // Every student once, with his score under the session's column: a last name that
        // holds a comma ("Ortiz, Jr") or is empty (Bob) moves or loses nobody.
        for (const auto &[login, score] : scores) {
            int found = 0;
            for (const QByteArray &line : lines) {
                const QStringList cells = cellsOf(line, m.sep);
                const bool named = std::any_of(cells.begin(), cells.end(),
                                               [&](const QString &cell) { return cell.contains(QLatin1String(login)); });
                if (named && cells.value(scoreColumn) == QLatin1String(score))
                    ++found;
            }
            EXPECT_EQ(found, 1) << m.cms << ": " << login << "\n" << file.toStdString();
        }
        // The name reaches the grade file whole.
        if (m.sep == ',' && qstrcmp(m.cms, "D2L") != 0) {
            EXPECT_TRUE(file.contains("Ortiz, Jr")) << m.cms << "\n" << file.toStdString();
        }
        QFile::remove(dir.file(rosterName));
        QFile::remove(dir.file(written));
    }
}

} // namespace
