/*
 * Puts one web registration beside the roster students who share its first or last name and turns
 * the user's choice into a table update or into marks on the parent window. The constructor fills
 * both lists; each button handler then acts on the table or the parent and closes. The parent
 * shows the window modally while its run waits, and afterwards reads MoveNext and bIgnoreAll.
 * Parent and table are held by plain pointer, so both must outlive this window.
 */
#include "gradebook/websync/winConfirm.h"

#include "gradebook/course/GradebookContext.h"
#include "gradebook/websync/winNewWebSync.h"

#include "common/roster/RemoteTranslation.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/modGraphics.h"

#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"

using namespace fw::ui;

namespace gradebook {

winConfirm::winConfirm(const QStringList &record, winNewWebSync &parent, GradebookContext &context, RemoteTranslation &table)
    : Window(FrameKind::Document, 730, 370), wParentWindow(&parent), m_table(&table)
{
    setTitle(QStringLiteral("Student IDs not found"));
    setCloseBox(true);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 690, 47);
    StaticText1->setMultiline(true);
    StaticText1->setText(QStringLiteral(
        "The following remotes are registered online to student IDs not found in your class roster. Select a registration "
        "record and match it to the correct student in your course or click Ignore All to continue synchronizing without "
        "these records."));
    lstWebReg = add<ListBox>(QStringLiteral("lstWebReg"), 20, 87, 350, 222);
    lstWebReg->setColumnCount(2);
    lstWebReg->setColumnWidths(QStringLiteral("20%,*"));
    lstWebReg->setHasHeading(true);
    lstWebReg->setHeading(0, QStringLiteral("Remote ID"));
    lstWebReg->setHeading(1, QStringLiteral("Registered Student Name (Student ID)"));
    BevelButton1 = add<BevelButton>(QStringLiteral("BevelButton1"), 375, 145, 60, 41);
    BevelButton1->setCaption(QStringLiteral("Match >"));
    BevelButton2 = add<BevelButton>(QStringLiteral("BevelButton2"), 375, 198, 60, 41);
    BevelButton2->setCaption(QStringLiteral("Ignore"));
    lstRoster = add<ListBox>(QStringLiteral("lstRoster"), 440, 87, 270, 222);
    lstRoster->setHasHeading(true);
    lstRoster->setHeading(0, QStringLiteral("Your Course Roster (Student ID)"));
    PushButton2 = add<PushButton>(QStringLiteral("PushButton2"), 490, 330, 104, 20);
    PushButton2->setCaption(QStringLiteral("Ignore All"));
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 606, 330, 104, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel Sync"));

    BevelButton1->Action.connect(this, &winConfirm::BevelButton1_Action);
    BevelButton2->Action.connect(this, &winConfirm::BevelButton2_Action);
    PushButton2->Action.connect(this, &winConfirm::PushButton2_Action);
    cmdCancel->Action.connect(this, &winConfirm::cmdCancel_Action);
    lstWebReg->CellBackgroundPaint = [this](Graphics &g, int row, int) { return modGraphics::listCellBackgroundPaint(*lstWebReg, g, row, 0, modGraphics::SelectedRow::Painted); };
    lstRoster->CellBackgroundPaint = [this](Graphics &g, int row, int) { return modGraphics::listCellBackgroundPaint(*lstRoster, g, row, 0, modGraphics::SelectedRow::Painted); };

    // The highest field read is index 4, so at least five fields are needed. A shorter record
    // leaves both lists empty, and Match then stops at its first check.
    if (record.size() > iStudentIDX) {
        sWebData = record;
        // Fields 1 to 4 of "A1B2C3", "Ann", "Lee", "S9" give the cells "A1B2C3" and "Lee, Ann
        // (S9)". Match reads the remote ID back from the first cell, so that cell must hold
        // nothing else.
        lstWebReg->addRow({record.at(iRemoteIDX), record.at(iLastNameIDX) + QStringLiteral(", ") + record.at(iFirstNameIDX)
                                                      + QStringLiteral(" (") + record.at(iStudentIDX) + QLatin1Char(')')});
        const QString last = fw::upper(fw::trim(record.at(iLastNameIDX)));
        const QString first = fw::upper(fw::trim(record.at(iFirstNameIDX)));
        for (const QString &id : context.rosterStudentIDs()) {
            // Roster IDs that begin with "#" are not offered as a match.
            if (fw::trim(id).startsWith(QLatin1Char('#')))
                continue;
            // One equal name is enough, ignoring case and outer spaces: a record for Ann Lee lists
            // both Bob Lee and Ann Kay.
            if (last == fw::upper(fw::trim(context.studentLastName(id))) || first == fw::upper(fw::trim(context.studentFirstName(id)))) {
                lstRoster->addRow(context.studentLastName(id) + QStringLiteral(", ") + context.studentFirstName(id)
                                  + QStringLiteral(" (") + fw::trim(id) + QLatin1Char(')'));
                // The tag carries the bare student ID, since the visible text mixes it with the
                // name. It is set right after the row is added, while the row is still the last
                // one; the sort comes later.
                lstRoster->setRowTag(lstRoster->listCount() - 1, fw::trim(id));
            }
        }
    }
    lstRoster->setColumnSortDirection(0, 1);
    lstRoster->setSortedColumn(0);
    lstRoster->sort();
    // Both lists start without a selection, so Match needs a deliberate choice on each side even
    // when a list has a single row.
    lstWebReg->setListIndex(-1);
    lstRoster->setListIndex(-1);
}

// Changes nothing until both lists have a selection; a missing one is reported and the window
// stays open for another try.
void winConfirm::BevelButton1_Action()
{
    if (lstWebReg->listIndex() < 0) {
        DialogUtils::ShowMessage(QStringLiteral("Student not selected"), QStringLiteral("Synchronize Web Registrations"), this,
                                 QStringLiteral("Please select a student from the left box and then try again"));
        return;
    }
    if (lstRoster->listIndex() < 0) {
        DialogUtils::ShowMessage(QStringLiteral("Student not selected"), QStringLiteral("Synchronize Web Registrations"), this,
                                 QStringLiteral("Please select a student from the roster box and then try again"));
        return;
    }
    const QString remote = lstWebReg->cell(lstWebReg->listIndex(), 0);
    const std::any tag = lstRoster->rowTag(lstRoster->listIndex());
    // The pointer form of any_cast gives null instead of throwing when the tag holds no QString;
    // the student ID passed on is then empty.
    const QString *student = std::any_cast<QString>(&tag);
    m_table->updateRemote(remote, student ? fw::trim(*student) : QString());
    // The parent adds this count to the automatic matches for its "Records updated" figure.
    ++wParentWindow->iStudentsMatched;
    close();
}

void winConfirm::BevelButton2_Action()
{
    ++wParentWindow->iStudentsIgnored;
    // Tells the parent's nameCandidate hook to return true for this record; the other three
    // buttons leave the flag false.
    wParentWindow->MoveNext = true;
    close();
}

void winConfirm::PushButton2_Action()
{
    // Stays set for the rest of the run: later name candidates are counted as ignored without
    // opening a window.
    wParentWindow->bIgnoreAll = true;
    close();
}

void winConfirm::cmdCancel_Action()
{
    // Only the worker is halted here. Registrations already made stay in the table until the
    // parent window is cancelled or closed, which restores the snapshot.
    wParentWindow->Thread1.suspend();
    close();
}

} // namespace gradebook
