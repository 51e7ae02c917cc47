/*
 * Shows the form that ties a remote to a roster student, while AssignRemoteModel supplies the list
 * rows and decides whether a save goes through. The constructor builds the controls and hands the
 * model its services, Open fills the lists and turns the assigning state on, and Close turns it
 * off and brings the opener back. Save and Cancel both run through HandleActionButton_Push. The
 * model's links must be set before a window is created, because the constructor copies them.
 */
#include "instructor/registration/frmAssign.h"

#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"
#include "instructor/ui/UIDeclares.h"

#include <QPointer>

using namespace fw::ui;
using registration::AssignRemoteModel;

namespace {
// Becomes null by itself when the window is destroyed. It can still point at a window that is
// closed but not yet destroyed, which is why existing() also asks isClosed().
QPointer<frmAssign> g_open;
} // namespace

frmAssign::Links &frmAssign::links()
{
    static Links l;
    return l;
}

frmAssign *frmAssign::existing()
{
    frmAssign *open = g_open.data();
    return open && !open->isClosed() ? open : nullptr;
}

// Returns a window that is already open whatever its opener was, so the result may be one made by
// openFromStartWindow().
frmAssign *frmAssign::instance()
{
    if (frmAssign *open = existing())
        return open;
    auto *w = Window::createReleased<frmAssign>(false);
    // Set before show(), so code that runs while the window appears already finds it through
    // existing().
    g_open = w;
    w->show();
    return w;
}

// Closes an open window instead of reusing it: fromWelcome is fixed at construction and decides
// which periods are offered, so a window from the command bar would still offer the loan.
frmAssign *frmAssign::openFromStartWindow()
{
    if (frmAssign *open = existing())
        open->close();
    auto *w = Window::createReleased<frmAssign>(true);
    g_open = w;
    w->show();
    return w;
}

frmAssign::frmAssign(bool fromWelcome)
    : Window(FrameKind::GlobalFloating, 405, 158)
{
    setTitle(QStringLiteral("Loan Davider"));
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    // Messages, questions and the file check are shown over this window.
    AssignRemoteModel::Services services = links().model;
    // Each wrapper replaces the plain service only when its link is set; otherwise the one from
    // links().model stays.
    const Links &l = links();
    if (l.showMessageOver)
        services.showMessage = [this, f = l.showMessageOver](const QString &message, const QString &explanation) {
            f(this, message, explanation);
        };
    if (l.askOver)
        services.ask = [this, f = l.askOver](const QString &question) { return f(this, question); };
    if (l.checkRemotesFileOver)
        services.checkRemotesFile = [this, f = l.checkRemotesFileOver] { return f(this); };
    m_model = std::make_unique<AssignRemoteModel>(services, fromWelcome);

    auto *remoteLabel = add<Label>(QStringLiteral("StaticText3"), 20, 14, 72, 20);
    remoteLabel->setText(QStringLiteral("Remote ID:"));
    txtRemoteID = add<TextField>(QStringLiteral("txtRemoteID"), 104, 13, 85, 21);
    // Nine characters hold the full written form, # and eight hex digits, as in #0000ABAB.
    txtRemoteID->setLimitText(9);
    txtRemoteID->KeyDown = [this](const QString &key) {
        if (!key.isEmpty() && key.at(0).unicode() == 200)
            help();
        return AssignRemoteModel::swallowsRemoteKey(key);
    };
    // Pasted text keeps to the same rule.
    txtRemoteID->setInsertFilter([](QChar c) { return AssignRemoteModel::swallowsRemoteKey(QString(c)); });
    auto *studentLabel = add<Label>(QStringLiteral("StaticText2"), 20, 46, 64, 20);
    studentLabel->setText(QStringLiteral("Student:"));
    cmbStudent = add<PopupMenuControl>(QStringLiteral("cmbStudent"), 104, 45, 281, 20);
    auto *periodLabel = add<Label>(QStringLiteral("StaticText1"), 20, 78, 92, 20);
    periodLabel->setText(QStringLiteral("Register for:"));
    cmbRegister = add<PopupMenuControl>(QStringLiteral("cmbRegister"), 104, 77, 281, 20);
    // Row 1 is the loan, so choosing it ticks chkLoan and row 0 clears it. chkLoan is created
    // last, so this must not fire before the constructor ends.
    cmbRegister->Change = [this] { chkLoan->setValue(cmbRegister->listIndex() == 1); };
    bbSave = add<BevelButton>(QStringLiteral("bbSave"), 235, 115, 69, 22);
    bbSave->setCaption(QStringLiteral("Save"));
    bbSave->Action = [this] { HandleActionButton_Push(0); };
    bbCancel = add<BevelButton>(QStringLiteral("bbCancel"), 316, 115, 69, 22);
    bbCancel->setCaption(QStringLiteral("Cancel"));
    bbCancel->Action = [this] { HandleActionButton_Push(2); };
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 114, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas1->setAcceptFocus(true);
    Canvas1->MouseDown = [this](int, int) {
        help();
        return false;
    };
    Canvas1->KeyDown = [this](const QString &key) {
        if (!key.isEmpty() && (key.at(0).unicode() == 32 || key.at(0).unicode() == 200))
            help();
        return false;
    };
    // Carries the chosen period; it lies above the window's visible area.
    chkLoan = add<CheckBox>(QStringLiteral("chkLoan"), 51, -53, 55, 20);
    chkLoan->setCaption(QStringLiteral("Loan"));
    chkLoan->setVisible(false);
}

frmAssign::~frmAssign() = default;

void frmAssign::help()
{
    if (links().showHelp)
        links().showHelp(QStringLiteral("frmAssign"));
}

bool frmAssign::KeyDown(const QString &key)
{
    if (!key.isEmpty() && key.at(0).unicode() == 200)
        help();
    return false;
}

// Clears the rows first, so a second call does not double them. The tag carries the student ID
// that Save hands to the model.
void frmAssign::cmmStudentsOpen()
{
    cmbStudent->deleteAllRows();
    for (const AssignRemoteModel::StudentRow &row : m_model->students())
        cmbStudent->addRow(row.text, row.id);
}

void frmAssign::Open()
{
    const Links &l = links();
    // Presses still queued are routed before the queue starts afresh.
    if (l.resetVoteQueue)
        l.resetVoteQueue();
    if (!fromWelcome()) {
        if (Window *bar = l.commandBar ? l.commandBar() : nullptr) {
            std::vector<int> heights;
            for (int i = 0; i < screenCount(); ++i)
                heights.push_back(screen(i).availableHeight);
            // A bar at top 100 and 40 high puts the window at 140. Without a screen the width
            // passed is 0 and the heights are empty.
            const registration::AssignPlacement at = registration::placeBesideCommandBar(
                bar->left(), bar->top(), bar->height(), height(), screenCount() > 0 ? screen(0).availableWidth : 0,
                heights);
            setLeft(at.left);
            setTop(at.top);
        }
    }
    // Turned on only after the queue was emptied, so older presses are handed on while the state
    // is still off.
    if (l.setAssigningRemote)
        l.setAssigningRemote(true);
    txtRemoteID->setFocus();
    // Adds to the list without clearing it, so this must run once per window.
    for (const QString &period : m_model->periods())
        cmbRegister->addRow(period);
    cmmStudentsOpen();
    cmbRegister->setListIndex(0);
    chkLoan->setValue(false);
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

void frmAssign::Close()
{
    const Links &l = links();
    if (l.setAssigningRemote)
        l.setAssigningRemote(false);
    if (fromWelcome()) {
        if (l.showStartWindow)
            l.showStartWindow();
    } else if (l.showCommandBar) {
        l.showCommandBar();
    }
}

void frmAssign::takeRemotePress(const QString &normalisedID)
{
    txtRemoteID->setText(normalisedID);
}

void frmAssign::HandleActionButton_Push(int action)
{
    const Links &l = links();
    if (action == 0) {
        // Stays empty when no row is selected (index -1); the model then refuses and asks for the
        // focus on the student list.
        std::optional<AssignRemoteModel::StudentRow> student;
        if (cmbStudent->listIndex() >= 0)
            student = AssignRemoteModel::StudentRow{cmbStudent->text(), cmbStudent->rowTag(cmbStudent->listIndex())};
        // The period is recognised by its text: "One Session (Loan)" ticks the box, "The Term
        // (Permanent)" clears it.
        chkLoan->setValue(fw::contains(cmbRegister->text(), QStringLiteral("Loan")));
        const AssignRemoteModel::SaveResult result = m_model->save(student, txtRemoteID->text(), cmbRegister->text());
        if (result.saved) {
            close();
            return;
        }
        // A refused save leaves the window open with its entries. Focus::Unchanged matches neither
        // branch, so the focus stays where it is.
        if (result.focus == AssignRemoteModel::Focus::Student)
            cmbStudent->setFocus();
        else if (result.focus == AssignRemoteModel::Focus::RemoteID)
            txtRemoteID->setFocus();
        return;
    }
    if (action != 2)
        return;
    Window *bar = l.commandBar ? l.commandBar() : nullptr;
    // The null test matters because bar may be null as well, and two nulls would compare equal.
    if (winFrom && winFrom == bar) {
        if (l.showCommandBar)
            l.showCommandBar();
        if (l.resetBase)
            l.resetBase();
        close();
        // l refers to the static links, not to the window, so it can still be used after close().
        if (l.reloadDemographics)
            l.reloadDemographics();
        return;
    }
    // Copied before close(), since the member may be gone once the window has closed.
    Window *back = winFrom;
    close();
    if (back)
        back->show();
    else if (l.showStartWindow)
        l.showStartWindow();
}
