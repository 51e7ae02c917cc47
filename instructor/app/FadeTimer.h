#pragma once
// The heartbeat of the command bars: a 5 ms timer that runs only while a registered window
// wants updates. Each tick asks every registered window for one update step (NeedsUpdate)
// and re-arms the timer when any of them answers true; it goes off when none does, when the
// last window leaves, or while the command bar is hidden (App::blnShowingCommandBar).
#include "framework/rt/Timer.h"

#include <vector>

// A window that takes part in the heartbeat (the command bar).
class UIUpdateTarget {
public:
    virtual ~UIUpdateTarget() = default;
    // One update step; true while the window wants further steps.
    virtual bool NeedsUpdate() = 0;
};

class FadeTimer : public fw::Timer {
public:
    FadeTimer();
    ~FadeTimer();

    void addToUpdateList(UIUpdateTarget *window);
    void removeFromUpdateList(UIUpdateTarget *window);

    int count() const { return int(windows.size()); }
    bool contains(const UIUpdateTarget *window) const;

    // The tick (the timer's action).
    void Event_Action();

private:
    std::vector<UIUpdateTarget *> windows; // in registration order
};
