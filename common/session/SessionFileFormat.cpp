/*
 * Reads and writes the comma-separated text of session files. On the way in, bytes are decoded,
 * Lines cuts the text into line spans and CellSpans cuts a line into cells, building new text only
 * for cells with quotes; readHeadingEdits() combines them to read back the values of the heading.
 * On the way out, the heading functions append to a QString, while ByteWriter puts UTF-8 bytes
 * into a buffer it grows itself. AnswerScores keeps the ready-made cells of each scored answer,
 * and StudentBlocks copies them into the student lines. Readers and writers share one layout:
 * three leading cells, then six cells for each question.
 */
#include "common/session/SessionFileFormat.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace session::SessionFile {

// ---- reading ------------------------------------------------------------------------------

std::optional<QString> readText(const fw::FolderItem &file)
{
    // The qualified name switches off argument-dependent lookup, which would also find
    // fw::readBytes through the type of the argument.
    const std::optional<QByteArray> bytes = SessionFile::readBytes(file);
    if (!bytes)
        return std::nullopt;
    return textOf(*bytes);
}

std::optional<QByteArray> readBytes(const fw::FolderItem &file)
{
    // A path that is no file and a file that fails to read give the same nullopt, so a caller
    // can't tell the two apart from the result.
    if (!file.isFile())
        return std::nullopt;
    auto bytes = fw::readBytes(file);
    if (!bytes.ok())
        return std::nullopt;
    return std::move(bytes.value());
}

QString textOf(const QByteArray &bytes)
{
    return fw::decodeText(bytes).text;
}

QString wholeLinesOnly(QByteArray &bytes)
{
    // An empty result means that nothing was cut. Bytes that are empty or end in a line break
    // count as whole.
    if (bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r'))
        return QString();
    qsizetype end = bytes.size();
    // Steps back to just after the last line break: "a,b\nc,d" keeps its first four bytes,
    // "a,b\n". Without any line break the whole array is emptied.
    while (end > 0 && bytes.at(end - 1) != '\n' && bytes.at(end - 1) != '\r')
        --end;
    bytes.truncate(end);
    return QStringLiteral("it ends in the middle of a line");
}

// Each line is copied into a string of its own, so the list outlives the Lines object, whose views
// point into its text.
QStringList lines(const QString &text, bool removeNuls)
{
    const Lines views(text, removeNuls);
    QStringList result;
    result.reserve(views.size());
    for (qsizetype i = 0; i < views.size(); ++i)
        result.append(views.at(i).toString());
    return result;
}

// Cuts the text in one pass into spans of start and length, leaving the characters where they are.
// "a\r\nb" gives {0, 1} and {3, 1}. A line break at the very end of the text doesn't add an empty
// line after it.
Lines::Lines(QString text, bool removeNuls)
    : m_text(std::move(text))
{
    const char16_t *data = reinterpret_cast<const char16_t *>(m_text.constData());
    const qsizetype size = m_text.size();
    std::vector<size_t> withNuls; // the lines that hold a NUL
    qsizetype start = 0;
    bool nul = false; // the line read now holds a NUL
    auto finish = [&](qsizetype end) {
        if (removeNuls && nul)
            withNuls.push_back(m_spans.size());
        m_spans.push_back({start, end - start});
        nul = false;
    };
    // The line ends, and NULs, from i on; the line end at i (if any) is taken in.
    auto mark = [&](qsizetype i) {
        const char16_t c = data[i];
        if (c == 0) {
            nul = true;
            return i;
        }
        finish(i);
        // A carriage return with a line feed behind it is one line end; taken singly, the pair
        // would add an empty line. The index returned is the last character consumed, so both
        // callers go on one past it.
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
        return i;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time: most hold no line end.
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 8 <= size) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, cr), _mm_cmpeq_epi16(chars, lf)),
                                           _mm_cmpeq_epi16(chars, zero));
        // The mask has two bits for each 16-bit character, so the bit position is halved. A match
        // in the third character sets bits 4 and 5; the lowest set bit is 4, and 4 >> 1 is offset
        // 2.
        const int mask = _mm_movemask_epi8(found);
        if (!mask) {
            i += 8;
            continue;
        }
        // The next group starts right after the character handled, at any offset, which is why the
        // load above is the unaligned one.
        i = mark(i + (__builtin_ctz(unsigned(mask)) >> 1)) + 1;
    }
#endif
    // Finishes the last characters that don't fill a group of eight, and does the whole text where
    // SSE2 is not available.
    for (; i < size; ++i) {
        const char16_t c = data[i];
        if (c == u'\r' || c == u'\n' || c == 0)
            i = mark(i);
    }
    if (start < size)
        finish(size);
    if (withNuls.empty())
        return;
    // (The text is copied here only when it is shared.)
    QChar *chars = m_text.data();
    // NULs are squeezed out inside each line's own stretch of the text and only that span's length
    // shrinks. The other spans keep their starts, and the leftover characters lie outside every
    // span.
    for (const size_t line : withNuls) {
        Span &span = m_spans[line];
        QChar *begin = chars + span.start;
        span.length = std::remove(begin, begin + span.length, QChar(0)) - begin;
    }
}

QStringList cells(const QString &line, const CSV::CsvDialect &dialect)
{
    return CSV::CSVFields(line, dialect);
}

int questionsInLine(const QStringList &cells, int defined)
{
    return questionsInLine(int(cells.size()), defined);
}

int questionsInLine(int size, int defined)
{
    // A line too short for one block returns here, so the subtraction below can't turn negative.
    // Beyond that, the division drops a last block that is not complete, and the result is capped
    // at the number of defined questions.
    if (size < kFirstQuestionColumn + kBlockWidth)
        return 0;
    return std::min(defined, (size - kFirstQuestionColumn) / kBlockWidth);
}

double number(const QString &cell)
{
    return fw::val(cell);
}

int wholeNumber(const QString &cell)
{
    return fw::toInt32(fw::val(cell));
}

double number(QStringView cell)
{
    return cell.isEmpty() ? 0.0 : fw::val(cell);
}

int wholeNumber(QStringView cell)
{
    return cell.isEmpty() ? 0 : fw::toInt32(fw::val(cell));
}

CellSpans::CellSpans(QStringView line, const CSV::CsvDialect &dialect)
{
    read(line, dialect);
}

// One object can read line after line: the count goes back to zero while the room for cell ends
// stays. The cells view the caller's characters, so the line's text must stay alive as long as
// they are used.
void CellSpans::read(QStringView line, const CSV::CsvDialect &dialect)
{
    m_line = line;
    m_count = 0;
    m_built.clear();
    m_lastBuilt = -1;
    // Cells are split as CSV::CSVFields splits them: a cell without quotes is the text
    // between two separators; a cell with quotes (each cell starts outside quotes) is built
    // character by character from its first quote on.
    const QStringView text(line);
    const QChar *data = text.data();
    const qsizetype n = text.size();
    const char16_t separator = dialect.separator.unicode();
    // Takes the cells that end at a separator from `from` on, up to the first quote: its
    // position, or n.
    auto plainCells = [&](qsizetype from) {
        qsizetype i = from;
        const char16_t *units = reinterpret_cast<const char16_t *>(data);
#if defined(__SSE2__)
        // Eight characters at a time: a bit per separator and per quote (a quote that is the
        // separator is a separator).
        const __m128i separators = _mm_set1_epi16(short(separator));
        const __m128i quotes = _mm_set1_epi16(u'"');
        // Keeps one of the two mask bits of each character, so that clearing the lowest set bit
        // moves on by one whole character. When the quote is itself the separator, the zero mask
        // hides it as a quote.
        const unsigned quoteBits = separator == u'"' ? 0u : 0x5555u;
        for (; i + 8 <= n; i += 8) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, separators))) & 0x5555u;
            const unsigned quoted = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, quotes))) & quoteBits;
            // Isolates the lowest quote bit and subtracts one to get all the bits below it. With
            // separators at characters 1 and 5 and a quote at 3, the quote bit is 0x40, the mask
            // 0x3F, and only the separator at 1 remains. The one at 5 may lie inside the quotes.
            if (quoted)
                found &= (quoted & (0u - quoted)) - 1; // the separators before the first quote
            // Room for eight more ends is made before the loop, since a group can hold eight
            // separators and the loop writes through a bare pointer.
            if (size_t(m_count) + 8 > m_ends.size())
                m_ends.resize(m_ends.size() * 2 + 16);
            qsizetype *ends = m_ends.data() + m_count;
            qsizetype *const first = ends;
            for (; found; found &= found - 1)
                *ends++ = i + (__builtin_ctz(found) >> 1);
            m_count += int(ends - first);
            if (quoted)
                return i + (__builtin_ctz(quoted) >> 1);
        }
#endif
        for (; i < n; ++i) {
            const char16_t c = units[i];
            if (c == separator)
                push(i);
            else if (c == u'"')
                return i;
        }
        return n;
    };
    // After a cell with quotes, i stands on its separator and the loop's increment steps over it.
    for (qsizetype i = 0;; ++i) {
        i = plainCells(i);
        if (i == n) {
            // The end of the line closes the last cell. An empty line therefore has one empty
            // cell, and a line ending in a separator has an empty cell after it.
            push(n);
            return;
        }
        // The cell holds a quote before its separator.
        const qsizetype start = startOf(m_count);
        // Text before the first quote belongs to the cell. From ab"c,d"e,f the first cell becomes
        // abc,de, or abc,d when the dialect drops what follows a closing quote.
        QString cell = text.sliced(start, i - start).toString();
        bool inQuotes = false;
        bool closed = false;
        for (; i < n; ++i) {
            const QChar d = data[i];
            if (d == QLatin1Char('"')) {
                // Inside quotes, a pair of quotes stands for one quote character and the cell
                // stays quoted; the extra step skips the second of the pair.
                if (dialect.doubledQuoteEscape && inQuotes && i + 1 < n && data[i + 1] == QLatin1Char('"')) {
                    cell += d;
                    ++i;
                    continue;
                }
                inQuotes = !inQuotes;
                closed = !inQuotes;
                continue;
            }
            if (!inQuotes && d.unicode() == separator)
                break;
            if (!(closed && dialect.dropAfterClosingQuote))
                cell += d;
        }
        m_lastBuilt = m_count;
        // Built cells are added in rising cell order, which the binary search in builtCell()
        // relies on.
        m_built.push_back({m_count, std::move(cell)});
        // The end in the raw line is recorded for a built cell too, because the start of the next
        // cell is derived from it. A quote that is never closed takes in the rest of the line, and
        // the check below then ends the reading.
        push(std::min(i, n));
        if (i >= n)
            return;
    }
}

// Gives nullptr for a cell that had no quotes. The pointer leads into m_built, so it is good only
// until the next read().
const QString *CellSpans::builtCell(int i) const
{
    const auto at =
        std::lower_bound(m_built.begin(), m_built.end(), i, [](const Built &built, int cell) { return built.cell < cell; });
    return at != m_built.end() && at->cell == i ? &at->text : nullptr;
}

QStringList firstCells(const CellSpans &cells, int count)
{
    QStringList first;
    // A short line gives fewer cells than asked for and is not padded, so callers must check the
    // length, as readScoringLine() does.
    const int n = std::min(count, cells.size());
    first.reserve(n);
    for (int i = 0; i < n; ++i)
        first.append(cellText(cells.view(i)));
    return first;
}

std::optional<fw::Date> timeOfDay(const QString &cell, const fw::Date &day)
{
    // Starts with an empty prefix, so that this call's own day is used.
    QString dayPrefix;
    return timeOfDay(QStringView(cell), day, dayPrefix);
}

std::optional<fw::Date> timeOfDay(QStringView cell, const fw::Date &day, QString &dayPrefix)
{
    const QStringView time = cell.trimmed();
    if (time.isEmpty() || !time.contains(QLatin1Char(':')))
        return std::nullopt;
    // The caller keeps the prefix between calls, so the date is formatted once for a run of cells.
    // A prefix that is not empty is used whatever day is passed, so it must be emptied when the
    // day changes.
    if (dayPrefix.isEmpty())
        dayPrefix = day.sqlDate() + QLatin1Char(' ');
    QString text;
    text.reserve(dayPrefix.size() + time.size());
    text += dayPrefix;
    text += time;
    return fw::Date::fromSqlDateTime(text);
}

ScoringValues readScoringLine(const QStringList &cells)
{
    auto value = [&](int index) -> std::optional<QString> {
        if (index >= cells.size())
            return std::nullopt;
        const QString &cell = cells.at(index);
        // Takes what follows the equals sign, so "Min Reply = 3" gives "3". A cell without the
        // sign is taken whole.
        const int equals = int(cell.lastIndexOf(QLatin1Char('=')));
        return fw::trim(equals < 0 ? cell : cell.mid(equals + 1));
    };
    auto numberAt = [&](int index) -> std::optional<double> {
        const auto text = value(index);
        // A cell that is missing or not numeric leaves its value unset, which lets the caller tell
        // it from a written 0.
        if (!text || !fw::isNumeric(*text))
            return std::nullopt;
        return fw::val(*text);
    };
    ScoringValues values;
    values.performance = numberAt(1);
    values.participation = numberAt(2);
    if (const auto v = numberAt(3))
        values.minReply = fw::toInt32(*v);
    if (const auto v = numberAt(4))
        values.minCorrect = fw::toInt32(*v);
    values.name = value(5);
    return values;
}

HeadingEdits readHeadingEdits(QByteArrayView bytes, const CSV::CsvDialect &dialect)
{
    // The heading lines end at the first line after the fifth that is no "Response" line.
    qsizetype end = 0;
    // The end of the heading is found in the raw bytes, so that only the heading is decoded and
    // the student lines after it are not.
    int line = 0;
    while (end < bytes.size()) {
        qsizetype next = end;
        while (next < bytes.size() && bytes[next] != '\n' && bytes[next] != '\r')
            ++next;
        if (line >= 5) {
            // Sixteen bytes are enough for the eight letters of the word and a few blanks before
            // it. An empty line doesn't match either, so it ends the heading.
            const QByteArray head = bytes.sliced(end, std::min<qsizetype>(next - end, 16)).toByteArray().trimmed();
            if (!head.toUpper().startsWith("RESPONSE"))
                break;
        }
        if (next < bytes.size() && bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n')
            ++next;
        // The last line may have no line break, and then one past its end would lie beyond the
        // bytes.
        end = std::min(next + 1, bytes.size());
        ++line;
    }
    const Lines lines(textOf(bytes.first(end).toByteArray()));
    HeadingEdits edits;
    // With fewer than five lines the result stays empty, as the indexes up to 4 are read below.
    // The line at index 3, the stop times, is passed over.
    if (lines.size() < 5)
        return edits;
    edits.scoring = readScoringLine(firstCells(CellSpans(lines.at(0), dialect), 6));
    const CellSpans headers(lines.at(1), dialect);
    const CellSpans starts(lines.at(2), dialect);
    const CellSpans corrects(lines.at(4), dialect);
    // The header line alone sets the number of questions: its own width is passed as the limit
    // too, so the cap has no effect.
    const int count = questionsInLine(headers.size(), headers.size());
    edits.questions.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        HeadingEdits::Question &q = edits.questions[size_t(i)];
        const QStringList parts = fw::splitExact(cellText(headers.view(column(i, 0)).trimmed()), QStringLiteral("|"));
        q.title = fw::trim(parts.value(0));
        // The parts after the title are told apart by their form and not by their place. "Q1|YY|3"
        // gives the title "Q1", a deleted question and 3 for sigChars; a part that is neither is
        // ignored.
        for (qsizetype t = 1; t < parts.size(); ++t) {
            const QString part = fw::trim(parts.at(t));
            q.deleted = q.deleted || fw::equals(part, QStringLiteral("YY"));
            if (fw::isNumeric(part))
                q.sigChars = fw::toInt32(fw::val(part));
        }
        q.correct = cellText(corrects.view(column(i, 0)).trimmed());
        // A deleted question can be marked here as well as in the header. "Deleted_A" sets the
        // flag and leaves "A", the prefix being eight characters long.
        if (fw::startsWith(q.correct, QStringLiteral("Deleted_"))) {
            q.deleted = true;
            q.correct = fw::trim(q.correct.mid(8));
        }
        q.start = cellText(starts.view(column(i, 0)).trimmed());
    }
    for (qsizetype l = 5; l < lines.size(); ++l) {
        const CellSpans response(lines.at(l), dialect);
        // Drops the nine characters of "Response ", so "Response b" gives the label "B".
        const QString label = fw::upper(fw::trim(cellText(response.view(0)).mid(9)));
        for (int i = 0; i < count; ++i) {
            HeadingEdits::Question &q = edits.questions[size_t(i)];
            const QStringView countCell = response.view(column(i, 0)).trimmed();
            const QStringView cell = response.view(column(i, 1)).trimmed();
            // A points cell that is empty leaves the label out of the points, which is not the
            // same as 0 points. The row is still kept when its count is filled, with no points
            // value. A label that comes twice adds two rows.
            if (!cell.isEmpty())
                q.points[label] = number(cell);
            if (!countCell.isEmpty() || !cell.isEmpty())
                q.rows.push_back({label, countCell.toString(),
                                  cell.isEmpty() ? std::nullopt : std::optional<double>(number(cell))});
        }
    }
    return edits;
}

// ---- writing ------------------------------------------------------------------------------

QString cleanText(const QString &text)
{
    // The text is returned as it is until a forbidden character turns up, so the usual case makes
    // no new string. Quotes are removed and not doubled, so a written cell reads the same whether
    // or not a dialect knows doubled quotes.
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0) {
            QString cleaned;
            cleaned.reserve(text.size());
            for (const QChar d : text) {
                if (d != QLatin1Char('"') && d != QLatin1Char('\r') && d != QLatin1Char('\n') && d.unicode() != 0)
                    cleaned.append(d);
            }
            return cleaned;
        }
    }
    return text;
}

QString textCell(const QString &text)
{
    const QString cleaned = cleanText(text);
    // A comma is the only reason left for quotes, since cleanText() has taken out quotes and line
    // breaks.
    if (cleaned.contains(QLatin1Char(',')))
        return QLatin1Char('"') + cleaned + QLatin1Char('"');
    return cleaned;
}

QString quotedCell(const QString &text)
{
    return QLatin1Char('"') + cleanText(text) + QLatin1Char('"');
}

QString generalNumber(double value)
{
    return fw::str(value);
}

QString integer(int value)
{
    return fw::str(value);
}

QString voteTime(double seconds)
{
    // fw::format(seconds, "0.000") without going through the mask.
    return QString::fromStdString(fw::formatFixed(seconds, 3));
}

// Keeps the text of recent times in a table of 8192 slots, made on the first call. The top 13 bits
// of the multiplied pattern choose the slot, and two times that meet there simply replace each
// other, at the cost of formatting again.
QString VoteTimeTexts::text(double seconds)
{
    // Slots are told apart by the time's bits, so +0 and -0 (and each NaN) keep their own.
    constexpr int kSlotBits = 13;
    std::uint64_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    if (m_slots.empty())
        m_slots.resize(size_t(1) << kSlotBits);
    Slot &slot = m_slots[size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits))];
    std::uint64_t kept;
    std::memcpy(&kept, &slot.seconds, sizeof kept);
    // A null text marks a slot that was never filled; comparing the bits alone could match the
    // value such a slot starts with.
    if (slot.text.isNull() || kept != bits) {
        slot.seconds = seconds;
        slot.text = voteTime(seconds);
    }
    return slot.text;
}

QString pointsText(double points)
{
    return fw::format(points, QStringLiteral("##.##"));
}

QString timeOfDayText(const std::optional<fw::Date> &date)
{
    if (!date)
        return QString();
    return fw::nthField(date->sqlDateTime(), QStringLiteral(" "), 2);
}

void appendScoringLine(QString &out, const ScoringLine &line)
{
    // The order of the cells is fixed: readScoringLine() finds them by index, 1 to 4 for the
    // numbers and 5 for the name, and doesn't look at the words before the equals signs.
    out += QStringLiteral("Scoring, Performance = ") + generalNumber(line.performance)
           + QStringLiteral(", Participation = ") + generalNumber(line.participation)
           + QStringLiteral(", Min Reply = ") + integer(line.minReply)
           + QStringLiteral(", Min Correct = ") + integer(line.minCorrect) + QStringLiteral(", ")
           + quotedCell(line.name) + kLineEnd;
}

void appendQuestionLine(QString &out, const QStringList &headers)
{
    out += QStringLiteral("Question, , ,");
    for (int i = 0; i < headers.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", ");
        out += quotedCell(headers.at(i));
        out += QStringLiteral(", ");
        out += kColumnTitles;
    }
    out += kLineEnd;
}

namespace {

void appendValueLine(QString &out, const QString &start, const QStringList &values, bool asText)
{
    out += start;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", ");
        out += asText ? textCell(values.at(i)) : values.at(i);
        // Five commas here and the one put before the next value make six cells for each question,
        // which keeps the values under their question's header.
        out += QStringLiteral(", , , , , ");
    }
    out += kLineEnd;
}

} // namespace

void appendStartTimeLine(QString &out, const QStringList &times)
{
    appendValueLine(out, QStringLiteral("Start Time, , , "), times, false);
}

void appendStopTimeLine(QString &out, const QStringList &times)
{
    appendValueLine(out, QStringLiteral("Stop Time, , ,"), times, false);
}

void appendCorrectAnswerLine(QString &out, const QStringList &answers)
{
    appendValueLine(out, QStringLiteral("Correct Answer, , ,"), answers, true);
}

void appendResponseLineStart(QString &out, const QString &label)
{
    // The quotes, when needed, go around the label only, so that the line still begins
    // with the word "Response".
    out += QStringLiteral("Response ") + textCell(fw::upper(fw::trim(label))) + QStringLiteral(", , ,");
}

void appendResponseBlock(QString &out, const QString &count, const QString &points)
{
    // Each of the six cells is closed by its own comma, one after the count and five after the
    // points, so blocks can follow one another without a separator between them.
    out += count;
    out += QLatin1Char(',');
    out += points;
    out += QStringLiteral(", , , , ,");
}

void appendLabelLineStart(QString &out, const QString &label)
{
    // The label is written in its own case and with its own blanks, whereas
    // appendResponseLineStart() trims it and turns it to upper case.
    out += QStringLiteral("Response ") + textCell(label) + QStringLiteral(", , , ");
}

void appendLabelBlock(QString &out, const QString &count, const QString &points)
{
    out += count;
    out += QStringLiteral(" ,");
    out += points;
    out += QStringLiteral(", , , , ,");
}

void appendEmptyLabelBlock(QString &out)
{
    out += QStringLiteral(" , , , , , ,");
}

void appendStudentLineStart(QString &out, const QString &remote, const QString &loan,
                            const QString &sum)
{
    // Remote, loan and sum fill the three leading cells. Only the sum is written unprocessed, so
    // it must hold no comma.
    out += textCell(remote);
    out += QLatin1Char(',');
    out += quotedCell(loan);
    out += QLatin1Char(',');
    out += sum;
    out += QLatin1Char(',');
}

void appendStudentBlock(QString &out, const QString &vote, const QString &score,
                        const QString &time, const QString &tries, const QString &firstVote,
                        const QString &firstTime)
{
    const QChar comma = QLatin1Char(',');
    // Only the two answers go through textCell(). The scores, times and tries must come as texts
    // without commas, or the later cells of the line would shift. An empty block has the same six
    // commas.
    out += textCell(vote);
    out += comma;
    out += score;
    out += comma;
    out += time;
    out += comma;
    out += tries;
    out += comma;
    out += textCell(firstVote);
    out += comma;
    out += firstTime;
    out += comma;
}

void appendEmptyStudentBlock(QString &out)
{
    out += QStringLiteral(",,,,,,");
}

// ---- writing bytes ------------------------------------------------------------------------

ByteWriter::ByteWriter(qsizetype capacity)
{
    // The room asked for, no more: a writer made for one cell stays that small.
    if (capacity > 0) {
        m_capacity = capacity;
        m_bytes.resize(m_capacity);
        m_data = m_bytes.data();
    }
}

QByteArray ByteWriter::textCellBytes(const QString &text)
{
    // (The cell takes at most three bytes a unit and its two quotes.)
    ByteWriter cell(3 * (text.size() + 2));
    cell.appendTextCell(text);
    return cell.take();
}

void ByteWriter::grow(qsizetype n)
{
    // Growing at least twofold, and to no less than 4096 bytes, keeps many small appends cheap.
    // The resize can move the buffer, so m_data is fetched again and a pointer taken from it
    // earlier must not be used any more.
    m_capacity = std::max(m_size + n, std::max<qsizetype>(m_capacity * 2, 4096));
    m_bytes.resize(m_capacity);
    m_data = m_bytes.data();
}

void ByteWriter::appendText(QStringView text)
{
    // A UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units. Room is taken for the worst case, and only the bytes really written are counted.
    char *const at = room(3 * text.size());
    m_size += fw::encodeUtf8To(at, text) - at;
}

void ByteWriter::appendTextCell(const QString &text)
{
    // A text without quotes, line breaks and NUL is written as it stands, in quotes when it
    // holds a comma; any other goes through textCell().
    bool comma = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The characters looked for all lie at or below the comma, so one comparison lets letters
        // and digits pass.
        if (u > u',')
            continue;
        if (u == u'"' || u == u'\r' || u == u'\n' || u == 0) {
            appendText(textCell(text));
            return;
        }
        if (u == u',')
            comma = true;
    }
    if (comma)
        append('"');
    appendText(text);
    if (comma)
        append('"');
}

void ByteWriter::appendQuotedCell(const QString &text)
{
    append('"');
    appendText(cleanText(text));
    append('"');
}

void ByteWriter::appendInteger(long long value)
{
    m_size = putInteger(room(kNumberRoom), value) - m_data;
}

char *ByteWriter::putLongInteger(char *at, long long value)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *first = end;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart doesn't fit the signed type. Its nineteen digits and sign fit in the buffer.
    unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
    // The body runs at least once, so that 0 is written as "0".
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--first = '-';
    return put(at, QByteArrayView(first, end - first));
}

char *ByteWriter::putNewFixed(char *at, double value, int decimals)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    FixedText &slot = fixedSlot(bits);
    const int length = fw::formatFixedShort(at, value, decimals);
    // Null tells the caller that the short form can't write this value and that appendFixed() has
    // to. The kept slot is left as it was.
    if (length == 0)
        return nullptr;
    slot.bits = bits;
    slot.decimals = decimals;
    slot.length = length;
    std::memcpy(slot.text, at, size_t(length));
    return at + length;
}

void ByteWriter::appendFixed(double value, int decimals)
{
    // The text is written into room not counted yet; m_size moves only on success, so a failed try
    // leaves nothing in the output.
    if (char *end = putFixed(room(kNumberRoom), value, decimals)) {
        m_size = end - m_data;
        return;
    }
    const std::string text = fw::formatFixed(value, decimals);
    append(QByteArrayView(text.data(), qsizetype(text.size())));
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    FixedText &slot = fixedSlot(bits);
    // A text longer than the slot has already been written out; it is just not kept for the next
    // time.
    if (text.size() > sizeof slot.text)
        return;
    slot.bits = bits;
    slot.decimals = decimals;
    slot.length = int(text.size());
    std::memcpy(slot.text, text.data(), text.size());
}

void ByteWriter::handOver()
{
    // Passes on only the bytes added since the last call. They stay in the buffer, so take() still
    // returns everything. The view points into that buffer and doesn't outlast its next move.
    m_sink(QByteArrayView(m_data + m_handed, m_size - m_handed));
    m_handed = m_size;
}

QByteArray ByteWriter::take()
{
    // The array is as long as its capacity, so it is cut to the bytes written. All the counters go
    // back to zero, and the writer can be filled again from an empty buffer.
    m_bytes.truncate(m_size);
    QByteArray bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_handed = 0;
    return bytes;
}

std::size_t AnswerScores::hashOf(const QString &vote, const session::OptionalVersion &version)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const QChar c : vote)
        h = (h ^ c.unicode()) * 0x100000001b3ull;
    // Adding one keeps version 0 apart from no version. The sum is done in 64 bits, so version -1,
    // which is 4294967295 as unsigned, doesn't wrap round to 0 either.
    h ^= version ? std::uint64_t(std::uint32_t(*version)) + 1 : 0;
    h *= 0xff51afd7ed558ccdull;
    // Brings the high bits down, because find() and add() choose a slot by the lowest bits.
    h ^= h >> 33;
    return std::size_t(h);
}

int AnswerScores::find(const QString &vote, const session::OptionalVersion &version, std::size_t hash)
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    // Probes one slot after another from the hash's own and stops at the first empty one. An empty
    // slot is certain to come, as add() keeps at least half of them free. The mask works because
    // the slot count is a power of two.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int at = m_slots[i];
        if (at < 0)
            return -1;
        const Entry &entry = m_entries[size_t(at)];
        if (entry.hash == hash && entry.version == version && entry.vote.size() == vote.size()) {
            // The entry's vote shares its characters with the string it was copied from, so the
            // same address and size mean the same text without comparing it. The hit is noted in
            // m_same under that string.
            if (entry.vote.constData() == vote.constData()) {
                m_same[sameSlot(vote)].entry = at;
                return at;
            }
            if (sameText(entry.vote, vote))
                return at;
        }
    }
}

// Doesn't look for an equal entry, so find() must have returned -1 for the same vote, version and
// hash first; otherwise the answer would be entered twice.
const AnswerScores::Scored &AnswerScores::add(const QString &vote, const session::OptionalVersion &version,
                                              std::size_t hash, double score)
{
    // The slots stay at most half full.
    if (2 * (m_entries.size() + 1) > m_slots.size()) {
        // The table starts at 16 slots and doubles: the ninth entry needs 18, so it goes to 32.
        // Every slot depends on the mask, so all entries are placed again, using the hashes they
        // keep.
        m_slots.assign(std::max<size_t>(16, 2 * m_slots.size()), -1);
        const size_t mask = m_slots.size() - 1;
        for (size_t k = 0; k < m_entries.size(); ++k) {
            size_t i = m_entries[k].hash & mask;
            while (m_slots[i] >= 0)
                i = (i + 1) & mask;
            m_slots[i] = int(k);
        }
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i] >= 0)
        i = (i + 1) & mask;
    m_slots[i] = int(m_entries.size());
    m_same[sameSlot(vote)].entry = int(m_entries.size());
    // The score's text and the answer's cell are made once here, and the student lines then copy
    // the bytes.
    m_entries.push_back(Entry{vote, version, hash, Scored{score, fw::encodeUtf8(generalNumber(score)), ByteWriter::textCellBytes(vote)}});
    return m_entries.back().scored;
}

void AnswerScores::keepCells(Scored &scored)
{
    // Joins both cells with a comma behind each: answer B with score 1 gives "B,1," and the length
    // 4. A pair too long for the room is not joined, and a cellsLength of 0 sends the writer to
    // the separate cells.
    const qsizetype length = scored.voteCell.size() + scored.cell.size() + 2;
    if (length > Scored::kCellsRoom)
        return;
    char *at = scored.cells;
    at = ByteWriter::put(at, scored.voteCell);
    *at++ = ',';
    at = ByteWriter::put(at, scored.cell);
    *at++ = ',';
    scored.cellsLength = int(length);
}

namespace {

// The same value to the bit (a time written again is the same text only then).
bool sameBits(double a, double b)
{
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// A hash of caseKey(text) (so texts equal without regard to case hash alike), taken four code
// units at a time; texts of ASCII characters are folded as they are read.
std::size_t remoteHash(const QString &text)
{
    constexpr std::uint64_t kHigh = 0xFF80FF80FF80FF80ull; // a unit from U+0080 on
    constexpr std::uint64_t kLanes = 0x0080008000800080ull;
    auto hashUnits = [](const char16_t *units, qsizetype n, bool fold, std::uint64_t &h) {
        for (qsizetype i = 0; i < n; i += 4) {
            std::uint64_t w = 0;
            // The last group may have fewer than four units, and the rest of the word stays 0.
            std::memcpy(&w, units + i, size_t(std::min<qsizetype>(4, n - i)) * sizeof(char16_t));
            if (fold) {
                // A unit outside ASCII gives up the fast way. The caller then starts again from a
                // fresh hash over the folded text, so what was mixed in so far doesn't count.
                if (w & kHigh)
                    return false;
                // 0x20 added to each unit from 'A' to 'Z'.
                const std::uint64_t fromA = (w + 0x003F003F003F003Full) & kLanes;
                const std::uint64_t pastZ = (w + 0x0025002500250025ull) & kLanes;
                // 'A' is 0x41 and reaches 0x80 with 0x3F added, while '@' stops at 0x7F; '['
                // reaches 0x80 with 0x25 added, while 'Z' stops at 0x7F. The remaining 0x80
                // shifted by two is 0x20, which turns 'A' into 'a'. Units below 0x80 can't carry
                // into their neighbours.
                w |= (fromA & ~pastZ) >> 2;
            }
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        return true;
    };
    std::uint64_t h = std::uint64_t(text.size()) * 0xff51afd7ed558ccdull;
    if (hashUnits(QStringView(text).utf16(), text.size(), true, h))
        return std::size_t(h);
    const QString folded = fw::caseKey(text);
    h = std::uint64_t(folded.size()) * 0xff51afd7ed558ccdull;
    hashUnits(QStringView(folded).utf16(), folded.size(), false, h);
    return std::size_t(h);
}

} // namespace

// The cells are allocated without being set, so a cell may be read only when its bit in m_filled
// is on. The bits are packed 64 to a word and rounded up: 65 cells take two words.
StudentBlocks::StudentBlocks(const QStringList &remotes, int questions)
    : m_questions(std::max(questions, 0))
    , m_cells(std::make_unique_for_overwrite<Cell[]>(size_t(remotes.size()) * size_t(m_questions)))
    , m_filled((size_t(remotes.size()) * size_t(m_questions) + 63) / 64, 0)
    , m_sums(size_t(remotes.size()), 0.0)
    , m_scores(size_t(m_questions))
    , m_anonymous(size_t(m_questions), nullptr)
    , m_remotes(remotes)
{
    // The smallest power of two from 16 up that is at least twice the number of remotes: 20
    // remotes get 64 slots. Free slots thus always remain to end a search.
    size_t capacity = 16;
    while (capacity < 2 * size_t(remotes.size()))
        capacity *= 2;
    m_slots.assign(capacity, -1);
    m_hashes.reserve(size_t(remotes.size()));
    const size_t mask = capacity - 1;
    for (int k = 0; k < remotes.size(); ++k) {
        const std::size_t hash = remoteHash(remotes.at(k));
        m_hashes.push_back(hash);
        size_t i = hash & mask;
        // Remotes go in by rising position, so of two equal ones the earlier is met first in this
        // table.
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = k;
    }
    // A second table finds a remote by the address of its characters. m_remotes shares those
    // characters and keeps them alive. Empty texts are left out, as they can't be told apart by
    // address.
    m_places.resize(capacity);
    for (int k = 0; k < remotes.size(); ++k) {
        const QString &remote = remotes.at(k);
        if (remote.isEmpty())
            continue;
        size_t i = placeHash(remote.constData()) & mask;
        while (m_places[i].data)
            i = (i + 1) & mask;
        m_places[i] = {remote.constData(), k};
    }
}

int StudentBlocks::findPosition(const QString &remote) const
{
    // A string sharing its characters with a listed remote is found by address alone, without
    // hashing its text. If the sizes differ, the search goes on by content below.
    if (!remote.isEmpty()) {
        const size_t mask = m_places.size() - 1;
        for (size_t i = placeHash(remote.constData()) & mask; m_places[i].data; i = (i + 1) & mask) {
            const Place &place = m_places[i];
            if (place.data == remote.constData()) {
                if (m_remotes.at(place.position).size() == remote.size()) {
                    m_next = place.position + 1;
                    return place.position;
                }
                break;
            }
        }
    }
    const std::size_t hash = remoteHash(remote);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int at = m_slots[i];
        if (at < 0)
            return -1;
        // The kept hashes are compared first, so the texts are compared without regard to case
        // only for a likely match. On a miss m_next stays as it was.
        if (m_hashes[size_t(at)] == hash && fw::equals(m_remotes.at(at), remote)) {
            m_next = at + 1;
            return at;
        }
    }
}

void StudentBlocks::copyBlock(int from, int to, int question)
{
    if (!hasBlock(from, question)) {
        const size_t at = index(to, question);
        // A source without a block also takes away the target's. Clearing the bit is enough, since
        // the cell is not read without it: index 70 is bit 6 of word 1.
        m_filled[at >> 6] &= ~(std::uint64_t(1) << (at & 63));
        return;
    }
    cell(to, question) = cell(from, question);
    fill(to, question);
}

inline bool StudentBlocks::putKeptBlock(ByteWriter &out, const Cell &cell)
{
    // Most blocks: the answer's and the score's cells kept together, the first answer the
    // latest, short times. The pieces are copied whole (the kept cells' room, a time's room)
    // into room taken once, each copy overwriting the last one's tail.
    const AnswerScores::Scored &scored = *cell.scored;
    // Each false return comes before anything is added to the output, so the caller can write the
    // same block through appendBlock(). For that reason the times are first formatted into local
    // buffers.
    if (scored.cellsLength == 0 || !cell.sameFirstVote)
        return false;
    char time[ByteWriter::kNumberRoom];
    const char *timeEnd = out.putFixed(time, cell.time, 3);
    if (!timeEnd)
        return false;
    const bool sameTime = sameBits(cell.firstTime, cell.time);
    char first[ByteWriter::kNumberRoom];
    const char *firstEnd = sameTime ? nullptr : out.putFixed(first, cell.firstTime, 3);
    if (!sameTime && !firstEnd)
        return false;
    constexpr qsizetype kCells = AnswerScores::Scored::kCellsRoom;
    char *at = out.reserve(kBlockRoom);
    std::memcpy(at, scored.cells, kCells);
    at += scored.cellsLength;
    std::memcpy(at, time, ByteWriter::kFixedRoom);
    at += timeEnd - time;
    *at++ = ',';
    at = ByteWriter::putInteger(at, cell.nTries);
    *at++ = ',';
    std::memcpy(at, scored.cells, kCells);
    // Taking the score and two commas off the kept length leaves the answer alone: for "B,1," that
    // is 4 - 1 - 2 = 1. The next comma overwrites the rest of the copy.
    at += scored.cellsLength - scored.cell.size() - 2;
    *at++ = ',';
    if (sameTime) {
        std::memcpy(at, time, ByteWriter::kFixedRoom);
        at += timeEnd - time;
    } else {
        std::memcpy(at, first, ByteWriter::kFixedRoom);
        at += firstEnd - first;
    }
    *at++ = ',';
    out.finish(at);
    return true;
}

void StudentBlocks::appendBlocks(ByteWriter &out, int position) const
{
    // The cells of each question are read in the remotes' order, a few lines ahead asked for.
    constexpr int kAhead = 8;
    const size_t count = m_sums.size();
    const bool ahead = size_t(position) + kAhead < count;
    for (int i = 0; i < m_questions; ++i) {
        // Cells lie question by question, with all remotes of a question together: with 30
        // remotes, question 2 at position 5 is cell 65.
        const size_t at = size_t(i) * count + size_t(position);
        const Cell *c = &m_cells[at];
        // Asks for the cell eight remotes further on in the same question, which helps when lines
        // are written in the order of the remotes. Near the end of the list there is no such cell.
        if (ahead)
            __builtin_prefetch(c + kAhead, 0, 2);
        if (!filled(at))
            out.append(QLatin1StringView(",,,,,,"));
        else if (m_anonymous[size_t(i)] || !putKeptBlock(out, *c))
            appendBlock(out, *c, m_anonymous[size_t(i)]);
    }
}

void StudentBlocks::appendBlock(ByteWriter &out, const Cell &cell, const QByteArray *anonymousCell) const
{
    // The answers (or the anonymous cell in their place), the score cell, the times (as
    // voteTime() writes them) and the tries. The answer's and the score's cells are copied as
    // one piece when the scored answer keeps them together. The first answer and time are
    // often the latest ones: their cells are copied then. The pieces are written in room taken
    // once; a first answer of its own and a long number go through the writer's own calls.
    const AnswerScores::Scored &scored = *cell.scored;
    const bool kept = !anonymousCell && scored.cellsLength > 0;
    const QByteArrayView vote = anonymousCell ? QByteArrayView(*anonymousCell)
                                : kept        ? QByteArrayView(scored.cells, scored.cellsLength - scored.cell.size() - 2)
                                              : QByteArrayView(scored.voteCell);
    // Room for all that can follow the score: the answer once more, three numbers and the commas.
    // It is taken again after each call that may move the buffer.
    const qsizetype rest = vote.size() + 3 * ByteWriter::kNumberRoom + 8;
    char *at = out.reserve(vote.size() + scored.cell.size() + rest);
    auto fixed = [&](char *to, double value) {
        if (char *end = out.putFixed(to, value, 3))
            return end;
        // The bytes written so far are counted first, so that appendFixed() goes on right behind
        // them. The pointer returned is a new one, as that call may have moved the buffer.
        out.finish(to);
        out.appendFixed(value, 3);
        return out.reserve(rest);
    };
    if (kept) {
        at = ByteWriter::put(at, QByteArrayView(scored.cells, scored.cellsLength));
    } else {
        at = ByteWriter::put(at, vote);
        *at++ = ',';
        at = ByteWriter::put(at, scored.cell);
        *at++ = ',';
    }
    // Kept as an offset and not as a pointer, because the buffer can move before the time is
    // copied for the first answer.
    const qsizetype timeAt = at - out.data();
    at = fixed(at, cell.time);
    const qsizetype timeLength = (at - out.data()) - timeAt;
    *at++ = ',';
    at = ByteWriter::putInteger(at, cell.nTries);
    *at++ = ',';
    // An anonymous cell takes the place of the first answer as well as the latest, so neither is
    // written.
    if (anonymousCell || cell.sameFirstVote) {
        at = ByteWriter::put(at, vote);
    } else {
        out.finish(at);
        out.appendTextCell(cell.record->firstVote);
        at = out.reserve(rest);
    }
    *at++ = ',';
    if (sameBits(cell.firstTime, cell.time)) {
        // A time longer than the usual number room is not covered by the room taken before, so it
        // gets its own, with one byte for the comma.
        if (timeLength > ByteWriter::kNumberRoom) {
            out.finish(at);
            at = out.reserve(timeLength + 1);
        }
        at = ByteWriter::put(at, QByteArrayView(out.data() + timeAt, timeLength));
    } else {
        at = fixed(at, cell.firstTime);
    }
    *at++ = ',';
    out.finish(at);
}

void StudentBlocks::appendLine(ByteWriter &out, int position, const QString &remote, const QString &student) const
{
    out.appendTextCell(remote);
    out.append(',');
    out.appendQuotedCell(student);
    out.append(',');
    // The sum is looked up by position, while the remote and student texts are written as the
    // caller gives them; the position must therefore belong to that remote.
    out.appendText(generalNumber(m_sums[size_t(position)]));
    out.append(',');
    appendBlocks(out, position);
    out.appendLineEnd();
}

void StudentBlocks::appendLines(ByteWriter &out, const std::vector<Line> &lines) const
{
    for (const Line &line : lines) {
        appendLine(out, line.position, line.remote, line.student);
        // Called between lines and not inside one, so this loop offers the output for handing on
        // only when a line is complete.
        out.handOnDue();
    }
}

} // namespace session::SessionFile
