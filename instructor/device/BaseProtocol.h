// The base station's report formats: every command the program sends and every report it
// reads, as pure functions over 64-byte reports.
//
// A report is a QByteArray. Builders always return exactly 64 bytes, zero where a command
// sets nothing. Readers never look outside the report they are given: a byte past its end
// (or past byte 63) reads as 0, every count and end offset is clamped to the report, and a
// record that would run past the end is not taken.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace BaseProtocol {

inline constexpr int kReportSize = 64;

// Command codes (byte 1 of a command; byte 0 is 0x01).
enum Command : std::uint8_t {
    CmdFrequency = 0x10,
    CmdStartVoting = 0x11,
    CmdStopPolling = 0x12,
    CmdDisplayLine1 = 0x13,
    CmdDisplayLine2 = 0x14,
    CmdStatus = 0x15,
    CmdLogin = 0x16,
    CmdVoteStore = 0x17, // sub-command in byte 2
    CmdAnswerMode = 0x19,
    CmdInstructorRemote = 0x1E,
    CmdWelcome = 0x29,
    CmdFrequencyInUse = 0x2A,
    CmdFollowUpMiddle = 0x2D,
    CmdFollowUpNewer = 0x31,
};

// Sub-commands of CmdVoteStore.
enum VoteStoreSub : std::uint8_t {
    SubVoteRequest = 0x01,
    SubClearVotes = 0x03,
    SubStatistics = 0x04,
    SubFirstOpening = 0x05,
    SubInstructorRemoteOld = 0x06,
};

// Answer modes (byte 2 of CmdAnswerMode).
enum AnswerMode : std::uint8_t {
    ModeMultipleChoice = 0x66,
    ModeNumeric = 0x67,
    ModeAlphaNumeric = 0x68,
    ModeQuiz = 0x6A,
};

// Report kinds (byte 1 of a report from the base; byte 0 is 0x02).
enum ReportKind : std::uint8_t {
    RptOldVoteRequestAnswer = 0x17,
    RptStatistics = 0x18, // also the older base's vote report
    RptNewerVotes = 0x30,
    RptFrequencyInUseEnd = 0x2C,
};

// Byte access that reads 0 outside the report (and beyond byte 63).
int byteAt(const QByteArray &report, int offset);
std::int32_t remoteAt(const QByteArray &report, int offset); // 24 bits, MSB first

// "001 023 ..." (decimal) or "01 17 ..." (hex) form of a report.
QString logForm(const QByteArray &report, bool hex = false);

// ---- commands ----
QByteArray emptyCommand(); // 64 zero bytes
QByteArray command(std::uint8_t code, std::uint8_t sub = 0);
QByteArray frequencyCommand(int firstIndex, int secondIndex);
// Index of a frequency letter: upper-cased first character minus "A" (-65 for the empty text).
int frequencyIndex(const QString &letter);
QByteArray instructorRemoteCommand(std::int32_t remote, bool olderBase);
QByteArray displayLineCommand(const QString &text, int line);
QByteArray welcomeCommand(const QString &text);
std::uint8_t welcomeCode(QChar c);
QByteArray answerModeCommand(AnswerMode mode, int questions = 0, int random = 0);
QByteArray voteRequestCommand(std::int32_t nextVoteID);
QByteArray frequencyInUseCommand(const QString &first, const QString &second);
QByteArray followUpCommand(std::int32_t baseVersion);
QByteArray startVotingCommand();

// ---- answer encoding ----
QString voteLabel(int code); // 1-5 "A"-"E", 6 "L", else ""
QString hexText(int byte);   // upper-case, no leading zero
QString ConvertWeirdHexToInt(const QString &digit);
std::int32_t FindDecimalPointPosition(const QString &hex);
// Digits of `count` bytes from `offset`, then the decimal-point byte.
QString decodeNumeric(const QByteArray &report, int offset, int count, int pointOffset);
// Character codes from `first` up to (not including) `end`. The newer bases' variant keeps
// decoding through a 0x80 byte.
QString decodeAlphaNumeric(const QByteArray &report, int first, int end, bool newerVariant);
char alphaCharacter(int code); // 0 for "nothing"
QString decodeDisplayCodes(const QByteArray &report);

// ---- newer bases: packed records in 02 30 reports ----
struct NewerRecord {
    enum Kind { MultipleChoice, ShortText, Numeric, LongText };
    Kind kind = MultipleChoice;
    int offset = 0;  // first byte of the record in the report
    int code = 0;    // multiple choice: answer code 1-6
    std::int32_t remote = 0;
    QString text;    // decoded answer (numeric: see numericInstructorByte)
    int sequence = -1; // text and numeric records; -1 for multiple choice
    int instructorByte = 0; // numeric: byte 5, what an instructor's remote sends
};
struct NewerReport {
    bool isVoteReport = false;
    std::vector<NewerRecord> records;
    int skippedBytes = 0; // bytes of no known record kind
    int skippedRuns = 0;  // runs of such bytes
    bool truncated = false; // the end offset or a record ran past the report
};
NewerReport decodeNewerReport(const QByteArray &report);
int newerRecordLength(int firstByte); // 0 for no record kind

// ---- middle generation: two 32-byte slots ----
struct MiddleSlot {
    enum Kind { None, MultipleChoice, AlphaNumeric, Numeric };
    Kind kind = None;
    int code = 0;
    std::int32_t remote = 0;
    QString text;
    int instructorByte = 0; // numeric: slot byte 7
    int byte6 = 0;
    int lastNonZero = -1;
    QByteArray bytes; // the 32 bytes of the slot
};
// Slot 0 (A) or 1 (B). olderBase: the 0x18 multiple-choice form is not taken.
MiddleSlot decodeMiddleSlot(const QByteArray &report, int slot, bool olderBase);

// ---- older bases: 02 18 vote reports ----
struct OldEntry {
    int code = 0;
    std::int32_t remote = 0;
};
struct OldReport {
    bool isVoteReport = false;
    bool isRequestAnswer = false;
    bool more = false;
    int fromSequence = 0;
    int nextSequence = 0;
    bool checksumOk = true;
    std::vector<OldEntry> entries; // at most 14
};
OldReport decodeOldReport(const QByteArray &report);
int oldChecksum(const QByteArray &report);

// ---- status and statistics ----
struct StatusRecord {
    int frequency1 = -33;
    int frequency2 = -65;
    QString firmware = QStringLiteral("0.0");
    QString usbmicro = QStringLiteral("0.0");
    QString rfmicro = QStringLiteral("0.0");
    QString rfmicrostatistics = QStringLiteral("0.0.0.0");
};
StatusRecord decodeStatus(const QByteArray &report);

struct StatisticsRecord {
    bool valid = false;
    int messages = 0, checksumErrors = 0, fullBufferErrors = 0, acks = 0, toCpu = 0;
    std::int32_t generation = 87;
};
bool isStatisticsRecord(const QByteArray &report);
StatisticsRecord decodeStatistics(const QByteArray &report);
QString statisticsText(const StatisticsRecord &record, std::int32_t votesRecorded);

// Whether a report carries votes for a base of this generation (-1 unknown: any kind).
bool isVoteReport(const QByteArray &report, std::int32_t baseVersion);

} // namespace BaseProtocol
