#pragma once
// What the New Course and Edit Course dialogs share: the layout (heading, introduction, the
// name, number and section fields with their limits, the help icon, the two buttons, the
// focus order), the placement at the course chooser's recorded corner, help (topic
// "winCreateFolder") from the icon, the help key and the Help menu, and Paste disabled
// while the dialog is in front. Each dialog wires its
// own key filter and buttons.
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

namespace fw::ui {
class Canvas;
class Label;
class PushButton;
class TextField;
}

class CourseDialog : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    CourseDialog(fw::ui::FrameKind frame, const QString &title, const QString &heading, const QString &saveCaption,
                 int fieldLeft, int fieldWidth);

    QString cName;

    fw::ui::Label *StaticText4, *StaticText5, *StaticText1, *StaticText2, *StaticText3;
    fw::ui::TextField *txtCourseName, *txtCourseNumber, *txtSectionNumber;
    fw::ui::Canvas *Canvas1;
    fw::ui::PushButton *cmdCreate, *cmdCancel;

    static inline const QString helpTopic = QStringLiteral("winCreateFolder");

protected:
    void Open() override;
    bool KeyDown(const QString &key) override;
    void EnableMenuItems(fw::ui::MenuBar &bar) override;
};
