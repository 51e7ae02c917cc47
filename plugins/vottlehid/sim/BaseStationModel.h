// The device side of a base station, as a program: it takes the program's 64-byte commands
// and answers with the reports a base of the chosen generation sends (older bases: numbered
// vote reports with a checksum; middle generation: two vote slots per report; newer bases:
// packed vote records). Students' and the instructor's remotes put votes into its store.
//
// It knows nothing of transports or time: every report it sends goes to the emit function
// at once. SimulatedBaseStation puts it behind the plug-in's transport seam.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace basesim {

enum class Generation { Older, Middle, Newer };
QString generationName(Generation g);
bool parseGeneration(const QString &text, Generation *out);

struct SimVote {
    std::int32_t remote = 0;
    QString answer;       // "A".."E", "L", digits, text
    int question = 0;     // self-paced question number
    int keyByte = -1;     // numeric key code of the instructor's remote (or -1)
};

// Faults to inject; each count is used up one event at a time.
struct Faults {
    int refuseSends = 0;     // the device refuses the next N commands
    int missingEchoes = 0;   // the next N commands get no echo
    int wrongEchoes = 0;     // the next N echoes carry another command code
    int sequenceSkips = 0;   // older bases: the next N answers start one report late
    int checksumErrors = 0;  // older bases: the next N vote reports carry a bad checksum
    int repeatedReports = 0; // the next N vote reports are sent twice
    int missingStatistics = 0; // the next N statistics requests get no record
    bool neverConfirm = false; // no echo at all until cleared
};

class BaseStationModel {
public:
    using Emit = std::function<void(const QByteArray &report)>;
    explicit BaseStationModel(Emit sender);

    // ---- configuration
    void setGeneration(Generation g) { m_generation = g; }
    Generation generation() const { return m_generation; }
    void setFirmware(int major, int minor);
    QString firmware() const;
    // Another base on a frequency pair ("AB"), heard by the frequency-in-use check; an
    // empty text: none. `header` is byte 1 of the report that carries the text (some bases
    // use the newer bases' vote header 0x30).
    void setOtherBase(const QString &pair, const QString &text, int header = 0x2B);
    // Remote numbers of "class" votes come from this seed (deterministic in tests).
    void setSeed(std::uint32_t seed) { m_seed = seed; }

    // ---- the program's side: one command the device took.
    void handleCommand(const QByteArray &command);
    // Back to the state after power-on (votes, voting, sequence numbers, display).
    void powerOn();

    // ---- the remotes
    // Why a remote's answer would not be taken, or Taken.
    enum class Refusal { Taken, VotingClosed, NotSendable };
    // A student's vote; taken only while voting is open and only when a remote can send it
    // in the base's answer mode (see sendable). False when it was not taken.
    bool vote(std::int32_t remote, const QString &answer, int question = 0);
    // What vote() would do with the answer, without taking it.
    Refusal voteRefusal(std::int32_t remote, const QString &answer) const;
    // Whether a remote has keys for the answer in the base's generation and answer mode
    // (multiple choice: one of A to E, or L; numeric: digits, ".", "-", "E", "^", eight keys
    // at most; text: at most 16 characters of the remote's set). The instructor's remote
    // sends a letter in every mode. Other answers would never reach the program.
    bool sendable(const QString &answer, bool instructor = false) const;
    // The answers the answer mode takes, for messages ("A to E or L", ...).
    QString answerModeKeys() const;
    // The instructor's remote (always taken; the remote must have been registered).
    bool instructorPress(const QString &answer);
    bool instructorKey(int keyByte);
    // N different remotes answer at random (or all with `answer` when it is not empty).
    // Returns how many were taken.
    int randomClass(int count, const QString &answer = QString());
    // N vote reports sent at once, unasked, whether voting is open or not (a test of the
    // program's reader); returns how many reports were sent.
    int burst(int count);

    Faults &faults() { return m_faults; }

    // ---- what the base shows (inspection)
    bool votingOpen() const { return m_votingOpen; }
    bool loginMode() const { return m_loginMode; }
    int answerMode() const { return m_answerMode; }
    int quizQuestions() const { return m_quizQuestions; }
    QString displayLine(int line) const { return m_display[line == 2 ? 1 : 0]; }
    QString welcomeText() const { return m_welcome; }
    QString frequencyPair() const;
    std::int32_t instructorRemote() const { return m_instructorRemote; }
    int pendingVotes() const { return int(m_pending.size()); }
    int commandsReceived() const { return m_messages; }
    int reportsSent() const { return m_toCpu; }
    QString statusLine() const;

private:
    void send(const QByteArray &report);
    void echo(const QByteArray &command, const QByteArray &payload = {});
    void sendVotes(int requestedSequence);
    void sendNewerVotes(std::deque<SimVote> &votes, int maxReports);
    void sendMiddleVotes(std::deque<SimVote> &votes, int maxReports);
    void sendOlderVotes(int requestedSequence);
    QByteArray statisticsRecord() const;
    QByteArray statusBytes() const;
    int nextSequence();
    bool isLetter(const QString &answer) const;
    QString randomAnswer();
    std::uint32_t random();

    Emit m_emit;
    Generation m_generation = Generation::Newer;
    int m_fwMajor = 3, m_fwMinor = 1;
    QString m_otherPair, m_otherText;
    int m_otherHeader = 0x2B;
    std::uint32_t m_seed = 12345;

    bool m_votingOpen = false;
    bool m_loginMode = false;
    int m_answerMode = 0x66;
    int m_quizQuestions = 0;
    QString m_display[2];
    QString m_welcome;
    int m_freq1 = 0, m_freq2 = 0;
    std::int32_t m_instructorRemote = 0;
    std::deque<SimVote> m_pending;
    int m_rolling = 0;

    // Older bases: the reports sent, by the sequence number each continues from.
    struct OldReport { int from; QByteArray bytes; };
    std::vector<OldReport> m_history;
    int m_oldSequence = 0;

    int m_messages = 0, m_acks = 0, m_toCpu = 0, m_checksumErrors = 0;
    Faults m_faults;
};

// Encoders of the answers, device side (what a remote's key presses become).
namespace encode {
// Eight digit codes in four bytes and the decimal-point byte; false when the text has a
// character the keypad lacks or more than eight keys.
bool numeric(const QString &text, std::uint8_t digits[4], std::uint8_t *point);
// Character codes (a "." sets bit 7 of the next character); false for characters that have
// no code.
bool alphaNumeric(const QString &text, QByteArray *codes);
QByteArray displayCodes(const QString &text);
} // namespace encode

} // namespace basesim
