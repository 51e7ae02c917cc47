#pragma once
// The session file's layout, shared by every program that reads or writes it: the tokenizer,
// the number and time forms, the question blocks, and builders for each kind of line.
//
// Layout: line 1 the scoring line, line 2 the question headers, line 3 the start times,
// line 4 the stop times, line 5 the accepted answers, then "Response" lines (one per answer
// label) and one line per remote. From line 2 on, question i (from 0) owns the six columns
// 3 + 6i to 8 + 6i of every line. UTF-8 without a byte-order mark, CR LF after every line.
//
// Texts that come from people (typed and web answers, names, accepted answers, loans) are
// written through textCell() or quotedCell(): double quotes, CR, LF and NUL are left out,
// and a cell that still holds a comma is wrapped in double quotes, which the tokenizer drops
// while it keeps the comma. A text without these characters is written unchanged.
#include "common/base/CSV.h"
#include "common/session/VoteRecord.h"

#include "framework/core/Date.h"
#include "framework/io/FolderItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace session::SessionFile {

constexpr int kFirstQuestionColumn = 3;
constexpr int kBlockWidth = 6;
inline const QString kLineEnd = QStringLiteral("\r\n");
inline const QString kColumnTitles =
    QStringLiteral("Score, Final Answer Time, Number of Attempts, First Response, Time");

// ---- reading ----------------------------------------------------------------------------

// The text of a session file (decoded by its byte-order mark, else as UTF-8); none when it
// is not a file or cannot be read.
std::optional<QString> readText(const fw::FolderItem &file);
// The same in two steps: the file's bytes (none when it is not a file or cannot be read),
// and the text of such bytes.
std::optional<QByteArray> readBytes(const fw::FolderItem &file);
QString textOf(const QByteArray &bytes);
// Cuts a session file's bytes after their last line end when they do not end with one (a file
// cut in the middle of a line), and says so ("" for bytes that end with a line end, or none).
QString wholeLinesOnly(QByteArray &bytes);
// The lines of a whole file: CR LF, CR and LF end a line; a line end at the very end starts
// no further line. NUL characters are removed unless told to keep them.
QStringList lines(const QString &text, bool removeNuls = true);
// The same lines as views of the file's text, which they keep: no line is copied out (a line
// that held NULs is closed up where it stands).
class Lines
{
public:
    explicit Lines(QString text, bool removeNuls = true);
    Lines() = default;
    qsizetype size() const { return qsizetype(m_spans.size()); }
    QStringView at(qsizetype i) const
    {
        const Span &span = m_spans[size_t(i)];
        return QStringView(m_text.constData() + span.start, span.length);
    }

private:
    struct Span
    {
        qsizetype start;
        qsizetype length;
    };
    QString m_text;
    std::vector<Span> m_spans;
};
// The cells of one line (the program's own splitting rule).
QStringList cells(const QString &line, const CSV::CsvDialect &dialect = CSV::CsvDialect::gradebook());
// How many questions (of the `defined` ones) a line holds all six columns of.
int questionsInLine(const QStringList &cells, int defined);
int questionsInLine(int cellCount, int defined);
inline int column(int question, int offset) { return kFirstQuestionColumn + kBlockWidth * question + offset; }
// A number cell: the number its text begins with, blanks before it ignored; 0 when none.
double number(const QString &cell);
double number(QStringView cell);
// A whole-number cell, truncated toward zero and saturated to 32 bits.
int wholeNumber(const QString &cell);
int wholeNumber(QStringView cell);

// The cells of one line as views, without a list of texts (the program's own splitting
// rule, as cells() splits): a cell past the last is "".
class CellSpans
{
public:
    CellSpans(QStringView line, const CSV::CsvDialect &dialect);
    // No cells until read() is called.
    CellSpans() = default;
    // Takes the cells of another line, keeping the room of the last (the line's characters
    // must outlive the cells' use).
    void read(QStringView line, const CSV::CsvDialect &dialect);
    int size() const { return m_count; }
    [[gnu::always_inline]] QStringView view(int i) const
    {
        if (i < 0 || i >= m_count)
            return {};
        if (i <= m_lastBuilt) [[unlikely]] {
            if (const QString *built = builtCell(i))
                return built->isEmpty() ? QStringView() : QStringView(*built);
        }
        const qsizetype start = startOf(i);
        const qsizetype length = m_ends[size_t(i)] - start;
        if (length == 0)
            return {};
        return QStringView(m_line.data() + start, length);
    }
    // The cell as a text of its own (a null text when empty).
    QString text(int i) const
    {
        const QStringView cell = view(i);
        return cell.isEmpty() ? QString() : cell.toString();
    }
    // A cell as a place in the line and a length: made without being set to anything first
    // (a run of cells taken at once is written over whole).
    struct Span
    {
        const QChar *data;
        qsizetype length;
        QStringView view() const { return length == 0 ? QStringView() : QStringView(data, length); }
    };
    // The N cells from `first` on, as view() gives each.
    template <int N>
    [[gnu::always_inline]] void views(int first, Span (&out)[N]) const
    {
        if (first > 0 && first > m_lastBuilt && first + N <= m_count) {
            const qsizetype *ends = m_ends.data() + first - 1;
            for (int k = 0; k < N; ++k) {
                const qsizetype start = ends[k] + 1;
                out[k] = Span{m_line.data() + start, ends[k + 1] - start};
            }
            return;
        }
        for (int k = 0; k < N; ++k) {
            const QStringView cell = view(first + k);
            out[k] = Span{cell.data(), cell.size()};
        }
    }

private:
    // A cell ends at its separator (or at the line's end); the next one starts after it.
    void push(qsizetype end)
    {
        if (size_t(m_count) == m_ends.size())
            m_ends.resize(m_ends.size() * 2 + 16);
        m_ends[size_t(m_count++)] = end;
    }
    qsizetype startOf(int i) const { return i == 0 ? 0 : m_ends[size_t(i) - 1] + 1; }
    const QString *builtCell(int i) const;

    QStringView m_line;
    std::vector<qsizetype> m_ends; // the first m_count are the line's
    int m_count = 0;
    // Cells with quotes, as built, in the line's order.
    struct Built
    {
        int cell;
        QString text;
    };
    std::vector<Built> m_built;
    int m_lastBuilt = -1; // the last of them (kept apart for view()'s one test), or -1
};
// A cell's text as cells() gives it: "" (not a null text) for an empty cell.
inline QString cellText(QStringView cell)
{
    return cell.isEmpty() ? QStringLiteral("") : cell.toString();
}
// The first cells of a line (up to `count`) as cells() gives them.
QStringList firstCells(const CellSpans &cells, int count);
// The time of day of a start or stop cell on the given day; none for a blank or unreadable
// cell.
std::optional<fw::Date> timeOfDay(const QString &cell, const fw::Date &day);
// The same for the cells of one line: `dayPrefix` holds the day's sqlDate() and a blank, made
// when the first cell that holds a time is read.
std::optional<fw::Date> timeOfDay(QStringView cell, const fw::Date &day, QString &dayPrefix);

// The scoring line's values: each cell's text after its last "=", trimmed. A number setting
// is present only when that text is wholly a number.
struct ScoringValues
{
    std::optional<double> performance;
    std::optional<double> participation;
    std::optional<int> minReply;
    std::optional<int> minCorrect;
    std::optional<QString> name;
};
ScoringValues readScoringLine(const QStringList &cells);

// What the programs edit of a session after its polls were run, as a file holds it: the
// scoring line's values and, per question, its title, its deleted mark, its significant
// characters, its accepted answers and the count and points each answer label's "Response" line
// gives it. Read from the heading lines alone (the remotes' lines are not decoded), so that a
// program can tell cheaply which of these another program changed in the file since it last
// read or wrote it.
struct HeadingEdits
{
    struct Question
    {
        QString title;   // the header's first part, trimmed
        bool deleted = false;
        std::optional<int> sigChars; // the header's number part (significant characters)
        QString correct; // the accepted-answers cell, trimmed, without a deleted mark
        QString start;   // the start time's cell: which poll this is
        std::map<QString, double> points; // upper-cased trimmed label -> the points cell
        // The question's rows: each "Response" line whose count or points cell of the question
        // is not blank, in the file's order, under its upper-cased trimmed label.
        struct Row
        {
            QString label;
            QString count;                // the count cell, trimmed
            std::optional<double> points; // none: the points cell is blank
            bool operator==(const Row &) const = default;
        };
        std::vector<Row> rows;
        bool operator==(const Question &) const = default;
        bool sameScoring(const Question &other) const { return correct == other.correct && points == other.points; }
    };
    ScoringValues scoring;
    std::vector<Question> questions;
};
HeadingEdits readHeadingEdits(QByteArrayView bytes, const CSV::CsvDialect &dialect);
inline bool operator==(const ScoringValues &a, const ScoringValues &b)
{
    return a.performance == b.performance && a.participation == b.participation && a.minReply == b.minReply
           && a.minCorrect == b.minCorrect && a.name == b.name;
}

// ---- writing ----------------------------------------------------------------------------

// The text with double quotes, CR, LF and NUL left out.
QString cleanText(const QString &text);
// A cell of free text: cleaned, and in double quotes when it holds a comma.
QString textCell(const QString &text);
// A cell that is always in double quotes: cleaned and quoted.
QString quotedCell(const QString &text);

// Vote times as voteTime() writes them, each distinct time formatted once per file (times
// come in sixtieths of a second, so the same values come back many times).
class VoteTimeTexts
{
public:
    QString text(double seconds);

private:
    // A direct-mapped table: a time found in its slot is written as kept there.
    struct Slot
    {
        double seconds = 0;
        QString text; // null: the slot is empty
    };
    std::vector<Slot> m_slots;
};

QString generalNumber(double value);   // -1, 0, 2, 1.5
QString integer(int value);
QString voteTime(double seconds);      // "0.000"
QString pointsText(double points);     // "##.##"
QString timeOfDayText(const std::optional<fw::Date> &date); // "10:15:03", or "" for none

struct ScoringLine
{
    double performance = -1;
    double participation = 0;
    int minReply = 0;
    int minCorrect = 0;
    QString name;
};

// Each builder appends one whole line, its CR LF included.
void appendScoringLine(QString &out, const ScoringLine &line);
// The headers as they go between the quotes (cleaned here).
void appendQuestionLine(QString &out, const QStringList &headers);
// One cell per question: the time of day, or "".
void appendStartTimeLine(QString &out, const QStringList &times);
void appendStopTimeLine(QString &out, const QStringList &times);
// One cell per question: the accepted answers (made a text cell here), or "".
void appendCorrectAnswerLine(QString &out, const QStringList &answers);

// A Response line: the label (trimmed, upper-cased, cleaned; in quotes when it holds a
// comma) and, per question, its count and points cells (empty texts allowed).
void appendResponseLineStart(QString &out, const QString &label);
void appendResponseBlock(QString &out, const QString &count, const QString &points);
// The instructor program's form of a typed answer's line: the label as given (cleaned; in
// quotes when it holds a comma), then ", , , "; per question the count, " ,", the points (either
// may be empty), or, with none, six blank cells. Both programs' readers take both forms.
void appendLabelLineStart(QString &out, const QString &label);
void appendLabelBlock(QString &out, const QString &count, const QString &points);
void appendEmptyLabelBlock(QString &out);

// A remote's line: its remote, its loan and the sum of its scores, then one block per
// question, then the line end.
void appendStudentLineStart(QString &out, const QString &remote, const QString &loan,
                            const QString &sum);
void appendStudentBlock(QString &out, const QString &vote, const QString &score,
                        const QString &time, const QString &tries, const QString &firstVote,
                        const QString &firstTime);
void appendEmptyStudentBlock(QString &out);
inline void appendLineEnd(QString &out) { out += kLineEnd; }

// ---- writing bytes ----------------------------------------------------------------------
//
// The writers build a file's bytes directly: each piece is written as fw::encodeUtf8 writes
// it, which gives the bytes of the whole text, since every text written between two pieces
// of ASCII is encoded whole.

// Whether two texts are the same code units: at once when they share their characters, else
// unit by unit (the writers compare short texts: answers and remote IDs).
inline bool sameText(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    if (x == y)
        return true;
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// A growing buffer of a file's bytes.
class ByteWriter
{
public:
    explicit ByteWriter(qsizetype capacity = 0);
    // ASCII characters, written as they are.
    void append(char c) { *room(1) = c; ++m_size; }
    void append(QLatin1StringView ascii) { append(QByteArrayView(ascii.data(), ascii.size())); }
    void append(QByteArrayView bytes)
    {
        m_size = put(room(bytes.size()), bytes) - m_data;
    }
    // The bytes written at `at`: the place after them.
    static char *put(char *at, QByteArrayView bytes)
    {
        // Cells and blocks are short: up to 32 bytes are copied as two pieces of a fixed size
        // that may overlap.
        const qsizetype n = bytes.size();
        const char *from = bytes.data();
        if (n >= 16 && n <= 32) {
            std::memcpy(at, from, 16);
            std::memcpy(at + n - 16, from + n - 16, 16);
        } else if (n >= 8 && n < 16) {
            std::memcpy(at, from, 8);
            std::memcpy(at + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(at, from, 4);
            std::memcpy(at + n - 4, from + n - 4, 4);
        } else if (n > 32) {
            std::memcpy(at, from, size_t(n));
        } else {
            for (qsizetype i = 0; i < n; ++i)
                at[i] = from[i];
        }
        return at + n;
    }
    // A copy of bytes written before, from the position `from`.
    void appendCopy(qsizetype from, qsizetype length)
    {
        room(length);
        append(QByteArrayView(m_data + from, length));
    }
    // The UTF-8 bytes of a text.
    void appendText(QStringView text);
    // The bytes of textCell(text) and quotedCell(text).
    void appendTextCell(const QString &text);
    void appendQuotedCell(const QString &text);
    // The bytes appendTextCell(text) writes, alone.
    static QByteArray textCellBytes(const QString &text);
    // A whole number in decimal, as integer() writes it.
    void appendInteger(long long value);
    // A number as fw::formatFixed writes it. Each value's text is kept (a vote time comes
    // back many times in a file) in a table made on first use.
    void appendFixed(double value, int decimals);
    // Many short pieces written at once: reserve() gives room for n bytes from the place it
    // returns, written by put(), putInteger() and putFixed(), and finish() takes the writing
    // up to the place reached (no other call in between).
    char *reserve(qsizetype n) { return room(n); }
    void finish(char *end) { m_size = end - m_data; }
    // The room putFixed() and putInteger() may take.
    static constexpr qsizetype kNumberRoom = 32;
    static char *putInteger(char *at, long long value)
    {
        if (value >= 0 && value < 10) {
            *at = char('0' + value);
            return at + 1;
        }
        return putLongInteger(at, value);
    }
    // appendFixed's text at `at`: the place after it, or nullptr for a number that
    // appendFixed must write (nothing written then). A kept value's text is copied with room
    // for the longest (kFixedRoom bytes at `at`).
    char *putFixed(char *at, double value, int decimals)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        if (m_fixed) {
            const FixedText &slot = m_fixed[fixedSlotIndex(bits)];
            if (slot.bits == bits && slot.decimals == decimals) {
                std::memcpy(at, slot.text, sizeof slot.text);
                return at + slot.length;
            }
        }
        return putNewFixed(at, value, decimals);
    }
    static constexpr qsizetype kFixedRoom = 24;
    void appendLineEnd() { append(QLatin1StringView("\r\n")); }
    // Bytes handed on while the rest is still being written (a file's bytes go to the disk
    // meanwhile): once `every` bytes past the last piece handed on are written, handOnDue()
    // gives them to `sink`. The writer keeps them all the same; what was not handed on is
    // the caller's to write.
    static constexpr qsizetype kFilePiece = qsizetype(1) << 18; // a piece of a file handed on
    void handOn(std::function<void(QByteArrayView)> sink, qsizetype every)
    {
        m_sink = std::move(sink);
        m_every = every;
    }
    void handOnDue()
    {
        if (m_sink && m_size - m_handed >= m_every)
            handOver();
    }
    qsizetype size() const { return m_size; }
    const char *data() const { return m_data; }
    // The bytes written; the writer is left empty.
    QByteArray take();

private:
    char *room(qsizetype n)
    {
        if (m_capacity - m_size < n)
            grow(n);
        return m_data + m_size;
    }
    void grow(qsizetype n);
    void handOver();
    static char *putLongInteger(char *at, long long value);
    char *putNewFixed(char *at, double value, int decimals);

    // A direct-mapped table of numbers written by appendFixed: a value found in its slot is
    // written as kept there.
    struct FixedText
    {
        std::uint64_t bits = 0; // the value's bits
        int decimals = -1;      // -1: the slot is empty
        int length = 0;
        char text[kFixedRoom];
    };
    static constexpr std::size_t kFixedSlots = 512;
    static std::size_t fixedSlotIndex(std::uint64_t bits)
    {
        return size_t((bits * 0x9E3779B97F4A7C15ull) >> 55) & (kFixedSlots - 1);
    }
    FixedText &fixedSlot(std::uint64_t bits)
    {
        if (!m_fixed)
            m_fixed = std::make_unique<FixedText[]>(kFixedSlots);
        return m_fixed[fixedSlotIndex(bits)];
    }

    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    std::unique_ptr<FixedText[]> m_fixed;
    std::function<void(QByteArrayView)> m_sink;
    qsizetype m_every = 0;
    qsizetype m_handed = 0; // the bytes handed on
};

// One question's score cells: each distinct answer (with its answer-key version) is scored
// once per file by the writer's scoring function, and its cell is written as generalNumber()
// writes the score.
class AnswerScores
{
public:
    struct Scored
    {
        double score = 0;
        QByteArray cell;     // the score, as generalNumber() writes it
        QByteArray voteCell; // the answer, as textCell() writes it
        // The answer's cell and the score's, each followed by a comma, kept here when they fit
        // (most do): a block begins with them.
        static constexpr int kCellsRoom = 32;
        int cellsLength = 0; // 0: they do not fit
        char cells[kCellsRoom] = {};
    };
    // The score of the record's answer; `score(record)` is asked when the answer is new. The
    // reference holds while the scores live.
    template <class Score>
    const Scored &of(const session::VoteRecord &record, Score &&score)
    {
        // An answer that shares its characters with a kept one is that answer: it is found
        // by where its characters are, without reading them.
        const Same &same = m_same[sameSlot(record.vote)];
        if (same.entry >= 0) {
            const Entry &entry = m_entries[size_t(same.entry)];
            if (entry.vote.constData() == record.vote.constData() && entry.vote.size() == record.vote.size()
                && entry.version == record.version)
                return entry.scored;
        }
        // A short answer (most are a letter or a number) is found by its code units as one
        // number, without hashing them.
        const qsizetype n = record.vote.size();
        Short *brief = nullptr;
        std::uint64_t units = 0;
        if (n > 0 && n <= kShortUnits) {
            std::memcpy(&units, record.vote.constData(), size_t(n) * sizeof(QChar));
            brief = &m_short[shortSlot(units, n)];
            if (brief->units == units && brief->size == n && brief->version == record.version)
                return m_entries[size_t(brief->entry)].scored;
        }
        const std::size_t hash = hashOf(record.vote, record.version);
        int known = find(record.vote, record.version, hash);
        if (known < 0) {
            add(record.vote, record.version, hash, score(record));
            known = int(m_entries.size()) - 1;
            keepCells(m_entries.back().scored);
        }
        if (brief)
            *brief = Short{units, int(n), record.version, known};
        return m_entries[size_t(known)].scored;
    }

private:
    static std::size_t hashOf(const QString &vote, const session::OptionalVersion &version);
    // The entry's position, or -1; an entry whose answer shares the vote's characters is kept
    // where of() looks first.
    int find(const QString &vote, const session::OptionalVersion &version, std::size_t hash);
    const Scored &add(const QString &vote, const session::OptionalVersion &version, std::size_t hash, double score);
    // Puts the answer's and the score's cells together in the scored answer when they fit.
    static void keepCells(Scored &scored);

    struct Entry
    {
        QString vote;
        session::OptionalVersion version;
        std::size_t hash = 0;
        Scored scored;
    };
    // Entries by where their answer's characters are (the entry's own text keeps them).
    struct Same
    {
        int entry = -1;
    };
    static constexpr std::size_t kSameSlots = 64;
    static std::size_t sameSlot(const QString &vote)
    {
        return (reinterpret_cast<std::uintptr_t>(vote.constData()) >> 4) & (kSameSlots - 1);
    }

    // Answers of up to four code units by those units (as one number), their count and their
    // version: a direct-mapped table of entries.
    static constexpr qsizetype kShortUnits = 4;
    struct Short
    {
        std::uint64_t units = 0;
        int size = 0; // 0: the slot is empty
        session::OptionalVersion version;
        int entry = -1;
    };
    static constexpr std::size_t kShortSlots = 32;
    static std::size_t shortSlot(std::uint64_t units, qsizetype size)
    {
        return std::size_t(((units + std::uint64_t(size)) * 0x9E3779B97F4A7C15ull) >> 59) & (kShortSlots - 1);
    }

    std::deque<Entry> m_entries; // (a deque: the scores stay where they are)
    std::vector<int> m_slots;    // positions in m_entries, -1 for none
    Same m_same[kSameSlots];
    Short m_short[kShortSlots];
};

// The question blocks of the remotes' lines. The writer walks each question's records once,
// in the order they are kept, and files each record (with its scored answer) under its
// remote's position; each remote's sum of scores is kept beside, added up question by
// question in the questions' order. The lines are then written remote by remote, each block
// from what was taken of its record when it was filed. The records and the scores must stay
// as they are until the lines are written.
class StudentBlocks
{
public:
    // The remotes (kept by reference: the list must outlive the blocks).
    StudentBlocks(const QStringList &remotes, int questions);
    // The remote's position among the remotes, matched without regard to case; -1 for none.
    int position(const QString &remote) const
    {
        // The records mostly come in the remotes' order: the next remote, or (when that one
        // has no record here) the one after it.
        if (!remote.isEmpty()) {
            const qsizetype last = std::min<qsizetype>(m_next + 1, m_remotes.size() - 1);
            for (int next = m_next; next <= last; ++next) {
                if (sameText(m_remotes.at(next), remote)) {
                    m_next = next + 1;
                    return next;
                }
            }
        }
        return findPosition(remote);
    }
    // The scored answers of one question (kept while the blocks live).
    AnswerScores &scores(int question) { return m_scores[size_t(question)]; }
    // The cell written in place of a question's answers (none: the answers are written).
    void setAnonymousCell(int question, const QByteArray *cell) { m_anonymous[size_t(question)] = cell; }
    // The record's block goes under the remote's position and the question; `scored` is the
    // record's answer as the question's scores() gave it.
    void set(int position, int question, const session::VoteRecord &record, const AnswerScores::Scored &scored)
    {
        const bool sameFirstVote = sameText(record.firstVote, record.vote);
        cell(position, question) = Cell{&scored, &record, record.time, record.firstTime, record.nTries, sameFirstVote};
        fill(position, question);
        m_bound += 2 * scored.voteCell.size() + scored.cell.size() + 80;
        if (!sameFirstVote)
            m_bound += 3 * record.firstVote.size() + 2;
    }
    // The block of one position given to another in the same question.
    void copyBlock(int from, int to, int question);
    bool hasBlock(int position, int question) const { return filled(index(position, question)); }
    double &sum(int position) { return m_sums[size_t(position)]; }
    // Room enough for the remotes' lines, all but their remote and student cells.
    qsizetype linesBound() const
    {
        return m_bound + qsizetype(m_sums.size()) * (32 + 6 * qsizetype(m_questions)) + kBlockRoom;
    }
    // The remote's blocks of every question (",,,,,," where it has none).
    void appendBlocks(ByteWriter &out, int position) const;
    // A remote's line: the remote's cell, its student's quoted cell, its sum and its blocks.
    void appendLine(ByteWriter &out, int position, const QString &remote, const QString &student) const;
    // The lines of a file, in the order given: the remote's position, the remote as written
    // and its student.
    struct Line
    {
        int position = 0;
        QString remote;
        QString student;
    };
    void appendLines(ByteWriter &out, const std::vector<Line> &lines) const;

private:
    // What a block is written from, taken from its record while the records are walked in
    // their order (the lines then read the cells, not the records, which lie anywhere).
    // (Left as they are when made: only the cells of filled places are read.)
    struct Cell
    {
        const AnswerScores::Scored *scored;
        const session::VoteRecord *record; // read only for a first answer of its own
        double time;
        double firstTime;
        int nTries;
        bool sameFirstVote;
    };
    // The cells of a question lie together, in the remotes' order; a bit for each place tells
    // whether it holds a block.
    size_t index(int position, int question) const { return size_t(question) * m_sums.size() + size_t(position); }
    const Cell &cell(int position, int question) const { return m_cells[index(position, question)]; }
    Cell &cell(int position, int question) { return m_cells[index(position, question)]; }
    bool filled(size_t at) const { return (m_filled[at >> 6] >> (at & 63)) & 1; }
    void fill(int position, int question)
    {
        const size_t at = index(position, question);
        m_filled[at >> 6] |= std::uint64_t(1) << (at & 63);
    }
    [[gnu::noinline]] void appendBlock(ByteWriter &out, const Cell &cell, const QByteArray *anonymousCell) const;
    // The room putKeptBlock() takes: pieces are copied in whole words past their ends.
    static constexpr qsizetype kBlockRoom = 2 * AnswerScores::Scored::kCellsRoom + 2 * ByteWriter::kFixedRoom
                                            + ByteWriter::kNumberRoom + 8;
    [[gnu::always_inline]] static bool putKeptBlock(ByteWriter &out, const Cell &cell);
    int findPosition(const QString &remote) const;

    int m_questions;
    std::unique_ptr<Cell[]> m_cells;
    std::vector<std::uint64_t> m_filled;
    std::vector<double> m_sums;
    std::vector<AnswerScores> m_scores;
    std::vector<const QByteArray *> m_anonymous;
    qsizetype m_bound = 0;
    const QStringList &m_remotes;
    std::vector<int> m_slots; // open addressing over the remotes' case-blind hashes
    std::vector<std::size_t> m_hashes;
    // Positions by where the remotes' characters are: a remote that shares its characters
    // with one of the list (as the records of a session do) is found without reading them.
    struct Place
    {
        const QChar *data = nullptr;
        int position = -1;
    };
    static std::size_t placeHash(const QChar *data)
    {
        return std::size_t((reinterpret_cast<std::uintptr_t>(data) >> 3) * 0x9E3779B97F4A7C15ull >> 20);
    }
    std::vector<Place> m_places;
    // The records of a question mostly come in the remotes' order: the position after the
    // last one found is tried first (an exact match of its text).
    mutable int m_next = 0;
};

// Asks the processor for the texts of the record some places ahead of `at` (the writers walk
// the records in order, but the records' texts lie anywhere in memory).
template <class Iterator>
inline void prefetchTextsAhead(Iterator at, Iterator end)
{
    constexpr std::ptrdiff_t kAhead = 16;
    if (end - at > kAhead) {
        const session::VoteRecord &record = at[kAhead];
        __builtin_prefetch(record.remoteID.constData());
        __builtin_prefetch(record.vote.constData());
        __builtin_prefetch(record.firstVote.constData());
    }
}

} // namespace session::SessionFile
