// The polling heartbeat over the base link, wired to the simulated base as the command bar
// wires it to a real one: the base display's queue and composer, and the heartbeat's base
// hooks (is there a base, ask for and read votes, is it accepting, how many reports wait,
// is an exchange under way).
#pragma once

#include "instructor/device/DaviderExtensions.h"
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/Voting.h"

namespace benchbase {

struct BaseHeartbeat
{
    // readWhileReportsWait false leaves the heartbeat without the count of waiting reports,
    // so it reads one report every other turn.
    BaseHeartbeat(Voting &voting, ProgramState &state, DaviderExtensions &link, const VTDWrapperRef &base,
                  bool readWhileReportsWait = true)
        : display(state, {[&link] { return bool(link.DaviderBase(true)); },
                          [&link, base](const QString &text, int line) { return link.LCDWrite(base, text, line); },
                          [&link] { return link.readingVotes(); }})
        , composer(state, display)
        , heartbeat(voting, display, composer, {})
    {
        PollingHeartbeat::Hooks &h = heartbeat.hooks;
        h.hasPlayButton = [] { return true; };
        h.baseConnected = [&link] { return bool(link.DaviderBase(true)); };
        h.requestVotes = [&link, base] { return link.RequestVotes(base); };
        h.readVotes = [&link, base] { return link.ReadVotes(base); };
        h.acceptingVotes = [&link, base] { return link.acceptingVotes(base); };
        if (readWhileReportsWait)
            h.reportsWaiting = [&link, base] { return int(link.messagesWaiting(base)); };
        h.baseExchangeUnderWay = [&link] { return link.readingVotes(); };
    }

    BaseDisplayQueue display;
    BaseDisplayComposer composer;
    PollingHeartbeat heartbeat;
};

} // namespace benchbase
