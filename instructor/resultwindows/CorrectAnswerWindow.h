#pragma once
// The correct-answer window ("Correct Answer"): the answers of one poll as rows with check
// boxes (CorrectAnswerList), ticked with the mouse or the space key, cleared, and applied to
// the poll. It stands centred on the results chart window, floating at level 51, and closes
// when it loses the focus.
#include "instructor/results/CorrectAnswerList.h"

#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

#include <QRect>

#include <functional>

namespace instructor::results {

// What the correct-answer window needs of the results chart window that opens it and of
// the command bar; each call may be left empty.
struct ChartWindowLink
{
    std::function<QRect()> bounds;               // the chart window's left, top, width, height
    std::function<void(bool)> setAnswerOpen;     // its blnAnswerOpen
    std::function<void()> forgetAnswerWindow;    // its wincorrectthis = none
    std::function<void()> redrawChart;           // doSlice or DrawChart, as the chart is split
    std::function<void(bool)> setBringToFront;   // the command bar's blnBringToFront
};

// The answer list: one column of rows, answer rows with a check box on a shaded ground.
class AnswerListCanvas : public fw::ui::Canvas
{
public:
    explicit AnswerListCanvas(fw::ui::Window *window);
    static constexpr int kRowHeight = 22;

    const CorrectAnswerList *rows = nullptr;
    int selectedRow = -1;
    int scrollRow = 0; // the first row shown
    // The row at a point of the canvas (-1 below the last).
    int rowAt(int y) const;
    void paint(fw::ui::Graphics &g) override;
};

class winCorrectAnswer : public fw::ui::Window
{
public:
    winCorrectAnswer(InstructorContext &context, ChartWindowLink chart, std::function<bool()> isOldBase,
                     AggregationEnvironment env);

    fw::ui::PushButton *buttonApply;
    fw::ui::PushButton *buttonCancel;
    AnswerListCanvas *lstAnswers;
    fw::ui::Label *StaticText1;
    fw::ui::PushButton *buttonClear;

    CorrectAnswerList list;

    void ShowAnswers(int pollIndex);
    void RowClick(int row);
    bool lstAnswers_CellClick(int row, int column, int x, int y);
    bool lstAnswers_KeyDown(const QString &key);
    void buttonApply_Action();
    void buttonCancel_Action();
    void buttonClear_Action();

protected:
    void Open() override;
    void Close() override;
    void Deactivate() override;

private:
    PollData *listedPoll() const;
    void showRows();

    InstructorContext &m_context;
    ChartWindowLink m_chart;
    std::function<bool()> m_isOldBase;
    AggregationEnvironment m_env;
    int PassedInIndex = 0;
};

} // namespace instructor::results
