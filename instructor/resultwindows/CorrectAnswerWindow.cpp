/*
 * Shows one poll's answers as rows that can be ticked and hands the result back to the poll.
 * ShowAnswers must come first: it stores the poll's index and fills the window's list. The canvas
 * points at that same list, so the handlers change the list and then invalidate the canvas. Mouse
 * and space key both end in RowClick; Apply passes the list to the poll, has the chart redrawn and
 * closes the window. Open and Close tell the chart window, through the link's optional calls,
 * whether this window is up.
 */
#include "instructor/resultwindows/CorrectAnswerWindow.h"

#include "instructor/ui/UIDeclares.h"

#include "instructor/session/Lecture.h"

#include "framework/ui/Graphics.h"

namespace instructor::results {

// ---- the answer list ---------------------------------------------------------------------------

AnswerListCanvas::AnswerListCanvas(fw::ui::Window *window)
    : fw::ui::Canvas(window)
{
    setAcceptFocus(true);
}

int AnswerListCanvas::rowAt(int y) const
{
    // Turns a height into a row by whole rows past the scroll position: with scrollRow 3, y = 50
    // gives 3 + 50 / 22 = 5.
    const int row = scrollRow + y / kRowHeight;
    return rows && y >= 0 && row < int(rows->rows.size()) ? row : -1;
}

void AnswerListCanvas::paint(fw::ui::Graphics &g)
{
    g.setForeColor(QColor(255, 255, 255));
    g.fillRect(0, 0, width(), height());
    if (rows) {
        g.setTextSize(13);
        // Starts at the first row shown, so tops count from 0 at scrollRow, and stops at the first
        // row that begins below the canvas.
        for (int row = scrollRow; row < int(rows->rows.size()); ++row) {
            const int top = (row - scrollRow) * kRowHeight;
            if (top > height())
                break;
            if (const auto shade = CorrectAnswerList::rowBackground(row)) {
                g.setForeColor(*shade);
                g.fillRect(0, top, width(), kRowHeight);
            }
            // Painted after the shade so that the selection covers it, and before the box and text
            // so that both stay readable.
            if (row == selectedRow) {
                g.setForeColor(QColor(183, 219, 255));
                g.fillRect(0, top, width(), kRowHeight);
            }
            const AnswerRow &answer = rows->rows[size_t(row)];
            if (answer.hasCheckBox) {
                g.setForeColor(QColor(255, 255, 255));
                g.fillRect(6, top + 4, 14, 14);
                g.setForeColor(QColor(90, 90, 90));
                g.drawRect(6, top + 4, 14, 14);
                if (answer.marked) {
                    g.setPenWidth(2);
                    g.drawLine(9, top + 11, 12, top + 15);
                    g.drawLine(12, top + 15, 18, top + 7);
                    // The pen width stays set on the graphics object, so it goes back to 1 for the
                    // boxes of later rows and for the border.
                    g.setPenWidth(1);
                }
            }
            g.setForeColor(QColor(0, 0, 0));
            g.drawString(answer.text, 28, top + 16);
        }
    }
    // The border comes last because the row fills span the full width and would paint over its
    // sides.
    g.setForeColor(QColor(160, 160, 160));
    g.drawRect(0, 0, width() - 1, height() - 1);
}

// ---- the window ----------------------------------------------------------------------------------

winCorrectAnswer::winCorrectAnswer(InstructorContext &context, ChartWindowLink chart, std::function<bool()> isOldBase,
                                   AggregationEnvironment env)
    : fw::ui::Window(fw::ui::FrameKind::GlobalFloating, 315, 388)
    , m_context(context)
    , m_chart(std::move(chart))
    , m_isOldBase(std::move(isOldBase))
    , m_env(std::move(env))
{
    setTitle(QStringLiteral("Correct Answer"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setResizable(true);
    setCloseBox(true);
    setMinimizeBox(true);
    setZoomBox(false);

    buttonApply = add<fw::ui::PushButton>(QStringLiteral("buttonApply"), 123, 353, 80, 22);
    buttonApply->setCaption(QStringLiteral("Apply"));
    buttonApply->setLocks(false, false, true, true);
    buttonCancel = add<fw::ui::PushButton>(QStringLiteral("buttonCancel"), 215, 353, 80, 22);
    buttonCancel->setCaption(QStringLiteral("Cancel"));
    buttonCancel->setLocks(false, false, true, true);
    lstAnswers = add<AnswerListCanvas>(QStringLiteral("lstAnswers"), 20, 49, 276, 292);
    lstAnswers->setLocks(true, true, true, true);
    // The canvas reads the window's own list through this pointer and keeps no copy. A change to
    // the list shows at the next paint, hence the invalidate calls in the handlers.
    lstAnswers->rows = &list;
    StaticText1 = add<fw::ui::Label>(QStringLiteral("StaticText1"), 20, 9, 275, 36);
    StaticText1->setMultiline(true);
    StaticText1->setTextSize(12);
    StaticText1->setTextColor(QColor(0, 0, 0));
    StaticText1->setText(CorrectAnswerList::kInstruction);
    StaticText1->setLocks(true, true, false, false);
    buttonClear = add<fw::ui::PushButton>(QStringLiteral("buttonClear"), 20, 353, 80, 22);
    buttonClear->setCaption(QStringLiteral("Clear"));
    buttonClear->setLocks(false, false, true, true);

    buttonApply->Action.connect(this, &winCorrectAnswer::buttonApply_Action);
    buttonCancel->Action.connect(this, &winCorrectAnswer::buttonCancel_Action);
    buttonClear->Action.connect(this, &winCorrectAnswer::buttonClear_Action);
    // The list has a single column, so the column passed on is always 0. A click below the last
    // row arrives as row -1.
    lstAnswers->MouseDown = [this](int x, int y) { return lstAnswers_CellClick(lstAnswers->rowAt(y), 0, x, y); };
    lstAnswers->KeyDown.connect(this, &winCorrectAnswer::lstAnswers_KeyDown);
}

// Looks the poll up by its index at each use instead of keeping a pointer, so a change of session
// is followed. The result is null when there is no session call or no session, and the callers
// pass it on to the list as it is.
PollData *winCorrectAnswer::listedPoll() const
{
    Lecture *session = m_context.currentSession ? m_context.currentSession(true) : nullptr;
    return session ? session->poll(PassedInIndex) : nullptr;
}

void winCorrectAnswer::showRows()
{
    StaticText1->setText(list.instruction);
    lstAnswers->invalidate();
}

void winCorrectAnswer::ShowAnswers(int pollIndex)
{
    // Must be set before listedPoll is called below, which reads it.
    PassedInIndex = pollIndex;
    // Puts the standard text back before the list is filled, so wording from an earlier poll does
    // not stay. showRows copies the text to the label afterwards and so picks up what the list
    // holds by then.
    list.instruction = CorrectAnswerList::kInstruction;
    list.showAnswers(listedPoll(), m_isOldBase && m_isOldBase(), m_env);
    // The row positions of the poll shown before mean nothing for the new rows, so selection and
    // scrolling start over.
    lstAnswers->selectedRow = -1;
    lstAnswers->scrollRow = 0;
    showRows();
}

void winCorrectAnswer::RowClick(int row)
{
    // Without an isOldBase call the answer counts as false.
    list.rowClick(row, listedPoll(), m_isOldBase && m_isOldBase());
    lstAnswers->invalidate();
}

bool winCorrectAnswer::lstAnswers_CellClick(int row, int, int, int)
{
    // A click ticks the row but leaves selectedRow alone, so the arrow keys go on from the row
    // they last reached.
    RowClick(row);
    return true;
}

bool winCorrectAnswer::lstAnswers_KeyDown(const QString &key)
{
    if (key == QStringLiteral(" ")) {
        // With nothing selected yet this passes -1.
        RowClick(lstAnswers->selectedRow);
        return false;
    }
    // Up and down arrows (28-31: left, right, up, down) move the selection.
    const int rowCount = int(list.rows.size());
    // The test for rows also protects the clamp below, whose upper bound would be -1, under its
    // lower bound, for an empty list.
    if (!key.isEmpty() && (key.at(0).unicode() == 30 || key.at(0).unicode() == 31) && rowCount > 0) {
        const int step = key.at(0).unicode() == 30 ? -1 : 1;
        // From no selection (-1) either arrow lands on row 0: down gives 0, up gives -2, which is
        // raised to 0. At both ends the selection stays put.
        lstAnswers->selectedRow = std::clamp(lstAnswers->selectedRow + step, 0, rowCount - 1);
        // Counts whole rows: a height of 292 gives 292 / 22 = 13. The minimum of 1 covers a canvas
        // lower than one row.
        const int visible = std::max(1, lstAnswers->height() / AnswerListCanvas::kRowHeight);
        // Scrolls just far enough to show the selection. With 13 rows visible from row 0,
        // selecting row 13 gives 13 - 13 + 1 = 1 as the first row.
        if (lstAnswers->selectedRow < lstAnswers->scrollRow)
            lstAnswers->scrollRow = lstAnswers->selectedRow;
        else if (lstAnswers->selectedRow >= lstAnswers->scrollRow + visible)
            lstAnswers->scrollRow = lstAnswers->selectedRow - visible + 1;
        lstAnswers->invalidate();
    }
    return false;
}

void winCorrectAnswer::buttonApply_Action()
{
    // The marks go to the poll before the redraw, so the chart is drawn from the new ones.
    list.apply(listedPoll(), m_isOldBase && m_isOldBase());
    if (m_chart.redrawChart)
        m_chart.redrawChart();
    close();
}

void winCorrectAnswer::buttonCancel_Action()
{
    close();
}

void winCorrectAnswer::buttonClear_Action()
{
    // Changes the list and its display. The poll is not passed here; the cleared list reaches it
    // through Apply.
    list.clear();
    lstAnswers->invalidate();
}

void winCorrectAnswer::Open()
{
    if (m_chart.bounds) {
        const QRect chart = m_chart.bounds();
        // Centres the window on the chart: for a chart at left 100 with width 800 and a window 315
        // wide, 100 + 400 - 157.5 = 342.5 becomes 342. Without a bounds call the position stays as
        // it is.
        setLeft(int(chart.left() + (chart.width() / 2.0 - width() / 2.0)));
        setTop(int(chart.top() + (chart.height() / 2.0 - height() / 2.0)));
    }
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
    activate();
    if (m_chart.setAnswerOpen)
        m_chart.setAnswerOpen(true);
}

// Takes back what Open reported: the chart window drops its reference to this window and its open
// flag is cleared.
void winCorrectAnswer::Close()
{
    if (m_chart.setBringToFront)
        m_chart.setBringToFront(true);
    if (m_chart.forgetAnswerWindow)
        m_chart.forgetAnswerWindow();
    if (m_chart.setAnswerOpen)
        m_chart.setAnswerOpen(false);
}

void winCorrectAnswer::Deactivate()
{
    close();
}

} // namespace instructor::results
