/*
 * Turns the three text fields of the "New Course" dialog into one folder name, left in cName for
 * whoever ran the dialog. Typed and inserted text is filtered as it arrives; cmdCreate_Action then
 * cleans and shortens the fields, composes the name and looks for a folder that already has it.
 * Hiding the dialog ends it in both outcomes, so an empty cName is the sign of a cancel, and the
 * caller has to read it before the dialog is destroyed.
 */
#include "instructor/courses/winCreateFolder.h"

#include "common/ui/DialogUtils.h"
#include "framework/core/Text.h"
#include "framework/io/Places.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Picture.h"
#include "instructor/app/App.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/courses/CourseNames.h"
#include "instructor/courses/CourseWindows.h"
#include "instructor/ui/modGraphics.h"

#include <QLineEdit>

using namespace fw::ui;

winCreateFolder::winCreateFolder()
    : CourseDialog(FrameKind::MovableModal, QStringLiteral("New Course"), QStringLiteral("Add your course information."),
                   QStringLiteral("Create"), 134, 268)
{
    // The shared layout is the edit dialog's; this dialog's heading and first label are narrower.
    StaticText4->setWidth(202);
    StaticText1->setWidth(95);
    for (TextField *field : {txtCourseName, txtCourseNumber, txtSectionNumber}) {
        field->KeyDown = [](const QString &key) { return CourseNames::HandleKeyPress(key); };
        // What is pasted or dropped passes the same filter as what is typed.
        field->setInsertFilter(CourseNames::refusedCharacter);
    }
    cmdCreate->Action.connect(this, &winCreateFolder::cmdCreate_Action);
    cmdCancel->Action.connect(this, &winCreateFolder::cmdCancel_Action);
    Canvas1->KeyDown = [](const QString &key) {
        if (!key.isEmpty() && key.at(0) == QLatin1Char(' '))
            CourseWindows::openHelp(helpTopic);
        return false;
    };
}

void winCreateFolder::showMessage(const QString &message)
{
    DialogUtils::ShowMessage(message, QStringLiteral("Vottle"), this, QString());
}

bool winCreateFolder::cleanField(TextField *field, int limit)
{
    // The field is rewritten only when cleaning changed something. The cursor then goes to the
    // start, so that a long text shows its beginning.
    QString text = fw::trim(field->text());
    if (!CourseNames::cleanField(text, limit))
        return false;
    field->setText(text);
    field->lineEdit()->setCursorPosition(0);
    return true;
}

void winCreateFolder::cmdCreate_Action()
{
    if (fw::trim(txtCourseName->text()).isEmpty()) {
        showMessage(CourseNames::blankNameMessage);
        txtCourseName->setFocus();
        return;
    }
    // The fields are cleaned in the order name, section, number; each cleaned field shows
    // what is left, with the message.
    const struct {
        TextField *field;
        int limit;
    } fields[] = {{txtCourseName, CourseNames::nameLimit},
                  {txtSectionNumber, CourseNames::sectionLimit},
                  {txtCourseNumber, CourseNames::numberLimit}};
    for (const auto &f : fields) {
        // The test for special characters works on a copy and comes before cleanField, which
        // overwrites the field and with it the evidence of why it became empty.
        QString specialOnly = fw::trim(f.field->text());
        const bool special = CourseNames::handleSpecialChars(specialOnly);
        if (!cleanField(f.field, f.limit))
            continue;
        if (f.field == txtCourseName && fw::trim(txtCourseName->text()).isEmpty()) {
            // Nothing left: special characters alone say so; a name of dots or control
            // characters is a blank name.
            showMessage(special && fw::trim(specialOnly).isEmpty() ? CourseNames::specialCharactersMessage
                                                                   : CourseNames::blankNameMessage);
            txtCourseName->setFocus();
            return;
        }
        // A cleaned field does not stop the creation: after the message the loop goes on, and the
        // name is composed from the cleaned texts.
        showMessage(CourseNames::specialCharactersMessage);
        f.field->setFocus();
    }
    cName = CourseNames::composeFolderName(txtCourseName->text(), txtCourseNumber->text(), txtSectionNumber->text());
    const fw::FolderItem classes = fw::places::classesFolder();
    if (classes.isFolder() && classes.child(cName).exists()) {
        showMessage(QStringLiteral("Course name already exists.  Please specify a unique course name."));
        // The dialog stays open here, so the taken name is cleared and cannot be mistaken for an
        // answer.
        cName.clear();
        txtCourseName->setFocus();
        return;
    }
    hide();
}

void winCreateFolder::cmdCancel_Action()
{
    cName.clear();
    hide();
}
