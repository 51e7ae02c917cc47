#pragma once
// The results chart window ("Results Chart"): the chart of one poll of the class session with
// its question title, an axis strip and a scroll bar for tall charts, the picture buttons
// Filter, Compare, Correct Answer, Chart Type and Significant Characters, Previous and Next,
// a font-size chooser and the "Collecting Votes" indicator of web answers.
//
// What the window shows and does is its ChartWindowModel; the window mirrors the model into
// its controls after each event and hands the controls' events to it. A drag of the frame
// gives the model Resizing for each step and one Resized once the frame has been still for
// 150 ms.
//
// The program reaches the window through ChartWindows::accessor(), which builds it hidden;
// Compare opens further windows of the class.
#include "instructor/results/ChartWindowModel.h"
#include "instructor/resultwindows/CorrectAnswerWindow.h"

#include "instructor/results/Aggregation.h"
#include "framework/ui/Window.h"

#include "framework/rt/Timer.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"

#include <functional>
#include <memory>
#include <vector>

namespace instructor::results {

class ChartWindows;

class winCharts : public fw::ui::Window
{
    Q_OBJECT
public:
    winCharts(ChartWindows &host, ChartWindowModel::Environment environment);
    ~winCharts() override;

    ChartWindowModel model;

    fw::ui::Canvas *cvChart;
    fw::ui::BevelButton *cmdFilter;
    fw::ui::BevelButton *cmdCompare;
    fw::ui::BevelButton *cmdPrevious;
    fw::ui::BevelButton *cmdNext;
    fw::ui::Canvas *cvChart_Grab;
    fw::ui::ScrollBar *ScrollBart;
    fw::ui::BevelButton *cmdAnswers;
    fw::ui::Canvas *cvXaxicks;
    fw::ui::BevelButton *cmdT;
    fw::ui::BevelButton *cmdChartSetting;
    fw::ui::PopupMenuControl *configurablefontdropdown;
    fw::ui::Label *configurablefontlabel;
    fw::ui::TextField *txtQuestionTitle;
    fw::ui::ProgressWheel *pwCollectingVotes;
    fw::ui::Label *lblCollectingVotes;

    // The correct-answer window this window opened (none while none is open).
    winCorrectAnswer *wincorrectthis() const { return m_correct.get(); }

    // The model's state into the controls.
    void sync();
    // The picture of a button ("filter_on", "sig_off", ...), drawn by the program.
    static fw::ui::Picture buttonPicture(const QString &name);
    // The chart as the canvas shows it (its backdrop), copied into cvChart_Grab.
    QImage grabChart();
    // Opens the correct-answer window over this one for that poll (cmdT).
    void openCorrectAnswer(int pollIndex);
    // Shows or hides the web answers' indicator.
    void setCollectingVotes(bool collecting);

protected:
    void Open() override;
    void Close() override;
    void Activate() override;
    void Deactivate() override;
    void Moved() override;
    void Resized() override;

private:
    void cvChart_Paint(fw::ui::Graphics &g);
    void cvXaxicks_Paint(fw::ui::Graphics &g);
    void ScrollBart_ValueChanged();
    void after(const std::function<void()> &action);

    ChartWindows &m_host;
    std::unique_ptr<winCorrectAnswer> m_correct;
    fw::Timer m_resizeQuiet;
    bool m_syncing = false;
};

// The program's chart windows: the shared one that the accessor builds (hidden) and the
// comparison windows. Closed windows are let go at the next call.
class ChartWindows
{
public:
    // What every chart window gets of the program (see ChartWindowModel::Environment); the
    // menus, the correct-answer window, compare, show and repaint are the windows' own.
    struct Services
    {
        std::function<QString(const QString &key, const QString &fallback)> setting;
        std::function<void(const QString &key, const QString &value)> saveSetting;
        std::function<int()> commandBarLeft;
        std::function<void(bool)> setBringToFront;
        std::function<bool()> showingQuestionInformation;
        std::function<std::optional<std::array<QString, 5>>(int index)> questionAnswers;
        std::function<void()> releaseSurveyQuestion;
        std::function<void()> adoptStoppedPoll;
        // The menu as the teacher sees it (empty: a pop-up menu at the pointer).
        std::function<std::optional<QString>(const std::vector<ChartMenuItem> &items)> popupMenu;
        // The refusal of a slice (empty: the program's message dialog over the window).
        std::function<void(const QString &explanation, fw::ui::Window *over)> refuse;
        bool *winChartsisOpen = nullptr;
        bool *blnChartIsUpdating = nullptr;
        bool *blnCheckedChart = nullptr;
    };

    ChartWindows(InstructorContext &context, ModCharts &charts, modDemographic *demographics, Services services);
    ChartWindows(InstructorContext &context, ModCharts &charts, modDemographic *demographics = nullptr);
    ~ChartWindows();

    InstructorContext &context() const { return m_context; }
    ModCharts &charts() const { return m_charts; }
    modDemographic *demographics() const { return m_demographics; }
    const Services &services() const { return m_services; }

    // The accessor of the shared window: the first open one, built (hidden) when there is none.
    class winCharts &accessor();
    // The shared window when one is open, else none (nothing is built).
    class winCharts *existing() const;
    bool isOpen() const { return existing() != nullptr; }
    bool isShown() const;
    // The results display: shows the shared window on that poll (drawn anew).
    void show(int pollIndex);
    // Redraws that poll in the shared window when it is open.
    void draw(int pollIndex);
    // The chart picture of a poll for the session (the shared window's, built hidden when
    // there is none): what its canvas shows, a slice included.
    QImage snapshot(int pollIndex);
    // A further window on that poll at that place (Compare).
    class winCharts &compare(int pollIndex, int left, int top);
    // Every open chart window, oldest first.
    std::vector<class winCharts *> windows() const;
    // Closes every open window titled "Results Chart", the last first.
    static void closeAll();

private:
    class winCharts &build();
    void prune() const;

    InstructorContext &m_context;
    ModCharts &m_charts;
    modDemographic *m_demographics;
    Services m_services;
    mutable std::vector<std::unique_ptr<class winCharts>> m_windows;
};

} // namespace instructor::results
