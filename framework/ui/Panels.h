#pragma once
// Controls that group or frame others: the page panel (numbered pages, one shown at a time),
// the up-down arrows of a number entry, the bevel button (a caption or icon button with a
// pressed state), the line, and the plain and rounded rectangles that frame a group.
#include "framework/ui/Control.h"
#include "framework/ui/Event.h"
#include "framework/ui/Picture.h"

class QPainter;
class QRect;

class QTabBar;
class QGroupBox;

namespace fw::ui {

// A container of numbered pages (from 0); a control put on one of its pages
// (Control::setContainer(panel, page)) is on screen only while that page is current and
// the panel is shown.
class PagePanel : public Control {
    Q_OBJECT
public:
    explicit PagePanel(Window *window);
    int panelCount() const { return panelCount_; }
    void setPanelCount(int n);
    int value() const { return value_; }
    // Selects a page; raises Change when it differs. Values outside the pages are ignored.
    void setValue(int page);

    Event<void()> Change;

protected:
    bool showsMember(const Control &member) const override;

private:
    int panelCount_ = 1;
    int value_ = 0;
};

// A tab panel: a page panel with a row of tabs along its top, one per page, each with its
// caption. The tabs use a small font and are all in view (no scroll arrows, no shortened
// captions). Choosing a tab, or setting the value by code, raises Change when the page changes.
class TabPanel : public Control {
    Q_OBJECT
public:
    explicit TabPanel(Window *window);
    int panelCount() const;
    // Adds a page with its tab caption.
    void appendPanel(const QString &caption);
    QString caption(int page) const;
    int value() const { return value_; }
    void setValue(int page);
    QTabBar *tabBar() const { return tabs_; }

    Event<void()> Change;

protected:
    bool showsMember(const Control &member) const override;

private:
    QTabBar *tabs_;
    int value_ = 0;
};

// A framed box with a caption along its top edge that groups the controls put in it
// (Control::setContainer(box)): they stay in window coordinates and show while the box shows.
// Create the box before its members so that it lies beneath them.
class GroupBox : public Control {
    Q_OBJECT
public:
    explicit GroupBox(Window *window);
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    // The controls put in the box, in the order they were put there (closed ones left out).
    std::vector<Control *> members() const;

private:
    QString caption_;
};

// Two small arrow buttons, one above the other; clicks raise Up or Down.
class UpDownArrows : public Control {
    Q_OBJECT
public:
    explicit UpDownArrows(Window *window);
    Event<void()> Up;
    Event<void()> Down;
    // Clicks made by code.
    void pushUp() { if (enabled()) Up(); }
    void pushDown() { if (enabled()) Down(); }
};

// A button with a caption and/or an icon and a pressed-in state (value).
class BevelButton : public Control {
    Q_OBJECT
public:
    explicit BevelButton(Window *window);
    QString caption() const { return caption_; }
    void setCaption(const QString &c);
    bool value() const { return value_; }
    void setValue(bool v);
    void setIcon(const Picture &p);
    Picture icon() const { return icon_; }
    // A click made by code: raises Action when the button is enabled.
    void push();

    Event<void()> Action;

    void open() override;

private:
    QString caption_;
    bool value_ = false;
    Picture icon_;
};

// A straight line between two points in window coordinates.
class Line : public Control {
    Q_OBJECT
public:
    explicit Line(Window *window);
    int x1() const { return x1_; }
    int y1() const { return y1_; }
    int x2() const { return x2_; }
    int y2() const { return y2_; }
    void setPoints(int x1, int y1, int x2, int y2);
    QColor borderColor() const { return color_; }
    void setBorderColor(const QColor &c);
    int borderWidth() const { return lineWidth_; }
    void setBorderWidth(int w);

private:
    friend class LineWidget;
    void place();
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    QColor color_ = Qt::black;
    int lineWidth_ = 1;
};

// A filled rectangle with a border (top-left and bottom-right edges each in their own colour,
// a width of 0 draws none). Controls may lie inside it (Control::setContainer). MouseWheel
// reports the wheel over it in rows (down positive); a disabled rectangle gets none.
class Rectangle : public Control {
    Q_OBJECT
public:
    explicit Rectangle(Window *window);
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor &c);
    QColor borderColor() const { return topLeft_; }
    // Both edges in one colour.
    void setBorderColor(const QColor &c);
    QColor topLeftColor() const { return topLeft_; }
    void setTopLeftColor(const QColor &c);
    QColor bottomRightColor() const { return bottomRight_; }
    void setBottomRightColor(const QColor &c);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int w);

    // x, y in the rectangle; deltas in rows. True takes the wheel.
    Event<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void paintFrame(QPainter &p, const QRect &r);

    QColor fill_ = Qt::white;
    QColor topLeft_ = Qt::black;
    QColor bottomRight_ = Qt::black;
    int borderWidth_ = 1;
};

// A rectangle with rounded corners (the corners' ovals ovalWidth x ovalHeight); one border
// colour.
class RoundRectangle : public Rectangle {
    Q_OBJECT
public:
    explicit RoundRectangle(Window *window);
    int ovalWidth() const { return ovalW_; }
    int ovalHeight() const { return ovalH_; }
    void setOval(int width, int height);

protected:
    void paintFrame(QPainter &p, const QRect &r) override;

private:
    int ovalW_ = 16, ovalH_ = 16;
};

} // namespace fw::ui
