#include "instructor/app/FadeTimer.h"

#include "instructor/app/App.h"

#include <algorithm>

FadeTimer::FadeTimer() : fw::Timer(Mode::Off, 5)
{
    setAction([this] { Event_Action(); });
}

FadeTimer::~FadeTimer() = default;

bool FadeTimer::contains(const UIUpdateTarget *window) const
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

void FadeTimer::addToUpdateList(UIUpdateTarget *window)
{
    if (!window)
        return;
    if (!contains(window))
        windows.push_back(window);
    // An armed timer is left alone, so registering again does not postpone its tick.
    if (mode() != Mode::Single)
        setMode(Mode::Single);
}

void FadeTimer::removeFromUpdateList(UIUpdateTarget *window)
{
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end())
        return;
    windows.erase(it);
    if (windows.empty())
        setMode(Mode::Off);
}

void FadeTimer::Event_Action()
{
    if (windows.empty())
        return;
    if (!App::instance().state().blnShowingCommandBar)
        return;
    bool wanted = false;
    // The count is read afresh on every pass: a window may leave the list during a step.
    for (size_t i = 0; i < windows.size(); ++i)
        wanted = windows[i]->NeedsUpdate() || wanted;
    if (wanted) {
        setMode(Mode::Single);
        reset();
    }
}
