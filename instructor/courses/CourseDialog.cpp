/*
 * Builds the window that the course dialogs share and answers the events they have in common. The
 * constructor adds the controls at fixed offsets below the menu bar, sets the focus order, ties
 * the help icon and the Help menu to one topic and attaches the menu bar last. Open leaves the
 * placement to CourseWindows, which also opens the help. The save and Cancel buttons get no action
 * here, so each dialog built on this one has to supply both.
 */
#include "instructor/courses/CourseDialog.h"

#include "framework/ui/Controls.h"
#include "framework/ui/Picture.h"
#include "instructor/app/App.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/courses/CourseNames.h"
#include "instructor/courses/CourseWindows.h"
#include "instructor/ui/modGraphics.h"

#include <QWidget>

using namespace fw::ui;

CourseDialog::CourseDialog(FrameKind frame, const QString &title, const QString &heading, const QString &saveCaption,
                           int fieldLeft, int fieldWidth)
    : Window(frame, 422, 240 + MenuBar::barHeight())
{
    setTitle(title);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    const int y = MenuBar::barHeight();
    StaticText4 = add<Label>(QStringLiteral("StaticText4"), 18, y + 16, 250, 20);
    StaticText4->setText(heading);
    StaticText4->setBold(true);
    StaticText5 = add<Label>(QStringLiteral("StaticText5"), 18, y + 48, 371, 35);
    StaticText5->setMultiline(true);
    StaticText5->setText(QStringLiteral("Your course information should be specific enough so that your students can "
                                        "use it to identify your course."));
    // Each row holds the addresses of the two members it fills, so one loop creates the controls
    // and sets all six pointers. The limits are the CourseNames constants, which keeps the fields
    // in step with the cleaning of names.
    const struct {
        Label **label;
        TextField **field;
        const char *labelName, *fieldName, *caption;
        int limit;
    } rows[] = {{&StaticText1, &txtCourseName, "StaticText1", "txtCourseName", "Course Name:", CourseNames::nameLimit},
                {&StaticText2, &txtCourseNumber, "StaticText2", "txtCourseNumber", "Course Number:",
                 CourseNames::numberLimit},
                {&StaticText3, &txtSectionNumber, "StaticText3", "txtSectionNumber", "Section Number:",
                 CourseNames::sectionLimit}};
    // Rows step by 34 from y + 96, so their tops are y + 96, y + 130 and y + 164, clear of the
    // buttons at y + 196. A field starts one pixel above its label and, being 22 high against 20,
    // ends one pixel below it.
    int top = y + 96;
    for (const auto &r : rows) {
        *r.label = add<Label>(QString::fromLatin1(r.labelName), 20, top, 109, 20);
        (*r.label)->setText(QString::fromLatin1(r.caption));
        *r.field = add<TextField>(QString::fromLatin1(r.fieldName), fieldLeft, top - 1, fieldWidth, 22);
        (*r.field)->setLimitText(r.limit);
        top += 34;
    }
    cmdCreate = add<PushButton>(QStringLiteral("cmdCreate"), 230, y + 196, 80, 24);
    cmdCreate->setCaption(saveCaption);
    cmdCreate->setDefault(true);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 322, y + 196, 80, 24);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->setCancel(true);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 18, y + 196, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas1->setAcceptFocus(true);
    Canvas1->setHelpTag(QStringLiteral("Help"));
    // Focus order: name, number, section, the save button, Cancel, the help icon.
    QWidget::setTabOrder(txtCourseName->widget(), txtCourseNumber->widget());
    QWidget::setTabOrder(txtCourseNumber->widget(), txtSectionNumber->widget());
    QWidget::setTabOrder(txtSectionNumber->widget(), cmdCreate->widget());
    QWidget::setTabOrder(cmdCreate->widget(), cmdCancel->widget());
    QWidget::setTabOrder(cmdCancel->widget(), Canvas1->widget());
    Canvas1->MouseDown = [](int, int) {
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

void CourseDialog::Open() { CourseWindows::placeCourseDialog(*this); }

// The result is false for F1 as for other keys, so a dialog that wants to swallow a key must do it
// in its own filter.
bool CourseDialog::KeyDown(const QString &key)
{
    if (key == App::keyF1())
        CourseWindows::openHelp(helpTopic);
    return false;
}

void CourseDialog::EnableMenuItems(MenuBar &bar)
{
    // A bar without this item gives null, and then there is nothing to disable.
    if (MenuItem *paste = bar.find(QStringLiteral("EditPaste")))
        paste->setEnabled(false);
}
