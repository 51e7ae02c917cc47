#pragma once
// The session window's floating windows: the chart viewer (winHistogram) and the screen
// capture viewer (winScreenShot), one of each in the program, each reached through its single
// instance, which creates the window when none is open and ends when it closes; and the help
// pop-up (winHelp) that shows a text, or a picture, next to the pointer. The flags that tell
// the session windows whether a viewer is open live here too.
#include "framework/ui/Controls.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"
#include "gradebook/course/ModGeneralFlags.h"

#include <QPointer>

namespace gradebook {

namespace sessionwindow {

// Centres a window on the main screen (whole pixels).
void moveToCenter(fw::ui::Window &window);

// "View Chart": one question's result chart at its natural size, scrolled upright.
class winHistogram : public fw::ui::Window
{
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 653, kDesignHeight = 424;

    // The one chart viewer, created (and opened, centred, at the design size) when none is open.
    static winHistogram *instance();
    // The open one, or none.
    static winHistogram *current();

    winHistogram();

    fw::ui::Picture picBuffer() const { return m_pic; }
    // Shows the picture from its top; the scroll range is the rows that do not fit the canvas
    // as it stands (its current height).
    void setPicBuffer(const fw::ui::Picture &picture);

    fw::ui::Canvas *cvChart = nullptr;
    fw::ui::ScrollBar *vScroll = nullptr;
    fw::ui::PushButton *cmdClose = nullptr;

    void cvChart_Paint(fw::ui::Graphics &g);
    bool cvChart_MouseWheel(int x, int y, int deltaX, int deltaY);

protected:
    void Open() override;
    void Close() override;

private:
    void setRange();
    fw::ui::Picture m_pic;
};

// The screen capture of one question, scaled to the canvas, stamped "Deleted" for a deleted
// question. App.blnShowingScreenShot follows it (bindShowingFlag).
class winScreenShot : public fw::ui::Window
{
    Q_OBJECT
public:
    static winScreenShot *instance();
    static winScreenShot *current();
    // The application's flag that is true exactly while the viewer is open (a flag of its own
    // until the program binds one).
    static void bindShowingFlag(bool *flag);
    static bool showing();

    winScreenShot();

    bool QuestionDeleted = false;
    fw::ui::Picture ShowPicture;

    fw::ui::Canvas *Canvas1 = nullptr;
    fw::ui::PushButton *cmdClose = nullptr;

    void Canvas1_Paint(fw::ui::Graphics &g);

protected:
    void Open() override;
    void Close() override;
};

// The "Deleted" stamp over a capture: red, "American Typewriter" bold at the text size, at
// the centre, turned by -0.5 radian.
void drawDeletedStamp(fw::ui::Graphics &g, double textSize, double opacity);

// The small help pop-up: a picture at its natural size, or a text rendered into one
// ("Trebuchet MS" 14 point, wrapped at 400 pixels, 10 pixels of margin all round).
class winHelp : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winHelp(const fw::ui::Picture &picture);
    explicit winHelp(const QString &text);

    // The picture a text renders to.
    static fw::ui::Picture renderText(const QString &text);

    fw::ui::Picture image;

protected:
    void Activate() override;
    void Paint(fw::ui::Graphics &g) override;
};

} // namespace sessionwindow
} // namespace gradebook
