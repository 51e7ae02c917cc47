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

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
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

// An optional number in eight bytes, used as std::optional<double> is: "none" is one NaN
// that no arithmetic makes.
class OptionalNumber
{
public:
    OptionalNumber() = default;
    OptionalNumber(std::nullopt_t) {} // NOLINT: as std::optional
    OptionalNumber(double value) : m_value(value) {} // NOLINT: as std::optional
    OptionalNumber(const std::optional<double> &value) : m_value(value ? *value : none()) {} // NOLINT
    bool has_value() const { return !isNone(m_value); }
    explicit operator bool() const { return has_value(); }
    double operator*() const { return m_value; }
    double value_or(double other) const { return has_value() ? m_value : other; }
    void reset() { m_value = none(); }
    friend bool operator==(const OptionalNumber &a, double b) { return a.has_value() && a.m_value == b; }
    friend bool operator==(const OptionalNumber &a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const OptionalNumber &a, const OptionalNumber &b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || a.m_value == b.m_value);
    }

private:
    static constexpr std::uint64_t kNone = 0x7ff4'0000'5e0b'0e00ull; // a signalling NaN
    static double none() { return std::bit_cast<double>(kNone); }
    static bool isNone(double value) { return std::bit_cast<std::uint64_t>(value) == kNone; }
    double m_value = none();
};

// An optional answer-key version in four bytes, used as std::optional<int> is.
class OptionalVersion
{
public:
    OptionalVersion() = default;
    OptionalVersion(std::nullopt_t) {} // NOLINT: as std::optional
    OptionalVersion(int value) : m_value(value) {} // NOLINT: as std::optional
    OptionalVersion(const std::optional<int> &value) : m_value(value ? *value : kNone) {} // NOLINT
    bool has_value() const { return m_value != kNone; }
    explicit operator bool() const { return has_value(); }
    int operator*() const { return m_value; }
    int value_or(int other) const { return has_value() ? m_value : other; }
    void reset() { m_value = kNone; }
    friend bool operator==(const OptionalVersion &a, int b) { return a.has_value() && a.m_value == b; }
    friend bool operator==(const OptionalVersion &a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const OptionalVersion &a, const OptionalVersion &b) { return a.m_value == b.m_value; }
    friend bool operator==(const OptionalVersion &a, const std::optional<int> &b) { return a == OptionalVersion(b); }

private:
    static constexpr int kNone = std::numeric_limits<int>::min();
    int m_value = kNone;
};

// One remote's answers to one question (104 bytes).
struct VoteRecord
{
    QString remoteID;
    QString firstVote;        // the first answer, as rewritten when recorded
    double firstTime = 0;     // seconds after the question's start
    int nTries = 1;           // answers given, repeats included
    OptionalVersion version;  // answer-key version of a self-paced answer
    QString vote;             // the latest answer, as rewritten when recorded
    OptionalNumber score;     // points of the latest answer, while stored
    double time = 0;          // seconds after the question's start
};
static_assert(sizeof(void *) != 8 || sizeof(VoteRecord) == 104);

// Texts kept once each, matched exactly, numbered from 0 in the order first met; number 0 is
// the null text. A session's polls share one, so that a remote's ID or an answer is held once
// however many votes name it.
class TextPool
{
public:
    TextPool();
    // The hash intern() expects: of the exact code units.
    static size_t hashOf(QStringView text);
    // The text's number, added when new; the hash is hashOf(text).
    int intern(const QString &text, size_t hash);
    int intern(const QString &text) { return intern(text, hashOf(text)); }
    const QString &text(int id) const { return m_texts[size_t(id)]; }
    int count() const { return int(m_texts.size()); }

private:
    void place(size_t id);

    std::vector<QString> m_texts;
    std::vector<std::uint32_t> m_hashes; // low bits of each text's hash
    std::vector<int> m_slots;            // number + 1; 0 for an empty slot
};

// A list of texts in the order appended, read as a QStringList is read, each entry a number
// in a pool of texts (four bytes an entry).
class TextLog
{
public:
    // That many null texts, in a pool of its own or the one given.
    explicit TextLog(qsizetype nulls = 0, std::shared_ptr<TextPool> pool = {});

    qsizetype size() const { return qsizetype(m_ids.size()); }
    bool isEmpty() const { return m_ids.empty(); }
    const QString &at(qsizetype i) const { return m_pool->text(m_ids[size_t(i)]); }
    const QString &operator[](qsizetype i) const { return at(i); }
    const QString &front() const { return at(0); }
    const QString &back() const { return at(size() - 1); }
    // The entries from pos on (length < 0: to the end), as QStringList::mid gives them.
    QStringList mid(qsizetype pos, qsizetype length = -1) const;
    QStringList toList() const { return mid(0); }
    friend bool operator==(const TextLog &log, const QStringList &list);
    friend bool operator==(const QStringList &list, const TextLog &log) { return log == list; }

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = const QString *;
        using reference = const QString &;
        const_iterator(const TextLog *log, qsizetype i) : m_log(log), m_i(i) {}
        const QString &operator*() const { return m_log->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

    private:
        const TextLog *m_log;
        qsizetype m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void append(const QString &text) { append(text, TextPool::hashOf(text)); }
    // The text of the number `id` of this log's pool, `times` times over.
    void appendId(int id, int times = 1)
    {
        if (times == 1)
            m_ids.push_back(id);
        else if (times > 1)
            m_ids.insert(m_ids.end(), size_t(times), id);
    }
    // The text `times` times over; the hash is TextPool::hashOf(text).
    void append(const QString &text, size_t hash, int times = 1);
    void reserve(qsizetype size) { m_ids.reserve(size_t(size)); }
    // Asks for the memory the entries after the next ones go to (for a reader that appends to
    // many logs in turn).
    void prefetchAppend() const { __builtin_prefetch(m_ids.data() + m_ids.size() + 16, 1); }
    // Keeps the first `size` entries (a larger size adds null texts).
    void resize(qsizetype size) { m_ids.resize(size_t(size), 0); }
    // Puts the entry at `from` in place of the one at `to` (closing up a list).
    void moveEntry(qsizetype from, qsizetype to) { m_ids[size_t(to)] = m_ids[size_t(from)]; }
    // Gives back the room kept beyond the entries.
    void squeeze() { m_ids.shrink_to_fit(); }
    const std::shared_ptr<TextPool> &pool() const { return m_pool; }
    // The same entries with their texts kept in the pool given.
    void usePool(const std::shared_ptr<TextPool> &pool);

private:
    std::vector<int> m_ids;
    std::shared_ptr<TextPool> m_pool;
};

// Vote records keyed by remote ID: a record is found by its remoteID, without regard to case.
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
    bool contains(const QString &remote) const { return find(remote) != nullptr; }
    // Adds a record under the remote (replacing the remote's record when it has one) and
    // returns it; the record's remoteID becomes the remote.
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
    // The remote's record, or (when it has none) a record of the remote added with nothing
    // else set; and whether it was added.
    std::pair<VoteRecord *, bool> findOrAdd(const fw::CaseBlindText &remote);
    // Adds a record of a remote that the caller knows has none, with nothing else set; it
    // is indexed when the table is next searched (or squeezed), so that a reader adding
    // many records touches the index once.
    VoteRecord &addNew(const fw::CaseBlindText &remote);
    // The same with the record's fields as given, each written once.
    VoteRecord &addNew(const fw::CaseBlindText &remote, const QString &firstVote, double firstTime, int nTries,
                       const QString &vote, OptionalNumber score, double time);
    // Removes the remote's record; false when it had none.
    bool remove(const QString &remote);
    int count() const { return int(m_records.size()) - m_removedCount; }
    bool isEmpty() const { return count() == 0; }
    // Makes room for that many more records.
    void reserve(int more);
    // Indexes the records added by addNew, and gives back the room kept well beyond the
    // records.
    void squeeze();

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
    // The position of the remote's record, or -1.
    int position(const QString &remote, size_t hash) const;
    // A slot for a new record of the remote (its position is set by the caller).
    void placeNew(size_t hash, int position) const;
    // Builds the index again over the records not removed, with room for `records` of them.
    void rebuild(size_t records) const;
    // Indexes the records that addNew added since.
    void indexPending() const;

    mutable std::vector<VoteRecord> m_records;
    mutable std::vector<char> m_removed; // per record: removed, waiting to be closed up
    mutable int m_removedCount = 0;
    // Open addressing over the records: per slot, the record's position + 1 (0: empty) and
    // the high bits of its remote's hash. Removed records keep their slots until the index
    // is built again.
    struct Slot
    {
        std::uint32_t position = 0;
        std::uint32_t tag = 0;
    };
    mutable std::vector<Slot> m_slots;
    mutable size_t m_used = 0; // slots in use
    // The hashes of the last records, added by addNew and not yet indexed.
    mutable std::vector<size_t> m_pending;
};

// Remote IDs that answered in a session, each once (case-blind), in the order met.
class ParticipantList
{
public:
    // Adds the remote unless the list already holds it; true when it was added.
    bool add(const QString &remote);
    bool contains(const QString &remote) const;
    // The same with the remote's key hashed once by the caller (fw::caseBlindKey).
    bool contains(const fw::CaseBlindText &remote) const { return m_index.find(remote) != nullptr; }
    void clear();
    // Makes room for that many remotes in all.
    void reserve(int size)
    {
        m_remotes.reserve(size);
        m_index.reserve(size);
    }
    // Sorts in ascending text order without regard to case (stable).
    void sort();
    const QStringList &list() const { return m_remotes; }
    int count() const { return int(m_remotes.size()); }
    // Changes with every change of the list (for those who index it).
    quint64 generation() const { return m_generation; }

private:
    QStringList m_remotes;
    quint64 m_generation = 0;
    bool m_sorted = true; // sorted since the last remote was added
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
