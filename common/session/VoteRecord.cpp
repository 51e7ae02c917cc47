#include "common/session/VoteRecord.h"

#include "framework/core/Text.h"

#include <algorithm>

namespace session {

// ---- VoteTable ------------------------------------------------------------------------------

VoteRecord *VoteTable::find(const QString &remote)
{
    const int *position = m_index.find(remote);
    return position ? &m_records[size_t(*position)] : nullptr;
}

const VoteRecord *VoteTable::find(const QString &remote) const
{
    const int *position = m_index.find(remote);
    return position ? &m_records[size_t(*position)] : nullptr;
}

VoteRecord &VoteTable::add(const QString &remote, VoteRecord record)
{
    const auto [position, added] = m_index.insert(remote, int(m_records.size()));
    if (!added) {
        m_records[size_t(position)] = std::move(record);
        return m_records[size_t(position)];
    }
    m_records.push_back(std::move(record));
    m_keys.push_back(remote);
    m_removed.push_back(0);
    return m_records.back();
}

void VoteTable::reserve(int more)
{
    const size_t wanted = m_records.size() + size_t(std::max(more, 0));
    m_records.reserve(wanted);
    m_keys.reserve(wanted);
    m_removed.reserve(wanted);
    m_index.reserve(int(wanted));
}

namespace {

VoteRecord firstVoteRecord(const QString &remote, const QString &vote, double time, int tries)
{
    VoteRecord fresh;
    fresh.remoteID = remote;
    fresh.firstVote = vote;
    fresh.firstTime = time;
    fresh.nTries = tries;
    return fresh;
}

} // namespace

VoteRecord &VoteTable::addFirstVote(const QString &remote, const QString &vote, double time, int tries)
{
    return add(remote, firstVoteRecord(remote, vote, time, tries));
}

std::pair<VoteRecord *, bool> VoteTable::findOrAddFirstVote(const QString &remote, const QString &vote, double time,
                                                            int tries)
{
    return findOrAddFirstVote(fw::CaseBlindText{remote}, vote, time, tries);
}

VoteRecord *VoteTable::find(const fw::CaseBlindText &remote)
{
    const int *position = m_index.find(remote);
    return position ? &m_records[size_t(*position)] : nullptr;
}

const VoteRecord *VoteTable::find(const fw::CaseBlindText &remote) const
{
    const int *position = m_index.find(remote);
    return position ? &m_records[size_t(*position)] : nullptr;
}

std::pair<VoteRecord *, bool> VoteTable::findOrAddFirstVote(const fw::CaseBlindText &remote, const QString &vote,
                                                            double time, int tries)
{
    const auto [position, added] = m_index.insert(remote, int(m_records.size()));
    if (!added)
        return {&m_records[size_t(position)], false};
    m_records.push_back(firstVoteRecord(remote.text, vote, time, tries));
    m_keys.push_back(remote.text);
    m_removed.push_back(0);
    return {&m_records.back(), true};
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
    for (VoteRecord &record : *this)
        record.score.reset();
}

bool VoteTable::remove(const QString &remote)
{
    const int *position = m_index.find(remote);
    if (!position)
        return false;
    m_removed[size_t(*position)] = 1;
    ++m_removedCount;
    m_index.erase(remote);
    return true;
}

std::vector<VoteRecord> &VoteTable::compacted() const
{
    if (m_removedCount == 0)
        return m_records;
    size_t kept = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_removed[i])
            continue;
        if (kept != i) {
            m_records[kept] = std::move(m_records[i]);
            m_keys[kept] = std::move(m_keys[i]);
            m_index.set(m_keys[kept], int(kept));
        }
        ++kept;
    }
    m_records.resize(kept);
    m_keys.resize(kept);
    m_removed.assign(kept, 0);
    m_removedCount = 0;
    return m_records;
}

// ---- ParticipantList ------------------------------------------------------------------------

bool ParticipantList::add(const QString &remote)
{
    if (!m_index.insert(remote, int(m_remotes.size())).second)
        return false;
    m_remotes.append(remote);
    ++m_generation;
    return true;
}

bool ParticipantList::contains(const QString &remote) const
{
    return m_index.contains(remote);
}

void ParticipantList::clear()
{
    m_remotes.clear();
    m_index.clear();
    ++m_generation;
}

void ParticipantList::sort()
{
    fw::sortCaseBlind(m_remotes);
    ++m_generation;
}

// ---- LoanTable ------------------------------------------------------------------------------

QString LoanTable::studentFor(const QString &remote) const
{
    const int *position = m_byRemote.find(remote);
    return position ? m_entries[size_t(*position)].second : QString();
}

QString LoanTable::remoteFor(const QString &student) const
{
    const auto it = m_byStudent.find(student);
    return it == m_byStudent.end() ? QString() : m_entries[size_t(*it->second.begin())].first;
}

bool LoanTable::contains(const QString &remote) const
{
    return m_byRemote.contains(remote);
}

void LoanTable::set(const QString &remote, const QString &student)
{
    const auto [position, added] = m_byRemote.insert(remote, int(m_entries.size()));
    if (added) {
        m_entries.emplace_back(remote, student);
        m_removed.push_back(0);
    } else {
        QString &lentTo = m_entries[size_t(position)].second;
        if (const auto old = m_byStudent.find(lentTo); old != m_byStudent.end()) {
            old->second.erase(position);
            if (old->second.empty())
                m_byStudent.erase(old);
        }
        lentTo = student;
    }
    m_byStudent[student].insert(position);
}

void LoanTable::remove(const QString &remote)
{
    const int *found = m_byRemote.find(remote);
    if (!found)
        return;
    const int position = *found;
    if (const auto student = m_byStudent.find(m_entries[size_t(position)].second); student != m_byStudent.end()) {
        student->second.erase(position);
        if (student->second.empty())
            m_byStudent.erase(student);
    }
    m_byRemote.erase(remote);
    m_removed[size_t(position)] = 1;
    ++m_removedCount;
}

void LoanTable::changeStudent(const QString &oldStudent, const QString &newStudent)
{
    const auto old = m_byStudent.find(oldStudent);
    if (old == m_byStudent.end())
        return;
    Positions moved = std::move(old->second);
    m_byStudent.erase(old);
    for (const int position : moved)
        m_entries[size_t(position)].second = newStudent;
    m_byStudent[newStudent].merge(moved);
}

const std::vector<std::pair<QString, QString>> &LoanTable::entries() const
{
    compact();
    return m_entries;
}

void LoanTable::compact() const
{
    if (m_removedCount == 0)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_removed[i])
            continue;
        if (kept != i)
            m_entries[kept] = std::move(m_entries[i]);
        ++kept;
    }
    m_entries.resize(kept);
    m_removed.assign(kept, 0);
    m_removedCount = 0;
    m_byRemote.clear();
    m_byStudent.clear();
    for (size_t i = 0; i < kept; ++i) {
        m_byRemote.set(m_entries[i].first, int(i));
        m_byStudent[m_entries[i].second].insert(int(i));
    }
}

} // namespace session
