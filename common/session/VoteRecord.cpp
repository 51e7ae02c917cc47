/*
 * Stores votes, participants and remote loans in vectors, with indexes beside them that turn a
 * text into a position. Removing a vote record or a loan only marks it; compacted() and compact()
 * close the gaps later and rebuild the indexes, as positions shift. Records from addNew() wait
 * unindexed until the next lookup. Logs hold ids into a text pool they can share. Pointers to
 * records last only until the table next grows or closes up.
 */
#include "common/session/VoteRecord.h"

#include "framework/core/Text.h"

#include <algorithm>

namespace session {

// ---- TextPool -------------------------------------------------------------------------------

namespace {

// Exact equality, at once for one shared text (the usual case: a remote's text kept once).
bool sameText(QStringView kept, QStringView text)
{
    return kept.size() == text.size() && (kept.data() == text.data() || kept == text);
}

} // namespace

TextPool::TextPool()
{
    // A slot holds id + 1, so 0 means free; the slot count stays a power of two for masking. Id 0
    // is the empty text, which TextLog's leading nulls rely on.
    m_slots.assign(16, 0);
    m_texts.emplace_back();
    m_hashes.push_back(std::uint32_t(hashOf(QStringView())));
    place(0);
}

size_t TextPool::hashOf(QStringView text)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const QChar c : text)
        h = (h ^ c.unicode()) * 0x100000001b3ull;
    // Brings the high bits down into the low ones, which alone pick the slot.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return size_t(h);
}

// The hash must be hashOf(text); with another one the search could miss the kept text and store it
// twice.
int TextPool::intern(const QString &text, size_t hash)
{
    const std::uint32_t tag = std::uint32_t(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const int slot = m_slots[at];
        if (slot == 0)
            break;
        const size_t id = size_t(slot - 1);
        if (m_hashes[id] == tag && sameText(m_texts[id], text))
            return int(id);
    }
    const int id = int(m_texts.size());
    m_texts.push_back(text);
    m_hashes.push_back(tag);
    // Keeps at least half of the slots free, which is what ends the search loops. With 16 slots
    // the ninth text gives 18 > 16, so they double to 32.
    if (m_texts.size() * 2 > m_slots.size()) {
        m_slots.assign(m_slots.size() * 2, 0);
        for (size_t i = 0; i < m_texts.size(); ++i)
            place(i);
    } else {
        place(size_t(id));
    }
    return id;
}

void TextPool::place(size_t id)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = m_hashes[id] & mask;
    while (m_slots[at] != 0)
        at = (at + 1) & mask;
    m_slots[at] = int(id + 1);
}

// ---- TextLog --------------------------------------------------------------------------------

TextLog::TextLog(qsizetype nulls, std::shared_ptr<TextPool> pool)
    : m_ids(size_t(std::max<qsizetype>(nulls, 0)), 0)
    , m_pool(pool ? std::move(pool) : std::make_shared<TextPool>())
{
}

// Ids count only within their own pool, so each text is interned again in the new pool before this
// log is replaced.
void TextLog::usePool(const std::shared_ptr<TextPool> &pool)
{
    if (m_pool == pool)
        return;
    TextLog moved(0, pool);
    moved.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        moved.append(at(i));
    *this = std::move(moved);
}

void TextLog::append(const QString &text, size_t hash, int times)
{
    if (times <= 0)
        return;
    int id;
    // The text appended last (the same shared text) is known without a lookup.
    if (!m_ids.empty() && m_pool->text(m_ids.back()).constData() == text.constData()
        && m_pool->text(m_ids.back()).size() == text.size())
        id = m_ids.back();
    else
        id = m_pool->intern(text, hash);
    m_ids.insert(m_ids.end(), size_t(times), id);
}

// A negative length means up to the end. A negative pos uses up part of the length: pos -2 with
// length 5 gives the first 3 texts.
QStringList TextLog::mid(qsizetype pos, qsizetype length) const
{
    QStringList out;
    const qsizetype n = size();
    if (pos < 0) {
        // Held at 0, since below it the length would mean up to the end: pos -5 with length 3 must
        // give nothing.
        if (length >= 0)
            length = std::max<qsizetype>(length + pos, 0);
        pos = 0;
    }
    if (pos >= n)
        return out;
    const qsizetype end = length < 0 ? n : std::min(n, pos + length);
    out.reserve(end - pos);
    for (qsizetype i = pos; i < end; ++i)
        out.append(at(i));
    return out;
}

bool operator==(const TextLog &log, const QStringList &list)
{
    if (log.size() != list.size())
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (log.at(i) != list.at(i))
            return false;
    }
    return true;
}

// ---- VoteTable ------------------------------------------------------------------------------

int VoteTable::position(const QString &remote, size_t hash) const
{
    // Records from addNew() have no slot yet and would be missed, so even a const lookup may write
    // to the index.
    if (!m_pending.empty())
        indexPending();
    if (m_slots.empty())
        return -1;
    const std::uint32_t tag = std::uint32_t(hash >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot slot = m_slots[at];
        if (slot.position == 0)
            return -1;
        const size_t i = slot.position - 1;
        // A removed record keeps its slot until a rebuild; the search must pass over it, as
        // stopping would hide records placed further along.
        if (slot.tag == tag && !m_removed[i] && fw::equals(m_records[i].remoteID, remote))
            return int(i);
    }
}

// The record must already be in m_records, as a rebuild reads it from there. With 8 of 16 slots
// used, (8 + 1) * 2 = 18 > 16 triggers one.
void VoteTable::placeNew(size_t hash, int position) const
{
    // (position() has indexed the pending records.) A rebuild indexes the new record with
    // the rest.
    if ((m_used + 1) * 2 > m_slots.size()) {
        rebuild(m_records.size());
        return;
    }
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    while (m_slots[at].position != 0)
        at = (at + 1) & mask;
    m_slots[at] = Slot{std::uint32_t(position + 1), std::uint32_t(hash >> 32)};
    ++m_used;
}

void VoteTable::indexPending() const
{
    // The pending hashes belong to the last records, in order: with 10 records and 3 pending, the
    // first is record 7.
    const size_t first = m_records.size() - m_pending.size();
    if ((m_used + m_pending.size()) * 2 > m_slots.size()) {
        rebuild(m_records.size()); // indexes them with the rest
        return;
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t k = 0; k < m_pending.size(); ++k) {
        const size_t hash = m_pending[k];
        size_t at = hash & mask;
        while (m_slots[at].position != 0)
            at = (at + 1) & mask;
        m_slots[at] = Slot{std::uint32_t(first + k + 1), std::uint32_t(hash >> 32)};
    }
    m_used += m_pending.size();
    m_pending.clear();
}

// Takes the smallest power of two, from 16 up, that is at least twice the given number: 10 records
// need 20, so 32 slots. The number must cover the records kept.
void VoteTable::rebuild(size_t records) const
{
    m_pending.clear();
    size_t size = 16;
    while (size < records * 2)
        size *= 2;
    m_slots.assign(size, Slot{});
    m_used = 0;
    const size_t mask = size - 1;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_removed[i])
            continue;
        // Hashed from remoteID, so changing that field through a pointer from find() would leave
        // the record under its old slot.
        const size_t hash = fw::CaseBlindHash{}(m_records[i].remoteID);
        size_t at = hash & mask;
        while (m_slots[at].position != 0)
            at = (at + 1) & mask;
        m_slots[at] = Slot{std::uint32_t(i + 1), std::uint32_t(hash >> 32)};
        ++m_used;
    }
}

VoteRecord *VoteTable::find(const QString &remote)
{
    const int at = position(remote, fw::CaseBlindHash{}(remote));
    return at < 0 ? nullptr : &m_records[size_t(at)];
}

const VoteRecord *VoteTable::find(const QString &remote) const
{
    const int at = position(remote, fw::CaseBlindHash{}(remote));
    return at < 0 ? nullptr : &m_records[size_t(at)];
}

VoteRecord *VoteTable::find(const fw::CaseBlindText &remote)
{
    // A hash of 0 counts as not computed; any other must be the CaseBlindHash of the text.
    const int at = position(remote.text, remote.hash ? remote.hash : fw::CaseBlindHash{}(remote.text));
    return at < 0 ? nullptr : &m_records[size_t(at)];
}

const VoteRecord *VoteTable::find(const fw::CaseBlindText &remote) const
{
    const int at = position(remote.text, remote.hash ? remote.hash : fw::CaseBlindHash{}(remote.text));
    return at < 0 ? nullptr : &m_records[size_t(at)];
}

// A remote already present has its whole record replaced in place; one removed earlier counts as
// absent and goes to the end.
VoteRecord &VoteTable::add(const QString &remote, VoteRecord record)
{
    record.remoteID = remote;
    const size_t hash = fw::CaseBlindHash{}(remote);
    if (const int at = position(remote, hash); at >= 0) {
        m_records[size_t(at)] = std::move(record);
        return m_records[size_t(at)];
    }
    m_records.push_back(std::move(record));
    m_removed.push_back(0);
    placeNew(hash, int(m_records.size()) - 1);
    return m_records.back();
}

// Spares the records and the index from growing step by step. On an empty table reserve(20) gives
// 64 slots, since 32 is below 40.
void VoteTable::reserve(int more)
{
    const size_t wanted = m_records.size() + size_t(std::max(more, 0));
    m_records.reserve(wanted);
    m_removed.reserve(wanted);
    if (wanted * 2 > m_slots.size())
        rebuild(wanted);
}

void VoteTable::squeeze()
{
    compacted();
    if (!m_pending.empty())
        indexPending();
    m_pending.shrink_to_fit();
    if (m_records.capacity() > m_records.size() + m_records.size() / 8) {
        m_records.shrink_to_fit();
        m_removed.shrink_to_fit();
    }
    // Shrinks the index when it has over four slots per record: 64 slots with 15 records become
    // 32, with 16 they stay.
    if (m_slots.size() > 16 && m_records.size() * 4 < m_slots.size())
        rebuild(m_records.size());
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

// Closes up the entries marked removed, keeping their order; the count of those kept.
template <class Entry>
size_t closeUp(std::vector<Entry> &entries, std::vector<char> &removed, int &removedCount)
{
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (removed[i])
            continue;
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
    removed.assign(kept, 0);
    removedCount = 0;
    return kept;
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

// An existing record comes back unchanged with false, and the given vote is ignored;
// addFirstVote() would overwrite it. The lookup also indexes pending records, which placeNew()
// needs done.
std::pair<VoteRecord *, bool> VoteTable::findOrAddFirstVote(const fw::CaseBlindText &remote, const QString &vote,
                                                            double time, int tries)
{
    const size_t hash = remote.hash ? remote.hash : fw::CaseBlindHash{}(remote.text);
    if (const int at = position(remote.text, hash); at >= 0)
        return {&m_records[size_t(at)], false};
    m_records.push_back(firstVoteRecord(remote.text, vote, time, tries));
    m_removed.push_back(0);
    placeNew(hash, int(m_records.size()) - 1);
    return {&m_records.back(), true};
}

std::pair<VoteRecord *, bool> VoteTable::findOrAdd(const fw::CaseBlindText &remote)
{
    const size_t hash = remote.hash ? remote.hash : fw::CaseBlindHash{}(remote.text);
    if (const int at = position(remote.text, hash); at >= 0)
        return {&m_records[size_t(at)], false};
    m_records.emplace_back().remoteID = remote.text;
    m_removed.push_back(0);
    placeNew(hash, int(m_records.size()) - 1);
    return {&m_records.back(), true};
}

namespace {

// A record's fields, made into the record where it is placed (the conversion's result is the
// placed record itself, so each field is written once).
struct RecordFields
{
    // References to the caller's arguments, so the object must not outlive the emplace_back() call
    // it is made for.
    const QString &remoteID;
    const QString &firstVote;
    double firstTime;
    int nTries;
    const QString &vote;
    OptionalNumber score;
    double time;
    operator VoteRecord() const // NOLINT: made in place by emplace_back
    {
        return VoteRecord{remoteID, firstVote, firstTime, nTries, OptionalVersion(), vote, score, time};
    }
};

} // namespace

VoteRecord &VoteTable::addNew(const fw::CaseBlindText &remote)
{
    return addNew(remote, QString(), 0, 1, QString(), std::nullopt, 0);
}

// Makes no lookup: the hash waits in m_pending until position() runs. The caller must know the
// remote is new; a duplicate would become a second record, with find() still giving the first.
VoteRecord &VoteTable::addNew(const fw::CaseBlindText &remote, const QString &firstVote, double firstTime, int nTries,
                              const QString &vote, OptionalNumber score, double time)
{
    const size_t hash = remote.hash ? remote.hash : fw::CaseBlindHash{}(remote.text);
    VoteRecord &record =
        m_records.emplace_back(RecordFields{remote.text, firstVote, firstTime, nTries, vote, score, time});
    m_removed.push_back(0);
    m_pending.push_back(hash);
    // The next record is written soon (a reader adds one to each question per line).
    const char *next = reinterpret_cast<const char *>(m_records.data() + m_records.size());
    // Only hints: a prefetch does not fault, even where the vector has no room left. The 1
    // announces a write.
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + 64, 1);
    __builtin_prefetch(next + sizeof(VoteRecord) - 1, 1);
    __builtin_prefetch(m_pending.data() + m_pending.size() + 8, 1);
    return record;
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
    // Leaves no score, as distinct from a score of 0.
    for (VoteRecord &record : *this)
        record.score.reset();
}

bool VoteTable::remove(const QString &remote)
{
    const int at = position(remote, fw::CaseBlindHash{}(remote));
    if (at < 0)
        return false;
    // Only marked: no record moves until compacted() closes the gap, so positions in the index
    // still hold.
    m_removed[size_t(at)] = 1;
    ++m_removedCount;
    return true;
}

std::vector<VoteRecord> &VoteTable::compacted() const
{
    if (m_removedCount == 0)
        return m_records;
    const size_t kept = closeUp(m_records, m_removed, m_removedCount);
    // Half the present slots as the number keeps the index at its size: 64 slots give 32, which
    // again needs 64.
    rebuild(std::max(kept, m_slots.size() / 2));
    return m_records;
}

// ---- ParticipantList ------------------------------------------------------------------------

bool ParticipantList::add(const QString &remote)
{
    // The index doubles as the duplicate check; a known remote leaves the list and the generation
    // as they are.
    if (!m_index.insert(remote, int(m_remotes.size())).second)
        return false;
    m_remotes.append(remote);
    m_sorted = m_remotes.size() == 1;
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
    m_sorted = true;
    ++m_generation;
}

// Reorders m_remotes only: the positions in m_index stay those of adding, which is enough for
// contains().
void ParticipantList::sort()
{
    // (A stable sort of a sorted list leaves it as it is.)
    if (!m_sorted)
        fw::sortCaseBlind(m_remotes);
    m_sorted = true;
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
    // Sets left empty are erased from m_byStudent, so begin() has an entry. A student with several
    // remotes gets just one.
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
        // The old student's set gives up the position before the name, its key, is overwritten.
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
    // Copied, because found points into m_byRemote, where the key is erased below.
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
    // Taken out first, so a change to the same name works too. Sets are joined: {0, 2} merged into
    // {1} gives {0, 1, 2}.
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
    const size_t kept = closeUp(m_entries, m_removed, m_removedCount);
    // Entries after a gap have moved up, so both indexes are refilled: with entry 1 of three
    // removed, entry 2 is now 1.
    m_byRemote.clear();
    m_byStudent.clear();
    for (size_t i = 0; i < kept; ++i) {
        m_byRemote.set(m_entries[i].first, int(i));
        m_byStudent[m_entries[i].second].insert(int(i));
    }
}

} // namespace session
