// The sync program may end with its transmission report still open: File > Quit, Ctrl+Q, a
// termination signal, or the end that follows a later upload. Its menu bar is shared and kept by a
// static, which goes after the application object: the program still exits cleanly.
#include "sync/errorreport/frmErrorReport.h"

#include "sync/roster/ModGeneralDeclarations.h"

#include "framework/testing/ProgramEnd.h"
#include "framework/testing/TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace pontivo;

namespace {

void reportAtTheEnd(bool closedFirst)
{
    static fw::testing::TempDir base;
    static ModGeneralDeclarations state([] {
        ModGeneralDeclarations::Links l;
        l.baseFolder = fw::FolderItem(base.path());
        return l;
    }());
    state.gCmsDescription = QStringLiteral("Campus Canvas");
    state.gCourseID = QStringLiteral("1013");
    state.gTransDescrip = QStringLiteral("<errors courseid='1013'><genericerrors><error Message='Closed grading period'/>"
                                         "</genericerrors></errors>");
    static ErrorReportLinks links;
    links.state = &state;
    links.courseName = [] { return QStringLiteral("Physics 101"); };
    links.fetchEnrolment = [] { return QStringLiteral("<courseenrollment/>"); };
    links.baseFolder = [] { return fw::FolderItem(base.path()); };
    links.courseFolder = [] { return fw::FolderItem(base.path()); };
    frmErrorReport &report = frmErrorReport::frmErrorReport_(links);
    QCoreApplication::processEvents();
    if (closedFirst) {
        report.close();
        QCoreApplication::processEvents();
    }
}

const bool reportOpen = fw::testing::registerProgramEnd("report open", [] { reportAtTheEnd(false); });
const bool reportClosed = fw::testing::registerProgramEnd("report closed", [] { reportAtTheEnd(true); });

} // namespace

TEST(ReportAtProgramEnd, TheProgramExitsCleanlyWithTheReportOpenOrClosed)
{
    for (const char *end : {"report open", "report closed"})
        EXPECT_EQ(fw::testing::endProgram(end), "exit 0") << end;
}
