// The gradebook's hand-off to a Pontivo that already runs, and an installation with no course
// system yet.
#include "AppTestSupport.h"

#include "framework/io/Markers.h"
#include "framework/rt/NamedMutex.h"

#include <QFile>

using namespace pontivo;
using namespace pontivo::testing;
using fw::ui::ScriptedAnswers;

namespace {

class HandOffTest : public PontivoFixture
{
protected:
    // A second of the program's time, with the event loop run.
    void tick()
    {
        clock.advance(1000);
        fw::doEvents();
    }
};

TEST_F(HandOffTest, ASecondPontivoStartedWithAnActionLeavesItToTheRunningOne)
{
    writeRegistry(entry("1", "MOODLE"));
    fw::NamedMutex running(QStringLiteral("Ridediveda"));
    ASSERT_TRUE(running.tryEnter());
    ASSERT_TRUE(fw::markers::create(QStringLiteral("UploadGrades.socket")).ok());
    ScriptedAnswers answers;
    start();
    EXPECT_FALSE(app->Event_Open());
    EXPECT_TRUE(answers.shown().empty()); // no "already running": the running one acts
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_EQ(app->openLoginWindow(), nullptr);
    EXPECT_TRUE(fw::markers::exists(QStringLiteral("UploadGrades.socket")));
}

TEST_F(HandOffTest, TheRunningPontivoTakesUpTheActionInTheCourseWindowOrAfterTheLogin)
{
    writeRegistry(entry("1", "MOODLE"));
    startOpen();
    winGrades &courses = app->gradesWin(); // logged in: both actions offered
    ASSERT_TRUE(courses.cmdImportRoster->visible() && courses.cmdExportGrades->visible());
    tick();
    EXPECT_TRUE(courses.cmdImportRoster->visible()) << "no marker, nothing changes";

    // Scorva's Export: only Upload Scores, at the next look.
    ASSERT_TRUE(fw::markers::create(QStringLiteral("UploadGrades.socket")).ok());
    tick();
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("UploadGrades.socket")));
    EXPECT_TRUE(app->state().blnShowUploadGrades);
    EXPECT_FALSE(courses.cmdImportRoster->visible());
    EXPECT_TRUE(courses.cmdExportGrades->visible());
    EXPECT_TRUE(courses.visible());

    // Scorva's Sync: Import Roster, which wins over an upload asked at the same time.
    ASSERT_TRUE(fw::markers::create(QStringLiteral("UploadGrades.socket")).ok());
    ASSERT_TRUE(fw::markers::create(QStringLiteral("Roster.socket")).ok());
    tick();
    EXPECT_TRUE(courses.cmdImportRoster->visible());
    EXPECT_FALSE(courses.cmdExportGrades->visible());
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("Roster.socket")));
    app.reset();

    // Before the login: the course window offers the action once it opens.
    startOpen();
    ASSERT_TRUE(fw::markers::create(QStringLiteral("UploadGrades.socket")).ok());
    tick();
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("UploadGrades.socket")));
    winGrades &later = app->gradesWin();
    EXPECT_FALSE(later.cmdImportRoster->visible());
    EXPECT_TRUE(later.cmdExportGrades->visible());
}

TEST_F(HandOffTest, WithoutCourseSystemsTheLoginSaysWhoSetsThemUpAndWritesNothing)
{
    QFile::remove(program.file(QStringLiteral("Pontivo.xml")));
    startOpen();
    EXPECT_FALSE(login().cmdLogin->enabled());
    EXPECT_EQ(login().lblmsg->text(), winLogin::noCourseSystemsHint);
    login().close();
    app.reset();
    EXPECT_FALSE(QFile::exists(program.file(QStringLiteral("Pontivo.xml"))));
}

} // namespace
