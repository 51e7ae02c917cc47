/*
 * Builds the dialog, fills its two lists when it opens and hands the entries to a LoanModel,
 * closing itself only when that model accepts them. The Save button and Return meet in saveBy and
 * differ only in the Path they pass on. One static pointer tracks the shared dialog: shared()
 * fills it and Close clears it, so null means none is open. The static Links supply the model's
 * services and the callbacks, and each callback is tested before use, so an unset one is skipped.
 */
#include "instructor/commandbar/frmLoan.h"

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"

#include <cmath>

using namespace fw::ui;

namespace {
// Returns the pointer by reference, so shared() and Close can assign through the call as well as
// read it.
frmLoan *&sharedDialog()
{
    static frmLoan *dialog = nullptr;
    return dialog;
}
} // namespace

frmLoan::Links &frmLoan::links()
{
    static Links l;
    return l;
}

frmLoan::frmLoan(bool welcome) : Window(FrameKind::MovableModal, 344, 144), fromWelcome(welcome)
{
    setTitle(QStringLiteral("Loan Davider"));
    setCloseBox(true);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    txtRemoteID = add<TextField>(QStringLiteral("txtRemoteID"), 125, 15, 118, 22);
    cmbStudent = add<PopupMenuControl>(QStringLiteral("cmbStudent"), 125, 46, 199, 21);
    cmbRegisterFor = add<PopupMenuControl>(QStringLiteral("cmbRegisterFor"), 125, 77, 199, 21);
    bbSave = add<BevelButton>(QStringLiteral("bbSave"), 174, 108, 69, 22);
    bbSave->setCaption(QStringLiteral("Save"));
    bbCancel = add<BevelButton>(QStringLiteral("bbCancel"), 255, 108, 69, 22);
    bbCancel->setCaption(QStringLiteral("Cancel"));
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 14, 108, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 21, 16, 72, 20);
    StaticText1->setText(QStringLiteral("Remote ID:"));
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 21, 45, 64, 20);
    StaticText2->setText(QStringLiteral("Student:"));
    StaticText3 = add<Label>(QStringLiteral("StaticText3"), 21, 78, 92, 20);
    StaticText3->setText(QStringLiteral("Register for:"));
    chkLoan = add<CheckBox>(QStringLiteral("chkLoan"), 28, 108, 100, 20);
    chkLoan->setVisible(false);

    bbSave->Action.connect(this, &frmLoan::bbSave_Action);
    bbCancel->Action.connect(this, &frmLoan::bbCancel_Action);
    // The flag tells fieldKey whether the control is a list. A text field must let typed
    // characters through, while a list must not.
    txtRemoteID->KeyDown = [this](const QString &key) { return fieldKey(key, false); };
    cmbStudent->KeyDown = [this](const QString &key) { return fieldKey(key, true); };
    cmbRegisterFor->KeyDown = [this](const QString &key) { return fieldKey(key, true); };
    Canvas1->MouseDown = [](int, int) {
        if (links().showHelp)
            links().showHelp(QStringLiteral("frmAssign"));
        return true;
    };
}

void frmLoan::Open()
{
    commandbar::LoanModel model(links().model);
    for (const auto &row : model.students())
        cmbStudent->addRow(row.text, row.id);
    // Index -1 leaves the list with no choice, which saveBy later turns into an absent student.
    // The period list is treated the same way and gives an empty period.
    cmbStudent->setListIndex(-1);
    for (const QString &period : commandbar::LoanModel::periods())
        cmbRegisterFor->addRow(period);
    cmbRegisterFor->setListIndex(-1);
    const ScreenInfo main = screen(0);
    // Centres the window on the first screen: at 1440 by 900, a 344 by 144 window goes to left 720
    // - 172 = 548 and top 450 - 72 = 378.
    setBounds(int(main.width / 2.0 - width() / 2.0), int(main.height / 2.0 - height() / 2.0), width(), height());
    if (links().setAssigningRemote)
        links().setAssigningRemote(true);
}

void frmLoan::Close()
{
    // A dialog constructed directly is not the shared one, so its closing must leave the shared
    // pointer alone.
    if (sharedDialog() == this)
        sharedDialog() = nullptr;
    if (links().setAssigningRemote)
        links().setAssigningRemote(false);
    if (fromWelcome && links().showStartWindow)
        links().showStartWindow();
}

bool frmLoan::KeyDown(const QString &key)
{
    // App::exists() is tested before the key is compared. The result is false even after help was
    // shown, so the key is not swallowed here.
    if (App::exists() && key == App::keyF1() && links().showHelp)
        links().showHelp(QStringLiteral("frmAssign"));
    return false;
}

// Return saves (the key also reaches the control); the lists take only Tab and the arrows.
bool frmLoan::fieldKey(const QString &key, bool list)
{
    // An empty key counts as code 0. True swallows the key: "a" (97) gives false in the text field
    // but true in a list.
    const int code = key.isEmpty() ? 0 : key.at(0).unicode();
    if (code == 13) {
        bbSaveRun();
        return false;
    }
    if (!list)
        return false;
    return !(code == 9 || code == 30 || code == 31);
}

void frmLoan::bbSave_Action() { saveBy(commandbar::LoanModel::Path::SaveButton); }
void frmLoan::bbSaveRun() { saveBy(commandbar::LoanModel::Path::Return); }

void frmLoan::saveBy(commandbar::LoanModel::Path path)
{
    commandbar::LoanModel model(links().model);
    // The tag is the student id that Open stored with the row. With no row chosen the model gets
    // nullopt, which it can tell apart from an empty id.
    const std::optional<QString> student =
        cmbStudent->listIndex() >= 0 ? std::optional<QString>(cmbStudent->rowTag(cmbStudent->listIndex())) : std::nullopt;
    const QString period = cmbRegisterFor->listIndex() >= 0 ? cmbRegisterFor->text() : QString();
    // The hidden check box mirrors the period: "loan" anywhere in it, in either case, ticks it. It
    // is set before the save, so a refused save changes it too.
    chkLoan->setValue(period.contains(QLatin1String("Loan"), Qt::CaseInsensitive));
    // A refused save leaves the window open with its entries intact, ready to be corrected.
    if (model.save(path, student, txtRemoteID->text(), period))
        close();
}

frmLoan &frmLoan::shared()
{
    if (!sharedDialog()) {
        // The pointer is stored before show(), so existing() already finds the dialog while it is
        // being shown.
        sharedDialog() = Window::createReleased<frmLoan>(false);
        sharedDialog()->show();
    }
    return *sharedDialog();
}

frmLoan *frmLoan::existing()
{
    return sharedDialog();
}

void frmLoan::closeShared()
{
    if (frmLoan *dialog = sharedDialog())
        dialog->close();
}
