#pragma once
// The splitter bar: a self-drawn bar that the user drags to move and resize the controls
// attached on either side of it. It works out its orientation from its shape (narrower than
// high: vertical), attaches the controls that touch it when its owner attaches none, keeps
// its position inside limits (a hard range, rest bands that it stops at or snaps shut past,
// a proportion of its range), and draws its own handle.
//
// Initialisation is lazy: the open event and every public operation run it once. Positions
// are whole pixels in window coordinates; values computed as reals become pixels by
// dropping the fraction toward zero, clamped to the integer range (a NaN or infinite value
// stays where it was). A proportion range of no width reads as proportion 0.
//
// Attached controls are held through guarded pointers: an entry whose control was closed is
// dropped the next time the list is walked. Warnings for the window's programmer (attaching
// twice, a control that is not attached, positioning with nothing attached) show only while
// showWarningsDialogs is true.
#include "framework/ui/Controls.h"
#include "framework/ui/Event.h"

#include <QColor>
#include <QPointer>
#include <QVariant>

#include <array>
#include <vector>

namespace gradebook {

class CanvasSmartSplitterDebugger;

class SmartSplitter : public fw::ui::Canvas {
    Q_OBJECT
public:
    explicit SmartSplitter(fw::ui::Window *window);
    ~SmartSplitter() override;

    // ---- layout options (before the bar opens; 0 for a limit means not given) ----------------
    int MinLimit = 0;
    int MaxLimit = 0;
    int MinLimitOffset = 0;
    int MaxLimitOffset = 0;
    bool StopAtMinOffset = false;
    bool StopAtMaxOffset = false;
    bool StayProportional = false;
    bool DisableLiveDrag = false;
    bool doNotAttachEmbeddedControls = false;
    bool showWarningsDialogs = false;
    bool handleDimple = false;
    bool handleLarge = false;
    int handleCount = 0;
    int HandleType = 0;
    bool SwapOrientation = false;

    // ---- operations ------------------------------------------------------------------------
    void attach(fw::ui::Control *control);
    void attachNearbyControls();
    void behave();
    void moveDistance(int distance, bool forced);
    int position();
    double proportion();
    void resetPosition();
    void setAttachedControlMinSizeVisible(fw::ui::Control *control, int size);
    void setAttachedControlNormallyVisible(fw::ui::Control *control, bool visible);
    void setAttachedControlShouldCenter(fw::ui::Control *control, bool center);
    void setAttachedControlShouldMove(fw::ui::Control *control, bool move);
    void setAttachedControlShouldResize(fw::ui::Control *control, bool resize);
    void setConceal(bool conceal);
    void setDebug(bool on);
    void setHandleType(int type);
    void setMaxAttachedControl(fw::ui::Control *control, bool onlyIfFurther);
    void setMinAttachedControl(fw::ui::Control *control, bool onlyIfFurther);
    void setMaxLimit(int limit);
    void setMaxLimitOffset(int offset);
    void setMaxLimitOffset(fw::ui::Control *control);
    void setMinLimit(int limit);
    void setMinLimitOffset(int offset);
    void setMinLimitOffset(fw::ui::Control *control);
    void setPosition(int target);
    // A double (or an integer 0 or 1; with warnings on, other kinds are refused).
    void setProportion(const QVariant &value);
    void unAttach(fw::ui::Control *control, bool quiet);
    void unAttachAllControls();

    // ---- what the tests and the overlay read --------------------------------------------------
    bool isVertical() const { return isVertical_; }
    bool initialized() const { return initializedSmartSplitter; }
    bool atMinLimit() const { return atMinLimit_; }
    bool atMaxLimit() const { return atMaxLimit_; }
    int proportionMin() const { return proportionMin_; }
    int proportionMax() const { return proportionMax_; }
    bool concealed() const { return conceal_; }
    bool debugOn() const { return debug_; }
    bool backgroundDark() const { return backgroundDark_; }
    fw::ui::Control *minAttachedControl() const { return minAttached_; }
    fw::ui::Control *maxAttachedControl() const { return maxAttached_; }
    // The attached controls (closed ones dropped first) and an entry's flags by control.
    std::vector<fw::ui::Control *> attachedControls();
    struct Entry {
        QPointer<fw::ui::Control> control;
        bool behind = false;
        int minSizeVisible = 2;
        bool normallyVisible = true;
        bool shouldCenter = false;
        bool shouldMove = false;
        bool shouldResize = false;
        int size = 0;
    };
    const Entry *entry(fw::ui::Control *control) const;
    QColor colorLight, colorLightDisabled, colorMedium, colorMediumDisabled, colorDark, colorDarkDisabled;
    bool mouseDownTriggered() const { return mouseDownTriggered_; }

    // Moved (distance) after the bar and its controls have moved; the other events are the
    // canvas's own (Open, Close, MouseDown, MouseDrag, MouseEnter, MouseUp, Paint), raised after
    // the bar's own handling.
    fw::ui::Event<void(int distance)> Moved;

    // The canvas events, handled by the bar (public so that a test can press and drag).
    void open() override;
    void close() override;
    bool mouseDown(int x, int y) override;
    void mouseDrag(int x, int y) override;
    void mouseUp(int x, int y) override;
    void mouseEnter() override;
    void paint(fw::ui::Graphics &g) override;

private:
    void initializeSmartSplitter();
    void assignLimits();
    void assignCursor();
    void adjustAttachedControls(int distance, bool forced);
    void drawHandle(fw::ui::Graphics &g);
    void drawBar(fw::ui::Graphics &g, int x, int y);
    void drawDimple(fw::ui::Graphics &g, int x, int y);
    void refreshDebugCanvas(bool clear);
    bool controlCommonlyHasEmbeddedControls(fw::ui::Control *c) const;
    int suggestMinSizeControlShouldBeVisible(fw::ui::Control *c) const;
    int suggestOffsetSizeForControl(fw::ui::Control *c) const;
    bool suggestWhetherControlShouldResize(fw::ui::Control *c) const;
    void warningForControlNotAttached(fw::ui::Control *c, const QString &method);
    bool warningIfNonAttached(const QString &method);
    void warn(const QString &text);
    void pruneClosed();
    Entry *find(fw::ui::Control *c);
    int windowExtent() const;
    int thickness() const { return isVertical_ ? width() : height(); }
    int nearEdge(const fw::ui::Control *c) const { return isVertical_ ? c->left() : c->top(); }
    int farEdge(const fw::ui::Control *c) const { return isVertical_ ? c->left() + c->width() : c->top() + c->height(); }
    bool looksActive() const;

    bool initializedSmartSplitter = false;
    bool initializingSmartSplitter = false;
    bool isVertical_ = false;
    bool minLimitPropSet = false, maxLimitPropSet = false;
    bool minLimitOffsetPropSet = false, maxLimitOffsetPropSet = false;
    QPointer<fw::ui::Control> minAttached_, maxAttached_;
    bool atMinLimit_ = false, atMaxLimit_ = false;
    int proportionMin_ = 0, proportionMax_ = 0;
    double proportionValue = 0, proportionAtOpen = 0;
    int positionAtOpen = 0, windowSizeAtOpen = 0, windowSizeLast = 0;
    bool conceal_ = false;
    bool backgroundDark_ = false;
    bool debug_ = false;
    QPointer<CanvasSmartSplitterDebugger> debugCanvas;
    bool mouseDownTriggered_ = false;
    int mouseDownX = 0, mouseDownY = 0, positionAtMouseDown = 0;
    std::vector<Entry> entries_;
    std::array<std::array<double, 6>, 6> dimplePixelValue{}, dimplePixelValueDisabled{};
};

// Pixels from a real: the fraction dropped toward zero, clamped to the integer range; a NaN
// or infinite value gives the fallback.
int toPixels(double value, int fallback);

} // namespace gradebook
