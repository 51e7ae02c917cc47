/*
 * Puts a chart window on screen as a thin view over ChartWindowModel, and manages the set of such
 * windows. A user event is passed to the model, usually through after(), and sync() then copies
 * the model's state onto the controls, with m_syncing keeping the resulting change events from
 * going back in. Position and size travel the other way in the move, resize and deactivate
 * handlers. ChartWindows owns the windows, wires each model's callbacks to its window, and treats
 * the oldest open one as the shared window; comparison windows come after it.
 */
#include "instructor/resultwindows/winCharts.h"

#include "instructor/questions/modDemographic.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"
#include "instructor/ui/UIDeclares.h"

#include "common/ui/DialogUtils.h"
#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Screen.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace instructor::results {

namespace {

// Serves both as the window title and as the mark by which closeAll() recognises chart windows.
const QString kTitle = QLatin1String(ChartWindowModel::kTitle);

// The menu used when the services supply none. It returns the tag of the chosen item, or nullopt
// when the menu is dismissed. An item with the text "-" becomes a separator and takes no number,
// so the items on either side of it may be item0 and item1.
std::optional<QString> popUpAtPointer(const std::vector<ChartMenuItem> &items)
{
    fw::ui::PopupMenu menu;
    int n = 0;
    for (const ChartMenuItem &item : items) {
        if (item.text == QLatin1String("-")) {
            menu.appendSeparator();
            continue;
        }
        fw::ui::MenuItem *added = menu.append(QStringLiteral("item%1").arg(n++), item.text);
        // The enabled state comes from the model's item, so automatic enabling is turned off
        // before it is set.
        added->autoEnable = false;
        added->setEnabled(item.enabled);
        added->setChecked(item.checked);
        added->tag = fw::Variant(item.tag);
    }
    const QPoint at = fw::ui::pointerPosition();
    fw::ui::MenuItem *chosen = menu.popUp(nullptr, at.x(), at.y());
    if (!chosen)
        return std::nullopt;
    return chosen->tag.toText();
}

// Gives the model the usable part of each screen rather than its full area, so that windows are
// placed clear of the menu bar and the like.
std::vector<QRect> screenAreas()
{
    std::vector<QRect> out;
    for (int i = 0; i < fw::ui::screenCount(); ++i) {
        const fw::ui::ScreenInfo s = fw::ui::screen(i);
        out.emplace_back(s.availableLeft, s.availableTop, s.availableWidth, s.availableHeight);
    }
    return out;
}

} // namespace

// ---- the window --------------------------------------------------------------------------------

winCharts::winCharts(ChartWindows &host, ChartWindowModel::Environment environment)
    : fw::ui::Window(fw::ui::FrameKind::GlobalFloating, 600, 448)
    , model(host.context(), host.charts(), host.demographics(), std::move(environment))
    , m_host(host)
    , m_resizeQuiet(fw::Timer::Mode::Off, 150)
{
    setTitle(kTitle);
    setMinimumSize(450, 336);
    setMaximumSize(32000, 32000);
    setResizable(true);
    setCloseBox(true);
    setMinimizeBox(true);
    setZoomBox(false);

    // A button keeps its distance to the bottom edge and to one side: the right for the previous
    // and next buttons, the left for the others. The two groups thus move apart as the window
    // widens.
    const auto iconButton = [this](const char *name, int left, int top, bool lockRight) {
        auto *b = add<fw::ui::BevelButton>(QLatin1String(name), left, top, 24, 24);
        b->setLocks(!lockRight, false, lockRight, true);
        return b;
    };
    cvChart = add<fw::ui::Canvas>(QStringLiteral("cvChart"), 20, 36, 560, 286);
    cvChart->setLocks(true, true, true, false);
    cmdFilter = iconButton("cmdFilter", 20, 408, false);
    cmdCompare = iconButton("cmdCompare", 50, 408, false);
    cmdPrevious = iconButton("cmdPrevious", 527, 408, true);
    cmdNext = iconButton("cmdNext", 556, 408, true);
    // A hidden canvas placed outside the window. It is not for display: grabChart() uses it to
    // hold a picture.
    cvChart_Grab = add<fw::ui::Canvas>(QStringLiteral("cvChart_Grab"), -87, 1128, 560, 344);
    cvChart_Grab->setLocks(true, true, true, true);
    cvChart_Grab->setVisible(false);
    ScrollBart = add<fw::ui::ScrollBar>(QStringLiteral("ScrollBart"), 584, 29, 16, 286);
    ScrollBart->setLocks(false, true, true, true);
    ScrollBart->setMaximum(200);
    ScrollBart->setLineStep(20);
    ScrollBart->setPageStep(40);
    ScrollBart->setLiveScroll(false);
    ScrollBart->setVisible(false);
    cmdAnswers = iconButton("cmdAnswers", 110, 408, false);
    cvXaxicks = add<fw::ui::Canvas>(QStringLiteral("cvXaxicks"), 20, 331, 560, 30);
    cvXaxicks->setLocks(true, true, true, false);
    cmdT = iconButton("cmdT", 80, 408, false);
    cmdChartSetting = iconButton("cmdChartSetting", 140, 408, false);
    configurablefontdropdown = add<fw::ui::PopupMenuControl>(QStringLiteral("configurablefontdropdown"), 355, 411, 50, 20);
    for (int size = 6; size <= 14; ++size)
        configurablefontdropdown->addRow(QString::number(size));
    // Row 0 is size 6, so row 6 selects 12. The Change handler is not attached yet, so this choice
    // does not reach the model.
    configurablefontdropdown->setListIndex(6);
    configurablefontlabel = add<fw::ui::Label>(QStringLiteral("configurablefontlabel"), 355, 389, 50, 20);
    configurablefontlabel->setText(QStringLiteral("Font Size"));
    txtQuestionTitle = add<fw::ui::TextField>(QStringLiteral("txtQuestionTitle"), 20, 15, 560, 26);
    txtQuestionTitle->setLocks(true, true, true, false);
    txtQuestionTitle->setTextFont(QStringLiteral("Ariel"));
    txtQuestionTitle->setTextSize(18);
    txtQuestionTitle->setAlignment(fw::ui::TextAlign::Center);
    txtQuestionTitle->setReadOnly(true);
    txtQuestionTitle->setBackColor(QColor(255, 255, 255));
    txtQuestionTitle->setVisible(false);
    pwCollectingVotes = add<fw::ui::ProgressWheel>(QStringLiteral("pwCollectingVotes"), 188, 409, 16, 16);
    pwCollectingVotes->setLocks(true, false, false, true);
    pwCollectingVotes->setVisible(false);
    lblCollectingVotes = add<fw::ui::Label>(QStringLiteral("lblCollectingVotes"), 216, 408, 197, 20);
    lblCollectingVotes->setLocks(true, false, false, true);
    lblCollectingVotes->setText(QStringLiteral("Collecting Votes"));
    lblCollectingVotes->setVisible(false);

    // Handlers are attached once the controls have their starting values, so that setting up does
    // not run model actions.
    cvChart->Paint = [this](fw::ui::Graphics &g) { cvChart_Paint(g); };
    cvChart->MouseDown = [this](int x, int y) {
        // after() takes an action without a result, so the model's reply is carried out through
        // this variable. The controls are brought up to date before the click is reported as taken
        // or not.
        bool taken = false;
        after([&] { taken = model.cvChart_MouseDown(x, y); });
        return taken;
    };
    cvChart->MouseEnter = [this] { model.MouseEnter(); };
    cvChart->MouseExit = [this] { model.MouseExit(); };
    cvXaxicks->Paint = [this](fw::ui::Graphics &g) { cvXaxicks_Paint(g); };
    ScrollBart->ValueChanged.connect(this, &winCharts::ScrollBart_ValueChanged);
    cmdFilter->Action = [this] { after([this] { model.cmdFilter_Action(); }); };
    cmdCompare->Action = [this] { after([this] { model.cmdCompare_Action(); }); };
    cmdPrevious->Action = [this] { after([this] { model.cmdPrevious_Action(); }); };
    cmdNext->Action = [this] { after([this] { model.cmdNext_Action(); }); };
    cmdAnswers->Action = [this] { after([this] { model.cmdAnswers_Action(); }); };
    cmdT->Action = [this] { after([this] { model.cmdT_Action(); }); };
    cmdChartSetting->Action = [this] { after([this] { model.cmdChartSetting_Action(); }); };
    configurablefontdropdown->Change = [this] {
        // Changes made by sync() are not the user's. For a real choice the text is stored first,
        // because the model's handler takes no argument.
        if (m_syncing)
            return;
        model.fontChoice = configurablefontdropdown->text();
        after([this] { model.configurablefontdropdown_Change(); });
    };
    // The timer starts switched off; Resized() arms it.
    m_resizeQuiet.setAction([this] { after([this] { model.Resized(); }); });
    // The model has the last word: its frame, button states and visibility replace the starting
    // values given above.
    sync();
}

// The answer window's callbacks capture this window, so it must be closed before this one is gone.
// Closing may make m_correct let go of it through forgetAnswerWindow, after which it deletes
// itself.
winCharts::~winCharts()
{
    if (m_correct && !m_correct->isClosed())
        m_correct->close();
}

// The common path for user actions: the model changes first, then the controls follow. A handler
// that skips this leaves the screen behind the model until the next sync().
void winCharts::after(const std::function<void()> &action)
{
    action();
    sync();
}

// Draws a 24 by 24 icon from its name. The part before the first underscore selects the shape and
// the ending "_on" selects blue ink; any other ending gives grey. So "filter_on" is a blue funnel.
// An unknown shape, or an empty name, gives a fully transparent picture.
fw::ui::Picture winCharts::buttonPicture(const QString &name)
{
    const bool on = name.endsWith(QStringLiteral("_on"));
    const QString kind = name.section(QLatin1Char('_'), 0, 0);
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = on ? QColor(0x24, 0x5E, 0x9A) : QColor(0xB0, 0xB0, 0xB0);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    if (kind == QLatin1String("filter")) {
        QPainterPath funnel;
        funnel.moveTo(4, 5);
        funnel.lineTo(20, 5);
        funnel.lineTo(14, 13);
        funnel.lineTo(14, 19);
        funnel.lineTo(10, 21);
        funnel.lineTo(10, 13);
        funnel.closeSubpath();
        p.drawPath(funnel);
    } else if (kind == QLatin1String("compare")) {
        p.drawRect(3, 5, 9, 13);
        p.drawRect(12, 7, 9, 13);
    } else if (kind == QLatin1String("back") || kind == QLatin1String("next")) {
        const bool back = kind == QLatin1String("back");
        QPolygonF arrow;
        // One set of points serves both directions by swapping the x values: back has its tip at x
        // 8, next at x 16.
        arrow << QPointF(back ? 16 : 8, 5) << QPointF(back ? 8 : 16, 12) << QPointF(back ? 16 : 8, 19);
        p.drawPolyline(arrow);
    } else if (kind == QLatin1String("graph")) {
        p.setBrush(ink);
        p.drawRect(4, 13, 4, 7);
        p.drawRect(10, 7, 4, 13);
        p.drawRect(16, 10, 4, 10);
    } else if (kind == QLatin1String("answer")) {
        QPolygonF tick;
        tick << QPointF(4, 12) << QPointF(10, 18) << QPointF(20, 6);
        p.drawPolyline(tick);
    } else if (kind == QLatin1String("sig")) {
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1.2"));
    }
    // Painting must have ended before the image is handed on.
    p.end();
    return fw::ui::Picture(image);
}

// Copies the whole model state onto the controls and asks for a repaint of both canvases. It can
// be called at any time and as often as needed. Because the model's frame wins over the window's,
// a move or resize by the user must be written into the model first, or the next call would put
// the window back.
void winCharts::sync()
{
    m_syncing = true;
    const ChartWindowModel &m = model;
    // Bounds are set only when they differ, so an ordinary refresh does not move or resize the
    // window.
    if (left() != m.frame.left || top() != m.frame.top || width() != m.frame.width || height() != m.frame.height)
        setBounds(m.frame.left, m.frame.top, m.frame.width, m.frame.height);
    if (minWidth() != m.frame.minWidth || minHeight() != m.frame.minHeight)
        setMinimumSize(m.frame.minWidth, m.frame.minHeight);
    // Indexed by ChartWindowModel::Button, so the order here must match that enum. A new button
    // needs its place in both.
    fw::ui::BevelButton *const controls[ChartWindowModel::ButtonCount] = {cmdFilter, cmdCompare, cmdPrevious, cmdNext,
                                                                         cmdAnswers, cmdT, cmdChartSetting};
    for (int b = 0; b < ChartWindowModel::ButtonCount; ++b) {
        const ChartWindowModel::ButtonState &state = m.buttons[std::size_t(b)];
        controls[b]->setEnabled(state.enabled);
        // The name of the current icon is kept as a property on the button, so the icon is painted
        // anew only when the name changes.
        if (controls[b]->property("picture").toString() != state.picture) {
            controls[b]->setIcon(buttonPicture(state.picture));
            controls[b]->setProperty("picture", state.picture);
        }
        controls[b]->setHelpTag(m.hoverHint(ChartWindowModel::Button(b)));
    }
    const QRect g = m.cvChart.geometry;
    // The model's height can reach zero or less in a small window; the canvas keeps at least one
    // pixel.
    cvChart->setBounds(g.left(), g.top(), g.width(), std::max(1, g.height()));
    cvChart->setBackdrop(m.cvChart.backdrop ? fw::ui::Picture(*m.cvChart.backdrop) : fw::ui::Picture());
    const QRect t = m.txtQuestionTitle.geometry;
    txtQuestionTitle->setBounds(t.left(), t.top(), t.width(), t.height());
    if (txtQuestionTitle->text() != m.txtQuestionTitle.text)
        txtQuestionTitle->setText(m.txtQuestionTitle.text);
    txtQuestionTitle->setVisible(m.txtQuestionTitle.visible);
    ScrollBart->setVisible(m.scrollBarVisible);
    ScrollBart->setEnabled(m.scrollBarEnabled);
    // The maximum is set before the value, so that a new value is measured against the new range
    // and not the old one.
    ScrollBart->setMaximum(std::max(0, m.scrollBarMaximum));
    ScrollBart->setBounds(m.scrollBarLeft, m.scrollBarTop, 16, std::max(1, m.scrollBarHeight));
    if (ScrollBart->value() != m.scrollBarValue)
        ScrollBart->setValue(m.scrollBarValue);
    // The axis strip takes its left edge and width from the chart canvas, which keeps the axis
    // labels under their bars.
    cvXaxicks->setBounds(g.left(), m.axisStripTop, g.width(), m.axisStripHeight);
    cvXaxicks->setVisible(m.axisStripVisible);
    configurablefontdropdown->setVisible(m.fontChooserVisible);
    configurablefontlabel->setVisible(m.fontChooserVisible);
    pwCollectingVotes->setVisible(m.collectingVotes);
    lblCollectingVotes->setVisible(m.collectingVotes);
    cvChart->invalidate();
    cvXaxicks->invalidate();
    m_syncing = false;
}

// Returns the picture now on the chart canvas, or a null image when there is none. It is copied to
// the hidden canvas first, because the sync() that follows sets the chart canvas again from the
// model.
QImage winCharts::grabChart()
{
    cvChart_Grab->setBackdrop(cvChart->backdrop());
    model.checkCommandButtons();
    sync();
    const fw::ui::Picture picture = cvChart_Grab->backdrop();
    return picture ? picture.image() : QImage();
}

void winCharts::setCollectingVotes(bool collecting)
{
    model.collectingVotes = collecting;
    sync();
    refresh();
}

// The canvas shows a finished chart as its backdrop, so there is something to draw here only when
// it has none: a placeholder text, centred across. On a canvas 560 wide, a text of 100 starts at
// 230. Nothing is drawn while the model is resizing or handling a button.
void winCharts::cvChart_Paint(fw::ui::Graphics &g)
{
    if (model.resizing || model.buttoning || cvChart->backdrop())
        return;
    g.setForeColor(QColor(0, 0, 0));
    g.setTextFont(QStringLiteral("Ariel"));
    g.setTextSize(14);
    const QString text = model.placeholderText();
    g.drawString(text, cvChart->width() / 2 - g.stringWidth(text) / 2, cvChart->height() / 2);
    // The axis strip and scroll bar are hidden in the model too, or the next sync() would bring
    // them back. The controls are set directly because calling sync() here would invalidate this
    // canvas while it is painting.
    model.axisStripVisible = false;
    model.scrollBarVisible = false;
    cvXaxicks->setVisible(false);
    ScrollBart->setVisible(false);
}

// Draws the whole chart picture, shifted by the offset the model gives, so that just the part with
// the axis falls inside the strip.
void winCharts::cvXaxicks_Paint(fw::ui::Graphics &g)
{
    if (!model.chartpicture || cvXaxicks->backdrop())
        return;
    g.drawImage(*model.chartpicture, 0, model.axisStripPictureTop(), model.chartpicture->width(),
                model.chartpicture->height());
}

// Keeps the new value in the model, so that sync() leaves the bar where the user put it, then
// shows the matching part of the picture. With a value of 40 the picture is drawn at -40, which
// brings its row 40 to the top of the canvas. Changes made by sync() or during a resize are
// ignored.
void winCharts::ScrollBart_ValueChanged()
{
    if (m_syncing || model.resizing)
        return;
    model.scrollBarValue = ScrollBart->value();
    if (!model.chartpicture)
        return;
    // The chart picture moved up by the bar's value; the strip below keeps the axis.
    QImage shown(cvChart->width(), std::max(1, cvChart->height()), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    QPainter p(&shown);
    p.drawImage(0, -model.scrollBarValue, *model.chartpicture);
    p.end();
    cvChart->setBackdrop(fw::ui::Picture(shown));
}

// Opens the correct-answer window for a poll and gives it callbacks into this window, so it needs
// to know nothing of winCharts itself. The callbacks hold this window's address, which is why the
// destructor closes the answer window.
void winCharts::openCorrectAnswer(int pollIndex)
{
    ChartWindowLink link;
    link.bounds = [this] { return QRect(left(), top(), width(), height()); };
    link.setAnswerOpen = [this](bool open) { model.blnAnswerOpen = open; };
    link.forgetAnswerWindow = [this] {
        // Let go once the window's own close has returned.
        if (winCorrectAnswer *w = m_correct.release())
            w->setDeleteWhenClosed(true);
    };
    link.redrawChart = [this] {
        // A chart split by a demographic question must be redrawn as that split; drawPoll would
        // show the plain poll instead.
        if (model.iDemoIndex >= 0)
            model.doSlice(model.iDemoIndex);
        else
            model.drawPoll(model.iHistogramPollIndex);
        sync();
    };
    link.setBringToFront = m_host.services().setBringToFront;
    InstructorContext &context = m_host.context();
    m_correct = fw::ui::Window::create<winCorrectAnswer>(context, link, [&context] { return context.IsOldBase(); },
                                                         AggregationEnvironment::of(context));
    // The answers are filled in before the window appears.
    m_correct->ShowAnswers(pollIndex);
    m_correct->show();
}

// Runs from build(), after the model's callbacks are in place. sync() applies the frame that the
// model has chosen before the window is made floating and given its level.
void winCharts::Open()
{
    model.Open();
    sync();
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

void winCharts::Close()
{
    model.Close();
}

void winCharts::Activate()
{
    model.Activate();
}

// Position is saved before the model is told, so the model works with where the window really is.
void winCharts::Deactivate()
{
    model.frame.left = left();
    model.frame.top = top();
    model.Deactivate();
}

// Moves caused by sync() already come from the model and are ignored. A move by the user is
// recorded, or the next sync() would undo it.
void winCharts::Moved()
{
    if (m_syncing)
        return;
    model.frame.left = left();
    model.frame.top = top();
    model.visible = visible();
    model.Moved();
}

// Each step of a resize goes to model.Resizing() and restarts the single-shot timer. Once no step
// has come for the timer's period, model.Resized() runs once, so the work for the final size is
// not repeated throughout a drag.
void winCharts::Resized()
{
    if (m_syncing)
        return;
    model.frame.width = width();
    model.frame.height = height();
    model.Resizing();
    m_resizeQuiet.setMode(fw::Timer::Mode::Single);
    m_resizeQuiet.reset();
}

// ---- the program's chart windows ----------------------------------------------------------------

ChartWindows::ChartWindows(InstructorContext &context, ModCharts &charts, modDemographic *demographics,
                           Services services)
    : m_context(context)
    , m_charts(charts)
    , m_demographics(demographics)
    , m_services(std::move(services))
{
}

// With empty services, build() falls back to the menu at the pointer and to a plain message box.
ChartWindows::ChartWindows(InstructorContext &context, ModCharts &charts, modDemographic *demographics)
    : ChartWindows(context, charts, demographics, Services())
{
}

// The windows refer back to this object through m_host and their callbacks, so they are closed
// while it still exists.
ChartWindows::~ChartWindows()
{
    for (auto &w : m_windows)
        if (w && !w->isClosed())
            w->close();
}

// Destroys windows that have been closed. This happens on the next query rather than at closing,
// so a window is not destroyed inside its own close. Pointers handed out earlier may dangle
// afterwards, so callers should not keep them across calls.
void ChartWindows::prune() const
{
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [](const std::unique_ptr<class winCharts> &w) { return !w || w->isClosed(); }),
                    m_windows.end());
}

std::vector<winCharts *> ChartWindows::windows() const
{
    prune();
    std::vector<class winCharts *> out;
    for (const auto &w : m_windows)
        out.push_back(w.get());
    return out;
}

// The shared window is the oldest one still open. If it is closed while a comparison window
// remains, that one takes over the role.
winCharts *ChartWindows::existing() const
{
    prune();
    return m_windows.empty() ? nullptr : m_windows.front().get();
}

// Looks at the shared window alone; a visible comparison window behind a hidden first one does not
// count.
bool ChartWindows::isShown() const
{
    const class winCharts *w = existing();
    return w && w->visible();
}

// Makes a window in two steps. Services that do not depend on the window go into the environment
// before construction; callbacks that need its pointer are added to the model's environment
// afterwards. Capturing the raw pointer works because the model is part of that window, and the
// window stays at its address when the vector grows.
winCharts &ChartWindows::build()
{
    ChartWindowModel::Environment env;
    env.setting = m_services.setting;
    env.saveSetting = m_services.saveSetting;
    env.screens = screenAreas;
    env.commandBarLeft = m_services.commandBarLeft;
    env.setBringToFront = m_services.setBringToFront;
    env.popupMenu = m_services.popupMenu ? m_services.popupMenu : popUpAtPointer;
    env.showingQuestionInformation = m_services.showingQuestionInformation;
    env.questionAnswers = m_services.questionAnswers;
    env.releaseSurveyQuestion = m_services.releaseSurveyQuestion;
    env.adoptStoppedPoll = m_services.adoptStoppedPoll;
    env.winChartsisOpen = m_services.winChartsisOpen;
    env.blnChartIsUpdating = m_services.blnChartIsUpdating;
    env.blnCheckedChart = m_services.blnCheckedChart;
    auto window = std::make_unique<class winCharts>(*this, std::move(env));
    class winCharts *w = window.get();
    ChartWindowModel::Environment &e = w->model.environment();
    e.refuse = [this, w](const QString &explanation) {
        if (m_services.refuse)
            m_services.refuse(explanation, w);
        else
            DialogUtils::ShowMessage(QString(), QStringLiteral("Vottle"), w, explanation);
    };
    e.openCorrectAnswer = [w](int pollIndex) { w->openCorrectAnswer(pollIndex); };
    e.hasCorrectAnswer = [w] { return w->wincorrectthis() != nullptr; };
    e.showCorrectAnswerAgain = [w] {
        if (winCorrectAnswer *c = w->wincorrectthis())
            c->showModal();
    };
    e.closeCorrectAnswer = [w] {
        if (winCorrectAnswer *c = w->wincorrectthis())
            c->close();
    };
    // Pressing Compare comes back here and adds a window to the list while the first window's
    // button action is still running.
    e.compare = [this](int pollIndex, int left, int top) { compare(pollIndex, left, top); };
    e.show = [w] { w->show(); };
    e.focus = [w] { w->activate(); };
    e.repaint = [w] { w->refresh(false); };
    // Listed before it is opened, so that a query made during opening finds this window instead of
    // building another.
    m_windows.push_back(std::move(window));
    w->open();
    return *w;
}

winCharts &ChartWindows::accessor()
{
    if (class winCharts *w = existing())
        return *w;
    return build();
}

// Brings up the shared window, building it if needed. The model is marked visible before it draws
// the poll.
void ChartWindows::show(int pollIndex)
{
    class winCharts &w = accessor();
    w.model.visible = true;
    w.show();
    w.model.drawPoll(pollIndex);
    w.sync();
}

// Updates a chart that already exists; unlike show() and snapshot(), it does not create a window.
void ChartWindows::draw(int pollIndex)
{
    if (class winCharts *w = existing()) {
        w->model.drawPoll(pollIndex);
        w->sync();
    }
}

// Returns the poll's chart as an image without showing the window, though one is built if there is
// none. If the window already displays this poll split by a demographic question, the split is
// kept; otherwise the plain poll is drawn, and the window stays on it.
QImage ChartWindows::snapshot(int pollIndex)
{
    class winCharts &w = accessor();
    if (w.model.iHistogramPollIndex == pollIndex && w.model.iDemoIndex >= 0)
        w.model.doSlice(w.model.iDemoIndex);
    else
        w.model.drawPoll(pollIndex);
    w.sync();
    return w.grabChart();
}

// Always builds another window, even when the shared one is free. The position is written into the
// model's frame after the model has set itself up, and sync() moves the window there.
winCharts &ChartWindows::compare(int pollIndex, int left, int top)
{
    class winCharts &w = build();
    w.model.SetCurrentID(pollIndex);
    w.model.ShowWithoutButtons();
    w.model.frame.top = top;
    w.model.frame.left = left;
    w.sync();
    return w;
}

// Needs no ChartWindows object: it finds windows by their title, whichever object owns them. It
// walks a copy of the window list, since closing may change the original. Owners drop the closed
// windows at their next prune().
void ChartWindows::closeAll()
{
    const std::vector<fw::ui::Window *> all = fw::ui::Window::windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->title() == kTitle && !(*it)->isClosed())
            (*it)->close();
}

} // namespace instructor::results
