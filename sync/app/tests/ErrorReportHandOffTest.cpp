// An upload the course system partly refused opens the error report over the course window;
// closing it ends the program. The report of a later upload shows in the same window.
#include "AppTestSupport.h"

#include "sync/errorreport/ErrorRows.h"
#include "sync/errorreport/frmErrorReport.h"

#include "tools/coursesystem-sim/CourseSystemSim.h"
#include "tools/testserver/TestCa.h"

#include <QCoreApplication>
#include <QDir>

using namespace pontivo;
using namespace pontivo::testing;
using fw::ui::ScriptedAnswers;

namespace {

class ErrorReportHandOff : public PontivoFixture
{
protected:
    // A report a failed check left open goes before the program it belongs to.
    ~ErrorReportHandOff() override { delete frmErrorReport::openReport(); }
};

TEST_F(ErrorReportHandOff, TheReportOpensWithTheCourseAndClosingItQuits)
{
    startOpen();
    app->gradesWin().cmbCourse->addRow(QStringLiteral("Biology && Ecology"), QStringLiteral("1005"));
    app->gradesWin().cmbCourse->setListIndex(0);
    app->state().gTransDescrip =
        QStringLiteral("<errors><Userdoesnotexisterrors><user id='u9'/></Userdoesnotexisterrors></errors>");
    app->state().gUploadEnrolment = QStringLiteral("<courseenrollment/>");
    app->showErrorReport();
    frmErrorReport *report = frmErrorReport::openReport();
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->LstErr->listCount(), 1);
    EXPECT_EQ(report->LstErr->cell(0, 1), "Student(s) not enrolled in LMS");
    EXPECT_EQ(report->LstErr->cell(0, 2), "u9");
    EXPECT_EQ(report->LstErr->cell(0, 5), "Biology & Ecology"); // as the popup shows it
    report->CmdClose->push();
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_EQ(frmErrorReport::openReport(), nullptr);
}

// Runs the event loop until done(); a wait that never ends is ended by the test's time-out.
void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The program's own upload against the simulated Moodle, from the course window, with the
// report window left open between uploads; a session named with an apostrophe.
TEST_F(ErrorReportHandOff, EachUploadsReportShowsInTheOneOpenWindow)
{
    testserver::TestCa ca(QStringLiteral("test CA"));
    coursesim::CourseSystemSim sim(ca);
    ASSERT_TRUE(sim.start());
    struct KeptCa
    {
        QByteArray old = qgetenv("PONTIVO_CA_FILE");
        ~KeptCa() { qputenv("PONTIVO_CA_FILE", old); }
    } keptCa;
    qputenv("PONTIVO_CA_FILE", ca.writeCertificate(data.path()).toUtf8());
    writeRegistry(QStringLiteral("<CMS Key=\"1\" Desc=\"Moodle\" URL=\"%1\" Type=\"MOODLE\"/>").arg(sim.systemUrl("MOODLE")));
    data.write(QStringLiteral("Classes/Options.csv"), "\"SelectedClass\",\"Physics 101\"\r\n");
    QDir(data.path()).mkpath(QStringLiteral("Classes/Physics 101"));
    App::Hooks h;
    h.programFolder = fw::FolderItem(program.path());
    h.baseFolder = fw::FolderItem(data.path());
    h.secrets = &secrets;
    h.quit = [this](int code) { quits << code; };
    app = std::make_unique<App>(std::move(h));
    ASSERT_TRUE(app->Event_Open());
    winLogin &w = app->loginWin();
    w.txtUsername->setText("mteacher");
    w.txtPassword->setText("m-pass");
    {
        ScriptedAnswers none;
        w.cmdLogin->push();
        waitUntil([&] { return app->openLoginWindow() == nullptr || !none.shown().empty(); });
        ASSERT_TRUE(none.shown().empty()) << none.shown()[0].message.toStdString();
    }
    ASSERT_NE(app->openGradesWindow(), nullptr);
    winGrades &g = *app->openGradesWindow();

    // One upload of the grade file (a session's points after its name); the messages it showed.
    const auto upload = [&](const QString &session, const QList<std::pair<int, int>> &scores) {
        QString file = QStringLiteral("First name\tSurname\tID number\t%1|10\r\n").arg(session);
        for (const auto &[student, score] : scores)
            file += QStringLiteral("S\tStudent\tstudent%1@example.edu\t%2\r\n").arg(student).arg(score);
        data.write(QStringLiteral("Classes/Physics 101/MoodleUpload.xls"), file.toUtf8());
        ScriptedAnswers answers;
        g.cmdExportGrades->push();
        waitUntil([&] { return !g.actionRunning(); });
        QStringList said;
        for (const auto &shown : answers.shown())
            said << shown.message;
        return said.join(QStringLiteral("; ")).toStdString();
    };
    // Student, session and score of each row.
    const auto rows = [](const frmErrorReport &r) {
        QStringList out;
        for (int i = 0; i < r.LstErr->listCount(); ++i)
            out << r.LstErr->cell(i, 2) + u' ' + r.LstErr->cell(i, 3) + u' ' + r.LstErr->cell(i, 4);
        return out.join(QStringLiteral("; ")).toStdString();
    };
    const QString quiz = QStringLiteral("Zoë's Quiz");

    EXPECT_EQ(upload(quiz, {{1, 5}, {2, 5}, {3, 5}}), "Data uploaded successfully.");
    EXPECT_EQ(frmErrorReport::openReport(), nullptr);

    // A lower score is refused: the report reads, naming the session as it is.
    EXPECT_EQ(upload(quiz, {{1, 4}, {2, 6}}), "");
    frmErrorReport *report = frmErrorReport::openReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(rows(*report), "student1@example.edu Zoë's Quiz 4");

    // The report left open, three lower scores: the open window shows this upload's report,
    // and its export writes it.
    EXPECT_EQ(upload(quiz, {{1, 3}, {2, 2}, {3, 1}}), "");
    EXPECT_EQ(frmErrorReport::openReport(), report);
    const std::string second = "student1@example.edu Zoë's Quiz 3; student2@example.edu Zoë's Quiz 2; "
                               "student3@example.edu Zoë's Quiz 1";
    EXPECT_EQ(rows(*report), second);
    {
        ScriptedAnswers written;
        EXPECT_TRUE(report->handleMenu(QStringLiteral("mnuCSV")));
    }
    const std::string lower = ",Uploaded score less than existing score in LMS,Zoë's Quiz,";
    EXPECT_EQ(data.read(ErrorReport::exportFileName(app->state().gCmsDescription, ErrorReport::ExportKind::Csv)).toStdString(),
              "Student ID, Type of Problem, Session Name, Score, Course Detail\r\n"
              "student1@example.edu" + lower + "3,Biology & Ecology 101\r\n"
              "student2@example.edu" + lower + "2,Biology & Ecology 101\r\n"
              "student3@example.edu" + lower + "1,Biology & Ecology 101");

    // An upload that ends with no report leaves the window as it is: one that failed, and one
    // that was taken whole.
    coursesim::Fault refused;
    refused.status = 500;
    refused.body = QByteArray();
    sim.fault(QStringLiteral("moodle-grades"), refused);
    EXPECT_EQ(upload(quiz, {{1, 1}}), "Upload Failed");
    sim.clearFaults();
    EXPECT_EQ(upload(QStringLiteral("Quiz 2"), {{1, 5}}), "Data uploaded successfully.");
    EXPECT_EQ(frmErrorReport::openReport(), report);
    EXPECT_EQ(rows(*report), second);
    report->CmdClose->push();
    EXPECT_EQ(quits, (QList<int>{0, 0, 0}));
    EXPECT_EQ(frmErrorReport::openReport(), nullptr);
}

} // namespace
