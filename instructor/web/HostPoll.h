#pragma once
// What a satellite station learns of its host course's polling from the web service.
#include <QString>

#include <cstdint>

struct HostPoll
{
    enum class State {
        SessionGone, // the host's session has ended
        NoAnswer,    // the host did not answer whether it polls
        NotPolling,  // no poll runs at the host
        Polling,     // the host polls its question `question`
        Unchanged,   // the service's answer could not be read this time: nothing changes
    };
    State state = State::NoAnswer;
    int question = 0;
    std::int32_t startMilliseconds = 0; // the poll's start on the service's clock
    QString timer;                      // m:ss
    QString text;                       // the question's title
    QString timerMode;                  // "Up" or "Down"
};
