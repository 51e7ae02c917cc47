// The instructor program's session file writer and reader.
#include "instructor/session/Lecture.h"

#include "instructor/device/InstructorRemoteID.h"

#include "common/base/CourseFileLock.h"
#include "common/base/MoreStringStuff.h"
#include "common/roster/DaviderChecksum.h"
#include "common/session/SessionFileFormat.h"
#include "common/session/WebAnswering.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <QSet>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace instructor {

namespace SF = session::SessionFile;

namespace {

// This program writes the anonymous-answer marker in lower case.
const QString kAnonymousMarker = session::kAnonymousAnswer.toLower();
const MoreStringStuff::VoteLabelStyle kLabels = MoreStringStuff::VoteLabelStyle::instructor();

// Takes in a question's accepted-answers cell (trimmed): a typed question's answers, each
// worth nothing until its "Response" line gives points; a choice question's correct answer,
// kept behind the deleted mark of a deleted question.
void takeCorrectCell(PollData &p, QString text)
{
    if (!p.isMultipleChoice()) {
        if (text.isEmpty())
            return;
        for (const QString &part : fw::splitExact(text, QStringLiteral("|"))) {
            p.CorrectAnswersV2.append(part);
            p.CorrectAnswersV2Points.push_back(0);
        }
        return;
    }
    if (fw::startsWith(text, QStringLiteral("Deleted_"))) {
        p.Deleted = true;
        text = fw::trim(text.mid(8));
    }
    p.setCorrectAnswer(MoreStringStuff::VoteNumber(text, kLabels));
}

// The answers replayed for a cell's count of tries, which may hold any number: the first
// answer alone for 1 and below, never more than the replay's bound.
std::int32_t replayedTries(std::int32_t tries)
{
    return std::clamp(tries, std::int32_t(1), std::int32_t(Lecture::kMaxReplayedTries));
}

// A remote ID passed to a save: a 12-character web ID stays as it is, anything else takes
// the normalised form; "" stays "".
QString transferID(const QString &id)
{
    if (session::isWebID(id, session::WebIDRule::exactly()))
        return id;
    return DaviderChecksum::instructor::normalisedRemoteID(id);
}

QString sigDigitsPart(const PollData &p)
{
    return QLatin1Char('|') + QString::number(p.headerFigures());
}

// Strips every comma, blank and zero digit: what is left tells whether a letter line says
// anything.
bool saysSomething(const QString &cells)
{
    for (const QChar c : cells) {
        if (c != QLatin1Char(',') && c != QLatin1Char(' ') && c != QLatin1Char('0'))
            return true;
    }
    return false;
}

// A student line's cells as a list (loadStudent's callers), read through view() as the
// reader reads a line's cells (LineCells).
struct ListCells
{
    const QStringList &cells;
    int size() const { return int(cells.size()); }
    QStringView view(int i) const { return cells.at(i); }
};

// A student line's cells as views of the line. A line whose cells are plain, or quoted
// whole ("text," with no quote inside), is cut here (the cuts are kept from line to line);
// any other line is split by the program's rule, which reads those cells the same.
class LineCells
{
public:
    void split(QStringView line)
    {
        m_line = line;
        m_spans.reset();
        const char16_t *data = reinterpret_cast<const char16_t *>(line.data());
        const qsizetype n = line.size();
        // A line has at most one cell more than characters.
        if (m_cells.size() <= size_t(n))
            m_cells.resize(size_t(n) + 1);
        Cut *cells = m_cells.data();
        int count = 0;
        qsizetype start = 0;   // where the cell read now starts
        qsizetype quote = -1;  // the opening quote of the cell read now, while it is open
        bool cut = false;      // the cell read now is a quoted one, already cut
        // The comma or quote at i; false when the line is not one cut here.
        auto mark = [&](qsizetype i) {
            if (data[i] == u',') {
                if (quote >= 0)
                    return true;
                if (!cut)
                    cells[count++] = {start, i - start};
                cut = false;
                start = i + 1;
                return true;
            }
            if (quote < 0) {
                quote = i;
                return i == start;
            }
            if (i + 1 < n && data[i + 1] != u',')
                return false;
            cells[count++] = {quote + 1, i - quote - 1};
            quote = -1;
            cut = true;
            return true;
        };
        qsizetype i = 0;
#if defined(__SSE2__)
        // Sixteen characters at a time: a mask of their commas and quotes, taken bit by bit.
        const __m128i comma = _mm_set1_epi16(u',');
        const __m128i quoteChar = _mm_set1_epi16(u'"');
        for (; i + 16 <= n; i += 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 8));
            const __m128i lowFound = _mm_or_si128(_mm_cmpeq_epi16(low, comma), _mm_cmpeq_epi16(low, quoteChar));
            const __m128i highFound = _mm_or_si128(_mm_cmpeq_epi16(high, comma), _mm_cmpeq_epi16(high, quoteChar));
            for (unsigned found = unsigned(_mm_movemask_epi8(_mm_packs_epi16(lowFound, highFound))); found;
                 found &= found - 1) {
                if (!mark(i + __builtin_ctz(found)))
                    return splitByRule(line);
            }
        }
#endif
        for (; i < n; ++i) {
            if ((data[i] == u',' || data[i] == u'"') && !mark(i))
                return splitByRule(line);
        }
        if (quote >= 0)
            return splitByRule(line);
        if (!cut)
            cells[count++] = {start, n - start};
        m_count = count;
    }
    int size() const { return m_spans ? m_spans->size() : m_count; }
    // A cell past the last is "".
    QStringView view(int i) const
    {
        if (m_spans)
            return m_spans->view(i);
        if (i < 0 || i >= m_count)
            return {};
        const Cut &cut = m_cells[size_t(i)];
        return m_line.sliced(cut.start, cut.length);
    }

private:
    void splitByRule(QStringView line)
    {
        m_count = 0;
        m_spans.emplace(line, CSV::CsvDialect::instructor());
    }

    struct Cut
    {
        qsizetype start;
        qsizetype length;
    };
    QStringView m_line;
    std::vector<Cut> m_cells; // room for the cuts of the longest line yet
    int m_count = 0;
    std::optional<SF::CellSpans> m_spans;
};

// Every text of one or two printable ASCII characters, each in static storage.
struct ShortTexts
{
    static constexpr int kFirst = 0x20;
    static constexpr int kCount = 0x7f - kFirst;
    char16_t pairs[kCount * kCount][2];
    char16_t singles[kCount];
    constexpr ShortTexts()
        : pairs(), singles()
    {
        for (int a = 0; a < kCount; ++a) {
            singles[a] = char16_t(kFirst + a);
            for (int b = 0; b < kCount; ++b) {
                pairs[a * kCount + b][0] = char16_t(kFirst + a);
                pairs[a * kCount + b][1] = char16_t(kFirst + b);
            }
        }
    }
};
constexpr ShortTexts kShortTexts;

// The text as a string over static storage when it is one or two printable ASCII characters
// (copies of it then share no count), else the text itself.
QString shortText(const QString &text)
{
    auto index = [](QChar c) { return int(c.unicode()) - ShortTexts::kFirst; };
    auto printable = [&](QChar c) { return index(c) >= 0 && index(c) < ShortTexts::kCount; };
    if (text.size() == 1 && printable(text[0]))
        return QString::fromRawData(reinterpret_cast<const QChar *>(&kShortTexts.singles[index(text[0])]), 1);
    if (text.size() == 2 && printable(text[0]) && printable(text[1]))
        return QString::fromRawData(
            reinterpret_cast<const QChar *>(kShortTexts.pairs[index(text[0]) * ShortTexts::kCount + index(text[1])]), 2);
    return text;
}

// SF::number of a cell. A cell of up to 15 digits and at most one point is read here as
// SF::number reads it (the digits as a whole number over a power of ten); any other cell
// goes to SF::number.
double numberCell(QStringView cell)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const qsizetype n = cell.size();
    if (n == 0 || n > 16)
        return SF::number(cell);
    const char16_t *c = reinterpret_cast<const char16_t *>(cell.data());
    std::uint64_t mantissa = 0;
    qsizetype i = 0;
    for (; i < n && unsigned(c[i] - u'0') <= 9; ++i)
        mantissa = mantissa * 10 + (c[i] - u'0');
    int fraction = 0; // digits after the point
    bool point = false;
    if (i < n) {
        if (c[i] != u'.')
            return SF::number(cell);
        point = true;
        const qsizetype at = i++;
        for (; i < n && unsigned(c[i] - u'0') <= 9; ++i)
            mantissa = mantissa * 10 + (c[i] - u'0');
        if (i < n)
            return SF::number(cell);
        fraction = int(n - at - 1);
    }
    const qsizetype digits = n - (point ? 1 : 0);
    if (digits == 0 || digits > 15)
        return SF::number(cell);
    return fraction ? double(mantissa) / kPowers[fraction] : double(mantissa);
}

// The cell trimmed: most cells begin and end with a printable ASCII character and are
// returned as they are.
QStringView trimmedCell(QStringView cell)
{
    auto plain = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; };
    if (cell.isEmpty() || (plain(cell.front()) && plain(cell.back())))
        return cell;
    return cell.trimmed();
}

int wholeNumberCell(QStringView cell)
{
    // Below 2^31 the truncation of a plain number is the number itself.
    const qsizetype n = cell.size();
    if (n > 0 && n <= 9) {
        int value = 0;
        qsizetype i = 0;
        for (; i < n && cell[i] >= u'0' && cell[i] <= u'9'; ++i)
            value = value * 10 + (cell[i].unicode() - u'0');
        if (i == n)
            return value;
    }
    return SF::wholeNumber(cell);
}

// Remote IDs of the form "#" and eight hex digits in upper case, each kept once for the life
// of the program (a course has a few thousand), so that the copies of one in records and logs
// share no count. The table is never freed: strings over it stay valid wherever they go.
class CanonicalRemoteIDs
{
public:
    static QString of(const char16_t (&id)[9])
    {
        static CanonicalRemoteIDs *const table = new CanonicalRemoteIDs;
        std::uint32_t key = 0;
        for (int k = 1; k < 9; ++k)
            key = key * 16 + std::uint32_t(fw::hexDigit(QChar(id[k])));
        const std::lock_guard<std::mutex> lock(table->m_mutex);
        auto [it, added] = table->m_ids.try_emplace(key, nullptr);
        if (added) {
            if (table->m_chunks.empty() || table->m_used == kChunk) {
                table->m_chunks.push_back(std::make_unique<char16_t[]>(kChunk * 9));
                table->m_used = 0;
            }
            char16_t *text = table->m_chunks.back().get() + table->m_used++ * 9;
            std::copy(id, id + 9, text);
            it->second = text;
        }
        return QString::fromRawData(reinterpret_cast<const QChar *>(it->second), 9);
    }

private:
    static constexpr size_t kChunk = 1024;
    std::mutex m_mutex;
    std::unordered_map<std::uint32_t, const char16_t *> m_ids;
    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    size_t m_used = 0;
};

// The remote of a student line's first cell (trimmed): a web ID as it is, any other ID
// rebuilt from its number. An ID of "#" and eight hex digits is rebuilt here: "#", its first
// six digits in upper case, and the check digits of their three bytes.
QString remoteOfCell(QStringView cell)
{
    if (cell.size() == 9 && cell[0] == u'#') {
        int bytes[3] = {};
        bool hex = true;
        for (int k = 1; k < 9 && hex; ++k) {
            const int d = fw::hexDigit(cell[k]);
            hex = d >= 0;
            if (k <= 6)
                bytes[(k - 1) / 2] = bytes[(k - 1) / 2] * 16 + d;
        }
        if (hex) {
            static const char16_t kDigits[] = u"0123456789ABCDEF";
            const int check = bytes[0] ^ bytes[1] ^ bytes[2];
            char16_t out[9] = {u'#'};
            for (int k = 1; k <= 6; ++k)
                out[k] = QChar(cell[k]).toUpper().unicode();
            out[7] = kDigits[check >> 4];
            out[8] = kDigits[check & 15];
            return CanonicalRemoteIDs::of(out);
        }
    }
    const QString text = cell.toString();
    return session::isWebID(text, session::WebIDRule::exactly())
               ? text
               : DaviderChecksum::normalisedRemoteID(DaviderChecksum::numericRemoteID(text));
}

} // namespace

// A reading of student lines in two passes. The first goes through the lines in order: it
// takes in each line's remote, loan and participation, and stages its answer cells; the
// second replays the staged cells question by question, each question's cells in line
// order, so that every question's records and raw log grow in one run. The questions keep
// apart, so the end state is that of replaying each line's cells as it is read.
//
// Answer texts are kept once per reading, each with its choice number, so that every cell
// with the same answer shares one text and no cell's answer is copied or labelled again.
struct Lecture::Reading
{
    struct Answer
    {
        QString cell; // the trimmed cell
        QString text; // as recorded: the anonymous marker reads as "L"
        std::int32_t choice = 0;
        std::int32_t pooled = -1; // the text's number in `texts`
    };
    // A student line's remote (its key hashed once) and whether it passes the chart counts'
    // registration filter (-1: not asked).
    struct Line
    {
        fw::CaseBlindText remote;
        int counted = -1;
        std::int32_t pooled = -1; // the remote's number in `texts`
        bool first = false;       // no earlier line or record has the remote
    };
    // One question's cell of a line that holds an answer, every field written when it is
    // staged (the room for cells is not cleared beforehand).
    struct Cell
    {
        const Answer *first;
        const Answer *latest;
        double firstTime;
        double time;
        double score;
        std::int32_t tries;
    };

    // For up to that many student lines.
    Reading(Lecture &lecture, int lineCount)
        : polls(lecture.pollCount()), capacity(size_t(std::max(lineCount, 1)))
    {
        const double any = lecture.icontext().anyChoicePoints();
        for (const auto &p : lecture.polls) {
            recordings.push_back({p->isMultipleChoice(), any});
            recordsBefore = recordsBefore || !p->Participants.isEmpty();
            p->useTexts(texts);
        }
        everyoneCounted = !lecture.polls.empty() && lecture.polls[0]->chartsCountEveryone();
        blocks.assign(size_t(polls), 0);
        staged.assign(size_t(polls), 0);
        logged.assign(size_t(polls), 0);
        cells.reset(new Cell[size_t(polls) * capacity]);
        answered.assign(size_t(polls) * capacity, 0);
        lines.reserve(capacity);
        recorded.reserve(int(capacity));
    }
    Cell &cell(int question, size_t line) { return cells[size_t(question) * capacity + line]; }
    // Stages the cell (to be written by the caller).
    Cell &stage(int question, size_t line)
    {
        answered[size_t(question) * capacity + line] = 1;
        return cell(question, line);
    }
    bool holds(int question, size_t line) const { return answered[size_t(question) * capacity + line]; }

    const Answer &answer(QStringView cell)
    {
        const std::size_t hash = hashOf(cell);
        std::size_t slot = hash & (m_slots.size() - 1);
        for (; m_slots[slot].answer; slot = (slot + 1) & (m_slots.size() - 1)) {
            const Slot &s = m_slots[slot];
            if (s.hash == hash && sameText(s.answer->cell, cell))
                return *s.answer;
        }
        Answer &added = answers.emplace_back();
        added.cell = cell.isEmpty() ? QString() : cell.toString();
        added.text = session::isAnonymousAnswer(added.cell) ? QStringLiteral("L") : shortText(added.cell);
        added.choice = MoreStringStuff::VoteNumber(added.text, kLabels);
        added.pooled = texts->intern(added.text);
        m_slots[slot] = {hash, &added};
        if (answers.size() * 2 > m_slots.size())
            grow();
        return added;
    }

    // The polls' raw logs share it.
    std::shared_ptr<session::TextPool> texts = std::make_shared<session::TextPool>();
    int polls;
    bool recordsBefore = false; // a poll had records before this reading
    bool fileLines = false;     // the lines are a session file's (not loadStudent's one line)
    bool everyoneCounted = false; // the chart counts take every remote (the filter is off)
    std::vector<PollData::Recording> recordings;
    std::deque<Answer> answers;
    std::vector<Line> lines;
    size_t capacity;          // lines
    std::unique_ptr<Cell[]> cells; // `capacity` per question
    std::vector<char> answered;    // per cell: staged
    std::vector<char> blocks; // per question: some line holds its block
    std::vector<int> staged;  // per question: cells staged
    std::vector<qsizetype> logged; // per question: raw log lines they replay
    session::CaseBlindIndex recorded; // remotes that staged cells will give a record

    // How many of the remotes in `recorded` each student owns now (by loan or registration).
    void own(const QString &student, int change)
    {
        if (!student.isEmpty())
            m_owned[fw::CaseBlindText{student}] += change;
    }
    bool ownsAnswered(const QString &student) const { return m_owned.value(fw::CaseBlindText{student}, 0) > 0; }

private:
    // Answers are short: compared here without a call.
    static bool sameText(const QString &a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        const QChar *x = a.constData();
        const QChar *y = b.data();
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (x[i] != y[i])
                return false;
        }
        return true;
    }
    // FNV-1a over the code units: answers are short, and are looked up once per cell.
    static std::size_t hashOf(QStringView text)
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (const QChar c : text)
            h = (h ^ c.unicode()) * 0x100000001b3ull;
        return std::size_t(h ^ (h >> 32));
    }
    void grow()
    {
        std::vector<Slot> table(m_slots.size() * 2);
        for (const Slot &s : m_slots) {
            if (!s.answer)
                continue;
            std::size_t slot = s.hash & (table.size() - 1);
            while (table[slot].answer)
                slot = (slot + 1) & (table.size() - 1);
            table[slot] = s;
        }
        m_slots = std::move(table);
    }

    // The answers by their cells, open addressed (at most half full).
    struct Slot
    {
        std::size_t hash = 0;
        const Answer *answer = nullptr;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(64);
    QHash<fw::CaseBlindText, int> m_owned;
};

// ---- writer -------------------------------------------------------------------------------

fw::FolderItem Lecture::answerKeyFile(int version)
{
    return lectureLogsFolder(context()).child(lectureID() + QLatin1Char('-') + QString::number(version)
                                              + QStringLiteral(".spp"));
}

bool Lecture::save(const QString &sourceID, const QString &targetID)
{
    const std::optional<fw::IoStatus> status = saveUntold(sourceID, targetID);
    if (!status)
        return false;
    if (!status->ok()) {
        icontext().tell(session::SaveMessage::unwritten(dataFile(), *status));
        return false;
    }
    // The other files the save could not write, in one warning; each is written at a later save.
    if (const std::vector<session::UnwrittenFile> unwritten = unwrittenFiles(); !unwritten.empty())
        icontext().tell(session::SaveMessage::unwritten(unwritten));
    return true;
}

std::vector<session::UnwrittenFile> Lecture::unwrittenFiles() const
{
    std::vector<session::UnwrittenFile> files;
    files.reserve(m_owed.size());
    for (const OwedFile &owed : m_owed)
        files.push_back(owed.unwritten);
    return files;
}

std::vector<Lecture::OwedFile>::iterator Lecture::owedFor(const fw::FolderItem &file)
{
    return std::find_if(m_owed.begin(), m_owed.end(), [&](const OwedFile &owed) { return owed.unwritten.file == file; });
}

void Lecture::noteWrite(const fw::FolderItem &file, const fw::IoStatus &status, std::function<fw::IoStatus()> write)
{
    const auto it = owedFor(file);
    if (status.ok()) {
        if (it != m_owed.end())
            m_owed.erase(it);
        return;
    }
    icontext().error(QStringLiteral("Error saving lecture data: ") + status.message());
    OwedFile owed{{file, status}, std::move(write), m_saves};
    if (it != m_owed.end())
        *it = std::move(owed);
    else
        m_owed.push_back(std::move(owed));
}

void Lecture::writeOwedFiles()
{
    // In the order they became owed; a write may change the list, so each is found again.
    std::vector<fw::FolderItem> files;
    for (const OwedFile &owed : m_owed)
        if (owed.triedAt < m_saves && owed.write)
            files.push_back(owed.unwritten.file);
    for (const fw::FolderItem &file : files) {
        const auto it = owedFor(file);
        if (it == m_owed.end())
            continue;
        std::function<fw::IoStatus()> write = it->write;
        noteWrite(file, write(), write);
    }
}

std::optional<fw::IoStatus> Lecture::saveUntold(const QString &sourceID, const QString &targetID)
{
    InstructorContext &ctx = icontext();
    if (ctx.handleStopPolling)
        ctx.handleStopPolling();
    const QString source = transferID(sourceID);
    const QString target = transferID(targetID);

    if (ctx.blnSelfPacedRunning && ctx.blnLogBase)
        logwriteline(QStringLiteral(" SELF-PACED   "));
    // Nothing to write without a current poll: the previous file stays as it is.
    if (!poll(-1))
        return std::nullopt;

    writeLogSummary();
    const fw::FolderItem file = dataFile();
    markInClass();
    QByteArray bytes;
    fw::IoStatus backedUp;
    {
        // The read-check-write below (and the backup copy after it) is held under the course's
        // save lock.
        const CourseFileLock::Lock lock(file);
        const fw::FileNow now = fw::readFileNow(file);
        if (now.exists() && now.changedFrom(m_fileVersion))
            takeEditsFromFile(now.bytes);
        // The file's first lines go to the disk while its later ones are being made (the bytes
        // are made even when the file cannot be opened: making them fills in undated polls). A
        // file that holds them already is not written again.
        const fw::IoStatus status = fw::writeBytesWhileMade(
            file, [&](const fw::BytePieces &pieces) { return sessionBytes(source, target, pieces); }, bytes,
            now.exists() ? std::optional<QByteArrayView>(now.bytes) : std::nullopt);
        if (!status.ok()) {
            ctx.error(QStringLiteral("Error saving lecture data: ") + status.message());
            return status;
        }
        m_fileVersion = fw::FileVersion::of(bytes);
        noteFileVersion(bytes);
        savedPollCount = pollCount();
        backedUp = backup(bytes);
    }
    // The backup copy, the answer-key copy and the pictures: what is not written now is owed
    // to the next save (the backup copy is written from each save's bytes).
    ++m_saves;
    noteWrite(backupFile(), backedUp);
    afterSave();
    writeOwedFiles();
    return fw::IoStatus::success();
}

void Lecture::markInClass()
{
    if (m_inClass && m_inClass->isHeld())
        return;
    const fw::FolderItem folder = lectureLogsFolder(context());
    if (!folder.isNull())
        m_inClass = std::make_unique<session::ClassInProgress>(folder, lectureID());
}

void Lecture::sessionFileRead(const QByteArray &bytes)
{
    noteFileVersion(bytes);
    // The rows of each typed question as read, with their counts as the file gives them.
    const size_t n = std::min(polls.size(), m_savedEdits->questions.size());
    for (size_t i = 0; i < n; ++i)
        takeRows(*polls[i], m_savedEdits->questions[i], true);
}

void Lecture::noteFileVersion(const QByteArray &bytes)
{
    m_savedEdits = SF::readHeadingEdits(bytes, CSV::CsvDialect::instructor());
    m_savedOwn = ownEdits();
}

Lecture::OwnEdits::Question Lecture::ownEdits(const PollData &p)
{
    return {SF::timeOfDayText(p.StartDate), fw::trim(p.Name), p.Deleted, p.SignificantDigits, p.correctAnswer(),
            p.Points, p.CorrectAnswersV2, p.CorrectAnswersV2Points};
}

Lecture::OwnEdits Lecture::ownEdits() const
{
    OwnEdits own;
    own.questions.reserve(polls.size());
    for (const auto &p : polls)
        own.questions.push_back(ownEdits(*p));
    own.performance = maximumPerformancePoints();
    own.participation = participationPoints;
    own.minParticipation = mMinParticipation;
    own.minCorrect = minimumCorrect;
    own.name = mLectureName;
    return own;
}

namespace {

// What a question's scoring cells mean to this program: the correct choice and each choice's
// score, or the accepted answers (upper case) and each one's score. Blank cells and cells
// written another way that score the same mean the same.
struct ScoringMeaning
{
    std::int32_t correct = 0;
    QStringList accepted;
    std::vector<double> scores;
    bool operator==(const ScoringMeaning &) const = default;
};

struct CoursePoints
{
    double any = 0;     // what any answer scores
    double correct = 0; // what a correct answer scores above that, unless it has points of its own
    // What an accepted answer without points of its own scores.
    double general() const { return correct > 0 ? correct + any : any; }
};

std::optional<double> pointsCell(const SF::HeadingEdits::Question &q, const QString &label)
{
    const auto at = q.points.find(fw::upper(fw::trim(label)));
    if (at == q.points.end())
        return std::nullopt;
    return at->second;
}

ScoringMeaning scoringMeaning(const SF::HeadingEdits::Question &q, bool multipleChoice, const CoursePoints &course)
{
    ScoringMeaning m;
    if (multipleChoice) {
        m.correct = MoreStringStuff::VoteNumber(q.correct, kLabels);
        for (int choice = 1; choice <= 5; ++choice) {
            const double cell = pointsCell(q, MoreStringStuff::VoteLabel(choice, kLabels)).value_or(0);
            m.scores.push_back(cell > course.any ? cell : course.any);
        }
        return m;
    }
    for (const QString &part : fw::splitExact(q.correct, QStringLiteral("|"))) {
        const QString answer = fw::trim(part);
        if (answer.isEmpty())
            continue;
        m.accepted.append(fw::upper(answer));
        const std::optional<double> cell = pointsCell(q, answer);
        m.scores.push_back(cell && *cell - course.any > 0 ? *cell : course.general());
    }
    return m;
}

// Puts a question's scoring as the file holds it into the poll.
void takeScoring(PollData &p, const SF::HeadingEdits::Question &q, const CoursePoints &course)
{
    if (p.isMultipleChoice()) {
        const ScoringMeaning m = scoringMeaning(q, true, course);
        p.setCorrectAnswer(m.correct);
        // The file's points as they stand, also the correct choice's (no course default added).
        for (int choice = 1; choice <= 5; ++choice) {
            const double score = m.scores[size_t(choice - 1)];
            p.Points[size_t(choice)] = score > course.any ? score - course.any : 0;
        }
    } else {
        p.CorrectAnswersV2.clear();
        p.CorrectAnswersV2Points.clear();
        takeCorrectCell(p, q.correct);
        for (qsizetype k = 0; k < p.CorrectAnswersV2.size(); ++k) {
            const std::optional<double> cell = pointsCell(q, p.CorrectAnswersV2.at(k));
            // Points that score as the course's default stay the default.
            if (cell && *cell - course.any > 0 && *cell != course.general())
                p.CorrectAnswersV2Points[size_t(k)] = *cell - course.any;
        }
    }
    p.resetScores();
}

// The points of a question's rows that are not its accepted answers (those score as its
// scoring says), where they give more than any answer scores: what the rows mean beyond the
// scoring.
std::map<QString, double> rowPoints(const SF::HeadingEdits::Question &q, const CoursePoints &course)
{
    QSet<QString> accepted;
    for (const QString &part : fw::splitExact(q.correct, QStringLiteral("|")))
        accepted.insert(session::rowLabel(part));
    std::map<QString, double> points;
    for (const auto &[label, cell] : q.points) {
        if (cell > course.any && !accepted.contains(label))
            points[label] = cell;
    }
    return points;
}

} // namespace

void Lecture::takeRows(PollData &p, const SF::HeadingEdits::Question &q, bool countsOfVotes)
{
    PollData::FileRows rows;
    // A row of no count and no points says nothing (the gradebook writes one for each label
    // of the session that the question does not hold).
    if (!p.isMultipleChoice()) {
        for (const SF::HeadingEdits::Question::Row &row : q.rows) {
            if (SF::number(row.count) > 0 || (row.points && *row.points != 0))
                rows.rows.push_back({row.label, row.count, row.points});
        }
    }
    if (rows.rows.empty()) {
        p.fileRows.reset();
        return;
    }
    rows.takenWith = p.scoringState();
    if (countsOfVotes)
        rows.countsOfVotes = p.rawVoteCount();
    p.fileRows = std::move(rows);
}

void Lecture::takeEditsFromFile(const QByteArray &bytes)
{
    // A file never read or written here gives nothing to compare with.
    if (!m_savedEdits || !m_savedOwn)
        return;
    SF::HeadingEdits theirs = SF::readHeadingEdits(bytes, CSV::CsvDialect::instructor());
    const SF::HeadingEdits &before = *m_savedEdits;
    // What this record held at its last read or write; a field taken from the file below
    // becomes what it holds now, so that the next save tells it from a change of this program's.
    OwnEdits &ownBefore = *m_savedOwn;
    const CoursePoints course{PerformanceAnyChoice, icontext().correctChoicePoints()};
    // The poll a question of the file is: the one in its place with its start time, else the
    // only other one with it (polls taken out of the list since, such as demographic ones,
    // move the later ones up). The same for what this record held of it.
    const auto pollStartedAt = [this](size_t place, const QString &start) -> PollData * {
        if (place < polls.size() && SF::timeOfDayText(polls[place]->StartDate) == start)
            return polls[place].get();
        PollData *found = nullptr;
        for (const auto &p : polls) {
            if (SF::timeOfDayText(p->StartDate) != start)
                continue;
            if (found)
                return nullptr;
            found = p.get();
        }
        return found;
    };
    const auto heldAt = [&ownBefore](size_t place, const QString &start) -> OwnEdits::Question * {
        if (place < ownBefore.questions.size() && ownBefore.questions[place].start == start)
            return &ownBefore.questions[place];
        OwnEdits::Question *found = nullptr;
        for (OwnEdits::Question &q : ownBefore.questions) {
            if (q.start != start)
                continue;
            if (found)
                return nullptr;
            found = &q;
        }
        return found;
    };
    const size_t n = std::min(theirs.questions.size(), before.questions.size());
    for (size_t i = 0; i < n; ++i) {
        const SF::HeadingEdits::Question &t = theirs.questions[i];
        const SF::HeadingEdits::Question &b = before.questions[i];
        if (t == b || t.start != b.start) // unchanged, or another poll in this place
            continue;
        PollData *found = pollStartedAt(i, b.start);
        OwnEdits::Question *held = heldAt(i, b.start);
        if (!found || !held)
            continue;
        PollData &p = *found;
        const OwnEdits::Question mine = ownEdits(p);
        const bool ownScoring = mine.sameScoring(*held);
        const bool ownFigures = mine.sigChars == held->sigChars;
        // A field taken from the file: the other program changed it there, and it is as this
        // record last wrote or read it.
        if (t.title != b.title && mine.title == held->title) {
            p.Name = t.title;
            held->title = fw::trim(p.Name);
        }
        if (t.deleted != b.deleted && mine.deleted == held->deleted)
            held->deleted = p.Deleted = t.deleted;
        if (t.sigChars != b.sigChars && t.sigChars && ownFigures) {
            p.significantchars = p.SignificantDigits = *t.sigChars;
            held->sigChars = p.SignificantDigits;
        }
        const bool multiple = p.isMultipleChoice();
        const bool scoringChanged = scoringMeaning(t, multiple, course) != scoringMeaning(b, multiple, course);
        if (scoringChanged && ownScoring) {
            takeScoring(p, t, course);
            const OwnEdits::Question taken = ownEdits(p);
            held->correct = taken.correct;
            held->points = taken.points;
            held->accepted = taken.accepted;
            held->acceptedPoints = taken.acceptedPoints;
        }
        // A typed question's rows, where the other program changed its scoring, the points of
        // a row that is no accepted answer or the figures the rows are grouped at, and this
        // record holds the question's scoring and figures as the file does.
        if (!multiple && ownScoring && t.sigChars && *t.sigChars == p.headerFigures()
            && (scoringChanged || t.sigChars != b.sigChars || rowPoints(t, course) != rowPoints(b, course)))
            takeRows(p, t, false);
    }
    const SF::ScoringValues &ts = theirs.scoring;
    const SF::ScoringValues &bs = before.scoring;
    if (ts.performance != bs.performance && ts.performance && maximumPerformancePoints() == ownBefore.performance) {
        setMaximumPerformancePoints(*ts.performance);
        ownBefore.performance = maximumPerformancePoints();
    }
    if (ts.participation != bs.participation && ts.participation && participationPoints == ownBefore.participation)
        ownBefore.participation = participationPoints = *ts.participation;
    if (ts.minReply != bs.minReply && ts.minReply && mMinParticipation == ownBefore.minParticipation) {
        setMinimumParticipation(*ts.minReply);
        ownBefore.minParticipation = mMinParticipation;
    }
    if (ts.minCorrect != bs.minCorrect && ts.minCorrect && minimumCorrect == ownBefore.minCorrect)
        ownBefore.minCorrect = minimumCorrect = *ts.minCorrect;
    if (ts.name != bs.name && ts.name && mLectureName == ownBefore.name) {
        setLectureName(*ts.name);
        ownBefore.name = mLectureName;
    }
    // The file as read here is what the next save compares with, whether or not the write that
    // follows works: an edit taken in now is never taken for this program's own at a later save.
    // What this program changed itself since its last write stays its own.
    m_savedEdits = std::move(theirs);
}

void Lecture::writeLogSummary()
{
    InstructorContext &ctx = icontext();
    if (ctx.blnLogBase) {
        const PollData *current = poll(-1);
        logwriteline(QString::number(current->rawVoteCount()) + QStringLiteral(" votes      ")
                     + QString::number(current->uniqueVoteCount()) + QStringLiteral(" participants "));
        logwriteline(QString::number(ctx.packetcount) + QStringLiteral(" packets "));
        const QStringList &entries = ctx.logstrings;
        const int n = int(entries.size());
        const QString indent = QStringLiteral("   ");
        for (int i = 0; i < n; ++i) {
            const QString &entry = entries.at(i);
            logwriteline(indent + entry);
            if (entry.contains(QLatin1Char('*')) || fw::contains(entry, QStringLiteral("numbuff")))
                continue;
            logshortwriteline(QString());
            if (i > 3) {
                for (int j = i - 3; j < i; ++j)
                    logshortwriteline(indent + entries.at(j));
            }
            logshortwriteline(entry);
            if (i + 3 < n - 1) {
                for (int j = i + 1; j <= i + 3; ++j)
                    logshortwriteline(indent + entries.at(j));
            }
            logshortwriteline(QString());
        }
        ctx.logstrings.clear();
    }
    if (ctx.blnLogNetvottle && !ctx.logstrings.isEmpty()) {
        for (const QString &entry : std::as_const(ctx.logstrings))
            logwriteline(entry);
        ctx.logstrings.clear();
    }
}

QStringList Lecture::responseLabels()
{
    InstructorContext &ctx = icontext();
    QStringList labels;
    QSet<fw::CaseBlindText> known;
    auto add = [&](const QString &label) {
        const qsizetype before = known.size();
        known.insert(fw::CaseBlindText{label});
        if (known.size() != before)
            labels.append(label);
    };

    for (int i = 0; i < pollCount(); ++i) {
        PollData &p = *polls[size_t(i)];
        const QString type = fw::upper(fw::trim(p.PollType));
        if (type == QStringLiteral("ALPHA") || type == QStringLiteral("NUMERIC")) {
            const double any = ctx.anyChoicePoints();
            // Each answer is examined once (case-blind); a vote that shares its text with the
            // one before it (a remote's repeated tries) is passed over without a lookup.
            QSet<fw::CaseBlindText> examined;
            const QString *previous = nullptr;
            for (int v = 1; v < p.Vote.size(); ++v) {
                const QString &vote = p.Vote.at(v);
                const bool repeated = previous && previous->constData() == vote.constData() && previous->size() == vote.size();
                previous = &vote;
                if (repeated)
                    continue;
                const qsizetype before = examined.size();
                examined.insert(fw::CaseBlindText{vote});
                if (examined.size() == before)
                    continue;
                if (session::isAnonymousAnswer(vote) || fw::trim(vote).isEmpty())
                    continue;
                if (p.scoreForVoteV2OnlyExactMarked(vote) > any)
                    add(vote);
            }
            if (ctx.anonymousFlag(i)) {
                for (const PollingAggregates &bin : p.PollingAggregatesA) {
                    if (!fw::trim(bin.VoteValue).isEmpty())
                        add(bin.VoteValue);
                }
            }
            for (PollingAggregates &bin : p.PollingAggregatesA) {
                if (!bin.boolCorrect)
                    continue;
                if (type == QStringLiteral("NUMERIC") && !bin.EquivalentVotes.isEmpty()) {
                    const bool listed = std::any_of(bin.EquivalentVotes.begin(), bin.EquivalentVotes.end(),
                                                    [&](const QString &e) { return fw::equals(e, bin.VoteValue); });
                    if (!listed)
                        bin.VoteValue = bin.EquivalentVotes.first();
                }
                add(bin.VoteValue);
            }
        }
        if (type == QStringLiteral("NUMERIC") && fw::equals(p.PollTypeChartType, QStringLiteral("DISTRIBUTED"))
            && !ctx.bUpdatingAggregates) {
            ctx.bUpdatingAggregates = true;
            if (ctx.calculateAggregatesNumeric)
                ctx.calculateAggregatesNumeric(p);
            ctx.bUpdatingAggregates = false;
        }
    }
    if (ctx.blnSelfPacedRunning && ctx.calculateAggregates) {
        for (auto &p : polls)
            ctx.calculateAggregates(*p);
    }
    return labels;
}

QByteArray Lecture::sessionBytes(const QString &source, const QString &target)
{
    return sessionBytes(source, target, {});
}

QByteArray Lecture::sessionBytes(const QString &source, const QString &target, const fw::BytePieces &handOn)
{
    InstructorContext &ctx = icontext();
    QString out; // the lines before the remotes' lines
    const int n = pollCount();

    // Line 1: scoring.
    SF::appendScoringLine(out, scoringLine(minimumParticipation()));

    // Undated polls take their neighbour's times and keep them.
    for (int i = 1; i < n; ++i) {
        if (!polls[size_t(i)]->StartDate)
            polls[size_t(i)]->StartDate = polls[size_t(i - 1)]->StartDate;
    }
    for (int i = n - 2; i >= 0; --i) {
        if (!polls[size_t(i)]->StopDate)
            polls[size_t(i)]->StopDate = polls[size_t(i + 1)]->StopDate;
    }

    // Lines 2 to 5.
    QStringList headers, starts, stops, corrects;
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        const QString type = fw::upper(fw::trim(p.PollType));
        QString header = p.Name;
        if (type == QStringLiteral("ALPHA"))
            header += QStringLiteral("|AN") + sigDigitsPart(p);
        else if (type == QStringLiteral("NUMERIC"))
            header += QStringLiteral("|NU") + sigDigitsPart(p);
        else if (type == QStringLiteral("MULTIPLE"))
            header += QStringLiteral("|MC|16");
        if (p.Deleted)
            header += QStringLiteral("|YY");
        else if (ctx.anonymousFlag(i) || p.AnonymousPolling)
            header += QStringLiteral("|AP");
        if (ctx.blnSelfPacedRunning && i >= selfPacedFirstPoll()) // the test's own polls
            header += QStringLiteral("|SPP");
        headers.append(header);
        starts.append(SF::timeOfDayText(p.StartDate));
        stops.append(SF::timeOfDayText(p.StopDate));
        if (type.isEmpty() || type == QStringLiteral("MULTIPLE")) {
            corrects.append((p.Deleted ? QStringLiteral("Deleted_") : QString())
                            + MoreStringStuff::VoteLabel(p.correctAnswer(), kLabels));
        } else {
            corrects.append(p.CorrectAnswersV2.join(QLatin1Char('|')));
        }
    }
    SF::appendQuestionLine(out, headers);
    SF::appendStartTimeLine(out, starts);
    SF::appendStopTimeLine(out, stops);
    SF::appendCorrectAnswerLine(out, corrects);

    // Letter lines, when some multiple-choice question gives points or is anonymous.
    bool letters = false;
    for (const auto &p : polls) {
        if (!p->isMultipleChoice())
            continue;
        if (p->AnonymousPolling)
            letters = true;
        for (int choice = 1; choice <= 5 && !letters; ++choice)
            letters = p->scoreForVote(choice) > 0;
    }
    if (letters) {
        std::vector<std::array<std::int32_t, 6>> counted;
        for (const auto &p : polls)
            counted.push_back(p->isMultipleChoice() ? p->voteCounts() : std::array<std::int32_t, 6>{});
        for (int choice = 1; choice <= 5; ++choice) {
            QString cells;
            for (int i = 0; i < n; ++i) {
                const PollData &p = *polls[size_t(i)];
                if (!p.isMultipleChoice()) {
                    cells += QStringLiteral(", , , , , ,");
                    continue;
                }
                const std::int32_t count =
                    ctx.anonymousFlag(i) ? p.Counts[size_t(choice)] : counted[size_t(i)][size_t(choice)];
                cells += SF::integer(count) + QLatin1Char(',') + SF::generalNumber(p.scoreForVote(choice))
                         + QStringLiteral(", , , , ,");
            }
            if (saysSomething(cells)) {
                out += QStringLiteral("Response ") + MoreStringStuff::VoteLabel(choice, kLabels)
                       + QStringLiteral(", , ,") + cells;
                SF::appendLineEnd(out);
            }
        }
    }

    // Label lines of typed answers. A label's bin in a question is the last bin of a numeric
    // question that lists it among its typed answers, else the first bin (of a question that
    // is not multiple choice) that shows it; each question's bins are indexed once. A typed
    // question that keeps the rows the file gave it (PollData::fileRows) writes each of them
    // instead, its points as written and its count made again from the votes; a label that
    // is none of its rows finds its bin. The rows' labels follow the others, in their order.
    QStringList labels = responseLabels();
    struct RowIndex
    {
        const PollData::FileRows *rows = nullptr;
        QHash<fw::CaseBlindText, int> at;
        std::optional<QHash<fw::CaseBlindText, std::int32_t>> counts;
    };
    std::vector<RowIndex> rowsOf(size_t(std::max(n, 0)));
    {
        QSet<fw::CaseBlindText> known;
        for (const QString &label : std::as_const(labels))
            known.insert(fw::CaseBlindText{label});
        for (int i = 0; i < n; ++i) {
            PollData &p = *polls[size_t(i)];
            RowIndex &index = rowsOf[size_t(i)];
            index.rows = p.rowsToWrite();
            if (!index.rows)
                continue;
            index.counts = p.rowCounts();
            for (int k = 0; k < int(index.rows->rows.size()); ++k) {
                const fw::CaseBlindText key{index.rows->rows[size_t(k)].label};
                if (index.at.contains(key))
                    continue;
                index.at.insert(key, k);
                if (!known.contains(key)) {
                    known.insert(key);
                    labels.append(key.text);
                }
            }
        }
    }
    if (!labels.isEmpty()) {
        struct BinIndex
        {
            QHash<fw::CaseBlindText, int> lastListing;
            QHash<fw::CaseBlindText, int> firstShowing;
        };
        std::vector<BinIndex> binsOf(size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i) {
            const PollData &p = *polls[size_t(i)];
            const bool numeric = fw::equals(fw::trim(p.PollType), QStringLiteral("NUMERIC"));
            const bool multiple = fw::equals(fw::trim(p.PollType), QStringLiteral("MULTIPLE"));
            BinIndex &index = binsOf[size_t(i)];
            for (int k = 0; k < int(p.PollingAggregatesA.size()); ++k) {
                const PollingAggregates &bin = p.PollingAggregatesA[size_t(k)];
                if (numeric) {
                    for (const QString &equivalent : bin.EquivalentVotes)
                        index.lastListing.insert(fw::CaseBlindText{fw::trim(equivalent)}, k);
                }
                if (!multiple && !index.firstShowing.contains(fw::CaseBlindText{bin.VoteValue}))
                    index.firstShowing.insert(fw::CaseBlindText{bin.VoteValue}, k);
            }
        }
        for (const QString &label : labels) {
            SF::appendLabelLineStart(out, label);
            const fw::CaseBlindText key{label};
            for (int i = 0; i < n; ++i) {
                const PollData &p = *polls[size_t(i)];
                const RowIndex &rows = rowsOf[size_t(i)];
                if (const int r = rows.at.value(key, -1); r >= 0) {
                    const PollData::FileRow &row = rows.rows->rows[size_t(r)];
                    SF::appendLabelBlock(out, rows.counts ? SF::integer(rows.counts->value(key, 0)) : row.count,
                                         row.points ? SF::generalNumber(*row.points) : QString());
                    continue;
                }
                const BinIndex &index = binsOf[size_t(i)];
                int k = index.lastListing.value(key, -1);
                if (k < 0)
                    k = index.firstShowing.value(key, -1);
                if (k >= 0) {
                    const PollingAggregates &bin = p.PollingAggregatesA[size_t(k)];
                    SF::appendLabelBlock(out, SF::integer(bin.Count), SF::generalNumber(p.scoreForVoteV2(bin.VoteValue)));
                } else {
                    SF::appendEmptyLabelBlock(out);
                }
            }
            SF::appendLineEnd(out);
        }
    }

    // Student lines, one per remote. On a transfer the source's line goes out under the
    // target's ID; when the target answered too, its answers fill the source's gaps and it
    // gets no line of its own. Each question's records are walked once, in the order kept,
    // and filed under their remotes' positions; a question's score depends only on the
    // answer while the file is written, so each distinct answer is scored once.
    participants.sort();
    const QStringList &remotes = participants.list();
    const bool cap = fw::upper(fw::trim(ctx.settingText(QStringLiteral("SessionPoints"), QStringLiteral("MAX"))))
                     == QStringLiteral("MAX");
    const double maximum = maximumPerformancePoints();
    const bool merging = !source.isEmpty() && !target.isEmpty() && !fw::equals(source, target)
                         && participants.contains(source) && participants.contains(target);
    SF::StudentBlocks blocks(remotes, n);
    const int sourceAt = source.isEmpty() ? -1 : blocks.position(source);
    const int targetAt = merging ? blocks.position(target) : -1;
    const QByteArray anonymousCell = SF::ByteWriter::textCellBytes(kAnonymousMarker);
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        if (ctx.anonymousFlag(i) || p.AnonymousPolling)
            blocks.setAnonymousCell(i, &anonymousCell);
        SF::AnswerScores &scores = blocks.scores(i);
        auto score = [&](const session::VoteRecord &record) {
            double s = p.scoreFromPoints(record.remoteID);
            if (cap && maximum > 0 && maximum < s)
                s = maximum;
            return s;
        };
        double targetScore = 0;
        const auto end = p.Participants.end();
        for (auto it = p.Participants.begin(); it != end; ++it) {
            const session::VoteRecord &record = *it;
            SF::prefetchTextsAhead(it, end);
            const int at = blocks.position(record.remoteID);
            if (at < 0)
                continue;
            Q_ASSERT(p.Participants.find(record.remoteID) == &record);
            const SF::AnswerScores::Scored &scored = scores.of(record, score);
            blocks.sum(at) += scored.score;
            if (at == targetAt)
                targetScore = scored.score;
            blocks.set(at, i, record, scored);
        }
        if (merging && !blocks.hasBlock(sourceAt, i) && blocks.hasBlock(targetAt, i)) {
            blocks.copyBlock(targetAt, sourceAt, i);
            blocks.sum(sourceAt) += targetScore;
        }
    }

    std::vector<SF::StudentBlocks::Line> lines;
    lines.reserve(size_t(remotes.size()));
    qsizetype lineCells = 0;
    for (int k = 0; k < remotes.size(); ++k) {
        if (merging && k == targetAt)
            continue;
        const QString &participant = remotes.at(k);
        QString remote = k == sourceAt ? target : participant;
        if (!remote.startsWith(QLatin1Char('#')))
            remote = QLatin1Char('#') + remote;
        lines.push_back({k, remote, loanRemotes.studentFor(participant)});
        lineCells += remote.size() + lines.back().student.size();
    }
    SF::ByteWriter bytes(3 * (out.size() + lineCells) + blocks.linesBound());
    if (handOn)
        bytes.handOn(handOn, SF::ByteWriter::kFilePiece);
    bytes.appendText(out);
    blocks.appendLines(bytes, lines);
    return bytes.take();
}

QString Lecture::sessionText(const QString &source, const QString &target)
{
    return fw::decodeUtf8(sessionBytes(source, target));
}

void Lecture::afterSave()
{
    InstructorContext &ctx = icontext();
    if (ctx.blnSelfPacedRunning) {
        if (ctx.drawChart) {
            for (int k = selfPacedFirstPoll(); k < pollCount(); ++k)
                pollPicGlobal(QStringLiteral("C"), k, ctx.drawChart(k));
        }
        noteWrite(answerKeyFile(0), copyAnswerKey(), [this] { return copyAnswerKey(); });
    }
    if (ctx.blnShowingCommandBar && ctx.postTotals)
        ctx.postTotals();
}

fw::IoStatus Lecture::copyAnswerKey()
{
    InstructorContext &ctx = icontext();
    // The copy replaces the old one in one step, and only where it holds something else
    // (after a resume the key is the copy itself): when the key cannot be read or the copy
    // cannot be written, the old copy stays.
    // The key copied is the one the test's polls name (the program's list holds every key
    // read in this run); polls that name none take the first.
    const fw::FolderItem copy = answerKeyFile(0);
    size_t named = 0;
    for (int k = 0; k < pollCount(); ++k) {
        if (const PollData *p = poll(k); p && p->key >= 0) {
            named = size_t(p->key);
            break;
        }
    }
    const bool keyed = named < ctx.answerkey.size() && !ctx.answerkey[named].isNull();
    const fw::IoResult<QByteArray> key =
        keyed ? fw::readBytes(ctx.answerkey[named]) : fw::IoResult<QByteArray>(QByteArray());
    fw::IoStatus copied = key.status();
    if (copied.ok() && !fw::holdsBytes(copy, key.value()))
        copied = keyed ? ctx.answerkey[named].replaceCopy(copy, key.value()) : fw::writeBytes(copy, key.value());
    return copied;
}

void Lecture::transferVotes(const QString &source, const QString &target)
{
    save(source, target);
    load();
}

// ---- reader -------------------------------------------------------------------------------

void Lecture::emptyRecord()
{
    clearPolls();
    loanRemotes = session::LoanTable();
    savedPollCount = 0;
}

void Lecture::loadLines(const SF::Lines &lines)
{
    InstructorContext &ctx = icontext();
    ctx.ForceResetAnonymousPolling();

    // The heading and RESPONSE lines are read as views of their cells, as the remotes' lines
    // are: a text is made only of the cells kept.
    const CSV::CsvDialect dialect = CSV::CsvDialect::instructor();
    SF::CellSpans spans;
    loadHeadingLines(
        lines, dialect, spans, [&](const SF::CellSpans &c) { loadQuestionCells(c); },
        [&](const SF::CellSpans &c) { loadCorrectCells(c); });
    PerformanceAnyChoice = ctx.anyChoicePoints();

    qsizetype i = 5;
    for (; i < lines.size() && lines.at(i).left(8).trimmed().compare(u"RESPONSE", Qt::CaseInsensitive) == 0;
         ++i) {
        spans.read(lines.at(i), dialect);
        loadResponseCells(spans);
    }
    Reading reading(*this, int(lines.size() - i));
    reading.fileLines = true;
    LineCells cells;
    for (; i < lines.size(); ++i) {
        cells.split(lines.at(i));
        noteStudentLine(i, loadStudentCells(cells, reading));
    }
    replayStudents(reading);

    spans.read(lines.at(0), dialect);
    // (The scoring line's values are in its first six cells.)
    loadScoring(SF::firstCells(spans, 6));
    ctx.QuestionIDX = pollCount();
    savedPollCount = pollCount();
}

void Lecture::loadScoring(const QStringList &cells)
{
    loadScoringValues(cells);
}

void Lecture::loadQuestions(const QStringList &cells)
{
    loadQuestionCells(ListCells{cells});
}

template <class Cells>
void Lecture::loadQuestionCells(const Cells &cells)
{
    InstructorContext &ctx = icontext();
    const int count = SF::questionsInLine(cells.size(), cells.size());
    for (int i = 0; i < count; ++i) {
        const QStringList parts =
            fw::splitExact(SF::cellText(cells.view(SF::column(i, 0)).trimmed()), QStringLiteral("|"));
        auto p = std::make_unique<PollData>(ctx, parts.value(0), QString());
        p->bResumedSession = true;
        for (int t = 1; t < parts.size(); ++t) {
            const QString &token = parts.at(t);
            if (fw::equals(token, QStringLiteral("AP"))) {
                p->AnonymousPolling = true;
                ctx.setAnonymousFlag(i);
            } else if (fw::equals(token, QStringLiteral("MC"))) {
                p->PollType = QStringLiteral("MULTIPLE");
            } else if (fw::equals(token, QStringLiteral("NU"))) {
                p->PollType = QStringLiteral("NUMERIC");
            } else if (fw::equals(token, QStringLiteral("AN"))) {
                p->PollType = QStringLiteral("ALPHA");
            } else if (fw::equals(token, QStringLiteral("YY"))) {
                p->Deleted = true;
            } else if (fw::isNumeric(token)) {
                p->significantchars = p->SignificantDigits = fw::toInt32(fw::val(token));
            } else {
                const QString rest = fw::trim(fw::replace(token, QStringLiteral("key*"), QString()));
                if (fw::contains(token, QStringLiteral("key*")) && fw::isNumeric(rest))
                    p->key = fw::toInt32(fw::val(rest));
            }
        }
        polls.push_back(std::move(p));
    }
}

void Lecture::loadCorrects(const QStringList &cells)
{
    loadCorrectCells(ListCells{cells});
}

template <class Cells>
void Lecture::loadCorrectCells(const Cells &cells)
{
    forEachBlockOf(cells.size(), [&](PollData &p, int i) {
        takeCorrectCell(p, SF::cellText(cells.view(SF::column(i, 0)).trimmed()));
    });
}

void Lecture::loadResponseLines(const QStringList &cells)
{
    loadResponseCells(ListCells{cells});
}

template <class Cells>
void Lecture::loadResponseCells(const Cells &cells)
{
    const QStringView first = cells.size() > 0 ? cells.view(0) : QStringView();
    if (first.left(9).compare(u"RESPONSE ", Qt::CaseInsensitive) != 0)
        return;
    const QString label = SF::cellText(first.mid(9).trimmed());
    for (int choice = 1; choice <= 5; ++choice) {
        if (fw::equals(label, MoreStringStuff::VoteLabel(choice, kLabels)))
            loadCountCells(cells, choice);
    }

    forEachBlockOf(cells.size(), [&](PollData &p, int i) {
        const std::int32_t votes = SF::wholeNumber(cells.view(SF::column(i, 0)).trimmed());
        const std::int32_t points = SF::wholeNumber(cells.view(SF::column(i, 1)).trimmed());
        if (votes <= 0)
            return;
        PollingAggregates bin;
        bin.Count = votes;
        bin.VoteValue = label;
        for (int k = 0; k < p.CorrectAnswersV2.size(); ++k) {
            if (!fw::equals(fw::trim(p.CorrectAnswersV2.at(k)), label))
                continue;
            if (int(p.CorrectAnswersV2Points.size()) <= k)
                p.CorrectAnswersV2Points.resize(size_t(k) + 1, 0.0);
            p.CorrectAnswersV2Points[size_t(k)] = points - PerformanceAnyChoice;
        }
        p.PollingAggregatesA.push_back(std::move(bin));
    });
}

void Lecture::loadCounts(const QStringList &cells, int choice)
{
    loadCountCells(ListCells{cells}, choice);
}

template <class Cells>
void Lecture::loadCountCells(const Cells &cells, int choice)
{
    if (choice < 1 || choice > 5)
        return;
    forEachBlockOf(cells.size(), [&](PollData &p, int i) {
        if (p.Points[size_t(choice)] != 0 || p.Counts[size_t(choice)] != 0)
            return;
        // The student lines replay every vote of a question that was not anonymous, and so
        // rebuild its counts; only an anonymous question keeps them here alone.
        if (p.AnonymousPolling)
            p.Counts[size_t(choice)] = SF::wholeNumber(cells.view(SF::column(i, 0)).trimmed());
        p.Points[size_t(choice)] = SF::number(cells.view(SF::column(i, 1)).trimmed()) - PerformanceAnyChoice;
    });
}

void Lecture::loadStudent(const QStringList &cells)
{
    Reading reading(*this, 1);
    loadStudentCells(ListCells{cells}, reading);
    replayStudents(reading);
}

template <class Cells>
Lecture::StudentLine Lecture::loadStudentCells(const Cells &cells, Reading &reading)
{
    if (cells.size() < 3)
        return StudentLine::Read;
    InstructorContext &ctx = icontext();

    // In a file, a line that holds an answer and names no remote, or a remote that an earlier
    // line answered from, is read all the same (under the normalised remote, merged into the
    // remote's records) and named, so that the file counts as not read whole: a save writes
    // one line of the remote's own, not the lines as they stand.
    auto holdsAnswer = [&] {
        bool holds = false;
        forEachBlockOf(cells.size(), [&](PollData &, int i) {
            holds = holds || !trimmedCell(cells.view(SF::column(i, 0))).isEmpty();
        });
        return holds;
    };
    StudentLine how = StudentLine::Read;
    if (reading.fileLines && !session::namesRemote(cells.view(0).trimmed(), session::WebIDRule::exactly())
        && holdsAnswer())
        how = StudentLine::NamesNoRemote;

    const QString remote = remoteOfCell(cells.view(0).trimmed());
    if (reading.fileLines && how == StudentLine::Read && participants.contains(remote) && holdsAnswer())
        how = StudentLine::RemoteAgain;

    const QStringView loan = cells.view(1).trimmed();
    if (!loan.isEmpty()) {
        // A loan moves an answered remote to its new student.
        const bool answeredBefore = reading.recorded.contains(remote);
        if (answeredBefore)
            reading.own(studentForRemote(remote), -1);
        loanRemotes.set(remote, loan.toString());
        if (answeredBefore)
            reading.own(studentForRemote(remote), 1);
    }

    // A student whose remote answered on an earlier line (replayed or still staged). The
    // remote a student answers with is one the student owns, so a student who owns no
    // answered remote is passed over without the lookups.
    const QString student = studentForRemote(remote);
    if (!student.isEmpty()
        && (reading.recordsBefore || student.startsWith(QLatin1Char('#')) || reading.ownsAnswered(student))) {
        const std::optional<QString> answering = answeringRemote(student);
        if (answering
            && (reading.recorded.contains(*answering) || (reading.recordsBefore && numAttempts(student) > 0))) {
            ctx.message(student + QStringLiteral(" participated in this lecture (") + lectureName()
                        + QStringLiteral(") using more than one remote.\n\nThis could lead to scoring inconsistancies."));
        }
    }

    const size_t lineIndex = reading.lines.size();
    bool answered = false;
    bool recorded = false;
    forEachBlockOf(cells.size(), [&](PollData &p, int i) {
        ctx.QuestionIDX = i;
        reading.blocks[size_t(i)] = 1;
        const QStringView vote = trimmedCell(cells.view(SF::column(i, 0)));
        if (vote.isEmpty())
            return;
        Reading::Cell &c = reading.stage(i, lineIndex);
        c.score = numberCell(cells.view(SF::column(i, 1)));
        c.tries = wholeNumberCell(cells.view(SF::column(i, 3)));
        c.first = &reading.answer(trimmedCell(cells.view(SF::column(i, 4))));
        c.firstTime = numberCell(cells.view(SF::column(i, 5)));
        // The latest answer and its time count only when a further try is replayed.
        const bool replayed = c.tries > 1;
        c.latest = replayed ? &reading.answer(vote) : c.first;
        c.time = replayed ? numberCell(cells.view(SF::column(i, 2))) : 0;
        ++reading.staged[size_t(i)];
        reading.logged[size_t(i)] += replayedTries(c.tries);
        // A multiple-choice question polled live takes only the choices A to F.
        auto taken = [&](const Reading::Answer *a) { return a->choice >= 1 && a->choice <= 6; };
        if (!reading.recordings[size_t(i)].multiple || p.key >= 0 || taken(c.first) || (replayed && taken(c.latest)))
            recorded = true;
        answered = true;
    });

    if (answered) {
        const bool firstLine = participants.add(remote);
        Reading::Line &line = reading.lines.emplace_back();
        line.remote = fw::caseBlindKey(remote);
        line.pooled = reading.texts->intern(remote);
        line.first = firstLine && !reading.recordsBefore;
        // Asked as the line is read, with its loan in place.
        line.counted = reading.everyoneCounted || polls[0]->countsForCharts(remote) ? 1 : 0;
        if (recorded && reading.recorded.insert(line.remote, 0).second)
            reading.own(student, 1);
    }
    return how;
}

void Lecture::replayStudents(Reading &reading)
{
    InstructorContext &ctx = icontext();
    const int n = reading.polls;
    const size_t lineCount = reading.lines.size();
    for (int i = 0; i < n; ++i) {
        PollData &p = *polls[size_t(i)];
        if (reading.blocks[size_t(i)] && ctx.anonymousFlag(i))
            p.AnonymousPolling = true;
        const PollData::Recording &how = reading.recordings[size_t(i)];
        p.reserveVotes(reading.staged[size_t(i)], reading.logged[size_t(i)]);
        for (size_t l = 0; l < lineCount; ++l) {
            if (!reading.holds(i, l))
                continue;
            const Reading::Cell &c = reading.cell(i, l);
            Reading::Line &line = reading.lines[l];
            // The first answer, then the latest one for each further try replayed.
            const std::int32_t replayed = replayedTries(c.tries);
            const PollData::Replayed answers[] = {
                {&c.first->text, c.first->choice, c.firstTime, 1, c.first->pooled},
                {&c.latest->text, c.latest->choice, c.time, replayed - 1, c.latest->pooled}};
            session::VoteRecord *record = p.replayVotes({line.remote, line.pooled, line.first}, answers,
                                                        replayed > 1 ? 2 : 1, how, line.counted);
            // As keepStoredScore keeps a stored score and a count of tries past the replay (on
            // the remote's record from an earlier line when this cell's answers were not taken).
            if (!record)
                record = p.Participants.find(line.remote);
            if (record) {
                if (c.score > 0) {
                    record->score = c.score;
                    record->nTries = c.tries;
                } else if (c.tries > kMaxReplayedTries) {
                    record->nTries = c.tries;
                }
            }
        }
    }
}

} // namespace instructor
