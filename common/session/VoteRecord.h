#pragma once
// The per-remote vote record of a poll, and the small keyed tables of a session: the vote
// records of a poll, the remotes that answered, and the remotes lent for one session.
//
// All keys are remote or student IDs matched without regard to case, and every table keeps
// the order in which its entries were added. Lookups are hashed, so reading or writing a
// session costs time in proportion to its size.
#include "framework/core/Text.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace session {

// Positions keyed by remote or student ID (or answer label), matched without regard to case;
// no case-folded copy is made per lookup.
class CaseBlindIndex
{
public:
    const int *find(const QString &key) const
    {
        const auto it = m_hash.constFind(fw::CaseBlindText{key});
        return it == m_hash.constEnd() ? nullptr : &*it;
    }
    bool contains(const QString &key) const { return m_hash.contains(fw::CaseBlindText{key}); }
    // The same with the key's hash computed once by the caller (fw::caseBlindKey).
    const int *find(const fw::CaseBlindText &key) const
    {
        const auto it = m_hash.constFind(key);
        return it == m_hash.constEnd() ? nullptr : &*it;
    }
    std::pair<int, bool> insert(const fw::CaseBlindText &key, int value)
    {
        const qsizetype before = m_hash.size();
        int &slot = m_hash[key];
        if (m_hash.size() == before)
            return {slot, false};
        slot = value;
        return {value, true};
    }
    // Adds the key with the value unless it is there: its value, and whether it was added.
    std::pair<int, bool> insert(const QString &key, int value)
    {
        const qsizetype before = m_hash.size();
        int &slot = m_hash[fw::CaseBlindText{key}];
        if (m_hash.size() == before)
            return {slot, false};
        slot = value;
        return {value, true};
    }
    void set(const QString &key, int value) { m_hash.insert(fw::CaseBlindText{key}, value); }
    bool erase(const QString &key) { return m_hash.remove(fw::CaseBlindText{key}); }
    int size() const { return int(m_hash.size()); }
    bool empty() const { return m_hash.isEmpty(); }
    void clear() { m_hash.clear(); }
    void reserve(int size) { m_hash.reserve(size); }

private:
    QHash<fw::CaseBlindText, int> m_hash;
};

// One remote's answers to one question.
struct VoteRecord
{
    QString remoteID;
    QString firstVote;           // the first answer, as rewritten when recorded
    double firstTime = 0;        // seconds after the question's start
    int nTries = 1;              // answers given, repeats included
    std::optional<int> version;  // answer-key version of a self-paced answer
    QString vote;                // the latest answer, as rewritten when recorded
    std::optional<double> score; // points of the latest answer, while stored
    double time = 0;             // seconds after the question's start
};

// Vote records keyed by remote ID.
//
// A removal only marks its record: the records are closed up (in their order) when they are
// next walked, so that removing many remotes costs time in proportion to the table, not to
// its square. A record found before a removal may move when the table is next walked.
class VoteTable
{
public:
    VoteRecord *find(const QString &remote);
    const VoteRecord *find(const QString &remote) const;
    // The same with the remote's case key (fw::caseKey) computed once by the caller.
    const VoteRecord *findByKey(const QString &caseKey) const { return find(caseKey); }
    bool contains(const QString &remote) const { return m_index.contains(remote); }
    // Adds a record under the remote (replacing the remote's record when it has one) and
    // returns it.
    VoteRecord &add(const QString &remote, VoteRecord record);
    // Adds the record of a remote's first answer: the answer and its time as both the first
    // and the latest, and the count of tries so far.
    VoteRecord &addFirstVote(const QString &remote, const QString &vote, double time, int tries);
    // The remote's record, or (when it has none) the record of its first answer added as
    // addFirstVote adds it; and whether it was added. One lookup either way.
    std::pair<VoteRecord *, bool> findOrAddFirstVote(const QString &remote, const QString &vote, double time,
                                                     int tries);
    // The same lookups with the remote's key hashed once by the caller (fw::caseBlindKey),
    // for a remote looked up in every question of a session.
    VoteRecord *find(const fw::CaseBlindText &remote);
    const VoteRecord *find(const fw::CaseBlindText &remote) const;
    std::pair<VoteRecord *, bool> findOrAddFirstVote(const fw::CaseBlindText &remote, const QString &vote,
                                                     double time, int tries);
    // Removes the remote's record; false when it had none.
    bool remove(const QString &remote);
    int count() const { return m_index.size(); }
    bool isEmpty() const { return m_index.empty(); }
    // Makes room for that many more records.
    void reserve(int more);

    // A remote's stored score and count of tries; a remote without a record is left alone.
    void setScore(const QString &remote, double score);
    void setNumTries(const QString &remote, int tries);
    // Forgets every stored score, so that each record is scored from its answer again.
    void resetScores();

    // Records in the order added.
    std::vector<VoteRecord>::iterator begin() { return compacted().begin(); }
    std::vector<VoteRecord>::iterator end() { return compacted().end(); }
    std::vector<VoteRecord>::const_iterator begin() const { return compacted().cbegin(); }
    std::vector<VoteRecord>::const_iterator end() const { return compacted().cend(); }

private:
    std::vector<VoteRecord> &compacted() const;

    mutable std::vector<VoteRecord> m_records;
    mutable std::vector<QString> m_keys;   // the remote each record was added under
    mutable std::vector<char> m_removed;   // per record: removed, waiting to be closed up
    mutable int m_removedCount = 0;
    mutable CaseBlindIndex m_index; // remote -> position
};

// Remote IDs that answered in a session, each once (case-blind), in the order met.
class ParticipantList
{
public:
    // Adds the remote unless the list already holds it; true when it was added.
    bool add(const QString &remote);
    bool contains(const QString &remote) const;
    void clear();
    // Sorts in ascending text order without regard to case (stable).
    void sort();
    const QStringList &list() const { return m_remotes; }
    int count() const { return int(m_remotes.size()); }
    // Changes with every change of the list (for those who index it).
    quint64 generation() const { return m_generation; }

private:
    QStringList m_remotes;
    quint64 m_generation = 0;
    CaseBlindIndex m_index; // remote -> position when added (membership)
};

// Remotes lent to students for one session: remote ID -> student ID.
//
// Changing or removing a loan touches only that loan (the table is closed up when it is next
// walked), so the cost of many changes grows with their number, not with its square.
class LoanTable
{
public:
    // The student the remote is lent to; "" when it is not lent.
    QString studentFor(const QString &remote) const;
    // The first remote (in the table's order) lent to the student; "" when none.
    QString remoteFor(const QString &student) const;
    bool contains(const QString &remote) const;
    // Lends the remote to the student, replacing an earlier loan of the remote.
    void set(const QString &remote, const QString &student);
    void remove(const QString &remote);
    // Gives every loan of the old student to the new one.
    void changeStudent(const QString &oldStudent, const QString &newStudent);
    int count() const { return m_byRemote.size(); }
    bool isEmpty() const { return m_byRemote.empty(); }
    const std::vector<std::pair<QString, QString>> &entries() const;

private:
    using Positions = std::set<int>;
    void compact() const;

    mutable std::vector<std::pair<QString, QString>> m_entries; // remote, student
    mutable std::vector<char> m_removed;
    mutable int m_removedCount = 0;
    mutable CaseBlindIndex m_byRemote; // remote -> position
    mutable std::unordered_map<QString, Positions, fw::CaseBlindHash, fw::CaseBlindEqual> m_byStudent;
};

} // namespace session
