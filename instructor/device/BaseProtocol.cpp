/*
 * Builds the 64-byte reports sent to the base and decodes those it sends back, keeping no state
 * between calls. Builders start from a zeroed report and fill it through put(); the vote decoders
 * read through byteAt() and remoteAt(). Newer bases pack votes in records of varying length,
 * middle ones in two 32-byte slots, older ones in up to 14 entries with a checksum. isVoteReport()
 * tells which report kinds carry votes for a given generation.
 */
#include "instructor/device/BaseProtocol.h"

#include "framework/core/Number.h"

#include <algorithm>

namespace BaseProtocol {

int byteAt(const QByteArray &report, int offset)
{
    if (offset < 0 || offset >= kReportSize || offset >= report.size())
        return 0;
    // Through unsigned, as a char may be signed: 0x8A would otherwise read as -118 and match no
    // code.
    return std::uint8_t(report[offset]);
}

std::int32_t remoteAt(const QByteArray &report, int offset)
{
    return (byteAt(report, offset) << 16) | (byteAt(report, offset + 1) << 8) | byteAt(report, offset + 2);
}

QString logForm(const QByteArray &report, bool hex)
{
    // Every report read or sent passes here: written digit by digit, not through arg().
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    if (report.isEmpty())
        return QString();
    const int width = hex ? 2 : 3;
    // Three bytes in decimal take 3 * 4 - 1 = 11 characters. The text starts as all spaces, so the
    // loop writes just the digits. An empty report would ask for length -1, hence the return
    // above.
    QString out(report.size() * (width + 1) - 1, QLatin1Char(' '));
    for (int i = 0; i < report.size(); ++i) {
        QChar *p = out.data() + i * (width + 1);
        const int b = std::uint8_t(report[i]);
        if (hex) {
            p[0] = QLatin1Char(kHexDigits[b >> 4]);
            p[1] = QLatin1Char(kHexDigits[b & 15]);
        } else {
            p[0] = QLatin1Char(char('0' + b / 100));
            p[1] = QLatin1Char(char('0' + b / 10 % 10));
            p[2] = QLatin1Char(char('0' + b % 10));
        }
    }
    return out;
}

// ---- commands

QByteArray emptyCommand() { return QByteArray(kReportSize, '\0'); }

// Keeps the low 8 bits, so 300 is stored as 44. instructorRemoteCommand() relies on this cut to
// split a number into three bytes; a count must be range-checked first.
static void put(QByteArray &r, int offset, int value) { r[offset] = char(std::uint8_t(value & 0xFF)); }

QByteArray command(std::uint8_t code, std::uint8_t sub)
{
    QByteArray r = emptyCommand();
    put(r, 0, 0x01);
    put(r, 1, code);
    put(r, 2, sub);
    return r;
}

QByteArray frequencyCommand(int firstIndex, int secondIndex)
{
    QByteArray r = command(CmdFrequency);
    // Indexes count from 0 for "A": the pair A and B (0, 1) is sent as 0x21 and 0x42.
    // decodeStatus() takes the same two offsets off again.
    put(r, 2, firstIndex + 0x21);
    put(r, 3, secondIndex + 0x41);
    return r;
}

int frequencyIndex(const QString &letter)
{
    const QString upper = letter.toUpper();
    return (upper.isEmpty() ? 0 : int(upper.at(0).unicode())) - 0x41;
}

QByteArray instructorRemoteCommand(std::int32_t remote, bool olderBase)
{
    QByteArray r = olderBase ? command(CmdVoteStore, SubInstructorRemoteOld) : command(CmdInstructorRemote);
    const int at = olderBase ? 3 : 2;
    put(r, at, remote >> 16);
    put(r, at + 1, remote >> 8);
    put(r, at + 2, remote);
    return r;
}

QByteArray displayLineCommand(const QString &text, int line)
{
    QByteArray r = command(std::uint8_t(0x12 + line));
    const QString shown = text.left(16);
    for (int i = 0; i < shown.size(); ++i)
        put(r, 2 + i, shown.at(i).unicode());
    // Pads through byte 18: "HI" is followed by 15 blanks, a full line of 16 characters by one.
    for (int i = int(shown.size()); i <= 16; ++i)
        put(r, 2 + i, 0x20);
    return r;
}

std::uint8_t welcomeCode(QChar c)
{
    const int u = c.unicode();
    // Zero needs its own code: the digit rule would give 0x30 + 0x50 = 0x80, the value
    // welcomeCommand() pads with. "1" becomes 0x81 and "A" becomes 0x8B.
    if (u == '0')
        return 0x8A;
    if (u >= 0x41 && u <= 0x5A)
        return std::uint8_t(u + 0x4A);
    if (u >= 0x30 && u <= 0x39)
        return std::uint8_t(u + 0x50);
    return 0;
}

QByteArray welcomeCommand(const QString &text)
{
    QByteArray r = command(CmdWelcome);
    const QString shown = text.toUpper().left(8);
    for (int i = 0; i < shown.size(); ++i)
        put(r, 2 + i, welcomeCode(shown.at(i)));
    for (int i = int(shown.size()); i <= 7; ++i)
        put(r, 2 + i, 0x80);
    return r;
}

QByteArray answerModeCommand(AnswerMode mode, int questions, int random)
{
    QByteArray r = command(CmdAnswerMode, mode);
    // The question count has one byte; EnableAlphaNumericQuiz() refuses more than 255 before it
    // builds this. The other modes send fixed bytes and ignore both arguments.
    if (mode == ModeQuiz) {
        put(r, 3, questions);
        put(r, 4, random);
    } else {
        put(r, 3, 0x0A);
        put(r, 4, 0x01);
    }
    return r;
}

QByteArray voteRequestCommand(std::int32_t nextVoteID)
{
    QByteArray r = command(CmdVoteStore, SubVoteRequest);
    put(r, 3, nextVoteID);
    put(r, 4, 0x04);
    return r;
}

QByteArray frequencyInUseCommand(const QString &first, const QString &second)
{
    // Upper-cased like the frequency command, so that "b" asks about the same pair as "B".
    QByteArray r = command(CmdFrequencyInUse);
    const QString a = first.trimmed().toUpper(), b = second.trimmed().toUpper();
    put(r, 2, (a.isEmpty() ? 0 : int(a.at(0).unicode())) - 0x20);
    put(r, 3, b.isEmpty() ? 0 : int(b.at(0).unicode()));
    put(r, 4, 0x05);
    return r;
}

QByteArray followUpCommand(std::int32_t baseVersion)
{
    // Versions 0 to 67 get the middle form; an unknown base (-1) is treated as a newer one.
    return command(baseVersion >= 0 && baseVersion < 68 ? CmdFollowUpMiddle : CmdFollowUpNewer);
}

QByteArray startVotingCommand() { return command(CmdStartVoting, 0); }

// ---- answer encoding

QString voteLabel(int code)
{
    static const char *const labels[] = {"A", "B", "C", "D", "E", "L"};
    return code >= 1 && code <= 6 ? QString::fromLatin1(labels[code - 1]) : QString();
}

QString hexText(int byte) { return QString::number(byte & 0xFF, 16).toUpper(); }

namespace {
// The key a keypad digit code (one hexadecimal digit) stands for; 0 for none.
char keypad(int code)
{
    // Code 2 is "0" and code 11 is "9"; 0, 1 and 15 give nothing. The mask lets decodeNumeric()
    // pass a whole byte and get the key of its low digit.
    static const char keys[16] = {0, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'E', '-', '^', 0};
    return keys[code & 15];
}
} // namespace

QString ConvertWeirdHexToInt(const QString &digit)
{
    const QString d = digit.trimmed();
    if (d.size() != 1)
        return QString();
    const int code = fw::hexDigit(d.at(0));
    const char key = code < 0 ? 0 : keypad(code);
    return key ? QString(QLatin1Char(key)) : QString();
}

namespace {
// The decimal point's position (1-8, else none) for a decimal-point byte of one hexadecimal
// digit, and for a longer one by its first digit; -1 stands for a character that is no digit.
int pointPositionOfDigit(int digit)
{
    // One clear bit among the four picks the place: 0x0E (1110) gives 8 and 0x07 (0111) gives 5.
    // 599 and 2999 lie outside 1-8, so decodeNumeric() puts in no point.
    switch (digit) {
    case 0x0F: return 599;
    case 0x0E: return 8;
    case 0x0D: return 7;
    case 0x0B: return 6;
    case 0x07: return 5;
    default: return 2999;
    }
}

int pointPositionOfFirstDigit(int digit)
{
    // Here one set bit picks the place and the low digit has no say: 0x40 to 0x4F all give 2.
    switch (digit) {
    case 1: return 4;
    case 2: return 3;
    case 4: return 2;
    case 8: return 1;
    default: return 1999;
    }
}

// The position for the byte itself: its hex text has one digit below 0x10, two from there.
int pointPosition(int b) { return b < 0x10 ? pointPositionOfDigit(b) : pointPositionOfFirstDigit(b >> 4); }
} // namespace

std::int32_t FindDecimalPointPosition(const QString &hex)
{
    const QString h = hex.trimmed();
    const int first = h.isEmpty() ? -1 : fw::hexDigit(h.at(0));
    return h.size() == 1 ? pointPositionOfDigit(first) : pointPositionOfFirstDigit(first);
}

QString decodeNumeric(const QByteArray &report, int offset, int count, int pointOffset)
{
    // Holds two keys from each of at most 8 bytes; the loop's limit of 8 and this size must change
    // together.
    char text[16];
    int length = 0;
    for (int i = 0; i < count && i < 8; ++i) {
        // A byte below 0x10 has a one-digit hex text: only its low digit; the high digit
        // code 0 gives nothing anyway.
        const int b = byteAt(report, offset + i);
        if (const char c = keypad(b >> 4))
            text[length++] = c;
        if (const char c = keypad(b))
            text[length++] = c;
    }
    const int p = pointPosition(byteAt(report, pointOffset));
    QString out;
    out.reserve(length + 1);
    for (int i = 0; i < length; ++i) {
        // The point goes before the p-th kept key. Bytes 34 56 00 00 give "1234"; a point byte of
        // 0x40 means 2 and makes "1.234", while 0x07 means 5, past the four keys, and adds none.
        if (p >= 1 && p <= 8 && p <= length && i == p - 1)
            out += QLatin1Char('.');
        out += QLatin1Char(text[i]);
    }
    return out;
}

char alphaCharacter(int c)
{
    if (c == 0x01 || c == 0x02 || c == 0x1D)
        return ' ';
    if (c >= 0x03 && c <= 0x1C)
        return char(c + 0x3E);
    switch (c) {
    case 0x1E: return '+';
    case 0x1F: return '-';
    case 0x20: return 0;
    case 0x21: return 'E';
    case 0x2C: return '=';
    case 0x2D: return '_';
    case 0x2E: return '^';
    default: break;
    }
    if (c >= 0x22 && c <= 0x2B)
        return char(c + 0x0E);
    if (c >= 0x2F && c <= 0x7F)
        return char(std::uint8_t(c + 0x0E));
    if (c == 0)
        return char(0x3E); // only the newer bases' variant gets here
    return 0;
}

QString decodeAlphaNumeric(const QByteArray &report, int first, int end, bool newerVariant)
{
    QString text;
    end = std::min(end, kReportSize);
    for (int i = std::max(first, 0); i < end; ++i) {
        // Looks one byte ahead, in the last step at the byte at `end` itself. The byte before a
        // zero is not decoded: 03 04 05 00 gives "AB".
        if (byteAt(report, i + 1) == 0)
            break;
        int c = byteAt(report, i);
        // The top bit puts a point before the character: 0x83 gives ".A".
        const bool pointFlag = c >= 0x80;
        if (pointFlag) {
            text += QLatin1Char('.');
            c -= 0x80;
        }
        // The look-ahead stops before later plain zeros, so one gets here just as the first byte,
        // with the text empty. Otherwise the cut removes the point just added for 0x80: 03 80 04
        // gives "A" without the newer variant.
        if (c == 0 && !(newerVariant && pointFlag)) {
            if (!text.isEmpty()) {
                text.chop(1);
                text = text.trimmed();
            }
            break;
        }
        if (const char ch = alphaCharacter(c))
            text += QChar(QLatin1Char(ch));
    }
    return text;
}

// The reverse of welcomeCode(), with 0 read as a space. Bytes without a rule, such as the padding
// 0x80, add nothing, so a whole report can be passed.
QString decodeDisplayCodes(const QByteArray &report)
{
    QString text;
    for (int i = 0; i < std::min<int>(int(report.size()), kReportSize); ++i) {
        const int b = std::uint8_t(report[i]);
        if (b == 0)
            text += QLatin1Char(' ');
        else if (b == 0x8A)
            text += QLatin1Char('0');
        else if (b >= 0x8B && b <= 0xA4)
            text += QChar(b - 0x4A);
        else if (b >= 0x81 && b <= 0x89)
            text += QChar(b - 0x50);
    }
    return text;
}

// ---- newer bases

int newerRecordLength(int b)
{
    if (b >= 0x81 && b <= 0x86)
        return 5;
    // Records start with a kind byte and three remote bytes; the 13-byte kinds add 8 character
    // codes and a sequence byte. decodeNewerReport() picks its decoder by this length, so a kind
    // with another layout must not share one.
    switch (b) {
    case 0x87: return 10;
    case 0x88:
    case 0x8A: return 13;
    case 0x8B:
    case 0x8C: return 21;
    default: return 0;
    }
}

NewerReport decodeNewerReport(const QByteArray &report)
{
    NewerReport out;
    if (byteAt(report, 0) != 0x02 || byteAt(report, 1) != RptNewerVotes)
        return out;
    out.isVoteReport = true;
    // Byte 3 is the offset just past the records, counted from the report's start: 14 leaves room
    // for two 5-byte records from byte 4.
    int end = byteAt(report, 3);
    if (end > kReportSize || end > report.size()) {
        out.truncated = true;
        end = std::min<int>(kReportSize, int(report.size()));
    }
    int p = 4;
    while (p < end) {
        const int s = p;
        const int b = byteAt(report, s);
        const int length = newerRecordLength(b);
        // Moves on to the next byte that can begin a record: 00 00 81 counts two skipped bytes in
        // one run.
        if (length == 0) {
            ++p;
            while (p < end && newerRecordLength(byteAt(report, p)) == 0)
                ++p;
            out.skippedBytes += p - s;
            ++out.skippedRuns;
            continue;
        }
        // Compared with the report's size, not with `end`: a record that starts before `end` and
        // runs past it is still taken if the report holds it.
        if (s + length > std::min<int>(kReportSize, int(report.size()))) {
            out.truncated = true; // a record never continues in the next report
            break;
        }
        NewerRecord r;
        r.offset = s;
        r.remote = remoteAt(report, s + 1);
        if (length == 5) {
            r.kind = NewerRecord::MultipleChoice;
            r.code = b - 0x80;
            r.text = voteLabel(r.code);
        } else if (length == 13) {
            r.kind = NewerRecord::ShortText;
            r.text = decodeAlphaNumeric(report, s + 4, s + 12, true);
            r.sequence = byteAt(report, s + 12);
        } else if (length == 10) {
            r.kind = NewerRecord::Numeric;
            r.instructorByte = byteAt(report, s + 5);
            r.text = decodeNumeric(report, s + 4, 4, s + 8);
            r.sequence = byteAt(report, s + 9);
        } else {
            r.kind = NewerRecord::LongText;
            r.text = decodeAlphaNumeric(report, s + 4, s + 20, true);
            r.sequence = byteAt(report, s + 20);
        }
        out.records.push_back(r);
        p = s + length;
    }
    return out;
}

// ---- middle generation

MiddleSlot decodeMiddleSlot(const QByteArray &report, int slot, bool olderBase)
{
    MiddleSlot out;
    const int base = slot == 0 ? 0 : 32;
    out.bytes = QByteArray(32, '\0');
    for (int i = 0; i < 32; ++i)
        out.bytes[i] = char(byteAt(report, base + i));
    for (int i = 31; i >= 0; --i) {
        if (const int b = byteAt(report, base + i)) {
            out.lastNonZero = b;
            break;
        }
    }
    out.byte6 = byteAt(report, base + 6);
    if (byteAt(report, base) != 0x02)
        return out;
    const int kind = byteAt(report, base + 1);
    out.remote = remoteAt(report, base + 3);
    // 0x18 is also the statistics header, so it is taken as a vote when the first remote byte is
    // not zero and the base is not an older one.
    if (kind == 0x13 || (kind == 0x18 && byteAt(report, base + 3) != 0 && !olderBase)) {
        out.kind = MiddleSlot::MultipleChoice;
        out.code = byteAt(report, base + 2) - 0x80;
        out.text = voteLabel(out.code);
    } else if (kind == 0x1B || kind == 0x27) {
        out.kind = MiddleSlot::AlphaNumeric;
        out.text = decodeAlphaNumeric(report, base + 6, base + 56, false);
    } else if (kind == 0x1A) {
        out.kind = MiddleSlot::Numeric;
        out.instructorByte = byteAt(report, base + 7);
        out.text = decodeNumeric(report, base + 6, 4, base + 10);
    } else {
        out.remote = 0;
    }
    return out;
}

// ---- older bases

int oldChecksum(const QByteArray &report)
{
    int x = 0;
    for (int i = 7; i <= 62; ++i)
        x ^= byteAt(report, i);
    return x;
}

OldReport decodeOldReport(const QByteArray &report)
{
    OldReport out;
    if (byteAt(report, 0) != 0x02)
        return out;
    if (byteAt(report, 1) == RptOldVoteRequestAnswer) {
        out.isRequestAnswer = true;
        return out;
    }
    if (byteAt(report, 1) != RptStatistics)
        return out;
    out.isVoteReport = true;
    out.more = byteAt(report, 2) == 0x01;
    out.fromSequence = byteAt(report, 4);
    out.nextSequence = byteAt(report, 5);
    out.checksumOk = oldChecksum(report) == byteAt(report, 63);
    const int n = std::min(byteAt(report, 6), 14); // only 14 entries fit before the checksum
    for (int k = 0; k < n; ++k) {
        // Four bytes an entry: the code, then a three-byte remote. 0x61 is code 1, which
        // voteLabel() shows as "A".
        const int at = 7 + 4 * k;
        out.entries.push_back({byteAt(report, at) - 0x60, remoteAt(report, at + 1)});
    }
    return out;
}

// ---- status and statistics

StatusRecord decodeStatus(const QByteArray &report)
{
    StatusRecord s;
    // Bytes 2 and 3 are shown in decimal and in hex: 1 and 10 give firmware "1.10" and usbmicro
    // "1.A". An empty report gives "0.0", which GotStatus() takes as no status.
    const int b2 = byteAt(report, 2), b3 = byteAt(report, 3), b4 = byteAt(report, 4), b5 = byteAt(report, 5);
    s.firmware = QString::number(b2) + QLatin1Char('.') + QString::number(b3);
    s.usbmicro = hexText(b2) + QLatin1Char('.') + hexText(b3);
    s.rfmicro = hexText(b4) + QLatin1Char('.') + hexText(b5);
    s.rfmicrostatistics = QStringList{hexText(byteAt(report, 6)), hexText(byteAt(report, 7)),
                                      hexText(byteAt(report, 8)), hexText(byteAt(report, 9))}
                              .join(QLatin1Char('.'));
    s.frequency1 = b4 - 0x21;
    s.frequency2 = b5 - 0x41;
    return s;
}

// An older base's statistics record carries one of two markers; its vote reports share the
// record's header and carry neither.
static bool olderBaseStatistics(const QByteArray &report)
{
    return byteAt(report, 2) == 22 || (byteAt(report, 26) == 3 && byteAt(report, 27) == 3);
}

bool isStatisticsRecord(const QByteArray &report)
{
    return byteAt(report, 0) == 0x02 && byteAt(report, 1) == RptStatistics;
}

static int count16(const QByteArray &r, int at) { return byteAt(r, at) * 256 + byteAt(r, at + 1); }

StatisticsRecord decodeStatistics(const QByteArray &report)
{
    StatisticsRecord s;
    s.valid = isStatisticsRecord(report);
    s.messages = count16(report, 4);
    s.checksumErrors = count16(report, 6);
    s.fullBufferErrors = count16(report, 8);
    s.acks = count16(report, 12);
    s.toCpu = count16(report, 18);
    // The values stand for ranges: isVoteReport() takes 0 to 35 as older, 36 to 67 as middle and
    // 68 up as newer. An older base's markers win over a 4 in byte 26.
    if (olderBaseStatistics(report))
        s.generation = 0;
    else if (byteAt(report, 26) == 4)
        s.generation = 50;
    else
        s.generation = 87;
    return s;
}

QString statisticsText(const StatisticsRecord &r, std::int32_t votesRecorded)
{
    return QStringLiteral("Question Statistics: Messages=%1: Xsum Err=%2 : FullBuff Err=%3: Ack=%4 : ToCPU=%5 Recorded= %6")
        .arg(r.messages)
        .arg(r.checksumErrors)
        .arg(r.fullBufferErrors)
        .arg(r.acks)
        .arg(r.toCpu)
        .arg(votesRecorded);
}

bool isVoteReport(const QByteArray &report, std::int32_t v)
{
    if (byteAt(report, 0) != 0x02)
        return false;
    const int kind = byteAt(report, 1);
    // A 0x18 report is an older vote when it has no statistics marker, and a middle one when byte
    // 3 is not zero. With neither marker nor byte 3 it is a vote for version 0 but not for 50.
    const bool older = kind == 0x18 && !olderBaseStatistics(report);
    const bool newer = kind == RptNewerVotes;
    const bool middle = kind == 0x13 || kind == 0x1A || kind == 0x1B || kind == 0x27
                        || (kind == 0x18 && byteAt(report, 3) != 0);
    if (v < 0)
        return older || newer || middle;
    if (v < 36)
        return older;
    if (v >= 68)
        return newer;
    return middle;
}

} // namespace BaseProtocol
