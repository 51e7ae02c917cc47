#include "instructor/polling/VotingDeviceServices.h"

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
    while (m_voting.handOnNextQueued()) {
    }
}

bool VotingDeviceServices::inQuestion()
{
    const instructor::Lecture *session = m_voting.CurrentSession(false);
    return session && session->runningPoll();
}

bool VotingDeviceServices::haveSession()
{
    return m_voting.haveSession();
}
