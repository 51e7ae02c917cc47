#pragma once
// "Self-Paced Progress": each voter's score and completion in the running self-paced test,
// rebuilt from the session every 2 seconds (scoreProgress); frozen with its last figures once
// the command bar has closed (KillCalculating), when closing it shows the start window.
#include "instructor/selfpaced/SelfPacedProgress.h"

#include "framework/rt/Timer.h"
#include "framework/ui/Window.h"

#include <functional>
#include <memory>

namespace fw::ui {
class Canvas;
class Label;
class ListBox;
class PushButton;
} // namespace fw::ui

class winSelfPacedStatistics : public fw::ui::Window
{
    Q_OBJECT
public:
    struct Services
    {
        std::function<instructor::Lecture *()> currentSession;
        std::function<const session::SelfPaced *()> test;
        instructor::ProgressLookups lookups;
        std::function<void(bool)> setBarShowingStatistics; // the command bar's flag
        std::function<void(bool)> setAppShowingStatistics; // App.ShowingStatistics
        std::function<void()> showWelcome;
    };
    explicit winSelfPacedStatistics(Services services);
    ~winSelfPacedStatistics() override;

    bool KillCalculating = false;
    bool moving = false;
    bool ShowWelcomeOnClose = false;

    fw::ui::ListBox *lstResults;
    fw::ui::Label *txtClassAverage, *txtAverageComplete;
    fw::ui::PushButton *btnClose;
    fw::ui::Canvas *Canvas1;
    std::unique_ptr<fw::Timer> tmrUpdateStats;

    void ProcessDataandDisplay();

protected:
    void Open() override;
    void Close() override;
    void Moved() override;

private:
    Services services_;
};
