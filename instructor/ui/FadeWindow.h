#pragma once
// The base of the program's translucent floating windows (the command bar, the results
// chart, the please-wait window). A FadeWindow
//  - floats when it opens visible: level 51, above other programs, taking no focus;
//  - fades: every FadeWindow steps its alpha towards one desired alpha shared by all of them
//    (at most +0.08 or -0.05 per tick of its UI timer); the mouse entering any of them asks
//    for full opacity, leaving one whose fadeOut is set asks for 0.2;
//  - ticks: while registered with a UI timer (a subclass's requestUIUpdates), NeedsUpdate
//    runs every 5 ms and raises UIUpdate, the subclass's periodic work;
//  - has a plain light grey face, an invisible close box, an optional minimise box that
//    folds the window to a 15-pixel strip, rounded frames around groups of controls, and is
//    dragged by its face.
//
// Subclasses get the window's events through onOpen, onClose, onPaint, onResized,
// onMouseMove and UIUpdate; mouse down, drag, enter and exit stay with this class.
#include "framework/ui/Window.h"
#include "instructor/app/FadeTimer.h"

#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fw::ui {
class Control;
class Graphics;
} // namespace fw::ui

class FadeWindow : public fw::ui::Window, public UIUpdateTarget {
    Q_OBJECT
public:
    // visible: the layout's Visible flag; a visible window shows itself when it opens.
    FadeWindow(fw::ui::FrameKind frame, int width, int height, bool visible = true);
    ~FadeWindow() override;

    float alpha = 1.0f;
    int borderBorder = 0;
    int closeBoxType = 1;
    bool fadeOut = false;
    bool fadeUp = false;
    bool floater = true;
    int minBoxType = 0;
    int mMinGroupID = 0;
    int mouseStartX = 0;
    int mouseStartY = 0;
    bool sideBar = true;

    // The class-wide desired alpha.
    static double desiredAlpha();
    void setDesirredAlpha(float value);
    virtual void requestUIUpdates() {}
    bool NeedsUpdate() override;
    virtual FadeTimer &uiTimer();

    // Box geometry and hit tests (window coordinates; -10000 stands for the pointer's
    // current position).
    bool containsPoint(int left, int top, int width, int height, int x, int y) const;
    bool triggersCloseBox(int x, int y) const;
    bool triggersBox(int place, int x, int y) const;
    virtual void drawCloseBox(fw::ui::Graphics &g) { (void)g; }
    void drawMinimiseBox(fw::ui::Graphics &g);
    void toggleMinimise();
    bool isMinimised() const { return minState_.has_value(); }

    struct BorderGroup {
        int group = 0;
        std::vector<fw::ui::Control *> controls;
        std::optional<int> left, top, width, height;
    };
    // The border groups, built by defineBorders on first use and after every resize.
    const std::vector<BorderGroup> &borders();
    void addBorder(fw::ui::Control *control, std::optional<int> group = std::nullopt);
    virtual void defineBorders() {}
    static void clampToScreenBounds(fw::ui::Window &window);

    // The window's mouse handling (what the widget's events call; tests call them directly).
    bool mouseDown(int x, int y);
    void mouseDrag(int x, int y);
    void mouseEnter();
    void mouseExit();
    void mouseMove(int x, int y);

    // Whether a poll is running (the minimise box refuses clicks then).
    static void setPollRunning(std::function<bool()> running);
    // Resets the class-wide state (desired alpha 1, no UI timer); for tests.
    static void resetClassState();

protected:
    void Open() final;
    void Close() final;
    void Paint(fw::ui::Graphics &g) final;
    void Resized() final;

    // Events raised to subclasses.
    virtual void onOpen() {}
    virtual void onClose() {}
    virtual void onPaint(fw::ui::Graphics &g) { (void)g; }
    virtual void onResized() {}
    virtual void onMouseMove(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual bool UIUpdate() { return false; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint boxOrigin(int place, int width, int height) const;
    void drawBorders(fw::ui::Graphics &g);

    struct MinState {
        int width = 0;
        std::vector<std::pair<fw::ui::Control *, bool>> hidden;
    };
    std::optional<MinState> minState_;
    std::optional<std::vector<BorderGroup>> mBorders;
    bool layoutVisible_ = true;
    bool dragging_ = false;
};
