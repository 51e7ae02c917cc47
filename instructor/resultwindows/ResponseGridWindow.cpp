/*
 * Shows the cells of a ResponseGrid in a floating window and gives the program one shared instance
 * of it. Votes, clears and page clicks go to the ResponseGrid first; showState then copies its
 * visibility flags and page text to the controls and repaints the cells. Placement runs the other
 * way: load_win reads the stored bounds on opening, and Moved and Resized write them back unless
 * the flags moving or bOpening say that the window is still being set up. ResponseGridHost creates
 * the window on demand and connects it to the InstructorContext.
 */
#include "instructor/resultwindows/ResponseGridWindow.h"

#include "instructor/ui/UIDeclares.h"

#include "instructor/session/Lecture.h"

#include "common/base/Preferences.h"
#include "common/ui/Resources.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"

#include <QPainter>

namespace instructor::results {

// ---- the cells -----------------------------------------------------------------------------------

GridCanvas::GridCanvas(fw::ui::Window *window)
    : fw::ui::Canvas(window)
{
}

// Draws in layers: white ground, cell colours with their text, then the lines on top, so that a
// coloured cell can't cover the grid lines. Without a grid the ground and the lines are still
// drawn.
void GridCanvas::paint(fw::ui::Graphics &g)
{
    g.setForeColor(QColor(255, 255, 255));
    g.fillRect(0, 0, width(), height());
    const double columnWidth = width() / double(ResponseGrid::cols);
    if (grid) {
        g.setTextSize(16);
        for (size_t r = 0; r < grid->list.size(); ++r) {
            const int top = int(r) * kRowHeight;
            for (int c = 0; c < ResponseGrid::cols; ++c) {
                // Both edges come from the same product, so neighbouring cells meet without gaps
                // even when the width doesn't divide by five. At width 702 a column is 140.4 wide:
                // cell 1 runs from 140 to 280 and cell 2 starts at 280.
                const int left = int(c * columnWidth);
                const int right = int((c + 1) * columnWidth);
                // A cell without a colour of its own stays on the white ground.
                if (const auto colour = grid->cellBackground(int(r), c)) {
                    g.setForeColor(*colour);
                    g.fillRect(left, top, right - left, kRowHeight);
                }
                g.setForeColor(QColor(0, 0, 0));
                g.drawString(grid->list[r][size_t(c)].text, left + 4, top + 19);
            }
        }
    }
    // Thin dotted rows, thin solid columns, a border.
    g.paint([&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
        for (int y = kRowHeight; y < height(); y += kRowHeight)
            p.drawLine(0, y, width(), y);
        p.setPen(QPen(QColor(170, 170, 170), 1, Qt::SolidLine));
        for (int c = 1; c < ResponseGrid::cols; ++c)
            p.drawLine(int(c * columnWidth), 0, int(c * columnWidth), height());
        p.setPen(QColor(120, 120, 120));
        // One less than the size, because a QPainter outline one pixel wide reaches a pixel past
        // the given width and height; at full size the right and bottom edges would fall outside
        // the canvas.
        p.drawRect(0, 0, width() - 1, height() - 1);
    });
}

// ---- the window ----------------------------------------------------------------------------------

frmGrid::frmGrid(ResponseGrid::Services services, std::function<QString(const QString &, const QString &)> setting,
                 std::function<void(bool)> showingGrid, bool secondScreen,
                 std::function<void(const QString &, int)> saveSetting)
    : fw::ui::Window(fw::ui::FrameKind::GlobalFloating, 742, 336)
    , grid(std::move(services))
    , m_setting(std::move(setting))
    , m_showingGrid(std::move(showingGrid))
    , m_secondScreen(secondScreen)
    , m_saveSetting(std::move(saveSetting))
{
    setTitle(QStringLiteral("Response Grid"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setResizable(true);
    setCloseBox(true);
    setMinimizeBox(false);
    setZoomBox(false);

    lstVotes = add<GridCanvas>(QStringLiteral("lstVotes"), 20, 14, 702, 264);
    lstVotes->setLocks(true, true, true, true);
    lstVotes->grid = &grid;
    // Returning true marks the click as handled.
    lstVotes->MouseDown = [](int, int) { return true; }; // every click is taken; nothing is selected
    btnPrevious = add<fw::ui::PushButton>(QStringLiteral("btnPrevious"), 618, 292, 24, 24);
    btnPrevious->setCaption(QStringLiteral("<"));
    btnPrevious->setLocks(true, false, false, true);
    txtPage = add<fw::ui::Label>(QStringLiteral("txtPage"), 646, 295, 49, 20);
    txtPage->setAlignment(fw::ui::TextAlign::Center);
    txtPage->setTextSize(14);
    txtPage->setText(QStringLiteral("1 of 2"));
    txtPage->setLocks(true, false, false, true);
    btnNext = add<fw::ui::PushButton>(QStringLiteral("btnNext"), 698, 292, 24, 24);
    btnNext->setCaption(QStringLiteral(">"));
    btnNext->setLocks(true, false, false, true);
    static const int swatchLeft[] = {20, 88, 156, 224, 296};
    static const int labelLeft[] = {51, 119, 187, 255, 326};
    // One legend entry per answer: k = 0 gives the letter A, the swatch "canvasa" at 20 and the
    // label "lblA" at 51. Positions come from the two tables above, so a further answer needs both
    // tables and both member arrays extended.
    for (int k = 0; k < 5; ++k) {
        const QString letter(QChar(char16_t(u'A' + k)));
        fw::ui::Canvas *swatch = add<fw::ui::Canvas>(QStringLiteral("canvas") + letter.toLower(), swatchLeft[k], 292, 24, 24);
        swatch->setLocks(true, false, false, true);
        // The letter is captured by value because the loop variable is gone when the swatch
        // paints. The colour is looked up at each painting, not stored here.
        swatch->Paint = [this, letter](fw::ui::Graphics &g) {
            g.setForeColor(grid.colorForVote(letter));
            g.fillRect(0, 0, 24, 24);
            g.setForeColor(QColor(0, 0, 0));
            g.drawRect(0, 0, 24, 24);
        };
        swatches[size_t(k)] = swatch;
        fw::ui::Label *label = add<fw::ui::Label>(QStringLiteral("lbl") + letter, labelLeft[k], 294, 30, 20);
        label->setTextSize(14);
        label->setText(QStringLiteral("= ") + letter);
        label->setLocks(true, false, false, true);
        legendLabels[size_t(k)] = label;
    }
    txtProcessing = add<fw::ui::Label>(QStringLiteral("txtProcessing"), 395, 286, 250, 39);
    txtProcessing->setMultiline(true);
    txtProcessing->setText(ResponseGrid::kProcessingText);
    txtProcessing->setVisible(false);

    btnPrevious->Action.connect(this, &frmGrid::btnPrevious_Action);
    btnNext->Action.connect(this, &frmGrid::btnNext_Action);
    // Replaces the starting texts and visibility set above with the grid's own state.
    showState();
}

void frmGrid::save(const QString &key, int value)
{
    if (m_saveSetting)
        m_saveSetting(key, value);
}

// Places the window from the stored settings and empties the cell list. The flag moving stays set
// throughout, so that the bounds set here aren't written back by Moved and Resized as if the user
// had chosen them.
void frmGrid::load_win()
{
    moving = true;
    const fw::ui::ScreenInfo main = fw::ui::screen(0);
    auto number = [this](const QString &key, int fallback) {
        const QString text = m_setting ? m_setting(key, QString()) : QString();
        return text.trimmed().isEmpty() ? fallback : fw::toInt32(fw::val(text));
    };
    int left = number(QStringLiteral("GridLeft"), main.availableWidth - width() - 40);
    const int top = number(QStringLiteral("GridTop"), main.availableHeight - height() - 40);
    // With 1920 available and a width of 742, a stored left of 1500 becomes 1178, flush with the
    // right edge, and a stored left of -10 becomes 589, the centre. The corrected value is stored
    // at once, since Moved saves nothing during loading. On a second screen such positions are
    // legitimate and are kept.
    if (!m_secondScreen) {
        if (left > main.availableWidth - width()) {
            left = main.availableWidth - width();
            save(QStringLiteral("GridLeft"), left);
        } else if (left < 0) {
            left = (main.availableWidth - width()) / 2;
            save(QStringLiteral("GridLeft"), left);
        }
    }
    const int w = number(QStringLiteral("GridWidth"), width());
    const int h = number(QStringLiteral("GridHeight"), height());
    setBounds(left, top, w, h);
    // Done after setBounds, because the list may have changed size with the window. At the design
    // size the left is 20 + 351 - 125 = 246, which centres the message across the list; its top
    // edge sits at half the list's height.
    txtProcessing->setLeft(lstVotes->left() + lstVotes->width() / 2 - txtProcessing->width() / 2);
    txtProcessing->setTop(lstVotes->top() + lstVotes->height() / 2);
    if (m_showingGrid)
        m_showingGrid(true);
    grid.list.clear();
    refresh(true);
    moving = false;
}

// bOpening also covers the steps after load_win, when moving is already false, so a resize caused
// by floating or levelling isn't stored. RefreshUI must come before showState, which copies the
// state it leaves.
void frmGrid::Open()
{
    bOpening = true;
    load_win();
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
    grid.RefreshUI();
    showState();
    bOpening = false;
}

void frmGrid::Moved()
{
    if (moving)
        return;
    save(QStringLiteral("GridTop"), top());
    save(QStringLiteral("GridLeft"), left());
}

void frmGrid::Resized()
{
    if (moving || bOpening)
        return;
    save(QStringLiteral("GridWidth"), width());
    save(QStringLiteral("GridHeight"), height());
}

void frmGrid::Close()
{
    if (m_showingGrid)
        m_showingGrid(false);
}

// Copies state in one direction, from the grid to the controls. Call it after each change to the
// grid, or the window keeps showing the old page and flags.
void frmGrid::showState()
{
    lstVotes->setVisible(grid.listVisible);
    txtProcessing->setVisible(grid.processingVisible);
    for (fw::ui::Canvas *swatch : swatches)
        swatch->setVisible(grid.legendVisible);
    for (fw::ui::Label *label : legendLabels)
        label->setVisible(grid.legendVisible);
    btnPrevious->setVisible(grid.previousVisible);
    btnNext->setVisible(grid.nextVisible);
    txtPage->setVisible(grid.pageLabelVisible);
    txtPage->setText(grid.pageText());
    // The constructor calls this method too, so the window's own visibility is left alone until it
    // has been opened. The comparison avoids needless show and hide calls.
    if (isOpened() && visible() != grid.windowVisible)
        setVisible(grid.windowVisible);
    // Cell contents can change while every flag stays the same, so the repaint is asked for
    // unconditionally.
    lstVotes->invalidate();
}

void frmGrid::recordVote(const QString &vote, const QString &remote)
{
    grid.recordVote(vote, remote);
    showState();
}

void frmGrid::recordVote(int choice, const QString &remote)
{
    grid.recordVote(choice, remote);
    showState();
}

void frmGrid::clearVotes()
{
    grid.clearVotes();
    showState();
}

void frmGrid::resetAfterSave()
{
    grid.resetAfterSave();
    showState();
}

void frmGrid::btnPrevious_Action()
{
    grid.btnPrevious_Action();
    showState();
}

void frmGrid::btnNext_Action()
{
    grid.btnNext_Action();
    showState();
}

} // namespace instructor::results

// ---- the program's grid ------------------------------------------------------------------------

namespace instructor::results {

ResponseGridHost::ResponseGridHost(InstructorContext &context)
    : m_context(context)
{
}

// A missing setting reads as "False". Other texts count as on, so "1" turns the grid on just as
// "True" does.
bool ResponseGridHost::showGrid() const
{
    return !fw::equals(m_context.settingText(QStringLiteral("ShowGrid"), QStringLiteral("False")), QStringLiteral("False"));
}

// Returns the open window or builds a new one. A new window starts with a fresh ResponseGrid, so
// votes held by a closed one don't carry over, and storing it in m_window deletes the closed one.
frmGrid &ResponseGridHost::window()
{
    if (isOpen())
        return *m_window;
    // The services capture this pointer rather than the host. They read the context when called,
    // so the grid sees the poll state of that moment; the context must outlive the window.
    InstructorContext *ctx = &m_context;
    ResponseGrid::Services s;
    s.themeColour = [](const QString &name) { return Resources::ThemeColour(QString(), name); };
    s.setting = [ctx](const QString &key, const QString &fallback) { return ctx->settingText(key, fallback); };
    s.studentForRemote = [ctx](const QString &remote) { return ctx->studentOfVoter(remote); };
    s.lentTo = [ctx](const QString &remote) {
        const Lecture *session = ctx->currentSession ? ctx->currentSession(true) : nullptr;
        // Without a session the remote counts as lent to nobody, shown by an empty string.
        return session ? session->loanRemotes.studentFor(remote) : QString();
    };
    s.pollRunning = [ctx] { return ctx->blnPollStart; };
    s.voteType = [ctx] { return ctx->VoteType; };
    // The false argument says there is no second screen, so load_win's correction of the left
    // position applies to this window.
    m_window = fw::ui::Window::create<frmGrid>(
        s, [ctx](const QString &key, const QString &fallback) { return ctx->settingText(key, fallback); },
        [ctx](bool showing) { ctx->blnShowingGrid = showing; }, false,
        [](const QString &key, int value) { Preferences::PrefsSaveSingleValue(key, fw::Variant(value)); });
    m_window->show();
    return *m_window;
}

// Goes through window(), so a poll start also opens a closed grid when the setting is on. A
// running self-paced test keeps its votes.
void ResponseGridHost::clearForPoll()
{
    if (showGrid() && !m_context.blnSelfPacedRunning)
        window().clearVotes();
}

// Tests isOpen first, because window() would create a grid just to close it.
void ResponseGridHost::close()
{
    if (isOpen())
        m_window->close();
}

// Unlike clearForPoll, this doesn't look at self-paced running; it too opens a closed grid when
// the setting is on.
void ResponseGridHost::resetAfterSave()
{
    if (showGrid())
        window().resetAfterSave();
}

} // namespace instructor::results
