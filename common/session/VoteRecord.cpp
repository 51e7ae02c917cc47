#include "common/session/VoteRecord.h"

#include "framework/core/Text.h"

namespace session {

VoteRecord *VoteTable::find(const QString &remote)
{
    const auto it = m_index.constFind(fw::caseKey(remote));
    return it == m_index.constEnd() ? nullptr : &m_records[size_t(*it)];
}

const VoteRecord *VoteTable::find(const QString &remote) const
{
    const auto it = m_index.constFind(fw::caseKey(remote));
    return it == m_index.constEnd() ? nullptr : &m_records[size_t(*it)];
}

const VoteRecord *VoteTable::findByKey(const QString &caseKey) const
{
    const auto it = m_index.constFind(caseKey);
    return it == m_index.constEnd() ? nullptr : &m_records[size_t(*it)];
}

VoteRecord &VoteTable::add(const QString &remote, VoteRecord record)
{
    const QString key = fw::caseKey(remote);
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        m_records[size_t(*it)] = std::move(record);
        return m_records[size_t(*it)];
    }
    m_index.insert(key, int(m_records.size()));
    m_records.push_back(std::move(record));
    return m_records.back();
}

VoteRecord &VoteTable::addFirstVote(const QString &remote, const QString &vote, double time, int tries)
{
    VoteRecord fresh;
    fresh.remoteID = remote;
    fresh.firstVote = vote;
    fresh.firstTime = time;
    fresh.nTries = tries;
    return add(remote, std::move(fresh));
}

void VoteTable::setScore(const QString &remote, double score)
{
    if (VoteRecord *record = find(remote))
        record->score = score;
}

void VoteTable::setNumTries(const QString &remote, int tries)
{
    if (VoteRecord *record = find(remote))
        record->nTries = tries;
}

void VoteTable::resetScores()
{
    for (VoteRecord &record : m_records)
        record.score.reset();
}

bool VoteTable::remove(const QString &remote)
{
    const auto it = m_index.constFind(fw::caseKey(remote));
    if (it == m_index.constEnd())
        return false;
    const int position = *it;
    m_records.erase(m_records.begin() + position);
    m_index.erase(it);
    for (auto &index : m_index) {
        if (index > position)
            --index;
    }
    return true;
}

bool ParticipantList::add(const QString &remote)
{
    const QString key = fw::caseKey(remote);
    if (m_index.contains(key))
        return false;
    m_index.insert(key, 1);
    m_remotes.append(remote);
    return true;
}

bool ParticipantList::contains(const QString &remote) const
{
    return m_index.contains(fw::caseKey(remote));
}

void ParticipantList::clear()
{
    m_remotes.clear();
    m_index.clear();
}

void ParticipantList::sort()
{
    fw::sortCaseBlind(m_remotes);
}

QString LoanTable::studentFor(const QString &remote) const
{
    const auto it = m_byRemote.constFind(fw::caseKey(remote));
    return it == m_byRemote.constEnd() ? QString() : m_entries[size_t(*it)].second;
}

QString LoanTable::remoteFor(const QString &student) const
{
    const auto it = m_byStudent.constFind(fw::caseKey(student));
    return it == m_byStudent.constEnd() ? QString() : m_entries[size_t(*it)].first;
}

bool LoanTable::contains(const QString &remote) const
{
    return m_byRemote.contains(fw::caseKey(remote));
}

void LoanTable::set(const QString &remote, const QString &student)
{
    const QString key = fw::caseKey(remote);
    if (const auto it = m_byRemote.constFind(key); it != m_byRemote.constEnd()) {
        m_entries[size_t(*it)].second = student;
        reindex();
        return;
    }
    const int position = int(m_entries.size());
    m_byRemote.insert(key, position);
    const QString studentKey = fw::caseKey(student);
    if (!m_byStudent.contains(studentKey)) // an earlier loan of the student stays first
        m_byStudent.insert(studentKey, position);
    m_entries.emplace_back(remote, student);
}

void LoanTable::remove(const QString &remote)
{
    const auto it = m_byRemote.constFind(fw::caseKey(remote));
    if (it == m_byRemote.constEnd())
        return;
    m_entries.erase(m_entries.begin() + *it);
    reindex();
}

void LoanTable::changeStudent(const QString &oldStudent, const QString &newStudent)
{
    for (auto &entry : m_entries) {
        if (fw::equals(entry.second, oldStudent))
            entry.second = newStudent;
    }
    reindex();
}

void LoanTable::reindex()
{
    m_byRemote.clear();
    m_byStudent.clear();
    for (int i = 0; i < int(m_entries.size()); ++i) {
        m_byRemote.insert(fw::caseKey(m_entries[size_t(i)].first), i);
        const QString studentKey = fw::caseKey(m_entries[size_t(i)].second);
        if (!m_byStudent.contains(studentKey))
            m_byStudent.insert(studentKey, i);
    }
}

} // namespace session
