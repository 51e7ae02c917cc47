// The gradebook's session file writer and reader.
#include "common/session/Lecture.h"
#include "common/session/ClassInProgress.h"
#include "common/session/SessionFileFormat.h"
#include "common/session/WebAnswering.h"

#include "common/base/CourseFileLock.h"
#include "common/base/DateUtils.h"
#include "common/roster/DaviderChecksum.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace gradebook {

namespace SF = session::SessionFile;

namespace {

// "A | 2" -> "A|2"; parts after the second are dropped.
QString joinBarParts(const QString &cell)
{
    if (!cell.contains(QLatin1Char('|')))
        return cell;
    const QString trimmed = fw::trim(cell);
    const QStringList parts = fw::splitExact(trimmed, QStringLiteral("|"));
    return fw::trim(parts.value(0)) + QLatin1Char('|') + fw::trim(parts.value(1));
}

// A student line's cells as a list (loadStudent's callers) or as views of the line (the
// reader), both read through view() and text().
struct ListCells
{
    const QStringList &cells;
    int size() const { return int(cells.size()); }
    QStringView view(int i) const { return cells.at(i); }
    const QString &text(int i) const { return cells.at(i); }
    template <int N>
    void views(int first, SF::CellSpans::Span (&out)[N]) const
    {
        for (int k = 0; k < N; ++k) {
            const QStringView cell = first + k < size() ? QStringView(cells.at(first + k)) : QStringView();
            out[k] = SF::CellSpans::Span{cell.data(), cell.size()};
        }
    }
};

// Texts kept for the program's life, each once, for the remotes and short answers that every
// session of a course repeats: a copy of a kept text (in every record and log of every
// session) shares its characters without a count to keep. The store takes at most
// kLastingCharacters characters in all; past that, texts are shared as usual.
constexpr size_t kLastingCharacters = size_t(1) << 22;
// The store's characters are taken from blocks of this many, each made once and never freed.
constexpr size_t kLastingBlock = size_t(1) << 16;

// Texts matched exactly, by open addressing, each with a value. Only lasting texts are put in
// (a table holds no count on any text), and the table grows by doubling, so what it holds
// past its first use is the store's own characters and one table.
template <class Value>
class LastingTable
{
public:
    struct Entry
    {
        QString text; // null: the slot is empty
        size_t hash = 0;
        Value value{};
    };
    const Entry *find(QStringView text, size_t hash) const
    {
        if (m_entries.empty())
            return nullptr;
        const size_t mask = m_entries.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Entry &entry = m_entries[at];
            if (entry.text.isNull())
                return nullptr;
            if (entry.hash == hash && QStringView(entry.text) == text)
                return &entry;
        }
    }
    // Adds a text that is not there.
    void insert(Entry entry)
    {
        if ((m_count + 1) * 2 > m_entries.size())
            grow();
        place(std::move(entry));
        ++m_count;
    }
    size_t size() const { return m_count; }
    // Empties the table, keeping its room.
    void clear()
    {
        std::fill(m_entries.begin(), m_entries.end(), Entry{});
        m_count = 0;
    }

private:
    void place(Entry &&entry)
    {
        const size_t mask = m_entries.size() - 1;
        size_t at = entry.hash & mask;
        while (!m_entries[at].text.isNull())
            at = (at + 1) & mask;
        m_entries[at] = std::move(entry);
    }
    void grow()
    {
        std::vector<Entry> old = std::exchange(m_entries, std::vector<Entry>(std::max<size_t>(64, m_entries.size() * 2)));
        for (Entry &entry : old) {
            if (!entry.text.isNull())
                place(std::move(entry));
        }
    }

    std::vector<Entry> m_entries; // a power of two
    size_t m_count = 0;
};

struct NoValue
{
};

// The kept text equal to the text; a null text when the text is empty or the store is full.
QString lastingCopy(QStringView text, size_t hash)
{
    // Each thread keeps the texts it had, so that most look-ups take no lock.
    thread_local LastingTable<NoValue> known;
    if (const auto *entry = known.find(text, hash))
        return entry->text;
    if (text.isEmpty())
        return QString();
    struct Store
    {
        std::mutex lock;
        LastingTable<NoValue> kept;
        QChar *block = nullptr; // the room left in the newest block
        size_t room = 0;
        size_t characters = 0;
    };
    // Never freed (nor destroyed at exit, so the texts stay reachable to the end).
    static Store &store = *new Store;
    const size_t n = size_t(text.size());
    QString shared;
    {
        const std::lock_guard<std::mutex> guard(store.lock);
        if (const auto *entry = store.kept.find(text, hash)) {
            shared = entry->text;
        } else {
            if (store.characters + n > kLastingCharacters)
                return QString();
            store.characters += n;
            if (n > store.room) {
                store.room = std::max(n, kLastingBlock);
                store.block = new QChar[store.room]; // kept for the program's life
            }
            QChar *data = store.block;
            store.block += n;
            store.room -= n;
            std::copy(text.cbegin(), text.cend(), data);
            shared = QString::fromRawData(data, qsizetype(n));
            store.kept.insert({shared, hash, {}});
        }
    }
    if (known.size() >= size_t(1) << 16)
        known.clear();
    known.insert({shared, hash, {}});
    return shared;
}

QString lasting(const QString &text)
{
    const QString shared = lastingCopy(text, session::TextPool::hashOf(text));
    return shared.isNull() ? text : shared;
}

// The remote a student line's first cell (trimmed) names, and whether it is a web ID: the
// web ID as written, any other ID normalised with fresh check digits. The sessions of a course
// name the same remotes, so each thread keeps the remotes it made (of cells up to
// kKeptRemoteCell characters), each a lasting text.
constexpr qsizetype kKeptRemoteCell = 32;

std::pair<QString, bool> remoteOfCell(QStringView cellText)
{
    struct Made
    {
        QString remote;
        bool webID = false;
    };
    thread_local LastingTable<Made> made;
    const size_t hash = session::TextPool::hashOf(cellText);
    if (const auto *entry = made.find(cellText, hash))
        return {entry->value.remote, entry->value.webID};
    const QString cell = cellText.toString();
    const bool webID = session::isWebID(cell, session::WebIDRule::registration());
    const QString remote = webID ? cell : DaviderChecksum::normalisedRemoteID(DaviderChecksum::numericRemoteID(cell));
    const QString kept = lastingCopy(remote, session::TextPool::hashOf(remote));
    if (kept.isNull())
        return {remote, webID};
    if (cellText.size() <= kKeptRemoteCell) {
        if (const QString key = lastingCopy(cellText, hash); !key.isNull()) {
            if (made.size() >= size_t(1) << 16)
                made.clear();
            made.insert({key, hash, Made{kept, webID}});
        }
    }
    return {kept, webID};
}

} // namespace

QString Lecture::lastingText(const QString &text)
{
    return lasting(text);
}

// ---- writer -------------------------------------------------------------------------------

fw::FolderItem Lecture::answerKeyFile(int index)
{
    return lectureLogsFolder(context()).child(lectureID() + QLatin1Char('-') + QString::number(index)
                                              + QStringLiteral(".key"));
}

QString Lecture::questionHeader(const PollData &p) const
{
    QString header = p.Name + QLatin1Char('|') + fw::trim(p.qType) + QLatin1Char('|')
                     + SF::integer(p.qSigChars);
    if (p.Deleted)
        header += QStringLiteral("|YY");
    if (p.AnonymousPolling)
        header += QStringLiteral("|AP");
    if (p.bThisIsSelfPaced_ForReports)
        header += QStringLiteral("|SPP");
    if (p.key >= 0)
        header += QStringLiteral("|key*") + SF::integer(p.key);
    return header;
}

QByteArray Lecture::sessionBytes()
{
    return sessionBytes({});
}

QByteArray Lecture::sessionBytes(const fw::BytePieces &handOn)
{
    ensureVotes();
    QString out; // the lines before the remotes' lines
    const int n = pollCount();

    SF::appendScoringLine(out, scoringLine(minimumParticipation(false)));

    QStringList headers, starts, stops, corrects;
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        headers.append(questionHeader(p));
        starts.append(SF::timeOfDayText(p.StartDate));
        stops.append(SF::timeOfDayText(p.StopDate));
        corrects.append(p.bThisIsSelfPaced ? QString() : p.qCorrectAnswer());
    }
    SF::appendQuestionLine(out, headers);
    SF::appendStartTimeLine(out, starts);
    SF::appendStopTimeLine(out, stops);
    SF::appendCorrectAnswerLine(out, corrects);

    // One Response line per answer label met so far, written only when some question that
    // is not self-paced has a count or points above zero for it. Only the labels that such
    // a question holds can be written: they are taken in the order of the run's list,
    // however many labels the run has met.
    const session::AnswerLabels &known = context().uniqueResponses;
    std::vector<int> held;
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        if (p.bThisIsSelfPaced)
            continue;
        for (const LabelTable *table : {&p.responseCounts, &p.responsePoints}) {
            for (const auto &entry : table->entries()) {
                if (const int at = known.position(entry.first); at >= 0)
                    held.push_back(at);
            }
        }
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (const int at : held) {
        const QString &label = known.list().at(at);
        const QString trimmed = fw::trim(label);
        QString line;
        bool any = false;
        SF::appendResponseLineStart(line, label);
        for (int i = 0; i < n; ++i) {
            const PollData &p = *polls[size_t(i)];
            if (p.bThisIsSelfPaced) {
                SF::appendResponseBlock(line, QString(), QString());
                continue;
            }
            const QString *countText = p.responseCounts.find(trimmed);
            const QString count = countText ? fw::trim(*countText) : QStringLiteral("0");
            const QString *pointsText = p.responsePoints.find(trimmed);
            const double points = pointsText ? fw::val(*pointsText) : 0;
            const QString pointsCell = pointsText && points > 0 ? SF::pointsText(points) : QString();
            if (fw::val(count) > 0 || points > 0)
                any = true;
            SF::appendResponseBlock(line, count, pointsCell);
        }
        if (any) {
            out += line;
            SF::appendLineEnd(out);
        }
    }

    // The remotes' lines: each question's records are walked once, in the order kept, and
    // filed under their remotes' positions, and each distinct answer of a question is scored
    // once; then the lines are written remote by remote, each block from its record.
    participants.sort();
    const QStringList &remotes = participants.list();
    SF::StudentBlocks blocks(remotes, n);
    const QByteArray anonymousCell = SF::ByteWriter::textCellBytes(session::kAnonymousAnswer);
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        if (p.AnonymousPolling)
            blocks.setAnonymousCell(i, &anonymousCell);
        SF::AnswerScores &scores = blocks.scores(i);
        const auto end = p.Participants.end();
        for (auto it = p.Participants.begin(); it != end; ++it) {
            const session::VoteRecord &record = *it;
            SF::prefetchTextsAhead(it, end);
            const int at = blocks.position(record.remoteID);
            if (at < 0)
                continue;
            Q_ASSERT(p.Participants.find(record.remoteID) == &record);
            const SF::AnswerScores::Scored &scored =
                scores.of(record, [&p](const session::VoteRecord &r) { return p.scoreOfRecord(r); });
            blocks.sum(at) += scored.score;
            blocks.set(at, i, record, scored);
        }
    }

    std::vector<SF::StudentBlocks::Line> lines;
    lines.reserve(size_t(remotes.size()));
    qsizetype lineCells = 0;
    for (int k = 0; k < remotes.size(); ++k) {
        const QString &remote = remotes.at(k);
        lines.push_back({k, remote, loanRemotes.studentFor(remote)});
        lineCells += remote.size() + lines.back().student.size();
    }
    SF::ByteWriter bytes(3 * (out.size() + lineCells) + blocks.linesBound());
    if (handOn)
        bytes.handOn(handOn, SF::ByteWriter::kFilePiece);
    bytes.appendText(out);
    blocks.appendLines(bytes, lines);
    return bytes.take();
}

QString Lecture::sessionText()
{
    return fw::decodeUtf8(sessionBytes());
}

bool Lecture::Save()
{
    // A change that the instructor program would write back from its own copy is not made
    // while that session's class is open there, whatever this record's copy of the file.
    if (refusedWhileClassOpen()) {
        context().tell(std::exchange(m_untold, {}));
        return false;
    }
    // A file that was not read whole holds more than this record: it is replaced only with
    // the teacher's say, asked once per record.
    if (damagedFile()) {
        const fw::FolderItem file = dataFile();
        if (!context().replaceDamagedFile || !context().replaceDamagedFile(file.name(), readDamage()))
            return false;
        m_readDamage.clear();
    }

    // The read-check-write below is held under the course's save lock; what it has to say is
    // said once the lock is let go.
    bool saved = false;
    {
        const fw::FolderItem file = dataFile();
        const CourseFileLock::Lock lock(file);
        // The file this record stands for (a session being marked deleted was read under its
        // other ID, and that file goes once the new one is written).
        const fw::FolderItem source = fileRead();
        const fw::FileNow now = fw::readFileNow(source);
        // (Asked again under the lock: the class may have started meanwhile.)
        if (refusedWhileClassOpen()) {
            saved = false;
        } else if (now.changedFrom(m_fileVersion)) {
            saved = saveOverChanged(now, source);
        } else {
            // A file that holds this record's bytes already is not written again.
            QByteArray bytes;
            saved = writeSessionFile(bytes, source == file && now.exists() ? std::optional<QByteArrayView>(now.bytes)
                                                                          : std::nullopt);
        }
        // (A file under the other ID that stays loses nothing: it holds the session as it stood.)
        if (saved && source != file && source.exists())
            (void)source.remove();
    }
    if (!m_untold.isEmpty())
        context().tell(std::exchange(m_untold, {}));
    return saved;
}

bool Lecture::writeSessionFile(QByteArray &bytes, std::optional<QByteArrayView> held)
{
    auto failed = [&](const fw::FolderItem &file, const fw::IoStatus &status) {
        m_untold = session::SaveMessage::unwritten(file, status);
        return false;
    };

    if (SelfPacedObject) {
        for (int i = 0; i < int(SelfPacedObject->AnswerKeyFiles.size()); ++i) {
            const fw::FolderItem keyFile = answerKeyFile(i);
            if (const fw::IoStatus s = SelfPacedObject->writeAnswerKeyInSessionFolder(keyFile, i); !s.ok())
                return failed(keyFile, s);
        }
    }

    // (A session whose votes were let go lets them go again once written.)
    const VotesInUse votes(*this);
    const fw::FolderItem file = dataFile();
    // The file's first lines go to the disk while its later ones are being made.
    if (const fw::IoStatus s = fw::writeBytesWhileMade(
            file, [this](const fw::BytePieces &pieces) { return sessionBytes(pieces); }, bytes, held);
        !s.ok())
        return failed(file, s);

    // The session file is written: a backup copy that is not is told, and the save stands.
    if (context().keepsBackupCopy) {
        if (const fw::IoStatus s = backup(bytes); !s.ok())
            m_untold = session::SaveMessage::unwritten(backupFile(), s);
    }
    m_fileVersion = fw::FileVersion::of(bytes);
    markSaved();
    return true;
}

QString Lecture::fileReadID() const
{
    return m_fileID.isEmpty() ? mLectureID : m_fileID;
}

fw::FolderItem Lecture::fileRead() const
{
    const fw::FolderItem folder = lectureLogsFolder(context());
    const QString id = fileReadID();
    return folder.isNull() || id.isEmpty() ? fw::FolderItem() : folder.child(id + QStringLiteral(".csv"));
}

bool Lecture::changedOnDisk() const
{
    const fw::FolderItem file = fileRead();
    return !file.isNull() && fw::readFileNow(file).changedFrom(m_fileVersion);
}

void Lecture::markSaved()
{
    m_savedEdits = edits();
    m_removedRemotes.clear();
    m_fileID = mLectureID;
}

Lecture::Edits Lecture::edits() const
{
    Edits e;
    e.questions.reserve(polls.size());
    for (const auto &p : polls)
        e.questions.push_back({SF::timeOfDayText(p->StartDate), fw::trim(p->Name), p->Deleted, p->qSigChars, p->scoring()});
    e.name = mLectureName;
    e.minParticipation = mMinParticipation;
    e.participationPoints = participationPoints;
    e.minimumCorrect = minimumCorrect;
    e.pointLimit = pointLimit();
    e.maximumPerformance = maximumPerformancePoints();
    e.loans = loanRemotes.entries();
    return e;
}

namespace {

QString changedFileText(const fw::FolderItem &file)
{
    return QStringLiteral("The session file ") + file.absolutePath()
           + QStringLiteral(" was changed by another program after the gradebook read it.");
}

} // namespace

bool Lecture::applyEdits(Lecture &fresh, const Edits &since, const Edits &now, QString &why) const
{
    for (size_t i = 0; i < now.questions.size(); ++i) {
        const Edits::Question &mine = now.questions[i];
        if (i >= since.questions.size())
            break;
        const Edits::Question &before = since.questions[i];
        if (mine.sameEdits(before))
            continue;
        PollData *theirs = i < fresh.polls.size() ? fresh.polls[i].get() : nullptr;
        if (!theirs || SF::timeOfDayText(theirs->StartDate) != before.start) {
            why = QStringLiteral("Question ") + QString::number(i + 1) + QStringLiteral(" is no longer in it.");
            return false;
        }
        if (mine.name != before.name)
            theirs->Name = mine.name;
        if (mine.deleted != before.deleted)
            theirs->Deleted = mine.deleted;
        if (mine.sigChars != before.sigChars)
            theirs->qSigChars = mine.sigChars;
        if (!(mine.scoring == before.scoring))
            theirs->setScoring(mine.scoring);
    }
    if (now.name != since.name)
        fresh.setLectureName(now.name);
    if (now.minParticipation != since.minParticipation)
        fresh.mMinParticipation = now.minParticipation;
    if (now.participationPoints != since.participationPoints)
        fresh.participationPoints = now.participationPoints;
    if (now.minimumCorrect != since.minimumCorrect)
        fresh.minimumCorrect = now.minimumCorrect;
    if (now.pointLimit != since.pointLimit)
        fresh.setPointLimit(now.pointLimit);
    if (now.maximumPerformance != since.maximumPerformance)
        fresh.setMaximumPerformancePoints(now.maximumPerformance);
    if (now.loans != since.loans) {
        QHash<fw::CaseBlindText, QString> before;
        for (const auto &[remote, student] : since.loans)
            before.insert(fw::caseBlindKey(remote), student);
        for (const auto &[remote, student] : now.loans) {
            const auto at = before.constFind(fw::caseBlindKey(remote));
            if (at == before.constEnd() || *at != student)
                fresh.loanRemotes.set(remote, student);
            before.remove(fw::caseBlindKey(remote));
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            fresh.loanRemotes.remove(it.key().text);
    }
    if (!m_removedRemotes.isEmpty()) {
        fresh.holdVotes();
        for (const auto &p : fresh.polls)
            p->remove(m_removedRemotes);
    }
    return true;
}

bool Lecture::refusedWhileClassOpen()
{
    const bool deleting = !m_fileID.isEmpty() && m_fileID != mLectureID;
    static const std::vector<std::pair<QString, QString>> kNoLoans;
    const std::vector<std::pair<QString, QString>> &loansRead = m_savedEdits ? m_savedEdits->loans : kNoLoans;
    if (!deleting && m_removedRemotes.isEmpty() && loanRemotes.entries() == loansRead)
        return false;
    const QString fileID = fileReadID();
    if (!session::ClassInProgress::isOpenElsewhere(lectureLogsFolder(context()), fileID))
        return false;
    // Named as the teacher knows the session: a session being marked deleted has its new ID
    // already, which names no date.
    const QString name = hasName() ? storedName() : DateUtils::veryShortDate(dateOfID(fileID));
    m_untold = QStringLiteral("Session ") + name + QStringLiteral(" (") + fileID + QStringLiteral(".csv")
               + QStringLiteral(") is in use by a class in progress in Vottle: it was left as it is.")
               + QStringLiteral("\n\nMake this change again once the class has ended.");
    return true;
}

bool Lecture::saveOverChanged(const fw::FileNow &now, const fw::FolderItem &source)
{
    const bool deleting = !m_fileID.isEmpty() && m_fileID != mLectureID;
    const Edits since = m_savedEdits ? *m_savedEdits : Edits{};
    const Edits mine = edits();
    const bool sameEdits = m_savedEdits && mine.sameEdits(since);
    // Nothing changed here since the file was read: the other program's file stands.
    if (sameEdits && m_removedRemotes.isEmpty() && !deleting && now.exists())
        return true;

    const QString fileID = fileReadID();
    // A session file that another program removed is written from this record, as before.
    if (!now.exists()) {
        QByteArray bytes;
        return writeSessionFile(bytes);
    }

    Lecture fresh(context(), fileID, UnreadTag{});
    fresh.initSettings();
    fresh.loadFileBytes(now.bytes);
    QString why;
    if (fresh.damagedFile())
        why = QStringLiteral("It cannot be read whole: ") + fresh.readDamage() + QLatin1Char('.');
    else
        (void)applyEdits(fresh, since, mine, why);
    if (!why.isEmpty()) {
        m_untold = changedFileText(source) + QStringLiteral(" Your change could not be applied to it: ") + why
                   + QStringLiteral("\n\nThe file was left as the other program wrote it. Open the session again "
                                    "and make the change again.");
        return false;
    }
    fresh.mLectureID = mLectureID;
    fresh.SelfPacedObject = std::move(SelfPacedObject);
    QByteArray bytes;
    const bool written = fresh.writeSessionFile(bytes, deleting ? std::nullopt : std::optional<QByteArrayView>(now.bytes));
    SelfPacedObject = std::move(fresh.SelfPacedObject);
    m_untold = fresh.m_untold;
    if (!written)
        return false;
    // This record now holds what was written.
    loadFileBytes(bytes);
    return true;
}

// ---- reader -------------------------------------------------------------------------------

namespace {

size_t exactHash(QStringView text)
{
    return session::TextPool::hashOf(text);
}

// Texts kept once each, matched exactly, numbered from 0 in the order added.
class TextIds
{
public:
    // The text's number, or -1.
    int find(QStringView text, size_t hash) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const int slot = m_slots[at];
            if (slot == 0)
                return -1;
            const size_t id = size_t(slot - 1);
            if (m_hashes[id] == hash && QStringView(m_texts[id]) == text)
                return int(id);
        }
    }
    // Adds a text that is not there; its number.
    int add(const QString &text, size_t hash)
    {
        if ((m_texts.size() + 1) * 2 > m_slots.size())
            grow();
        const int id = int(m_texts.size());
        m_texts.push_back(text);
        m_hashes.push_back(hash);
        place(size_t(id));
        return id;
    }
    const QString &text(int id) const { return m_texts[size_t(id)]; }

private:
    void place(size_t id)
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = m_hashes[id] & mask;
        while (m_slots[at] != 0)
            at = (at + 1) & mask;
        m_slots[at] = int(id + 1);
    }
    void grow()
    {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), 0);
        for (size_t id = 0; id < m_texts.size(); ++id)
            place(id);
    }

    std::vector<QString> m_texts;
    std::vector<size_t> m_hashes;
    std::vector<int> m_slots; // number + 1; 0 for an empty slot
};

} // namespace

namespace {

// A cell that holds nothing but blanks (most cells start with a printable ASCII character,
// which is not one).
inline bool blankCell(QStringView cell)
{
    if (cell.isEmpty())
        return true;
    const char16_t first = cell.front().unicode();
    return !(first > u' ' && first < 0x80) && cell.trimmed().isEmpty();
}

// A cell of up to seven ASCII characters as one number (its characters and its count); 0 for
// any other cell. Equal keys are equal cells. The characters are read as two words, the first
// four and the last four (two and two when there are fewer), which overlap for most counts;
// each 16-bit lane of the key holds a character of the first word in its low byte and one of
// the last in its high byte, and the count goes in the lanes' top bits.
[[gnu::always_inline]] inline std::uint64_t shortCellKey(QStringView cell)
{
    const qsizetype n = cell.size();
    if (n == 0 || n > 7)
        return 0;
    const char16_t *units = cell.utf16();
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (n >= 4) {
        std::memcpy(&head, units, 8);
        std::memcpy(&tail, units + n - 4, 8);
    } else if (n >= 2) {
        std::uint32_t word;
        std::memcpy(&word, units, 4);
        head = word;
        std::memcpy(&word, units + n - 2, 4);
        tail = word;
    } else {
        head = tail = units[0];
    }
    if (((head | tail) & 0xFF80'FF80'FF80'FF80ull) != 0)
        return 0;
    // The count's three bits, one to bit 7 of each of the first three lanes.
    static constexpr std::uint64_t kCount[8] = {0, 0x80, 0x80'0000, 0x80'0080, 0x80'0000'0000, 0x80'0000'0080,
                                                0x80'0080'0000, 0x80'0080'0080};
    return head | tail << 8 | kCount[n];
}

// The raw log of one vote cell: the remote once per answer, the first answer at its time and
// then the latest one at its time for each further try. (Flattened: the vectors' appends are
// written in place, not called.)
[[gnu::flatten]] void appendCellLog(gradebook::PollData &p, int remote, int first, double firstTime, int latest,
                                    double time, int extra)
{
    // The logs' next lines are asked for a line ahead: a file's lines write to every question's
    // logs in turn, more runs of memory than the processor follows on its own.
    __builtin_prefetch(p.Time.data() + p.Time.size() + 8, 1);
    p.Remote.prefetchAppend();
    p.Vote.prefetchAppend();
    p.Remote.appendId(remote);
    p.Vote.appendId(first);
    p.Time.push_back(firstTime);
    for (int k = 0; k < extra; ++k) {
        p.Remote.appendId(remote);
        p.Vote.appendId(latest);
        p.Time.push_back(time);
    }
}

} // namespace

struct Lecture::FileReading
{
    // Answers of this many numbers or more are recorded without what the questions keep of
    // them.
    static constexpr int kKnownAnswers = 4096;

    TextIds cells;               // vote cells as they stand
    std::vector<int> cellAnswer; // per cell: its answer, or -1
    // Vote cells of up to seven ASCII characters (shortCellKey), each with its answer.
    struct CellSlot
    {
        std::uint64_t key = 0; // 0 for an empty slot
        int answer = -1;
    };
    std::vector<CellSlot> cellSlots;
    int cellShift = 64;
    size_t cellSlot(std::uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> cellShift); }
    TextIds answers;             // answers as recorded (trimmed, bar parts joined)
    struct Answer
    {
        size_t caseHash;   // fw::CaseBlindHash of the answer
        int pooled;        // its number in the session's pool of texts
        bool bar;          // "text|version"
        bool anonymous;    // the anonymous marker
        bool listed;       // added to the context's answer labels
    };
    std::vector<Answer> info;

    // What one question keeps of one answer: positions in its label tables (-1: not met).
    struct Known
    {
        int points = -1; // the answer in responsePoints
        int count = -1;  // its count label in responseCounts (-1: not counted yet)
        int counted = 0; // votes to add to that count once the lines are read
        // The points there, once found (a reading only adds labels, so a label's points stay).
        double pointsValue = 0;
    };
    struct Question
    {
        // The question's logs keep their texts in the reading's pool (as a read question's do).
        bool sharedPools = false;
        std::vector<Known> known; // by answer
        // Makes room for the answers up to `answer` (below kKnownAnswers); references taken
        // before are let go.
        void reach(int answer)
        {
            if (size_t(answer) >= known.size())
                known.resize(std::min(std::max(size_t(answer) + 1, known.size() * 2), size_t(kKnownAnswers)));
        }
        // (reach() has been called for the answer.)
        Known &of(int answer) { return known[size_t(answer)]; }
    };
    std::vector<Question> questions;

    // Remotes with a vote in a question that is not deleted, and the students they were lent
    // or registered to when their lines were read (a remote's loan changes only on its own
    // lines): a student none of them belongs to has answered nothing.
    session::CaseBlindIndex answered;
    session::CaseBlindIndex answeredStudents;
    // The session's pool of texts, which the polls' raw logs use.
    session::TextPool *pool = nullptr;

    // Number cells of up to seven ASCII characters (times, tries, points: the same few come
    // back on every line), each read once per slot.
    struct NumberSlot
    {
        std::uint64_t key = 0; // the characters and their count; 0 for an empty slot
        double value = 0;
    };
    std::vector<NumberSlot> numbers;
    int numberShift = 64;

    // The two tables of short cells above hold each cell in one slot, overwritten by the
    // next cell that falls there: room for the cells of a file's lines (a few lines, a few
    // slots), up to 512 vote cells and 1,024 numbers.
    explicit FileReading(qsizetype lines, size_t questions)
    {
        const size_t cellCount = size_t(std::max<qsizetype>(lines, 1)) * std::max<size_t>(questions, 1);
        const int bits = std::clamp(int(std::bit_width(cellCount)), 6, 10);
        numbers.resize(size_t(1) << bits);
        numberShift = 64 - bits;
        cellSlots.resize(size_t(1) << std::min(bits, 9));
        cellShift = 64 - std::min(bits, 9);
    }

    [[gnu::always_inline]] double number(QStringView cell)
    {
        const std::uint64_t key = shortCellKey(cell);
        if (key == 0)
            return SF::number(cell);
        NumberSlot &slot = numbers[size_t((key * 0x9E3779B97F4A7C15ull) >> numberShift)];
        if (slot.key != key) {
            slot.key = key;
            slot.value = SF::number(cell);
        }
        return slot.value;
    }

    fw::CaseBlindText key(int answer) const { return {answers.text(answer), info[size_t(answer)].caseHash}; }
    // The answer's points in the poll (responsePoints), its position kept once found.
    [[gnu::always_inline]] double points(const PollData &p, Known &known, int answer) const
    {
        if (known.points < 0) {
            known.points = p.responsePoints.position(key(answer));
            if (known.points >= 0)
                known.pointsValue = p.responsePoints.numberAt(known.points);
        }
        return known.points < 0 ? 0.0 : known.pointsValue;
    }
    // Adds the votes counted while the lines were read to the polls' answer counts.
    void addCounts(const std::vector<std::unique_ptr<PollData>> &polls)
    {
        for (size_t i = 0; i < questions.size() && i < polls.size(); ++i) {
            for (Known &known : questions[i].known) {
                if (known.counted > 0)
                    polls[i]->responseCounts.incrementAt(known.count, known.counted);
                known.counted = 0;
            }
        }
    }
    [[gnu::always_inline]] void list(session::SessionContext &context, int answer)
    {
        Answer &a = info[size_t(answer)];
        if (!a.listed) [[unlikely]] {
            a.listed = true;
            context.uniqueResponses.add(answers.text(answer));
        }
    }
};

void Lecture::loadLines(const SF::Lines &lines)
{
    QStringList responses;
    std::vector<qsizetype> students; // the student lines' indexes
    students.reserve(size_t(std::max<qsizetype>(lines.size() - 5, 0)));
    for (qsizetype i = 5; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        // (Only "R" and "r" fold to "r": a student line fails at its first character.)
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty() && (trimmed.front() == u'R' || trimmed.front() == u'r')) {
            QString text = fw::trim(line.toString());
            if (fw::startsWith(text, QStringLiteral("Response"))) {
                responses.append(std::move(text));
                continue;
            }
        }
        students.push_back(i);
    }

    // The polls are made afresh, and so is the pool of their texts. The heading and Response
    // lines are read as views of their cells: a text is made only of the cells kept.
    m_texts.reset();
    const CSV::CsvDialect dialect = CSV::CsvDialect::gradebook();
    SF::CellSpans cells;
    holdVotes();
    loadHeadingLines(
        lines, dialect, cells, [&](const SF::CellSpans &c) { loadQuestionCells(c); },
        [&](const SF::CellSpans &c) { loadCorrectCells(c); });
    for (const QString &response : std::as_const(responses)) {
        cells.read(response, dialect);
        loadCountCells(cells);
    }
    for (const auto &p : polls)
        p->reserveVotes(int(students.size()));
    FileReading reading(qsizetype(students.size()), polls.size());
    reading.pool = texts().get();
    reading.answered.reserve(int(students.size()));
    reading.answeredStudents.reserve(int(students.size()));
    participants.reserve(int(students.size()));
    reading.questions.resize(polls.size());
    for (size_t i = 0; i < polls.size(); ++i)
        reading.questions[i].sharedPools =
            polls[i]->Remote.pool().get() == reading.pool && polls[i]->Vote.pool().get() == reading.pool;
    m_reading = &reading;
    try {
        for (const qsizetype i : students) {
            const QStringView line = lines.at(i);
            if (!line.trimmed().isEmpty()) {
                cells.read(line, dialect);
                noteStudentLine(i, loadStudentCells(cells));
            }
        }
    } catch (...) {
        m_reading = nullptr;
        throw;
    }
    reading.addCounts(polls);
    m_reading = nullptr;
    for (const auto &p : polls)
        p->squeezeVotes();
    cells.read(lines.at(0), dialect);
    // (The scoring line's values are in its first six cells.)
    loadScoring(SF::firstCells(cells, 6));
}

void Lecture::loadQuestions(const QStringList &cells)
{
    holdVotes();
    loadQuestionCells(ListCells{cells});
}

template <class Cells>
void Lecture::loadQuestionCells(const Cells &cells)
{
    const int count = SF::questionsInLine(cells.size(), cells.size());
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<PollData>(context(), SF::cellText(cells.view(SF::column(i, 0)).trimmed()), QString());
        p->useTexts(texts());
        p->questionid = int(polls.size());
        p->Parent = this;
        polls.push_back(std::move(p));
    }
}

void Lecture::loadCorrects(const QStringList &cells)
{
    holdVotes();
    loadCorrectCells(ListCells{cells});
}

template <class Cells>
void Lecture::loadCorrectCells(const Cells &cells)
{
    forEachBlockOf(cells.size(), [&](PollData &p, int i) {
        QString text = SF::cellText(cells.view(SF::column(i, 0)).trimmed());
        if (fw::startsWith(text, QStringLiteral("Deleted_"))) {
            p.Deleted = true;
            text = fw::replaceAll(text, QStringLiteral("Deleted_"), QString());
        }
        text.remove(QLatin1Char('?'));
        p.setQCorrectAnswer(fw::trim(text));
    });
}

void Lecture::loadCounts(const QStringList &cells, int)
{
    holdVotes();
    loadCountCells(ListCells{cells});
}

template <class Cells>
void Lecture::loadCountCells(const Cells &cells)
{
    const QString label =
        fw::trim(fw::replaceAll(cells.size() > 0 ? SF::cellText(cells.view(0)) : QString(), QStringLiteral("Response"), QString()));
    // The label is met once for the line, when the line holds a block.
    if (SF::questionsInLine(cells.size(), pollCount()) > 0)
        context().uniqueResponses.add(label);
    forEachBlockOf(cells.size(), [&](PollData &p, int i) {
        const QStringView countCell = cells.view(SF::column(i, 0));
        if (p.AnonymousPolling && SF::number(countCell) > 0) {
            p.responseCounts.set(label, SF::cellText(countCell.trimmed()));
            p.iTotalVotes = fw::toInt32(double(p.iTotalVotes) + SF::number(countCell));
        }
        const QStringView pointsCell = cells.view(SF::column(i, 1));
        if (SF::number(pointsCell) > 0)
            p.responsePoints.set(label, SF::cellText(pointsCell.trimmed()));
    });
}

int Lecture::sharedAnswer(QStringView cell, std::uint64_t key)
{
    FileReading &r = *m_reading;
    if (cell.isEmpty())
        return -1;
    FileReading::CellSlot *slot = nullptr;
    if (key != 0) {
        slot = &r.cellSlots[r.cellSlot(key)];
        if (slot->key == key)
            return slot->answer;
    }
    const int answer = cellAnswer(cell);
    if (slot)
        *slot = {key, answer};
    return answer;
}

int Lecture::cellAnswer(QStringView cell)
{
    FileReading &r = *m_reading;
    const size_t hash = exactHash(cell);
    if (const int known = r.cells.find(cell, hash); known >= 0)
        return r.cellAnswer[size_t(known)];
    const QString raw = cell.toString();
    const QString text = fw::trim(joinBarParts(raw));
    int answer = -1;
    if (!text.isEmpty()) {
        const size_t textHash = exactHash(text);
        answer = r.answers.find(text, textHash);
        if (answer < 0) {
            // Short answers (letters, small numbers) come back in every session.
            answer = r.answers.add(text.size() <= 4 ? lasting(text) : text, textHash);
            r.info.push_back({fw::CaseBlindHash{}(text), texts()->intern(text, textHash),
                              text.contains(QLatin1Char('|')), session::isAnonymousAnswer(text), false});
        }
    }
    r.cells.add(raw, hash);
    r.cellAnswer.push_back(answer);
    return answer;
}

void Lecture::recordCell(PollData &p, const QString &remote, const QString &vote, double score, double time,
                         int tries, const QString &firstVote, double firstTime)
{
    if (score > 0)
        p.checkResponseScoreForVote(vote, score);
    if (session::isAnonymousAnswer(vote))
        p.AnonymousPolling = true;

    p.recordVote(firstVote, remote, firstTime);
    // A cell's tries may hold any number: 1 and below replay the first answer alone.
    if (const int replayed = std::clamp(tries, 1, kMaxReplayedTries); replayed > 1)
        p.recordVotes(vote, remote, time, replayed - 1);
    p.recordCount(vote);
    keepStoredScore(p, remote, score, tries);
}

void Lecture::loadStudent(const QStringList &cells)
{
    holdVotes();
    loadStudentCells(ListCells{cells});
}

template <class Cells>
Lecture::StudentLine Lecture::loadStudentCells(const Cells &cells)
{
    if (cells.size() < 3)
        return StudentLine::Read;
    session::SessionContext &ctx = context();

    auto holdsAnswer = [&] {
        bool holds = false;
        forEachBlockOf(cells.size(), [&](PollData &, int i) {
            const QStringView vote = cells.view(SF::column(i, 0));
            holds = holds || (!blankCell(vote) && !fw::trim(joinBarParts(vote.toString())).isEmpty());
        });
        return holds;
    };
    FileReading *const r = m_reading;
    // In a file, a line that holds an answer and names no remote, or a remote that an earlier
    // line answered from, is read all the same (under the normalised remote, merged into the
    // remote's records) and named, so that the file counts as not read whole: a save writes
    // one line of the remote's own, not the lines as they stand.
    StudentLine how = StudentLine::Read;
    if (r && !session::namesRemote(cells.view(0).trimmed(), session::WebIDRule::registration()) && holdsAnswer())
        how = StudentLine::NamesNoRemote;

    // Named variables, not a structured binding: the lambdas below capture the remote, which
    // compilers before C++20's capture of bindings (clang 14 of the fuzz preset) refuse.
    const std::pair<QString, bool> remoteCell = remoteOfCell(cells.view(0).trimmed());
    const QString &remote = remoteCell.first;
    const bool webID = remoteCell.second;
    const bool metBefore = participants.contains(remote);
    if (r && how == StudentLine::Read && metBefore && holdsAnswer())
        how = StudentLine::RemoteAgain;

    if (ctx.runAlternateRemoteIdProcess && !webID) {
        for (const char *prefix : {"#2", "#3", "#4", "#8", "#9"}) {
            if (remote.startsWith(QLatin1String(prefix)))
                ctx.runAlternateRemoteIdProcess = false;
        }
    }

    if (const QStringView loan = cells.view(1).trimmed(); !loan.isEmpty())
        loanRemotes.set(remote, loan.toString().remove(QLatin1Char('#')));

    const fw::CaseBlindText remoteKey = fw::caseBlindKey(remote);
    const QString student = studentForRemote(remote);
    // (Hashed once for the lookups below.)
    const fw::CaseBlindText studentKey = r && !student.isEmpty() ? fw::caseBlindKey(student) : fw::CaseBlindText{};
    // (The line's own remote, answered on an earlier line, may be lent to the student now.)
    if (r && !student.isEmpty() && r->answered.find(remoteKey))
        r->answeredStudents.insert(studentKey, 1);
    if (!student.isEmpty()) {
        // Whether the student answered before (numAttempts > 0), from the remotes met so far.
        bool before;
        if (r) {
            if (!student.startsWith(QLatin1Char('#')) && !r->answeredStudents.find(studentKey)) {
                before = false;
            } else {
                const std::optional<QString> answering = answeringRemote(student);
                before = answering && r->answered.contains(*answering);
            }
        } else {
            before = numAttempts(student) > 0;
        }
        if (before)
            multipleDaviderInfo.append(student + QLatin1Char('\t') + remoteForStudent(student) + QLatin1Char(',')
                                       + remote);
    }

    const int pooledRemote = r ? r->pool->intern(remote) : 0;
    // A remote not met before in the file has no record in any question.
    const bool newRemote = r && !metBefore;
    bool answered = false;
    bool answeredActive = false;
    forEachBlockOf(cells.size(), [&](PollData &p, int i) {
        // A blank answer cell (the question not answered) is passed over without a copy.
        SF::CellSpans::Span block[SF::kBlockWidth];
        cells.views(SF::column(i, 0), block);
        const QStringView voteCell = block[0].view();
        if (blankCell(voteCell))
            return;
        auto number = [&](int offset) __attribute__((always_inline)) {
            const QStringView cell = block[offset].view();
            return r ? r->number(cell) : SF::number(cell);
        };
        const double score = number(1);
        double time = number(2);
        const int tries = fw::toInt32(number(3)); // SF::wholeNumber
        double firstTime = number(5);
        // With one try, a blank first answer or time is the answer's own (and the other way).
        auto oneTry = [&](bool blankFirstVote) {
            if (tries != 1)
                return false;
            if (firstTime == 0)
                firstTime = time;
            if (time == 0)
                time = firstTime;
            return blankFirstVote;
        };
        if (!r) {
            const QString vote = fw::trim(joinBarParts(cells.text(SF::column(i, 0))));
            if (vote.isEmpty())
                return;
            QString firstVote = fw::trim(joinBarParts(cells.text(SF::column(i, 4))));
            if (oneTry(firstVote.isEmpty()))
                firstVote = vote;
            answered = true;
            recordCell(p, remote, vote, score, time, tries, firstVote, firstTime);
            return;
        }
        const std::uint64_t voteKey = shortCellKey(voteCell);
        const int v = sharedAnswer(voteCell, voteKey);
        if (v < 0)
            return;
        // (A first answer written as the answer is the same answer.)
        const QStringView firstCell = block[4].view();
        const std::uint64_t firstKey = shortCellKey(firstCell);
        int f = voteKey != 0 ? (firstKey == voteKey ? v : sharedAnswer(firstCell, firstKey))
                             : (firstCell == voteCell ? v : sharedAnswer(firstCell, firstKey));
        if (oneTry(f < 0))
            f = v;
        answered = true;
        const int replayed = std::clamp(tries, 1, kMaxReplayedTries);
        // The common cell (answers without a version, times of the file, a question that is
        // not anonymous) is recorded as recordCell records it, with what the reader keeps of
        // its answers in place of lookups by text, and each field of the record written once.
        const FileReading::Answer *voteInfo = &r->info[size_t(v)];
        FileReading::Question &question = r->questions[size_t(i)];
        if (f < 0 || v >= FileReading::kKnownAnswers || f >= FileReading::kKnownAnswers || p.AnonymousPolling
            || voteInfo->bar || voteInfo->anonymous || r->info[size_t(f)].bar || firstTime < 0
            || (replayed > 1 && time < 0) || !question.sharedPools) {
            recordCell(p, remote, r->answers.text(v), score, time, tries, f >= 0 ? r->answers.text(f) : QString(),
                       firstTime);
            if (!p.Deleted && p.Participants.find(remoteKey))
                answeredActive = true;
            return;
        }
        question.reach(std::max(v, f));
        FileReading::Known &votes = question.of(v);
        const QString &vote = r->answers.text(v);
        // checkResponseScoreForVote
        if (score > 0 && votes.points < 0) {
            if ((votes.points = p.responsePoints.position(r->key(v))) < 0)
                votes.points = p.responsePoints.add(vote, fw::str(score));
            votes.pointsValue = p.responsePoints.numberAt(votes.points);
        }
        // recordVote of the first answer, then recordVotes of the replayed tries
        const int extra = std::max(replayed - 1, 0);
        appendCellLog(p, pooledRemote, r->info[size_t(f)].pooled, firstTime, voteInfo->pooled, time, extra);
        const int last = extra > 0 ? v : f;
        const double lastTime = extra > 0 ? time : firstTime;
        // (keepStoredScore)
        const double recordScore = score > 0 ? score : r->points(p, question.of(last), last);
        if (newRemote) {
            p.Participants.addNew(remoteKey, r->answers.text(f), firstTime,
                                  score > 0 || tries > kMaxReplayedTries ? tries : 1 + extra, r->answers.text(last),
                                  recordScore, lastTime);
        } else {
            const auto [record, added] = p.Participants.findOrAdd(remoteKey);
            if (added) {
                record->firstVote = r->answers.text(f);
                record->firstTime = firstTime;
                record->nTries = 1 + extra;
            } else {
                record->nTries = int(std::min<std::int64_t>(std::int64_t(record->nTries) + 1 + extra,
                                                            std::numeric_limits<std::int32_t>::max()));
            }
            record->vote = r->answers.text(last);
            record->time = lastTime;
            record->score = recordScore;
            // keepStoredScore
            if (score > 0 || tries > kMaxReplayedTries)
                record->nTries = tries;
        }
        r->list(ctx, f);
        if (extra > 0)
            r->list(ctx, v);
        // recordCount (a count met before goes up once the lines are read: addCounts)
        if (votes.count >= 0) {
            ++votes.counted;
        } else {
            const QString label = p.countLabel(vote);
            const fw::CaseBlindText labelKey = fw::caseBlindKey(label);
            if (p.responsePoints.position(labelKey) < 0)
                p.responsePoints.add(label, QStringLiteral("0"));
            votes.count = p.responseCounts.position(labelKey);
            if (votes.count < 0)
                votes.count = p.responseCounts.add(label, QStringLiteral("1"));
            else
                p.responseCounts.incrementAt(votes.count);
            ctx.uniqueResponses.add(label);
        }
        if (p.iTotalVotes < std::numeric_limits<std::int32_t>::max())
            ++p.iTotalVotes;
        answeredActive = answeredActive || !p.Deleted;
    });
    if (answered)
        participants.add(remote);
    if (r && answeredActive)
        r->answered.insert(remoteKey, 1);
    if (r && !student.isEmpty() && answeredActive)
        r->answeredStudents.insert(studentKey, 1);
    return how;
}

void Lecture::loadScoring(const QStringList &cells)
{
    holdVotes();
    const SF::ScoringValues values = loadScoringValues(cells);
    if (maximumPerformancePoints() >= 0)
        setPointLimit(QStringLiteral("Max"));
    if (values.minReply)
        setMinimumParticipation(*values.minReply);
}

// ---- votes let go and read back ------------------------------------------------------------

void Lecture::emptyRecord()
{
    m_held.reset();
    m_votesReleased = false;
    LectureWithPolls::emptyRecord();
}

void Lecture::sessionFileRead(const QByteArray &bytes)
{
    m_held = bytes;
    markSaved();
}

bool Lecture::releaseVotes()
{
    if (!m_held)
        return false;
    if (m_votesReleased)
        return true;
    m_texts.reset();
    for (const auto &p : polls) {
        p->Participants = session::VoteTable();
        p->Remote = session::TextLog(1, texts());
        p->Vote = session::TextLog(1, texts());
        p->Time = std::vector<double>(1, 0.0);
    }
    m_votesReleased = true;
    return true;
}

void Lecture::ensureVotes() const
{
    if (!m_votesReleased)
        return;
    readBackVotes();
    m_votesReleased = false;
}

void Lecture::holdVotes()
{
    ensureVotes();
    m_held.reset();
}

void Lecture::readBackVotes() const
{
    // A context of its own: what the reading adds to the program's (answer labels, the
    // alias-pass flag, messages) was added when the file was first read, and the votes do not
    // depend on the settings.
    session::SessionContext scratch;
    Lecture read(scratch, mLectureID, UnreadTag{});
    read.loadSessionLines(linesOf(*m_held));
    Lecture &self = const_cast<Lecture &>(*this);
    Q_ASSERT(read.polls.size() == polls.size());
    const size_t n = std::min(read.polls.size(), polls.size());
    for (size_t i = 0; i < n; ++i) {
        PollData &mine = *self.polls[i];
        PollData &theirs = *read.polls[i];
        mine.Participants = std::move(theirs.Participants);
        mine.Remote = std::move(theirs.Remote);
        mine.Vote = std::move(theirs.Vote);
        mine.Time = std::move(theirs.Time);
    }
    self.m_texts = read.m_texts;
}

} // namespace gradebook
