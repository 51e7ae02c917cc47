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

namespace {
const QString helpTopic = QStringLiteral("winCreateFolder");
}

winCreateFolder::winCreateFolder() : Window(FrameKind::MovableModal, 422, 240 + MenuBar::barHeight())
{
    setTitle(QStringLiteral("New Course"));
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    const int y = MenuBar::barHeight();
    StaticText4 = add<Label>(QStringLiteral("StaticText4"), 18, y + 16, 202, 20);
    StaticText4->setText(QStringLiteral("Add your course information."));
    StaticText4->setBold(true);
    StaticText5 = add<Label>(QStringLiteral("StaticText5"), 18, y + 48, 371, 35);
    StaticText5->setMultiline(true);
    StaticText5->setText(QStringLiteral("Your course information should be specific enough so that your students can "
                                        "use it to identify your course."));
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, y + 96, 95, 20);
    StaticText1->setText(QStringLiteral("Course Name:"));
    txtCourseName = add<TextField>(QStringLiteral("txtCourseName"), 134, y + 95, 268, 22);
    txtCourseName->setLimitText(CourseNames::nameLimit);
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 20, y + 130, 109, 20);
    StaticText2->setText(QStringLiteral("Course Number:"));
    txtCourseNumber = add<TextField>(QStringLiteral("txtCourseNumber"), 134, y + 129, 268, 22);
    txtCourseNumber->setLimitText(CourseNames::numberLimit);
    StaticText3 = add<Label>(QStringLiteral("StaticText3"), 20, y + 164, 109, 20);
    StaticText3->setText(QStringLiteral("Section Number:"));
    txtSectionNumber = add<TextField>(QStringLiteral("txtSectionNumber"), 134, y + 163, 268, 22);
    txtSectionNumber->setLimitText(CourseNames::sectionLimit);
    cmdCreate = add<PushButton>(QStringLiteral("cmdCreate"), 230, y + 196, 80, 24);
    cmdCreate->setCaption(QStringLiteral("Create"));
    cmdCreate->setDefault(true);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 322, y + 196, 80, 24);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->setCancel(true);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 18, y + 196, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas1->setAcceptFocus(true);
    Canvas1->setHelpTag(QStringLiteral("Help"));
    // Focus order: name, number, section, Create, Cancel, help icon.
    QWidget::setTabOrder(txtCourseName->widget(), txtCourseNumber->widget());
    QWidget::setTabOrder(txtCourseNumber->widget(), txtSectionNumber->widget());
    QWidget::setTabOrder(txtSectionNumber->widget(), cmdCreate->widget());
    QWidget::setTabOrder(cmdCreate->widget(), cmdCancel->widget());
    QWidget::setTabOrder(cmdCancel->widget(), Canvas1->widget());

    for (TextField *field : {txtCourseName, txtCourseNumber, txtSectionNumber}) {
        field->KeyDown = [](const QString &key) { return CourseNames::HandleKeyPress(key); };
        // What is pasted or dropped passes the same filter as what is typed.
        field->setInsertFilter(CourseNames::refusedCharacter);
    }
    cmdCreate->Action.connect(this, &winCreateFolder::cmdCreate_Action);
    cmdCancel->Action.connect(this, &winCreateFolder::cmdCancel_Action);
    Canvas1->MouseDown = [](int, int) {
        CourseWindows::openHelp(helpTopic);
        return false;
    };
    Canvas1->KeyDown = [](const QString &key) {
        if (!key.isEmpty() && key.at(0) == QLatin1Char(' '))
            CourseWindows::openHelp(helpTopic);
        return false;
    };
    Canvas1->MouseEnter = [this] { Canvas1->setMouseCursor(MouseCursor::Finger); };
    Canvas1->MouseExit = [this] { Canvas1->setMouseCursor(MouseCursor::Arrow); };

    CourseWindows::bindGuideItems(*this);
    onMenu(QStringLiteral("mnuVottleHelp"), [] {
        CourseWindows::openHelp(helpTopic);
        return true;
    });
    MenuBar1::instance().attach(this);
}

void winCreateFolder::Open()
{
    const App &app = App::instance();
    if (app.WinDebugOptionsLeft != -3000 && app.WinDebugOptionsTop != -3000) {
        setTop(app.WinDebugOptionsTop);
        setLeft(app.WinDebugOptionsLeft);
    } else {
        modGraphics::MoveToCenterScreenZero(*this);
    }
}

bool winCreateFolder::KeyDown(const QString &key)
{
    if (key == App::keyF1())
        CourseWindows::openHelp(helpTopic);
    return false;
}

void winCreateFolder::showMessage(const QString &message)
{
    DialogUtils::ShowMessage(message, QStringLiteral("Vottle"), this, QString());
}

bool winCreateFolder::cleanField(TextField *field, int limit)
{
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
        showMessage(CourseNames::specialCharactersMessage);
        f.field->setFocus();
    }
    cName = CourseNames::composeFolderName(txtCourseName->text(), txtCourseNumber->text(), txtSectionNumber->text());
    const fw::FolderItem classes = fw::places::classesFolder();
    if (classes.isFolder() && classes.child(cName).exists()) {
        showMessage(QStringLiteral("Course name already exists.  Please specify a unique course name."));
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
