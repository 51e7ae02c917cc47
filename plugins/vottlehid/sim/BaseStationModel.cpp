/*
 * Plays the base station's part of a 64-byte report protocol. handleCommand() changes the state,
 * echoes the command and, for some codes, sends further reports, while the remotes' functions put
 * votes into a queue that waits until the program asks for it. A vote request then encodes the
 * queue in the layout of the chosen generation, using the answer mode in force at that moment.
 * Whatever leaves the model passes through send(), which counts it. Injected faults are applied
 * where echoes, vote reports and statistics are produced.
 */
#include "plugins/vottlehid/sim/BaseStationModel.h"

#include <algorithm>
#include <set>

namespace basesim {

namespace {
constexpr int kSize = 64;

QByteArray blank() { return QByteArray(kSize, '\0'); }
// Keeps the low eight bits, so callers can pass a shifted number without masking it. A position
// outside the array is ignored.
void put(QByteArray &r, int at, int value)
{
    if (at >= 0 && at < r.size())
        r[at] = char(std::uint8_t(value & 0xFF));
}
// Bytes past the end read as 0, so a command shorter than its full layout can be parsed without
// length checks.
int at(const QByteArray &r, int i) { return i >= 0 && i < r.size() ? std::uint8_t(r[i]) : 0; }
// Three bytes, highest first: remote 0x123456 is stored as 12 34 56.
void putRemote(QByteArray &r, int offset, std::int32_t remote)
{
    put(r, offset, remote >> 16);
    put(r, offset + 1, remote >> 8);
    put(r, offset + 2, remote);
}
// Gives 1 to 5 for A to E, 6 for L and 0 for anything else. Case and surrounding blanks do not
// matter, but a second character does: "AB" gives 0.
int letterCode(const QString &answer)
{
    const QString a = answer.trimmed().toUpper();
    if (a.size() != 1)
        return 0;
    const char c = a.at(0).toLatin1();
    if (c >= 'A' && c <= 'E')
        return c - 'A' + 1;
    return c == 'L' ? 6 : 0;
}
} // namespace

QString generationName(Generation g)
{
    switch (g) {
    case Generation::Older: return QStringLiteral("older");
    case Generation::Middle: return QStringLiteral("middle");
    case Generation::Newer: return QStringLiteral("newer");
    }
    return QString();
}

// On false, *out keeps its previous value.
bool parseGeneration(const QString &text, Generation *out)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("older") || t == QLatin1String("old") || t == QLatin1String("0"))
        *out = Generation::Older;
    else if (t == QLatin1String("middle") || t == QLatin1String("50"))
        *out = Generation::Middle;
    else if (t == QLatin1String("newer") || t == QLatin1String("new") || t == QLatin1String("87"))
        *out = Generation::Newer;
    else
        return false;
    return true;
}

// ---- encoders

namespace encode {

// Packs two key codes into a byte and reports the point separately, so the point does not use up
// one of the eight keys. "3.14" has the codes 5, 3, 6 and p = 2, which gives the digits 53 61 11
// 11 and the point byte 4F. Empty text is accepted and gives four 0x11 bytes. On false, the digits
// and the point are left unwritten.
bool numeric(const QString &text, std::uint8_t digits[4], std::uint8_t *point)
{
    static const std::uint8_t pointBytes[9] = {0x0F, 0x8F, 0x4F, 0x2F, 0x1F, 0x07, 0x0B, 0x0D, 0x0E};
    int codes[8];
    int n = 0, p = 0;
    for (QChar qc : text.trimmed().toUpper()) {
        const char c = qc.toLatin1();
        int code;
        if (c == '.') {
            // p is the 1-based number of the key that follows the point, so a non-zero value here
            // means a second point.
            if (p)
                return false;
            p = n + 1;
            continue;
        }
        if (c >= '0' && c <= '7')
            code = c - '0' + 2;
        else if (c == '8')
            code = 0xA;
        else if (c == '9')
            code = 0xB;
        else if (c == 'E')
            code = 0xC;
        else if (c == '-')
            code = 0xD;
        else if (c == '^')
            code = 0xE;
        else
            return false;
        if (n == 8)
            return false;
        codes[n++] = code;
    }
    for (int i = n; i < 8; ++i)
        codes[i] = 1; // an empty key position
    // The higher half of a byte is the earlier key.
    for (int i = 0; i < 4; ++i)
        digits[i] = std::uint8_t(codes[2 * i] << 4 | codes[2 * i + 1]);
    *point = pointBytes[p <= n ? p : 0];
    return true;
}

// "3.5" becomes 25 A7: the point adds no code of its own but marks the 5, whose plain code is 27.
// On false, *codes holds whatever was converted before the character that failed.
bool alphaNumeric(const QString &text, QByteArray *codes)
{
    codes->clear();
    bool pointPending = false;
    auto push = [&](int code) {
        codes->append(char(std::uint8_t(code | (pointPending ? 0x80 : 0))));
        pointPending = false;
    };
    for (QChar qc : text) {
        const int c = qc.unicode();
        if (c == '.') {
            // Two points in a row leave the first without a character to mark, so it goes out on a
            // blank as A0. A point at the end of the text is treated the same way after the loop.
            if (pointPending)
                push(0x20);
            pointPending = true;
            continue;
        }
        // The order of these tests matters. The last range, 0x3D to 0x8D, also contains the
        // capitals, "=", "_" and "^", which must get their own codes first. Its highest result is
        // 0x7F, which leaves bit 7 free for the point.
        if (c == ' ')
            push(0x01);
        else if (c >= 'A' && c <= 'Z')
            push(c - 0x3E);
        else if (c == '+')
            push(0x1E);
        else if (c == '-')
            push(0x1F);
        else if (c >= '0' && c <= '9')
            push(c - 0x0E);
        else if (c == '=')
            push(0x2C);
        else if (c == '_')
            push(0x2D);
        else if (c == '^')
            push(0x2E);
        else if (c >= 0x3D && c <= 0x8D)
            push(c - 0x0E);
        else
            return false;
    }
    if (pointPending)
        push(0x20);
    return true;
}

// "A1" becomes 8B 81. A character without a code becomes 0 instead of being left out, so the
// positions of the others do not shift. Command 0x29 in handleCommand() turns these codes back
// into text.
QByteArray displayCodes(const QString &text)
{
    QByteArray out;
    for (QChar qc : text.toUpper()) {
        const int c = qc.unicode();
        if (c == '0')
            out.append(char(0x8A));
        else if (c >= 'A' && c <= 'Z')
            out.append(char(c + 0x4A));
        else if (c >= '1' && c <= '9')
            out.append(char(c + 0x50));
        else
            out.append('\0');
    }
    return out;
}

} // namespace encode

// ---- model

BaseStationModel::BaseStationModel(Emit sender) : m_emit(std::move(sender)) {}

// The limits are those of one byte, as statusBytes() sends each number in a byte of its own.
void BaseStationModel::setFirmware(int major, int minor)
{
    m_fwMajor = std::clamp(major, 0, 255);
    m_fwMinor = std::clamp(minor, 0, 255);
}

QString BaseStationModel::firmware() const { return QStringLiteral("%1.%2").arg(m_fwMajor).arg(m_fwMinor); }

// The pair is normalised here because command 0x2A compares it as it stands with two letters built
// from the command.
void BaseStationModel::setOtherBase(const QString &pair, const QString &text, int header)
{
    m_otherHeader = header;
    m_otherPair = pair.trimmed().toUpper();
    m_otherText = text;
}

// Both frequencies are kept as offsets from 'A', so 0 and 1 read "AB".
QString BaseStationModel::frequencyPair() const
{
    return QString(QChar('A' + m_freq1)) + QChar('A' + m_freq2);
}

// The frequency pair, the message counters, the rolling sequence number, the random seed and the
// pending faults are not reset.
void BaseStationModel::powerOn()
{
    m_votingOpen = false;
    m_loginMode = false;
    m_answerMode = 0x66;
    m_quizQuestions = 0;
    m_display[0].clear();
    m_display[1].clear();
    m_welcome.clear();
    m_pending.clear();
    m_history.clear();
    m_oldSequence = 0;
    m_instructorRemote = 0;
}

// Counts the report even when no emit function is set; burst() and the statistics depend on this
// count.
void BaseStationModel::send(const QByteArray &report)
{
    ++m_toCpu;
    if (m_emit)
        m_emit(report);
}

// Sends the command back as its own confirmation, with the payload written over it from byte 2.
// While neverConfirm is set the other echo faults are not used up, and missing echoes are used up
// before wrong ones.
void BaseStationModel::echo(const QByteArray &command, const QByteArray &payload)
{
    if (m_faults.neverConfirm)
        return;
    if (m_faults.missingEchoes > 0) {
        --m_faults.missingEchoes;
        return;
    }
    QByteArray r = command.left(kSize);
    r.resize(kSize, '\0');
    for (int i = 0; i < payload.size() && 2 + i < kSize; ++i)
        r[2 + i] = payload[i];
    if (m_faults.wrongEchoes > 0) {
        --m_faults.wrongEchoes;
        // Flipping one bit changes the code whatever it was, for example 0x11 to 0x51. The echo
        // still counts as an acknowledgement below.
        put(r, 1, at(r, 1) ^ 0x40);
    }
    ++m_acks;
    send(r);
}

QByteArray BaseStationModel::statusBytes() const
{
    QByteArray p(8, '\0');
    put(p, 0, m_fwMajor);
    put(p, 1, m_fwMinor);
    // The two letters use different bases, as in command 0x10: the pair AB goes out as 21 42.
    put(p, 2, 0x21 + m_freq1);
    put(p, 3, 0x41 + m_freq2);
    put(p, 4, 1);
    put(p, 5, 2);
    put(p, 6, 3);
    put(p, 7, 4);
    return p;
}

// Counters are written high byte first in 16 bits, so 300 is 01 2C and a count wraps at 65536. The
// record is built before send() counts it, so it does not include itself.
QByteArray BaseStationModel::statisticsRecord() const
{
    QByteArray r = blank();
    put(r, 0, 0x02);
    put(r, 1, 0x18);
    auto count = [&](int offset, int value) {
        put(r, offset, value >> 8);
        put(r, offset + 1, value);
    };
    count(4, m_messages);
    count(6, m_checksumErrors);
    count(8, 0);
    count(12, m_acks);
    count(18, m_toCpu);
    switch (m_generation) {
    case Generation::Older: put(r, 2, 22); put(r, 26, 3); put(r, 27, 3); break;
    case Generation::Middle: put(r, 26, 4); break;
    case Generation::Newer: put(r, 26, 5); put(r, 27, 1); break;
    }
    return r;
}

// The message is counted before its first byte is checked, so an ignored one still shows in the
// statistics. Where a command has a further answer, the echo goes out ahead of it.
void BaseStationModel::handleCommand(const QByteArray &command)
{
    ++m_messages;
    if (at(command, 0) != 0x01)
        return;
    const int code = at(command, 1), sub = at(command, 2);
    switch (code) {
    case 0x10:
        // An out-of-range letter is pulled to A or Z, which keeps frequencyPair() within the
        // alphabet. Changing the frequency also restarts the older bases' numbering; history and
        // number have to be cleared together, or old reports could match new requests. Votes still
        // waiting are kept.
        m_freq1 = std::clamp(sub - 0x21, 0, 25);
        m_freq2 = std::clamp(at(command, 3) - 0x41, 0, 25);
        m_oldSequence = 0;
        m_history.clear();
        echo(command);
        break;
    case 0x11:
        m_votingOpen = true;
        m_loginMode = false;
        echo(command);
        break;
    case 0x12:
        // Votes already taken stay in the queue and can still be fetched after voting closes.
        m_votingOpen = false;
        echo(command);
        break;
    case 0x13:
    case 0x14: {
        QString line;
        // Zero bytes are skipped, so padding does not end up in the text. Code 0x13 fills the
        // first line and 0x14 the second.
        for (int i = 2; i <= 18; ++i)
            if (const int b = at(command, i))
                line += QChar(b);
        m_display[code - 0x13] = line.trimmed();
        echo(command);
        break;
    }
    case 0x15:
        // An older base sends its status in a second report after the plain echo; the others put
        // the same eight bytes into the echo itself. An injected missing echo therefore loses the
        // status on the newer layouts but not on the older one.
        if (m_generation == Generation::Older) {
            echo(command);
            QByteArray r = blank();
            put(r, 0, 0x02);
            put(r, 1, 0x15);
            r.replace(2, 8, statusBytes());
            send(r);
        } else {
            echo(command, statusBytes());
        }
        break;
    case 0x16:
        m_loginMode = true;
        m_votingOpen = false;
        echo(command);
        break;
    case 0x17:
        echo(command);
        switch (sub) {
        case 0x01:
            // Byte 3 is the sequence number to continue from, which only the older layout uses.
            sendVotes(at(command, 3));
            break;
        case 0x03:
            // Drops the waiting votes as well as the sent reports, so nothing from before can be
            // asked for again.
            m_pending.clear();
            m_history.clear();
            m_oldSequence = 0;
            break;
        case 0x04:
            if (m_faults.missingStatistics > 0)
                --m_faults.missingStatistics;
            else
                send(statisticsRecord());
            break;
        case 0x06:
            m_instructorRemote = (at(command, 3) << 16) | (at(command, 4) << 8) | at(command, 5);
            break;
        default:
            break;
        }
        break;
    case 0x19:
        m_answerMode = sub;
        // Other modes reset the count to 0, so a later quiz does not inherit it.
        m_quizQuestions = sub == 0x6A ? at(command, 3) : 0;
        echo(command);
        break;
    case 0x1E:
        // The same registration as sub-command 0x06 of 0x17, with the number one byte earlier
        // because there is no sub-command. Number 0 means that no instructor's remote is
        // registered.
        m_instructorRemote = (sub << 16) | (at(command, 3) << 8) | at(command, 4);
        echo(command);
        break;
    case 0x29: {
        QString text;
        for (int i = 2; i <= 9; ++i) {
            // Reverses encode::displayCodes(). A zero stands for a blank, and a byte outside the
            // known ranges is left out.
            const int b = at(command, i);
            if (b == 0x8A)
                text += QLatin1Char('0');
            else if (b >= 0x8B && b <= 0xA4)
                text += QChar(b - 0x4A);
            else if (b >= 0x81 && b <= 0x89)
                text += QChar(b - 0x50);
            else if (b == 0)
                text += QLatin1Char(' ');
        }
        m_welcome = text.trimmed();
        echo(command);
        break;
    }
    case 0x2A: {
        echo(command);
        // The first letter arrives 0x20 lower than its character, so the bytes 21 42 ask about
        // "AB".
        const QString asked = QString(QChar(sub + 0x20)) + QChar(at(command, 3));
        if (!m_otherText.isEmpty() && asked == m_otherPair) {
            QByteArray r = blank();
            put(r, 0, 0x02);
            put(r, 1, m_otherHeader);
            // The cut leaves room for the four leading bytes; a longer text would make replace()
            // grow the report beyond 64 bytes.
            const QByteArray codes = encode::displayCodes(m_otherText).left(kSize - 4);
            r.replace(4, codes.size(), codes);
            send(r);
        }
        // This closing report is sent whether or not another base was found, and it comes after
        // the found text.
        QByteArray end = blank();
        put(end, 0, 0x02);
        put(end, 1, 0x2C);
        send(end);
        break;
    }
    case 0x2D:
    case 0x31: {
        echo(command);
        QByteArray r = blank();
        put(r, 0, 0x02);
        put(r, 1, code);
        send(r);
        break;
    }
    default:
        echo(command);
        break;
    }
}

int BaseStationModel::nextSequence()
{
    m_rolling = m_rolling % 255 + 1; // 1..255, never 0
    return m_rolling;
}

std::uint32_t BaseStationModel::random()
{
    // The multiplication wraps at 32 bits by design of such a generator. Its low bits repeat after
    // short periods, so they are shifted out, leaving a 24-bit result.
    m_seed = m_seed * 1664525u + 1013904223u;
    return m_seed >> 8;
}

bool BaseStationModel::isLetter(const QString &answer) const { return letterCode(answer) != 0; }

// A registered instructor's remote is heard even while voting is closed. The test against 0 keeps
// a remote numbered 0 from passing as the instructor when none is registered.
BaseStationModel::Refusal BaseStationModel::voteRefusal(std::int32_t remote, const QString &answer) const
{
    remote &= 0xFFFFFF;
    const bool instructor = remote == m_instructorRemote && m_instructorRemote != 0;
    if (!m_votingOpen && !instructor)
        return Refusal::VotingClosed;
    return sendable(answer, instructor) ? Refusal::Taken : Refusal::NotSendable;
}

bool BaseStationModel::vote(std::int32_t remote, const QString &answer, int question)
{
    if (voteRefusal(remote, answer) != Refusal::Taken)
        return false;
    // Stores the number cut to the three bytes that a report can carry. The -1 marks an ordinary
    // answer as opposed to a key press.
    m_pending.push_back({remote & 0xFFFFFF, answer, question, -1});
    return true;
}

bool BaseStationModel::sendable(const QString &answer, bool instructor) const
{
    // The same rules as the report builders below, which leave out what fails them.
    const int letter = letterCode(answer);
    if (m_generation == Generation::Older)
        return letter >= 1 && letter <= 5;
    // Outside mode 0x66 a student's letter is judged as input for that mode. In numeric mode "E"
    // still passes, because the keypad has that key, while "B" does not.
    if (letter && (m_answerMode == 0x66 || instructor))
        return true;
    if (m_answerMode == 0x67) {
        std::uint8_t digits[4], point;
        return encode::numeric(answer, digits, &point);
    }
    if (m_answerMode == 0x68 || m_answerMode == 0x6A) {
        QByteArray codes;
        // The limit applies to codes, not characters: "1.5" takes two, since the point is merged
        // into the 5.
        return encode::alphaNumeric(answer, &codes) && codes.size() <= 16;
    }
    return false;
}

QString BaseStationModel::answerModeKeys() const
{
    if (m_generation == Generation::Older)
        return QStringLiteral("A to E");
    switch (m_answerMode) {
    case 0x66: return QStringLiteral("A to E or L");
    case 0x67: return QStringLiteral("at most eight of 0-9 . - E ^");
    case 0x68:
    case 0x6A: return QStringLiteral("at most 16 of A-Z 0-9 and the remote's signs");
    default: return QStringLiteral("nothing in this answer mode");
    }
}

bool BaseStationModel::instructorPress(const QString &answer)
{
    if (m_instructorRemote == 0 || !sendable(answer, true))
        return false;
    m_pending.push_back({m_instructorRemote, answer, 0, -1});
    return true;
}

// Skips the sendable() check and stores an empty answer. Masking to a byte keeps the value from
// being negative, which would mark it as an ordinary vote. An older base drops such an entry when
// it builds its reports, as an empty answer has no letter.
bool BaseStationModel::instructorKey(int keyByte)
{
    if (m_instructorRemote == 0)
        return false;
    m_pending.push_back({m_instructorRemote, QString(), 0, keyByte & 0xFF});
    return true;
}

// Picks something that fits the current mode, so that vote() accepts it: A to E, a number from 0
// to 999, or a short text.
QString BaseStationModel::randomAnswer()
{
    if (m_generation == Generation::Older || m_answerMode == 0x66)
        return QString(QChar('A' + int(random() % 5)));
    if (m_answerMode == 0x67)
        return QString::number(random() % 1000);
    static const char *const words[] = {"YES", "NO", "MAYBE", "42", "PI", "H2O", "E=MC2", "CAT"};
    return QString::fromLatin1(words[random() % 8]);
}

// Remote numbers differ within one call, but a later call may draw the same ones again. The votes
// go through vote(), so with voting closed the result is 0.
int BaseStationModel::randomClass(int count, const QString &answer)
{
    std::set<std::int32_t> used;
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        std::int32_t remote;
        do
            remote = std::int32_t(random() & 0xFFFFFF);
        while (remote == 0 || remote == m_instructorRemote || used.count(remote));
        used.insert(remote);
        // max() avoids a division by zero when the quiz was started with no questions.
        const int question = m_answerMode == 0x6A ? int(1 + random() % std::max(1, m_quizQuestions)) : 0;
        if (vote(remote, answer.isEmpty() ? randomAnswer() : answer, question))
            ++taken;
    }
    return taken;
}

// count is a number of votes, while the result counts reports, and several votes share one: twelve
// letter votes of five bytes fill a single newer report. Voting is opened for the moment so that
// randomClass() is not refused, and the previous setting is restored before anything is sent.
int BaseStationModel::burst(int count)
{
    const int sentBefore = m_toCpu;
    const bool open = m_votingOpen;
    m_votingOpen = true;
    std::deque<SimVote> votes;
    // The waiting votes are set aside so that m_pending holds just the new ones, which can then be
    // taken out as a separate queue.
    std::swap(votes, m_pending);
    randomClass(count);
    std::deque<SimVote> burst;
    std::swap(burst, m_pending);
    m_pending = std::move(votes);
    m_votingOpen = open;
    if (m_generation == Generation::Newer)
        sendNewerVotes(burst, 1 << 20);
    else if (m_generation == Generation::Middle)
        sendMiddleVotes(burst, 1 << 20);
    else {
        // sendOlderVotes() reads m_pending itself, so the new votes join those already waiting and
        // both go out. Passing the current sequence number makes it start at the first report
        // built in this call.
        for (auto &v : burst)
            m_pending.push_back(v);
        sendOlderVotes(m_oldSequence);
    }
    return m_toCpu - sentBefore;
}

void BaseStationModel::sendVotes(int requestedSequence)
{
    switch (m_generation) {
    case Generation::Older: sendOlderVotes(requestedSequence); break;
    // At most 30 reports go out per request; what is left stays queued for the next one.
    case Generation::Middle: sendMiddleVotes(m_pending, 30); break;
    case Generation::Newer: sendNewerVotes(m_pending, 30); break;
    }
}

// Packs records of different lengths into a report until the next one no longer fits. record()
// returns an empty array for a vote that the current answer mode cannot express, which can happen
// when the mode changed after the vote was taken.
void BaseStationModel::sendNewerVotes(std::deque<SimVote> &votes, int maxReports)
{
    auto record = [&](const SimVote &v) {
        QByteArray rec;
        const bool instructor = v.remote == m_instructorRemote && m_instructorRemote != 0;
        const int letter = letterCode(v.answer);
        // Key presses are tested first because their answer is empty. The record has the numeric
        // layout, with the key byte in the second digit byte; 0x11 stands for two empty key
        // positions and 0x0F for no point, as encode::numeric() writes them.
        if (v.keyByte >= 0) {
            rec = QByteArray(10, '\0');
            put(rec, 0, 0x87);
            putRemote(rec, 1, v.remote);
            put(rec, 4, 0x11);
            put(rec, 5, v.keyByte);
            put(rec, 6, 0x11);
            put(rec, 7, 0x11);
            put(rec, 8, 0x0F);
            put(rec, 9, nextSequence());
        } else if (letter && (m_answerMode == 0x66 || instructor)) {
            rec = QByteArray(5, '\0');
            put(rec, 0, 0x80 + letter);
            putRemote(rec, 1, v.remote);
        } else if (m_answerMode == 0x67) {
            std::uint8_t digits[4], point;
            if (!encode::numeric(v.answer, digits, &point))
                return rec;
            rec = QByteArray(10, '\0');
            put(rec, 0, 0x87);
            putRemote(rec, 1, v.remote);
            for (int i = 0; i < 4; ++i)
                put(rec, 4 + i, digits[i]);
            put(rec, 8, point);
            put(rec, 9, nextSequence());
        } else if (m_answerMode == 0x68 || m_answerMode == 0x6A) {
            QByteArray codes;
            if (!encode::alphaNumeric(v.answer, &codes) || codes.size() > 16)
                return rec;
            // Text is padded with 0x20 to 8 or 16 characters, so a record is 13 or 21 bytes long
            // and its first byte tells which.
            const bool shortText = codes.size() <= 8;
            const int chars = shortText ? 8 : 16;
            rec = QByteArray(chars + 5, '\0');
            put(rec, 0, shortText ? 0x88 : 0x8B);
            putRemote(rec, 1, v.remote);
            for (int i = 0; i < chars; ++i)
                put(rec, 4 + i, i < codes.size() ? std::uint8_t(codes[i]) : 0x20);
            // In a quiz the last byte carries the question number in place of the rolling number.
            const int seq = m_answerMode == 0x6A && v.question > 0 ? v.question : nextSequence();
            put(rec, 4 + chars, seq);
        }
        return rec;
    };
    int reports = 0;
    QByteArray r;
    int end = 4;
    auto flush = [&] {
        if (end > 4) {
            // Byte 3 holds the offset just past the last record, which is where a reader stops:
            // two letter records give 14.
            put(r, 3, end);
            // A repeated report is sent twice but counts once towards maxReports.
            const int times = m_faults.repeatedReports > 0 ? (--m_faults.repeatedReports, 2) : 1;
            for (int i = 0; i < times; ++i)
                send(r);
            ++reports;
        }
        r = blank();
        put(r, 0, 0x02);
        put(r, 1, 0x30);
        end = 4;
    };
    // Nothing has been collected yet, so this call sends nothing and just prepares the first
    // report.
    flush();
    while (!votes.empty() && reports < maxReports) {
        const QByteArray rec = record(votes.front());
        if (rec.isEmpty()) { // nothing a remote could send in this mode
            votes.pop_front();
            continue;
        }
        // A vote leaves the queue only after its record is stored, so stopping here at the limit
        // keeps it for the next request.
        if (end + rec.size() > kSize) {
            flush();
            if (reports >= maxReports)
                break;
        }
        r.replace(end, rec.size(), rec);
        end += int(rec.size());
        votes.pop_front();
    }
    flush();
}

// A report has two fixed 32-byte slots, so a request limited to 30 reports delivers up to 60
// votes. With an odd number of votes the second slot stays zero.
void BaseStationModel::sendMiddleVotes(std::deque<SimVote> &votes, int maxReports)
{
    auto slot = [&](const SimVote &v) {
        QByteArray s(32, '\0');
        put(s, 0, 0x02);
        putRemote(s, 3, v.remote);
        const bool instructor = v.remote == m_instructorRemote && m_instructorRemote != 0;
        const int letter = letterCode(v.answer);
        if (v.keyByte >= 0) {
            put(s, 1, 0x1A);
            put(s, 6, 0x11);
            put(s, 7, v.keyByte);
            put(s, 8, 0x11);
            put(s, 9, 0x11);
            put(s, 10, 0x0F);
            put(s, 11, nextSequence());
        } else if (letter && (m_answerMode == 0x66 || instructor)) {
            put(s, 1, 0x13);
            put(s, 2, 0x80 + letter);
            put(s, 6, nextSequence());
        } else if (m_answerMode == 0x67) {
            std::uint8_t digits[4], point;
            if (!encode::numeric(v.answer, digits, &point))
                return QByteArray();
            put(s, 1, 0x1A);
            for (int i = 0; i < 4; ++i)
                put(s, 6 + i, digits[i]);
            put(s, 10, point);
            put(s, 11, nextSequence());
        } else if (m_answerMode == 0x68 || m_answerMode == 0x6A) {
            QByteArray codes;
            if (!encode::alphaNumeric(v.answer, &codes) || codes.size() > 16)
                return QByteArray();
            put(s, 1, 0x1B);
            s.replace(6, codes.size(), codes);
            // The text has no length field; a 0x20 follows the last code and the sequence number
            // comes right after it. With 16 codes these are bytes 22 and 23, still inside the
            // slot.
            put(s, 6 + int(codes.size()), 0x20);
            put(s, 7 + int(codes.size()), nextSequence());
        } else {
            return QByteArray();
        }
        return s;
    };
    int reports = 0;
    while (!votes.empty() && reports < maxReports) {
        QByteArray r = blank();
        int filled = 0;
        while (!votes.empty() && filled < 2) {
            const QByteArray s = slot(votes.front());
            // Removed before the check, so a vote that cannot be encoded is dropped and does not
            // block the queue.
            votes.pop_front();
            if (s.isEmpty())
                continue;
            r.replace(filled * 32, 32, s);
            ++filled;
        }
        // Reached when the rest of the queue held nothing that could be encoded; it prevents
        // sending an empty report.
        if (!filled)
            break;
        const int times = m_faults.repeatedReports > 0 ? (--m_faults.repeatedReports, 2) : 1;
        for (int i = 0; i < times; ++i)
            send(r);
        ++reports;
    }
}

// Answers in three steps: an opening report, then new numbered reports built from the waiting
// votes, then sending from the history starting at the requested number. With 20 votes waiting at
// number 0, the reports 0 to 1 (14 votes) and 1 to 2 (6 votes) are stored; a later request for 1
// repeats just the second.
void BaseStationModel::sendOlderVotes(int requested)
{
    QByteArray answer = blank();
    put(answer, 0, 0x02);
    put(answer, 1, 0x17);
    send(answer);
    // New reports of the votes waiting, numbered on from the last one.
    while (!m_pending.empty()) {
        QByteArray r = blank();
        put(r, 0, 0x02);
        put(r, 1, 0x18);
        // Byte 4 is the number the report continues from and byte 5 the number it leads to; both
        // wrap from 255 to 0.
        put(r, 4, m_oldSequence);
        m_oldSequence = (m_oldSequence + 1) & 0xFF;
        put(r, 5, m_oldSequence);
        int n = 0;
        // Fourteen entries of four bytes fill bytes 7 to 62 exactly, leaving byte 63 for the
        // checksum.
        while (!m_pending.empty() && n < 14) {
            const SimVote v = m_pending.front();
            m_pending.pop_front();
            const int letter = letterCode(v.answer);
            if (letter < 1 || letter > 5)
                continue;
            put(r, 7 + 4 * n, 0x60 + letter);
            putRemote(r, 8 + 4 * n, v.remote);
            ++n;
        }
        put(r, 6, n);
        m_history.push_back({at(r, 4), r});
    }
    // Keeping 64 reports also keeps the starting numbers in the history distinct, since they come
    // from consecutive values of a 256-step counter.
    if (m_history.size() > 64)
        m_history.erase(m_history.begin(), m_history.end() - 64);
    // Resend from the report the program asked for.
    std::size_t first = m_history.size();
    // Without a match, first stays at the end and nothing follows the opening report. That is also
    // the outcome when the program is already up to date.
    for (std::size_t i = 0; i < m_history.size(); ++i)
        if (m_history[i].from == requested)
            first = i;
    if (m_faults.sequenceSkips > 0 && first < m_history.size()) {
        --m_faults.sequenceSkips;
        ++first; // a report lost on the way
    }
    for (std::size_t i = first; i < m_history.size(); ++i) {
        // Works on a copy, because whether a report is the last one changes between requests, and
        // an injected bad checksum must not remain in the history.
        QByteArray r = m_history[i].bytes;
        // Tells the program whether another report follows. The byte lies outside the range of the
        // checksum.
        put(r, 2, i + 1 < m_history.size() ? 0x01 : 0x00);
        int x = 0;
        for (int k = 7; k <= 62; ++k)
            x ^= at(r, k);
        if (m_faults.checksumErrors > 0) {
            --m_faults.checksumErrors;
            x ^= 0xFF;
            ++m_checksumErrors;
        }
        put(r, 63, x);
        send(r);
    }
}

QString BaseStationModel::statusLine() const
{
    static const char *const modes[] = {"multiple", "numeric", "alpha", "?", "quiz"};
    // Modes 0x66 to 0x6A map to entries 0 to 4; other values print "?".
    const int m = m_answerMode - 0x66;
    // The welcome and display texts are filled in by the last arg() call together. A percent sign
    // followed by a digit inside them is therefore not mistaken for a placeholder by a later call.
    return QStringLiteral("generation=%1 firmware=%2 frequency=%3 mode=%4 voting=%5 login=%6 pending=%7 "
                          "instructor=%8 welcome=\"%9\" line1=\"%10\" line2=\"%11\"")
        .arg(generationName(m_generation), firmware(), frequencyPair(),
             QString::fromLatin1(m >= 0 && m <= 4 ? modes[m] : "?"),
             m_votingOpen ? QStringLiteral("open") : QStringLiteral("closed"),
             m_loginMode ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(m_pending.size())
        .arg(QString::number(m_instructorRemote, 16).toUpper(), m_welcome, m_display[0], m_display[1]);
}

} // namespace basesim
