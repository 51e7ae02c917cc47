#pragma once
// The instructor program's session record: the shared session core plus its polls, the raw
// vote queue, vote recording, session scoring, the two text logs, and its session file
// writer and reader.
//
// It is the gradebook's session record's sibling over the shared core (identity and files,
// participants and loans, point limit, pictures) and the shared session file layout, so
// that each program reads what the other writes.
#include "instructor/session/InstructorContext.h"
#include "instructor/session/PollData.h"

#include "instructor/device/DeviceServices.h"

#include "common/session/ClassInProgress.h"
#include "common/session/LectureWithPolls.h"

#include "framework/io/FileData.h"
#include "framework/io/TextStreams.h"

#include "framework/core/Text.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <algorithm>

#include <memory>
#include <vector>

namespace instructor {

class Lecture : public session::LectureWithPolls<PollData>
{
public:
    // A session with the ID (empty: the first free minute from now, taken when first asked),
    // read from its file in "SessionData"; its two logs are opened when a logging flag is on.
    Lecture(InstructorContext &context, const QString &id);
    // A session named by one of its files: the name before the first "." and then before the
    // first "_" ("L1103151030_C2.jpg" gives L1103151030).
    Lecture(InstructorContext &context, const fw::FolderItem &file);
    ~Lecture() override;

    InstructorContext &icontext() const { return *m_icontext; }

    // The most recent session of the course, or none.
    static std::unique_ptr<Lecture> mostRecentLecture(InstructorContext &context);
    // Forgets the course folders, so that the next lookup finds them in the course chosen
    // at that time.
    static void Reset(InstructorContext &context);

    // ---- record ------------------------------------------------------------------------

    // The raw vote queue that the base link fills (remote and vote per entry, the count handed on).
    VoteQueue voteQueue;
    std::int32_t multPoints = 0;
    double PerformanceAnyChoice = 0;
    std::unique_ptr<fw::TextOutputStream> log;      // "log-long-" + ID + ".txt"
    std::unique_ptr<fw::TextOutputStream> logshort; // "log-" + ID + ".txt"

    // ---- polls -------------------------------------------------------------------------

    PollData *newPoll(const QString &name, const QString &answer);
    // While a self-paced test runs, true whenever there is a current poll.
    bool runningPoll() const override;
    // Takes every demographic poll out of the list (into releasedPolls), moves the current
    // poll to the last one left (unless a self-paced test runs) and saves.
    void RemoveDemographicQuestions();
    // Demographic polls taken out of the list stay alive here while the session lives: the
    // command bar may still hold the poll it stopped last and hand it back (never saved).
    std::vector<std::unique_ptr<PollData>> releasedPolls;

    // Visits the answer of every participant to each of `polls` polls from the one at `first`,
    // poll by poll in the order the answers came: `participant` is the remote's position in
    // participants, `poll` counts from `first`. Answers of remotes that are not participants
    // are left out. One pass over the records, so that a self-paced test's per-student figures
    // need not look every participant up in every question.
    template <class Visit> // void(int participant, int poll, const session::VoteRecord &answer)
    void forEachParticipantAnswer(int first, int polls, Visit &&visit) const
    {
        const QHash<fw::CaseBlindText, int> positionOf = participantPositions();
        first = std::clamp(first, 0, pollCount());
        const int n = std::min(polls, pollCount() - first);
        for (int q = 0; q < n; ++q) {
            for (const session::VoteRecord &record : poll(first + q)->Participants) {
                const auto it = positionOf.constFind(fw::caseBlindKey(record.remoteID));
                if (it != positionOf.constEnd())
                    visit(*it, q, record);
            }
        }
    }
    // The position of the running self-paced test's first poll (its offsetpoll: the polls the
    // session held when it started), 0 without a test. Every position of the test (its
    // pictures, its key's answers, the students' answers by question number, its marks in the
    // file) counts from there, so that a test never writes over polls it did not create.
    int selfPacedFirstPoll() const;
    // Each participant's position in participants, by remote (case-blind).
    QHash<fw::CaseBlindText, int> participantPositions() const;

    // Hands one vote to the right poll: the current one, or during a self-paced test the
    // question's (1-based from the test's first poll; 0 or less the first).
    void recordVote(const QString &vote, const QString &remote, double time, std::int32_t tries,
                    std::int32_t question, std::int32_t version);
    // While set, a vote recorded without a time takes this tick count's in its poll (the moment
    // a queued vote reached the program) in place of now's.
    std::optional<std::int32_t> voteArrivedTicks;

    // ---- logs --------------------------------------------------------------------------

    // Opens both logs for appending (a resumed session keeps its earlier lines).
    void openLogs();
    void logwriteline(const QString &text);
    void logshortwriteline(const QString &text);

    // ---- session scoring ----------------------------------------------------------------

    // Every poll's points, deleted polls included.
    double availablePerformancePoints() const override;
    // The override, else the course's participation level ("ParticipationRequirement", read
    // at each call) over every poll (deleted included). The only minimum of this program.
    std::int32_t minimumParticipation() const;
    std::int32_t numAttempts(const QString &id) const;
    std::int32_t numAttempts_OLD(const QString &remote) const;
    std::int32_t numCorrect(const QString &remote) const;
    double score(const QString &id) const;
    double averageScore() const;
    double maxScore() const;
    double sumScore() const;

    // ---- files -------------------------------------------------------------------------

    // Writes the session file (one step: a failed write keeps the previous file and is
    // logged and shown) and the backup copy, then the self-paced charts and answer-key copy
    // and the push of "Post Totals". When source is given, its votes are written under target.
    // A file that already holds what it would be written with is not written again. A session
    // without a current poll writes nothing. False when the file was not written.
    bool save(const QString &source, const QString &target);
    bool Save() override { return save(QString(), QString()); }
    // Saves as save does but shows nothing (failures are still logged): how the session
    // file's write went, or none when there was nothing to write. What else the save could
    // not write is in unwrittenFiles() afterwards.
    std::optional<fw::IoStatus> saveUntold(const QString &source, const QString &target);
    // The files of the session's saves not written so far besides the session file (its
    // backup copy, the answer-key copy, the questions' pictures), each with the reason of its
    // last try. Each is written again at every save that writes the session file, until it is
    // written; save tells those it still could not write.
    std::vector<session::UnwrittenFile> unwrittenFiles() const;
    // How many polls the session file held when it was last written or read.
    int savedPollCount = 0;
    // The session file's bytes as save writes them (the participants get sorted, and the
    // start and stop times of undated polls are filled in from their neighbours).
    QByteArray sessionBytes(const QString &source, const QString &target);
    // The same, handed to `handOn` a piece at a time while the rest are made: the pieces, in
    // order, begin the bytes returned.
    QByteArray sessionBytes(const QString &source, const QString &target, const fw::BytePieces &handOn);
    // The same as a text.
    QString sessionText(const QString &source, const QString &target);
    // Moves the votes of one remote to another: saves with both and reads the file back.
    void transferVotes(const QString &source, const QString &target);

    // load() reads the answer keys (into the context's self-paced test) and the session file;
    // loadSessionText(text) reads a session file's text (the answer keys are not touched).

    void loadScoring(const QStringList &cells);
    void loadQuestions(const QStringList &cells);
    void loadCorrects(const QStringList &cells);
    void loadResponseLines(const QStringList &cells);
    void loadCounts(const QStringList &cells, int choice);
    void loadStudent(const QStringList &cells);

    fw::FolderItem answerKeyFile(int version) override;

    // ---- pictures ----------------------------------------------------------------------

    // Stores (or, with a null picture, removes) a question's picture of the kind "C" or "Q"
    // (any case).
    void pollPicGlobal(const QString &kind, int index, const QImage &picture);
    // The same with the picture already encoded (LectureCore::pollPicBytes).
    void pollPicGlobal(const QString &kind, int index, const QByteArray &jpeg);
    bool hasPollPic(const QString &kind, int index);
    bool hasChart(int index) { return hasPollPic(QStringLiteral("C"), index); }
    bool hasScreenCap(int index) { return hasPollPic(QStringLiteral("Q"), index); }

protected:
    QString newLectureID() const override;
    void cleanUpQuickTimesMess(const fw::FolderItem &file) override;
    std::unique_ptr<session::SelfPaced> &selfPacedTest() override { return icontext().SelfPacedObject; }
    int lastAnswerKeyVersion() const override { return session::kMaxAnswerKeyVersion; }
    // Empties the polls, the participants and the loans.
    void emptyRecord() override;
    void loadLines(const session::SessionFile::Lines &lines) override;
    // The test object reads the key copy as it reads its key (Key, the program's key list).
    void answerKeyRead(session::SelfPaced &, const fw::FolderItem &file) override
    {
        if (icontext().loadAnswerKeyCopy)
            icontext().loadAnswerKeyCopy(file);
    }

private:
    // A reading's answer texts (each kept once) and what recording takes from each poll.
    struct Reading;
    // A student line's cells, as a list or as views of the line; so are the heading and
    // RESPONSE lines' cells.
    template <class Cells>
    StudentLine loadStudentCells(const Cells &cells, Reading &reading);
    template <class Cells>
    void loadQuestionCells(const Cells &cells);
    template <class Cells>
    void loadCorrectCells(const Cells &cells);
    template <class Cells>
    void loadResponseCells(const Cells &cells);
    template <class Cells>
    void loadCountCells(const Cells &cells, int choice);
    // Records the staged cells of the lines read.
    void replayStudents(Reading &reading);

    void writeLogSummary();
    // What follows a written save outside the course's lock: the self-paced charts and the
    // answer-key copy, and the push of "Post Totals".
    void afterSave();
    // The answer-key copy of a self-paced test (version 0) from the key its polls name.
    fw::IoStatus copyAnswerKey();
    // Writes a question's picture file, making its folder first where it is missing.
    fw::IoStatus writePicture(const fw::FolderItem &file, const QByteArray &jpeg);

    // A file of the session not written yet: its reason, how to write it again (none: the
    // save's own steps write it), and the save that last tried it.
    struct OwedFile
    {
        session::UnwrittenFile unwritten;
        std::function<fw::IoStatus()> write;
        int triedAt = 0;
    };
    std::vector<OwedFile> m_owed;
    // The entry of m_owed for the file, or its end.
    std::vector<OwedFile>::iterator owedFor(const fw::FolderItem &file);
    // The saves so far that reached their files.
    int m_saves = 0;
    // Notes how a write of one of the session's files went: a failure is owed (replacing what
    // was owed for the file), a success clears what was.
    void noteWrite(const fw::FolderItem &file, const fw::IoStatus &status, std::function<fw::IoStatus()> write = {});
    // Writes again each file owed that this save has not tried yet.
    void writeOwedFiles();

    // ---- the file the other programs share ---------------------------------------------------
    //
    // The gradebook may edit a session while its class runs here. A save writes this record's
    // polls and votes; where the file on disk is no longer the version last read or written
    // here, the questions' titles, deleted marks, significant characters and scoring and the
    // session's scoring and name that the other program changed in it since are taken into
    // the record first, so that the save keeps them. A field is compared by what it means
    // (a points cell left blank is 0, an accepted answer without points of its own is worth
    // the course's correct-answer points), so a question the other program wrote back
    // unchanged is no edit; and a field changed here since the last save keeps this record's
    // value, also where the other program changed it too.
    void takeEditsFromFile(const QByteArray &bytes);
    // Keeps a typed question's rows as the file's heading gives them (none: lets them go),
    // with the question's scoring as it stands now; with `countsOfVotes`, the counts as
    // written stand until the question takes another vote.
    static void takeRows(PollData &p, const session::SessionFile::HeadingEdits::Question &q, bool countsOfVotes);
    void sessionFileRead(const QByteArray &bytes) override;
    // The edits as the file was last read or written (none: neither yet).
    std::optional<session::SessionFile::HeadingEdits> m_savedEdits;
    // What this record held of those fields when the file was last read or written.
    struct OwnEdits
    {
        struct Question
        {
            QString start; // the poll's start time: which poll this is
            QString title;
            bool deleted = false;
            std::int32_t sigChars = 0;
            std::int32_t correct = 0;
            std::vector<double> points;
            QStringList accepted;
            std::vector<double> acceptedPoints;
            bool sameScoring(const Question &o) const
            {
                return correct == o.correct && points == o.points && accepted == o.accepted
                       && acceptedPoints == o.acceptedPoints;
            }
        };
        std::vector<Question> questions;
        double performance = -1;
        double participation = 0;
        int minParticipation = -1;
        int minCorrect = 0;
        QString name;
    };
    OwnEdits ownEdits() const;
    static OwnEdits::Question ownEdits(const PollData &p);
    std::optional<OwnEdits> m_savedOwn;
    // Notes the file's bytes and this record as the version last read or written.
    void noteFileVersion(const QByteArray &bytes);
    // Held from the first save (or resume) of the class until the record goes.
    std::unique_ptr<session::ClassInProgress> m_inClass;

public:
    // Marks the session's class as in progress (a resumed session, before its first save).
    void markInClass();

private:
    QStringList responseLabels();

    InstructorContext *m_icontext;
};

// The session ID of a file's name.
QString lectureIDFromFileName(const QString &name);

} // namespace instructor
