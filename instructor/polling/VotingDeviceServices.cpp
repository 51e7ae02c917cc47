#include "instructor/polling/VotingDeviceServices.h"

#include "instructor/polling/Voting.h"

#include "framework/core/Number.h"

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
    instructor::Lecture *session = m_voting.CurrentSession(false);
    if (!session)
        return;
    ProgramState &state = m_voting.context();
    const VoteQueue &queue = session->voteQueue;
    // Re-read on every turn: a script run by a vote may queue or drain further votes.
    while (session == m_voting.CurrentSession(false)) {
        const std::int32_t next = state.currentvoteprocessed + 1;
        if (next < 0 || next >= queue.votecount || size_t(next) >= queue.GlobalRemotes.size()
            || size_t(next) >= queue.GlobalVotes.size())
            break;
        state.currentvoteprocessed = next;
        QString vote = queue.GlobalVotes[size_t(next)];
        std::int32_t question = 0;
        if (const qsizetype caret = vote.indexOf(QLatin1Char('^')); caret >= 0) {
            question = fw::toInt32(fw::val(vote.mid(caret + 1)));
            vote = vote.left(caret);
        }
        m_voting.ProcessVote(queue.GlobalRemotes[size_t(next)], vote, false, question, 0);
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
