#pragma once
// The gradebook's session record: the shared session core plus the gradebook's polls, its
// vote recording, its session scoring and its session file reader and writer.
#include "common/session/LectureWithPolls.h"
#include "common/session/PollData.h"
#include "common/session/SelfPaced.h"

#include "framework/io/FileData.h"
#include "framework/io/SharedFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace gradebook {

class Lecture : public session::LectureWithPolls<PollData>
{
public:
    // A session with the ID (empty: an ID from the clock when first asked), read from its
    // files in the course's "SessionData" folder.
    Lecture(session::SessionContext &context, const QString &id);
    // A session named by a file: its name cut before the first "." and then before the first
    // "_" ("L1301151030_old.csv" gives L1301151030), read from "SessionData".
    Lecture(session::SessionContext &context, const fw::FolderItem &file);
    ~Lecture() override;

    // The most recent session of the course, or none.
    static std::unique_ptr<Lecture> mostRecentLecture(session::SessionContext &context);

    // Reads the sessions with the IDs on a pool of worker threads (0: one per processor, at
    // most 16), each into its own objects with a context of its own, and hands them to the
    // context in the order of the IDs, leaving the context (its answer labels, its alias-pass
    // flag) as reading them one by one would. `progress(done, total)` is called on the
    // calling thread as files are read. While the sessions are read, the context's settings
    // and registrations must not change; the registration lookup is asked under a lock, once
    // for each remote and student, and the settings through a snapshot taken on the calling
    // thread.
    // A failure while one is read passes on once every file has been read.
    static std::vector<std::unique_ptr<Lecture>>
    readSessions(session::SessionContext &context, const QStringList &ids,
                 const std::function<void(int done, int total)> &progress = {}, int threads = 0);

    // Makes one session's record in the context given (normally the constructor by ID).
    using Maker = std::function<std::unique_ptr<Lecture>(session::SessionContext &context, const QString &id)>;
    // What reading one file gave: its record (none when the maker gave none or failed) and
    // the failure it raised, if any.
    struct ReadResult
    {
        std::unique_ptr<Lecture> lecture;
        std::exception_ptr failure;
    };
    // readSessions with the maker given (unset: the constructor by ID) and each file's
    // failure kept beside its place instead of passed on. The context's messages, error-log
    // lines and beeps raised while reading reach it on the calling thread, in the order of
    // the IDs.
    static std::vector<ReadResult> readSessionFiles(session::SessionContext &context, const QStringList &ids,
                                                    const std::function<void(int done, int total)> &progress,
                                                    const Maker &make, int threads = 0);
    // Moves the session and its polls to the context.
    void adoptContext(session::SessionContext &context);
    // The text as kept once for the program's life, shared without a count, as the readers
    // keep the remote IDs every session of a course repeats (past a bound on what is kept,
    // the text itself).
    static QString lastingText(const QString &text);

    // ---- votes let go while not in use ----------------------------------------------------

    // A session read from its file may let go of its polls' votes (their records and raw
    // logs) and keep the file's bytes as read in their place: the votes are read back from
    // those bytes when next used, identical to those let go. Everything else of the record stays. A course's sessions let go of
    // their votes once scored, so that an open course holds about its files' size.
    //
    // Lets go of the votes; false when they could not be read back (the record was not read
    // from a file, or its votes were changed or handed out since).
    bool releaseVotes();
    bool votesReleased() const { return m_votesReleased; }
    // The votes there to be read (read back when let go); they may be let go again.
    void ensureVotes() const;
    // ensureVotes for many sessions at once, read back on worker threads (0: one per
    // processor, at most 16); none of them may be in use meanwhile.
    static void ensureVotes(const std::vector<Lecture *> &lectures, int threads = 0);
    // The votes there for good, for a caller that changes them or hands the polls out: they
    // are never let go again.
    void holdVotes();
    // The votes there while it lives (for reading only); let go again afterwards when they
    // had been let go before.
    class VotesInUse
    {
    public:
        explicit VotesInUse(const Lecture &lecture) : m_lecture(lecture), m_released(lecture.m_votesReleased)
        {
            lecture.ensureVotes();
        }
        ~VotesInUse()
        {
            if (m_released)
                const_cast<Lecture &>(m_lecture).releaseVotes();
        }
        VotesInUse(const VotesInUse &) = delete;
        VotesInUse &operator=(const VotesInUse &) = delete;

    private:
        const Lecture &m_lecture;
        bool m_released;
    };

    // ---- record ------------------------------------------------------------------------

    bool bSelfPacedExists = false; // while false, a session score is capped by totalPoints
    std::int32_t multPoints = 0;
    QString sLastLoadItem;
    std::unique_ptr<session::SelfPaced> SelfPacedObject;

    // ---- polls -------------------------------------------------------------------------

    PollData *newPoll(const QString &header, const QString &correct);

    // Records an answer in the current poll; without a current poll the answer is dropped
    // and the remote does not join the participants.
    void recordVote(const QString &vote, const QString &remote, double time);
    // Takes the remote's votes, and those of the student's remote, out of every poll.
    void remove(const QString &remote, const QString &student);
    // The same for many remotes (each with its student, or ""), in one pass over each poll.
    void remove(const QList<std::pair<QString, QString>> &remotesAndStudents);

    // ---- session scoring ----------------------------------------------------------------

    // The participation level read from the course when the session was made
    // ("ParticipationRequirement"); the gradebook's minimum is that level's over the active
    // questions.
    int participationRequirement = 1;
    // The session's minimum: the override unless told to ignore it, else the level's.
    int minimumParticipation(bool ignoreOverride) const;

    std::int32_t numAttempts(const QString &id) const;
    std::int32_t numCorrect(const QString &id) const;
    bool participated(const QString &id, bool = false) const { return numAttempts(id) > 0; }
    // The id's session score, or `noAttempt` when the id answered nothing. Leaves the
    // participation points it added in the context's currentPartPoints.
    double score(const QString &id, double noAttempt);
    double availablePerformancePoints() const override;
    // One participating remote's score: the student it stands for ("" when none) and what
    // score(id, -1) gives for the id (the student, else the remote), with the participation
    // points it added.
    struct ParticipantScore
    {
        QString remote;
        QString student;
        double score = -1;
        double partPoints = 0;
    };
    // Every participant's score in one pass, in the participants' order: the session's
    // limits worked out once, each id scored once and each remote's record looked up once
    // per question. The values are those score(id, -1) gives.
    std::vector<ParticipantScore> participantScores();
    double averageScore();
    double maxScore();
    double sumScore();

    // ---- files -------------------------------------------------------------------------

    // Writes the answer-key files and then the session file (and, in a program that keeps
    // one, the backup copy). Each file is replaced in one step, so a failed save leaves the
    // previous file as it was; the failure is shown with "Error saving lecture data".
    bool Save() override;
    void save_old() {}
    // The session file's bytes as Save writes them. Sorts the participants.
    QByteArray sessionBytes();
    // The same, handed to `handOn` a piece at a time while the rest are made: the pieces, in
    // order, begin the bytes returned.
    QByteArray sessionBytes(const fw::BytePieces &handOn);
    // The same as a text.
    QString sessionText();

    // load() reads the answer-key files and the session file; loadSessionText(text) empties
    // the polls and the participants, then takes in every line.

    void loadQuestions(const QStringList &cells);
    void loadCorrects(const QStringList &cells);
    void loadCounts(const QStringList &cells, int position);
    void loadStudent(const QStringList &cells);
    void loadScoring(const QStringList &cells);

    fw::FolderItem answerKeyFile(int index) override;

    // ---- the file the other programs share ---------------------------------------------------
    //
    // The instructor program goes on writing a session while its class runs, and the teacher
    // may edit the session here meanwhile. A save therefore writes this record only over the
    // version of the file it was read from; when the file on disk is another one, the save
    // reads it again and applies to it what was changed here since (the questions' titles,
    // scoring and deleted marks, the session's scoring and name, the loans and the votes
    // removed), and this record then holds what was written. A change that cannot be applied
    // (its question is no longer in the file) writes nothing and says so; so does a change of
    // votes, loans or the deleted mark of a session whose class is still in progress, which
    // the instructor program would write back from its own copy.

    // Whether the session file on disk is another version than the one this record holds
    // (false when the file cannot be read).
    bool changedOnDisk() const;

protected:
    std::unique_ptr<session::SelfPaced> &selfPacedTest() override { return SelfPacedObject; }
    void emptyRecord() override;
    void sessionFileRead(const QByteArray &bytes) override;
    // Every answer-key file there is.
    int lastAnswerKeyVersion() const override { return std::numeric_limits<int>::max(); }
    void loadLines(const session::SessionFile::Lines &lines) override;

private:
    struct UnreadTag
    {
    };
    // A session with the ID whose file is not read (the votes read back into it).
    Lecture(session::SessionContext &context, const QString &id, UnreadTag);
    void init();
    // The course's settings a session starts from, before its file is read.
    void initSettings();
    // The session file's bytes as read, while the votes can be read back from them.
    std::optional<QByteArray> m_held;
    mutable bool m_votesReleased = false;
    // Reads the votes back from the held file into the polls.
    void readBackVotes() const;
    // The session-wide terms of a score, worked out once for many ids.
    struct ScoreLimits
    {
        int minimum = 0;
        int needed = 0;
        double cap = -1;
        std::optional<double> total; // none while a self-paced test exists
    };
    ScoreLimits scoreLimits() const;
    // score(id, noAttempt) for the id's answering remote (none: noAttempt) under the limits
    // given (none: worked out when the remote answered); the participation points added go to
    // partPoints.
    double scoreOf(const std::optional<QString> &remote, const ScoreLimits *limits, double noAttempt,
                   double &partPoints) const;
    // A score of that many attempts, correct answers and points under the limits; the
    // participation points added go to partPoints.
    double limitedScore(const ScoreLimits &limits, std::int32_t attempts, std::int32_t correct, double result,
                        double &partPoints) const;
    // loadStudent, loadQuestions, loadCorrects and loadCounts over a line's cells as a list
    // or as views of the line.
    template <class Cells>
    StudentLine loadStudentCells(const Cells &cells);
    template <class Cells>
    void loadQuestionCells(const Cells &cells);
    template <class Cells>
    void loadCorrectCells(const Cells &cells);
    template <class Cells>
    void loadCountCells(const Cells &cells);
    // The pool of texts the polls' raw logs share (made on first use).
    std::shared_ptr<session::TextPool> m_texts;
    const std::shared_ptr<session::TextPool> &texts();
    // While a file is read: one shared text per distinct answer (so that the votes of a
    // large class hold each answer once), and what each question knows of each answer.
    struct FileReading;
    FileReading *m_reading = nullptr;
    // The answer of a vote cell as the reader records it (-1 for none); the key is the cell's
    // short key (0: none).
    int sharedAnswer(QStringView cell, std::uint64_t key);
    // sharedAnswer's look-up by the cell's text.
    int cellAnswer(QStringView cell);
    // Records one vote cell of a remote through the poll's own recording calls.
    void recordCell(PollData &p, const QString &remote, const QString &vote, double score, double time, int tries,
                    const QString &firstVote, double firstTime);
    QString questionHeader(const PollData &poll) const;

    // What the gradebook edits of a session, as the record holds it.
    struct Edits
    {
        struct Question
        {
            QString start; // the poll's start time: which poll this is
            QString name;
            bool deleted = false;
            std::int32_t sigChars = 0;
            PollData::Scoring scoring;
            // The same edits (whichever poll they are of).
            bool sameEdits(const Question &other) const
            {
                return name == other.name && deleted == other.deleted && sigChars == other.sigChars
                       && scoring == other.scoring;
            }
        };
        std::vector<Question> questions;
        QString name;
        int minParticipation = -1;
        double participationPoints = 0;
        int minimumCorrect = 0;
        QString pointLimit;
        double maximumPerformance = -1;
        std::vector<std::pair<QString, QString>> loans;
        bool sameEdits(const Edits &other) const
        {
            if (questions.size() != other.questions.size())
                return false;
            for (size_t i = 0; i < questions.size(); ++i) {
                if (!questions[i].sameEdits(other.questions[i]))
                    return false;
            }
            return name == other.name && minParticipation == other.minParticipation
                   && participationPoints == other.participationPoints && minimumCorrect == other.minimumCorrect
                   && pointLimit == other.pointLimit && maximumPerformance == other.maximumPerformance
                   && loans == other.loans;
        }
    };
    Edits edits() const;
    // The edits as the file was last read or written (none: nothing read yet), the remotes
    // whose votes were removed since, and the ID of the file read (the ID changes when the
    // session is marked deleted).
    std::optional<Edits> m_savedEdits;
    QStringList m_removedRemotes;
    QString m_fileID;
    // What a save has to tell the teacher, said once it has let go of the lock.
    session::SaveMessage m_untold;
    // The record is now the file's: its edits and ID are those saved.
    void markSaved();
    // Writes the record's session file (and backup copy), which the record then holds;
    // false, and said, when it failed.
    // With `held`, the bytes the file holds now: the same bytes are not written again.
    bool writeSessionFile(QByteArray &written, std::optional<QByteArrayView> held = std::nullopt);
    // Whether this record holds a change that the instructor program would write back from its
    // own copy (votes removed, a loan changed, the session marked deleted) while that
    // session's class is open there; the refusal is then to be told.
    bool refusedWhileClassOpen();
    // Save's course over a file that another program changed since it was read.
    bool saveOverChanged(const fw::FileNow &now, const fw::FolderItem &source);
    // Applies what was changed here since the file was read (`since`, now `now`) to another
    // record; false, with the question it could not be applied to, when it cannot.
    bool applyEdits(Lecture &fresh, const Edits &since, const Edits &now, QString &why) const;
    // The ID of the session file the record was read from or last wrote, and that file.
    QString fileReadID() const;
    fw::FolderItem fileRead() const;
};

} // namespace gradebook
