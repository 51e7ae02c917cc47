// The upload error report and its history offscreen: filling, the menu's exports and
// earlier reports, closing.
#include "sync/errorreport/frmErrorReport.h"

#include "sync/roster/ModGeneralDeclarations.h"

#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pontivo;
using fw::ui::ModalRun;
using fw::ui::ScriptedAnswers;

namespace {

class ErrorReportWindow : public ::testing::Test
{
protected:
    ErrorReportWindow()
    {
        ModGeneralDeclarations::Links l;
        l.baseFolder = fw::FolderItem(base.path());
        state = std::make_unique<ModGeneralDeclarations>(l);
        state->gCmsDescription = QStringLiteral("Campus Moodle");
        state->gCourseID = QStringLiteral("4711");
        state->gTransDescrip = QStringLiteral(
            "<errors courseid='4711'><Scoreupdateerrors><user id='u1'><lineitem name='Quiz, 1' score='=9'/></user></Scoreupdateerrors>"
            "<genericerrors><error Message='Course closed'/></genericerrors></errors>");
        links.state = state.get();
        links.courseName = [] { return QStringLiteral("Physics 101"); };
        links.fetchEnrolment = [this] {
            ++fetches;
            return QStringLiteral("<courseenrollment><user id='u1' uniqueid='s1'/></courseenrollment>");
        };
        links.baseFolder = [this] { return fw::FolderItem(base.path()); };
        links.courseFolder = [this] { return fw::FolderItem(course.path()); };
        links.quit = [this](int code) { quits << code; };
    }
    ~ErrorReportWindow() override
    {
        if (frmErrorReport *r = frmErrorReport::openReport()) {
            links.quit = {};
            delete r;
        }
    }

    fw::testing::TempDir base;
    fw::testing::TempDir course;
    std::unique_ptr<ModGeneralDeclarations> state;
    ErrorReportLinks links;
    int fetches = 0;
    QList<int> quits;
};

TEST_F(ErrorReportWindow, OpensFilledAndExportsEachKindIntoTheBaseFolder)
{
    frmErrorReport &w = frmErrorReport::frmErrorReport_(links);
    EXPECT_EQ(&frmErrorReport::frmErrorReport_(links), &w);
    EXPECT_EQ(w.title(), "Transmission Report");
    ASSERT_EQ(w.LstErr->listCount(), 2);
    EXPECT_EQ(w.LstErr->columnCount(), 6);
    EXPECT_EQ(w.LstErr->heading(5), "LMS Course Affected");
    EXPECT_EQ(w.LstErr->cell(0, 2), "s1");
    EXPECT_EQ(w.LstErr->cell(1, 1), "Course closed");
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(w.blnCancel == false);

    ScriptedAnswers answers;
    for (const char *item : {"mnuCSV", "mnuExcel", "mnuText"})
        EXPECT_TRUE(mnuExportOptions::instance().find(QString::fromLatin1(item)) && w.handleMenu(QString::fromLatin1(item)));
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].message, "File written successfully..!");
    EXPECT_EQ(answers.shown()[0].explanation, base.file("Campus Moodle_Error_Report.csv"));
    EXPECT_EQ(base.read("Campus Moodle_Error_Report.csv"),
              QByteArray("Student ID, Type of Problem, Session Name, Score, Course Detail\r\n"
                         "s1,Uploaded score less than existing score in LMS,\"Quiz, 1\",'=9,Physics 101\r\n"
                         ",Course closed,,,Physics 101"));
    EXPECT_EQ(base.read("Campus Moodle_Error_Report.xls"), base.read("Campus Moodle_Error_Report.txt"));
    EXPECT_EQ(QFile(base.file("Campus Moodle_Error_Report.xls")).permissions() & 0x0077, 0);
}

// A problem longer than its column reads whole under the pointer; one that fits gives no tag.
TEST_F(ErrorReportWindow, EachCutCellReadsWholeAsItsHelpTag)
{
    const QString problem = QStringLiteral(
        "The score was not sent: the assignment is graded pass/fail in Canvas, which keeps only full points or 0");
    state->gTransDescrip = QStringLiteral("<errors><genericerrors><error Message='%1'/><error Message='Closed'/></genericerrors>"
                                          "</errors>")
                               .arg(problem);
    frmErrorReport &w = frmErrorReport::frmErrorReport_(links);
    ASSERT_EQ(w.LstErr->listCount(), 2);
    EXPECT_EQ(w.LstErr->cell(0, 1), problem);
    EXPECT_EQ(w.LstErr->cellHelpTag(0, 1), problem);
    EXPECT_EQ(w.LstErr->cellHelpTag(1, 1), "");
    EXPECT_EQ(w.LstErr->cellHelpTag(0, 0), "");
    EXPECT_EQ(w.LstErr->cellHelpTag(0, 5), "");
}

TEST_F(ErrorReportWindow, EmptyListsAndUnwritableFoldersAreTold)
{
    state->gTransDescrip = QStringLiteral("not a report");
    ScriptedAnswers answers;
    frmErrorReport &w = frmErrorReport::frmErrorReport_(links);
    EXPECT_EQ(w.LstErr->listCount(), 0);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "The transmission report could not be read.");
    EXPECT_TRUE(w._mnuCSV_Action());
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].message, "Error writing to file");
    EXPECT_EQ(answers.shown()[1].explanation, "No data found to be exported");

    state->gTransDescrip = QStringLiteral("<errors><genericerrors><error Message='m'/></genericerrors></errors>");
    w.FillData();
    links.baseFolder = [this] { return fw::FolderItem(base.file("no/such/folder")); };
    // The window keeps the links it was made with; make a new one for the new folder.
    w.close();
    quits.clear();
    frmErrorReport &again = frmErrorReport::frmErrorReport_(links);
    EXPECT_TRUE(again._mnuText_Action());
    EXPECT_EQ(answers.shown().back().message, "Error writing to file");
    EXPECT_FALSE(answers.shown().back().explanation.isEmpty());
}

TEST_F(ErrorReportWindow, AnEarlierReportChosenInTheHistoryRefillsTheList)
{
    course.write("Uploaded/Transmission Reports/Error_UploadFile_1.Xml",
                 "<errors><Userdoesnotexisterrors><user id='a'/><user id='b'/><user id='c'/></Userdoesnotexisterrors></errors>");
    course.write("Uploaded/Transmission Reports/Other/broken.xml", "<errors>");
    frmErrorReport &w = frmErrorReport::frmErrorReport_(links);

    // Exit: nothing changes.
    ScriptedAnswers exit;
    exit.then(QStringLiteral("Exit"));
    EXPECT_TRUE(w.handleMenu(QStringLiteral("mnuPrevErrors")));
    EXPECT_TRUE(w.blnCancel);
    EXPECT_EQ(w.LstErr->listCount(), 2);

    // A double click on a report that does not read: nothing changes either.
    const auto doubleClick = [](int row) {
        return [row](ModalRun &run) {
            auto *h = dynamic_cast<frmErrorHistory *>(run.window);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(h->lstHistory->listCount(), 2);
            EXPECT_EQ(h->lstHistory->cell(0, 3), "Campus Moodle");
            EXPECT_EQ(h->lstHistory->cell(1, 3), "Other");
            h->lstHistory->setListIndex(row);
            h->lstHistory_DoubleClick();
        };
    };
    ScriptedAnswers broken;
    broken.then(doubleClick(1));
    EXPECT_TRUE(w._mnuPrevErrors_Action());
    EXPECT_TRUE(w.blnCancel);
    EXPECT_EQ(w.LstErr->listCount(), 2);

    ScriptedAnswers chosen;
    chosen.then(doubleClick(0));
    EXPECT_TRUE(w._mnuPrevErrors_Action());
    EXPECT_FALSE(w.blnCancel);
    ASSERT_EQ(w.LstErr->listCount(), 3);
    EXPECT_EQ(w.LstErr->cell(2, 2), "c");
}

TEST_F(ErrorReportWindow, ClosingTheReportEndsTheProgram)
{
    frmErrorReport &w = frmErrorReport::frmErrorReport_(links);
    EXPECT_TRUE(w.CmdClose->isDefault());
    w.CmdClose->push();
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_EQ(frmErrorReport::openReport(), nullptr);
}

} // namespace
