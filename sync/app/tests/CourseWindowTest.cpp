// The course window: the offered actions, the remembered course (selected once the list is
// complete), the actions locked while one runs, the seams of the two actions, log-out, and
// the hand-off to the gradebook.
#include "AppTestSupport.h"

#include "framework/rt/Launch.h"
#include "framework/rt/NamedMutex.h"

#include <QDir>

#include <stdexcept>

using namespace pontivo;
using namespace pontivo::testing;
using fw::ui::ScriptedAnswers;

namespace {

class CourseWindowTest : public PontivoFixture
{
protected:
    CourseWindowTest()
    {
        writeRegistry(entry("1", "MOODLE"));
        data.write(QStringLiteral("Classes/Options.csv"), "\"SelectedClass\",\"Physics 101\"\r\n");
        QDir(data.path()).mkpath(QStringLiteral("Classes/Physics 101"));
    }
    winGrades &filled(const QStringList &tags)
    {
        winGrades &g = app->gradesWin();
        for (const QString &tag : tags)
            g.addCourse(QStringLiteral("Course ") + tag, tag);
        g.coursesFilled();
        return g;
    }
};

TEST_F(CourseWindowTest, TheFlagsChooseTheOfferedActions)
{
    struct Case
    {
        bool roster, upload;
        bool importShown, uploadShown;
        bool flagsAfter; // both flags after opening
    };
    const Case cases[] = {{true, false, true, false, true}, {false, true, false, true, true}, {true, true, true, true, false},
                          {false, false, true, true, false}};
    for (const Case &c : cases) {
        startOpen();
        app->state().blnShowDownloadRoster = c.roster;
        app->state().blnShowUploadGrades = c.upload;
        winGrades &g = filled({"a"});
        EXPECT_EQ(g.cmdImportRoster->visible(), c.importShown);
        EXPECT_EQ(g.cmdExportGrades->visible(), c.uploadShown);
        EXPECT_EQ(app->state().blnShowDownloadRoster || app->state().blnShowUploadGrades, c.flagsAfter);
        EXPECT_FALSE(g.Timer1.isEnabled());
        app.reset();
    }
}

TEST_F(CourseWindowTest, TheRememberedCourseIsSelectedOnceTheListIsComplete)
{
    startOpen();
    ASSERT_TRUE(app->settings().SaveGradeLastIndex(" B2 ", "Physics 101").ok());
    winGrades &g = app->gradesWin();
    EXPECT_FALSE(g.cmdImportRoster->enabled());
    g.addCourse("A", "a1");
    g.addCourse("B", "b2");
    g.addCourse("C", "c3");
    g.coursesFilled();
    EXPECT_EQ(g.cmbCourse->listIndex(), 1);
    EXPECT_EQ(app->state().gCourseID, "b2");
    EXPECT_TRUE(g.cmdImportRoster->enabled());

    // The user's own choice stays when the window is activated again.
    g.cmbCourse->setListIndex(2);
    g.activate();
    fw::doEvents();
    EXPECT_EQ(g.cmbCourse->listIndex(), 2);
    EXPECT_EQ(app->state().gCourseID, "c3");
}

TEST_F(CourseWindowTest, WithoutARememberedCourseTheFirstIsChosenAndAnEmptyListOffersNothing)
{
    startOpen();
    winGrades &g = filled({"x", "y"});
    EXPECT_EQ(g.cmbCourse->listIndex(), 0);
    g.clearCourses();
    g.coursesFilled();
    EXPECT_FALSE(g.cmdImportRoster->enabled());
    EXPECT_FALSE(g.cmdExportGrades->enabled());
    EXPECT_EQ(app->state().gCourseID, "");
}

TEST_F(CourseWindowTest, ActionsStayLockedWhileOneRunsAndAnErrorIsReported)
{
    bool release = false;
    QString downloaded;
    getEnrolment = [&](const QString &id) -> bool {
        downloaded = id;
        while (!release)
            fw::yield();
        throw std::runtime_error("cut answer");
    };
    startOpen();
    winGrades &g = filled({"a", "b"});
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    g.cmdImportRoster->push();
    ASSERT_TRUE(runUntil([&] { return !downloaded.isEmpty(); }));
    EXPECT_EQ(downloaded, "a");
    EXPECT_EQ(app->settings().FetchGradeLastIndex("Physics 101"), "a");
    g.cmbCourse->setListIndex(1);
    EXPECT_FALSE(g.cmdImportRoster->enabled());
    EXPECT_FALSE(g.cmdExportGrades->enabled());
    g.cmdExportGrades->push();
    release = true;
    ASSERT_TRUE(runUntil([&] { return !g.actionRunning(); }));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Roster Download Failed");
    EXPECT_EQ(answers.shown()[0].explanation, "cut answer");
    EXPECT_TRUE(g.cmdImportRoster->enabled());
    EXPECT_FALSE(g.pgImport->visible());
}

// A roster saved without some students says whom it left out; never a silent success.
TEST_F(CourseWindowTest, ARosterSavedWithoutSomeStudentsNamesThem)
{
    getEnrolment = [&](const QString &) -> bool {
        app->state().strCMSError = QStringLiteral("The roster was saved without 1 student(s) ...: Last2, First2.");
        return true;
    };
    startOpen();
    winGrades &g = filled({"a"});
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    g.cmdImportRoster->push();
    ASSERT_TRUE(runUntil([&] { return !g.actionRunning() && !answers.shown().empty(); }));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Roster Downloaded Without Some Students");
    EXPECT_TRUE(answers.shown()[0].explanation.contains("Last2, First2"));
    EXPECT_TRUE(app->state().strCMSError.isEmpty());
}

TEST_F(CourseWindowTest, ActionsNotBuiltYetSaySo)
{
    startOpen();
    winGrades &g = filled({"a"});
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK")).then(QStringLiteral("OK"));
    g.cmdImportRoster->push();
    g.cmdExportGrades->push();
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].message, "The roster download is not available yet.");
    EXPECT_EQ(answers.shown()[1].message, "The grade upload is not available yet.");
    EXPECT_FALSE(g.actionRunning());
}

TEST_F(CourseWindowTest, TheMissingScoreFileMessageNamesTheInstallationsSupportAddress)
{
    const struct { const char *given; const char *named; } cases[] = {
        {" lms-help@campus.example ", "lms-help@campus.example"},
        {"", "support@vottle.example"}, // the placeholder only where the installation gives none
    };
    for (const auto &c : cases) {
        app.reset();
        App::Hooks h;
        h.programFolder = fw::FolderItem(program.path());
        h.baseFolder = fw::FolderItem(data.path());
        h.quit = [this](int code) { quits << code; };
        h.secrets = &secrets;
        h.profile.supportAddress = QString::fromLatin1(c.given); // the course system's own upload
        app = std::make_unique<App>(std::move(h));
        app->state().gCmsType = QStringLiteral("MOODLE");
        ScriptedAnswers answers;
        answers.then(QStringLiteral("OK"));
        app->courseSystem().FetchDataToUpload();
        ASSERT_EQ(answers.shown().size(), 1u) << c.given;
        EXPECT_EQ(answers.shown()[0].message, "File not found");
        EXPECT_TRUE(answers.shown()[0].explanation.endsWith(QStringLiteral("contact us at %1.").arg(QLatin1String(c.named))))
            << answers.shown()[0].explanation.toStdString();
    }
}

TEST_F(CourseWindowTest, LogOutReopensTheLoginWithoutAnAutomaticLogin)
{
    writeRegistry(entry("1", "MOODLE"), QStringLiteral("Last_Selected_Index=\"0\" AutoLogin=\"True\""));
    startOpen();
    login().Timer1.setEnabled(false);
    login().close();
    winGrades &g = filled({"a"});
    g.StaticText3->click();
    EXPECT_TRUE(g.isClosed());
    ASSERT_NE(app->openLoginWindow(), nullptr);
    EXPECT_FALSE(app->openLoginWindow()->Timer1.isEnabled());
    EXPECT_TRUE(app->openLoginWindow()->chkAutoLogin->value());
}

TEST_F(CourseWindowTest, UpdateMessageShowsTheHeaderAndTheLine)
{
    startOpen();
    winGrades &g = filled({"a"});
    g.updateMessage(" x");
    EXPECT_EQ(g.lblDMsg->text(), winGrades::kUpdateHeader + QChar(13) + " x");
    g.updateMessage("   ");
    EXPECT_EQ(g.lblDMsg->text(), "");
}

// The hand-off waits for the gradebook's mutex, lets it go and starts Scorva beside Pontivo.
TEST_F(CourseWindowTest, TheHandOffStartsTheGradebookOnceItHasQuit)
{
    QStringList started;
    bool mutexFreeAtStart = false;
    auto old = fw::setStartProgramHook([&](const QString &programPath, const QStringList &, const QString &) {
        started << programPath;
        fw::NamedMutex probe(QStringLiteral("Muteckssv"));
        mutexFreeAtStart = probe.tryEnter();
        return fw::IoResult<qint64>(qint64(4242));
    });
    startOpen();
    winGrades &g = filled({"a"});
    auto gradebook = std::make_unique<fw::NamedMutex>(QStringLiteral("Muteckssv"));
    ASSERT_TRUE(gradebook->tryEnter());
    g.startRelaunchTimer();
    clock.advance(1000);
    fw::doEvents();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(quits.isEmpty());
    gradebook.reset();
    clock.advance(1000);
    fw::doEvents();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], QDir(program.path()).filePath("Scorva"));
    EXPECT_TRUE(mutexFreeAtStart);
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_FALSE(g.Timer1.isEnabled());
    fw::setStartProgramHook(old);
}

TEST_F(CourseWindowTest, AMissingGradebookIsToldBeforeTheProgramEnds)
{
    QStringList started;
    auto old = fw::setStartProgramHook([&](const QString &programPath, const QStringList &, const QString &) {
        started << programPath;
        return fw::IoResult<qint64>(qint64(1));
    });
    startOpen();
    winGrades &g = filled({"a"});
    QFile::remove(program.file("Scorva"));
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    g.Timer1_Action();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Scorva could not be started.");
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, QList<int>{0});
    fw::setStartProgramHook(old);
}

} // namespace
