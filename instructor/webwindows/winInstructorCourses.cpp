/*
 * Lists the account's other web courses with a check box each and disables the ticked ones. Open()
 * fetches the list and fills the rows; cmdDisable_Action() reads the ticks back from those rows,
 * sends one request per course and then closes. The row text is the course name itself, so it is
 * also what goes to the service.
 */
#include "instructor/webwindows/winInstructorCourses.h"

#include "common/ui/DialogUtils.h"
#include "framework/core/Text.h"
#include "framework/rt/Thread.h"
#include "framework/ui/Controls.h"
#include "instructor/app/App.h"
#include "instructor/ui/modGraphics.h"
#include "instructor/web/OtherCourses.h"
#include "instructor/web/WebClient.h"

using namespace fw::ui;
namespace mg = modGeneralFunctions;

winInstructorCourses::winInstructorCourses() : Window(FrameKind::Document, 431, 300)
{
    setTitle(QStringLiteral("Manage Other Vottle GO Courses"));
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setResizable(false);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 391, 51);
    StaticText1->setMultiline(true);
    StaticText1->setText(QStringLiteral("View and disable your other Vottle GO courses from the list below. Courses can be "
                                        "re-enabled at any time from the Vottle Settings window."));
    lstCourses = add<ListBox>(QStringLiteral("lstCourses"), 20, 77, 391, 171);
    lstCourses->setScrollBars(true, true);
    lstCourses->setColumnResizable(0, true);
    // Tab goes from the list to Disable, then Cancel (the order of creation).
    cmdDisable = add<PushButton>(QStringLiteral("cmdDisable"), 280, 260, 131, 20);
    cmdDisable->setCaption(QStringLiteral("Disable Course(s)"));
    cmdDisable->setDefault(true);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 188, 260, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->setCancel(true);
    cmdDisable->Action = [this] { cmdDisable_Action(); };
    cmdCancel->Action = [this] { cmdCancel_Action(); };
}

void winInstructorCourses::Open()
{
    lstCourses->setHasHeading(true);
    lstCourses->setColumnCount(1);
    lstCourses->setColumnType(0, ListBox::CellType::CheckBox);
    lstCourses->setHeading(0, QStringLiteral("Web-Enabled Course List"));
    // Rows are cleared before the fetch, so filling the list again cannot show a course twice.
    lstCourses->deleteAllRows();
    // An empty, "Error:" or unreadable list gives no rows.
    const QStringList others = mg::otherWebCourses(mg::FetchInstructorCourseOptions(), App::instance().strCurrentCourseName);
    for (const QString &course : others) {
        lstCourses->addRow(course);
        fw::yield();
    }
    modGraphics::MoveToCenter(*this);
}

void winInstructorCourses::cmdDisable_Action()
{
    QStringList ticked;
    // The ticked names are copied out before the first request, so the requests below no longer
    // depend on the list's rows.
    for (int row = 0; row < lstCourses->listCount(); ++row)
        if (lstCourses->cellCheck(row, 0))
            ticked << fw::trim(lstCourses->list(row));
    if (ticked.isEmpty()) {
        DialogUtils::MsgBox(QStringLiteral("Please select a course to be deleted and then try again"));
        return;
    }
    QStringList failed;
    for (const QString &course : ticked) {
        // One course per call: a failure is noted and the next course is still tried. With A, B
        // and C ticked and B returned as failed, A and C have been sent too and the message names
        // B alone.
        failed << mg::disableWebCourses({course});
        fw::yield();
    }
    // The message comes before close() because this window is its parent. The window closes
    // afterwards whether or not something failed.
    if (!failed.isEmpty())
        DialogUtils::ShowMessage(mg::notDisabledMessage(failed), QStringLiteral("Vottle"), this, QString());
    close();
}

void winInstructorCourses::cmdCancel_Action() { close(); }
