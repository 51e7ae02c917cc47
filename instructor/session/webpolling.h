#pragma once
// One web remote's answer as the web answering service reports it: who answered, what, to
// which question, and in how many attempts. Web vote collection keeps one per web remote.
#include <QString>

#include <cstdint>

namespace instructor {

struct webpolling
{
    QString nTries;               // the service's "Attempts", as text
    std::int32_t QuestionIDX = 0; // the service's "IdX"
    QString RemoteID;             // the service's "StudentID"
    QString Vote;                 // the service's "Vote"
    // The heartbeat's web tick has this answer in its poll (the merge clears it when the
    // answer or its question changes), so the tick passes over it without a lookup.
    bool recorded = false;
};

} // namespace instructor
