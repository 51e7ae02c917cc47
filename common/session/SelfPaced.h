#pragma once
// A session's self-paced test: its answer keys (one AnswerKeyFile per answer-key file, each
// with its versions of rows) and the state of each student while the test runs.
//
// The answer to a self-paced question is AnswerKeyFiles[k].Versions[v].Answers[p]: k is the
// question's key number, v the version the student answered (from 0), p the question's
// position among the session's questions of key k.
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace session {

class LectureCore;

// The largest answer-key version that a vote may name. A version beyond it is not accepted
// as one, so that a damaged or hostile session file cannot make the answer key grow without
// bound.
constexpr int kMaxAnswerKeyVersion = 99;

struct AnswerRow
{
    std::int32_t AnswerNumber = 0; // the question number the row carried in its file
    std::int32_t AnswerPoints = 0; // points for a correct answer
    QString AnswerText;            // the correct answer
    bool blnRemoveThis = false;    // the answer was removed; the row keeps its place
    std::int32_t id = 0;
};

struct AnswerKey
{
    std::vector<AnswerRow> Answers;
};

struct AnswerKeyFile
{
    std::vector<AnswerKey> Versions;

    // Grows the versions and that version's rows until the row exists. A negative version
    // or row, or a version beyond kMaxAnswerKeyVersion, changes nothing (false).
    bool InitAnswer(int version, int row);
    // The row, or none when the version or row is missing.
    const AnswerRow *row(int version, int position) const;
};

// One question line of an answer-key file as the instructor program reads it: the points keep
// their fraction.
struct KeyLine
{
    std::int32_t AnswerNumber = 0;
    QString AnswerText; // trimmed; empty for a line that holds only a number
    double AnswerPoints = 0;
};

struct KeyLines
{
    std::vector<KeyLine> Answers; // in file order: line j is question j + 1
};

class SelfPaced
{
public:
    // The instructor's test: whether a key was read to its end, whether the command bar is
    // to start the test when it opens, and the test's key (none for a test without one).
    bool blnHasKey = false;
    bool blnStartAsSoonAsPossible = false;
    std::optional<KeyLines> Key;

    std::vector<AnswerKeyFile> AnswerKeyFiles;
    LectureCore *CurrentSession = nullptr; // not owned
    std::int32_t NumberofQuestions = 0;
    std::int32_t offsetpoll = 0;
    std::any QuestionList; // the question list the test was started from; only held here
    std::vector<std::int32_t> StudentQuestionPointers;
    QStringList StudentRIDS;
    std::vector<std::int32_t> StudentVersions;
    std::int32_t TimeAsSeconds = -1;
    std::vector<AnswerKey> Versions;

    // The remote's current question (from 1); 1 for a remote that is not a participant.
    // These three need CurrentSession and throw std::logic_error without it.
    std::int32_t GetQuestionIndexByRemoteID(const QString &remote);
    std::int32_t SetQuestionIndexToNextByRemoteID(const QString &remote);
    std::int32_t SetQuestionIndexToPreviousByRemoteID(const QString &remote);

    // The remote's version, or -1.
    std::int32_t GetStudentVersion(const QString &remote) const;
    void SetStudentVersion(const QString &remote, std::int32_t version);

    // Copies answers and points of version 0 of Versions into the rows of the other versions
    // with the same question number.
    void MatchAllVersionsToPrimaryVersion();
    // Starts the test through the handler the instructor program installs (nothing without).
    void Run()
    {
        if (RunHandler)
            RunHandler(*this);
    }
    static inline std::function<void(SelfPaced &)> RunHandler;

    // Appends one answer key read from the file (see AnswerKeyCodec).
    void LoadAnswerKey(const fw::FolderItem &file);
    // Replaces the file with the answer key at the index. The error of a failed write
    // reaches the caller; the previous file then stays as it was.
    fw::IoStatus writeAnswerKeyInSessionFolder(const fw::FolderItem &file, int index) const;

private:
    // Position of the remote among the session's participants, or -1.
    int participantPosition(const QString &remote);
    // Position of the remote in StudentRIDS, or -1.
    int studentPosition(const QString &remote) const;

    // The first position of each remote (by its upper-cased, trimmed form) in the
    // participants and in StudentRIDS, kept while those lists stay as they were indexed.
    QHash<QString, int> m_participantPositions;
    const LectureCore *m_indexedSession = nullptr;
    quint64 m_indexedGeneration = 0;
    qsizetype m_indexedParticipants = 0;
    mutable QHash<QString, int> m_studentPositions;
    mutable qsizetype m_indexedStudents = 0;
};

namespace AnswerKeyCodec {

// The answer key held in the text of an answer-key file. Every call gives one record with at
// least one version; a file without a valid "AKCSV" header gives no rows.
AnswerKeyFile read(const QString &text);
// The text of an answer-key file, with `lineEnd` after every line. A row without an answer
// (removed, or blank) is written as its number, an empty cell and its points ("0" when
// removed), so that the rows behind it keep their places. An answer that holds a comma is
// written in double quotes; double quotes, CR, LF and NUL are left out of answers.
QString write(const AnswerKeyFile &key, const QString &lineEnd = QStringLiteral("\r\n"));

// The row rules of the instructor program's two readers of an answer-key file (no versions:
// every question line goes into the one key). Both need the header "AKCSV" (quotes removed,
// blanks trimmed, any case) and skip blank lines, lines with one field that is no number and
// lines whose number or answer field is blank.
//   TestObject: a line of one number is a question without an answer; a number field that is
//     no number gives 0.
//   Editor: as TestObject, but a question number that reads as 0 becomes the number of rows
//     read so far plus 1.
// None when the text is empty or the header is missing.
enum class RowRule { TestObject, Editor };
std::optional<KeyLines> readLines(const QString &text, RowRule rule);

} // namespace AnswerKeyCodec

} // namespace session
