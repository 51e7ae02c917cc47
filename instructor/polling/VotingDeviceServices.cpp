/*
 * Answers the base link's requests by forwarding them to the vote routing, its context and the
 * poll control. Until a poll control is set, both stop calls do nothing and the command bar counts
 * as closed.
 */
#include "instructor/polling/VotingDeviceServices.h"

#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"


QString VotingDeviceServices::prefsValue(const QString &key, const QString &defaultValue)
{
    return m_voting.context().settingText(key, defaultValue);
}

void VotingDeviceServices::processVote(std::int32_t remote, const QString &answer, bool suppressScripts,
                                       std::int32_t question, std::int32_t extra)
{
    m_voting.ProcessVote(remote, answer, suppressScripts, question, extra);
}

VoteQueue &VotingDeviceServices::voteQueue()
{
    return m_voting.CurrentSession(true)->voteQueue;
}

void VotingDeviceServices::drainVoteQueue()
{
    // The condition does the work: each pass hands on one entry, and false ends the loop.
    while (m_voting.handOnNextQueued()) {
    }
}

bool VotingDeviceServices::inQuestion()
{
    // False asks without making a session, so no session simply means no question.
    const instructor::Lecture *session = m_voting.CurrentSession(false);
    return session && session->runningPoll();
}

bool VotingDeviceServices::haveSession()
{
    return m_voting.haveSession();
}

bool VotingDeviceServices::commandBarOpen()
{
    return m_control && m_voting.context().blnShowingCommandBar;
}

// The poll stops with its votes and stays in the session.
void VotingDeviceServices::stopPollingAction()
{
    if (m_control && m_voting.context().blnPollStart)
        m_control->HandleStopPolling_Push();
}

void VotingDeviceServices::stopRunningPollAndSave()
{
    // Unlike stopPollingAction, this needs only a session, not a started poll.
    if (m_control && m_voting.haveSession())
        m_control->stopForLostBase();
}
