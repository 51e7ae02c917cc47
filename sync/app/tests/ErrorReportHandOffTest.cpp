// An upload the course system partly refused opens the error report over the course window;
// closing it ends the program.
#include "AppTestSupport.h"

#include "sync/errorreport/frmErrorReport.h"

using namespace pontivo;
using namespace pontivo::testing;

namespace {

class ErrorReportHandOff : public PontivoFixture
{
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

} // namespace
