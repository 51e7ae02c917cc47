#pragma once
// The base link's services over the vote routing and the current session: every vote the
// link hands over goes to Voting::ProcessVote, and the votes it queues go into the current
// session's queue, from which drainVoteQueue hands them on in order.
#include "instructor/device/DeviceServices.h"

class Voting;

class VotingDeviceServices : public DeviceServices
{
public:
    explicit VotingDeviceServices(Voting &voting) : m_voting(voting) {}

    // The course settings as the sessions and the routing read them.
    QString prefsValue(const QString &key, const QString &defaultValue) override;
    void processVote(std::int32_t remote, const QString &answer, bool suppressScripts, std::int32_t question,
                     std::int32_t extra) override;
    // The current session's queue (a session is made when none is: the link queues votes only
    // while a poll runs).
    VoteQueue &voteQueue() override;
    // Hands every queued entry after the last one handed on to Voting::ProcessVote, in queue
    // order (Voting::handOnNextQueued); nothing queued is left behind.
    void drainVoteQueue() override;
    bool inQuestion() override;
    bool haveSession() override;
    // The command bar's poll control (none: no bar): a lost base stops its poll through it.
    void setPollControl(class PollControl *control) { m_control = control; }
    bool commandBarOpen() override;
    void stopPollingAction() override;
    // The open poll stops with its votes and the session is saved (before the lost-base alert
    // tells the teacher so); a self-paced test is saved and ends after its notice.
    void stopRunningPollAndSave() override;

private:
    Voting &m_voting;
    class PollControl *m_control = nullptr;
};
