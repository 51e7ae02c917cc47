// Return typed in a field of the New Course and Edit Course dialogs presses the button drawn as
// the default (Create, Save), as it does anywhere else in the program.
#include "instructor/courses/tests/CoursesFixture.h"

#include "instructor/courses/CourseDialog.h"
#include "instructor/courses/winCreateFolder.h"
#include "instructor/courses/winEditFolder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace fw::ui;

namespace {

using CourseDialogKeys = CoursesTest;

TEST_F(CourseDialogKeys, ReturnInAFieldPressesTheDefaultButton)
{
    auto create = Window::create<winCreateFolder>();
    auto edit = Window::create<winEditFolder>();
    for (CourseDialog *d : {static_cast<CourseDialog *>(create.get()), static_cast<CourseDialog *>(edit.get())}) {
        d->show();
        ASSERT_TRUE(d->cmdCreate->isDefault());
        int pressed = 0;
        d->cmdCreate->Action = [&pressed] { ++pressed; }; // counted instead of acted on
        for (TextField *field : {d->txtCourseName, d->txtCourseNumber, d->txtSectionNumber}) {
            pressed = 0;
            field->setFocus();
            for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(field->lineEdit(), &press);
            }
            EXPECT_EQ(pressed, 2) << d->title().toStdString() << " " << field->name().toStdString();
        }
        d->close();
    }
}

} // namespace
