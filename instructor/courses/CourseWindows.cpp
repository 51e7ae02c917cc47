#include "instructor/courses/CourseWindows.h"

#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"
#include "instructor/app/App.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/courses/CourseNames.h"
#include "instructor/ui/modGraphics.h"

#include <QWidget>

namespace CourseWindows {

void openHelp(const QString &topic)
{
    if (App::instance().services.showHelp)
        App::instance().services.showHelp(topic);
}

void bindGuideItems(fw::ui::MenuHandlers &window)
{
    const struct {
        const char *item;
        const char *document;
    } guides[] = {{"HelpOnlineSupport", "Support"}, {"HelpQuickStartGuide", "Quick"}, {"HelpUserGuide", "User"}};
    for (const auto &g : guides) {
        const QString document = QString::fromLatin1(g.document);
        window.onMenu(QString::fromLatin1(g.item), [document] {
            App::instance().LaunchDoc(document);
            return true;
        });
    }
}

CourseDialogControls buildCourseDialogControls(fw::ui::Window &w, const QString &heading, const QString &saveCaption,
                                               int fieldLeft, int fieldWidth)
{
    using namespace fw::ui;
    CourseDialogControls c{};
    const int y = MenuBar::barHeight();
    c.heading = w.add<Label>(QStringLiteral("StaticText4"), 18, y + 16, 250, 20);
    c.heading->setText(heading);
    c.heading->setBold(true);
    c.intro = w.add<Label>(QStringLiteral("StaticText5"), 18, y + 48, 371, 35);
    c.intro->setMultiline(true);
    c.intro->setText(QStringLiteral("Your course information should be specific enough so that your students can use "
                                    "it to identify your course."));
    const struct {
        Label **label;
        TextField **field;
        const char *labelName, *fieldName, *caption;
        int limit;
    } rows[] = {{&c.nameLabel, &c.name, "StaticText1", "txtCourseName", "Course Name:", CourseNames::nameLimit},
                {&c.numberLabel, &c.number, "StaticText2", "txtCourseNumber", "Course Number:", CourseNames::numberLimit},
                {&c.sectionLabel, &c.section, "StaticText3", "txtSectionNumber", "Section Number:",
                 CourseNames::sectionLimit}};
    int top = y + 96;
    for (const auto &r : rows) {
        *r.label = w.add<Label>(QString::fromLatin1(r.labelName), 20, top, 109, 20);
        (*r.label)->setText(QString::fromLatin1(r.caption));
        *r.field = w.add<TextField>(QString::fromLatin1(r.fieldName), fieldLeft, top - 1, fieldWidth, 22);
        (*r.field)->setLimitText(r.limit);
        top += 34;
    }
    c.save = w.add<PushButton>(QStringLiteral("cmdCreate"), 230, y + 196, 80, 24);
    c.save->setCaption(saveCaption);
    c.save->setDefault(true);
    c.cancel = w.add<PushButton>(QStringLiteral("cmdCancel"), 322, y + 196, 80, 24);
    c.cancel->setCaption(QStringLiteral("Cancel"));
    c.cancel->setCancel(true);
    c.help = w.add<Canvas>(QStringLiteral("Canvas1"), 18, y + 196, 23, 24);
    c.help->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    c.help->setAcceptFocus(true);
    c.help->setHelpTag(QStringLiteral("Help"));
    // Focus order: name, number, section, the save button, Cancel, the help icon.
    QWidget::setTabOrder(c.name->widget(), c.number->widget());
    QWidget::setTabOrder(c.number->widget(), c.section->widget());
    QWidget::setTabOrder(c.section->widget(), c.save->widget());
    QWidget::setTabOrder(c.save->widget(), c.cancel->widget());
    QWidget::setTabOrder(c.cancel->widget(), c.help->widget());
    Canvas *help = c.help;
    help->MouseDown = [](int, int) {
        openHelp(QStringLiteral("winCreateFolder"));
        return false;
    };
    help->MouseEnter = [help] { help->setMouseCursor(MouseCursor::Finger); };
    help->MouseExit = [help] { help->setMouseCursor(MouseCursor::Arrow); };
    MenuBar1::instance().attach(&w);
    return c;
}

void placeCourseDialog(fw::ui::Window &window)
{
    const App &app = App::instance();
    if (app.WinDebugOptionsLeft != -3000 && app.WinDebugOptionsTop != -3000) {
        window.setTop(app.WinDebugOptionsTop);
        window.setLeft(app.WinDebugOptionsLeft);
    } else {
        modGraphics::MoveToCenterScreenZero(window);
    }
}

} // namespace CourseWindows
