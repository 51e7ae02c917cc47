#pragma once
// What every program's session record shares: the session's identity and files, the remotes
// that answered and the remotes lent for the session, the participation rule and the point
// limit, and the question pictures.
//
// Each program derives its own session record from it (the gradebook's `gradebook::Lecture`)
// and adds its polls, its vote recording and scoring, and its session file reader and
// writer. The core knows a program's polls only through the few virtual functions below.
#include "common/session/SessionContext.h"
#include "common/session/VoteRecord.h"

#include "framework/core/Date.h"
#include "framework/io/FolderItem.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace session {

class LectureCore
{
public:
    LectureCore(SessionContext &context, const QString &id);
    virtual ~LectureCore();
    LectureCore(const LectureCore &) = delete;
    LectureCore &operator=(const LectureCore &) = delete;

    SessionContext &context() const { return *m_context; }

    // ---- identity ------------------------------------------------------------------------

    // The session ID: "L" and yyMMddhhmm of the moment it was made ("x" in front while the
    // session is marked deleted). A session made without an ID takes one from the clock the
    // first time it is asked and keeps it.
    QString lectureID();
    // The date and time held in the ID (to the minute).
    fw::Date lectureDate();
    // The date a session ID stands for (characters 2 to 11: year, month, day, hour, minute).
    static fw::Date dateOfID(const QString &id);
    // The session's own name, or its date in the short form with a two-digit year.
    QString lectureName();
    // Stores the name without commas (it goes into a comma-separated line).
    void setLectureName(const QString &name);
    bool hasName() const;
    const QString &storedName() const { return mLectureName; }

    // True while the ID begins with "x".
    bool Deleted();
    // Marks the session deleted or not: the session is written under its changed ID, and
    // only once that file exists is the file under the old ID removed. When the new file
    // cannot be written the ID goes back and the old file stays. False on failure.
    bool setDeleted(bool flag);

    // ---- folders and files ----------------------------------------------------------------

    // The course's "SessionData" / "Images" folder, found on the first call of the run and
    // created whenever it is missing.
    static fw::FolderItem lectureLogsFolder(SessionContext &context);
    static fw::FolderItem lecturePicsFolder(SessionContext &context);
    // The IDs of the course's listable sessions, in ascending order.
    static QStringList availableIDs(SessionContext &context);
    // Keeps the session out of availableIDs for the rest of the run.
    static void blackListLecture(SessionContext &context, LectureCore &lecture);
    // The greatest available ID, or "".
    static QString mostRecentID(SessionContext &context);

    fw::FolderItem dataFile();   // ID + ".csv"
    fw::FolderItem logFile();    // ID + ".log"
    fw::FolderItem backupFile(); // ID + ".raw", beside the session file
    // Replaces the backup copy with a copy of the session file (through a temporary file, so
    // that the previous copy survives a failed copy); why, when it failed.
    fw::IoStatus backup();
    // The same from the session file's bytes as they were just written, without reading it. A
    // backup copy that already holds them is not written again.
    fw::IoStatus backup(QByteArrayView written);

    // Writes the session to its files. False when the session file could not be written.
    virtual bool Save() = 0;

    // Why the session file could not be read whole when the record was read from it ("" when
    // it was): it could not be read, or it ends in the middle of a line or within its heading
    // lines. Only its whole lines were read. A record read from such a file replaces it only
    // with the user's say (the program's Save asks).
    const QString &readDamage() const { return m_readDamage; }
    bool damagedFile() const { return !m_readDamage.isEmpty(); }

    // ---- polls ------------------------------------------------------------------------------

    virtual int pollCount() const = 0;
    // Polls not marked deleted.
    virtual int activePollCount() const = 0;
    // The current poll: the one a negative poll index stands for.
    int pollIndex = 0;

    // ---- remotes and students within the session --------------------------------------

    // Remotes that answered, each once, in the order met.
    ParticipantList participants;
    // Remotes lent to students for this session (remote -> student without "#").
    LoanTable loanRemotes;
    // One entry per further remote met for a student who already answered from another.
    QStringList multipleDaviderInfo;

    // The loan of the remote, else its registration, else "".
    QString studentForRemote(const QString &remote) const;
    // The remote the student borrowed, else the registered remote that answered in this
    // session (the first registered one when none answered), else "".
    QString remoteForStudent(const QString &student) const;
    // A "#" value unchanged; otherwise the student's remote, or the value as a remote ID.
    QString remoteID(const QString &value) const;
    // The remote whose answers count for the id (a student or a "#" remote): its remoteID,
    // unless that remote is another student's. A "#" id counts also when the remote is
    // nobody's. None for an empty id.
    std::optional<QString> answeringRemote(const QString &id) const;
    // Gives every loan of the old student to the new one.
    void changeStudentID(const QString &oldStudent, const QString &newStudent);

    // ---- participation rule and point limit ----------------------------------------------

    // Each program has its own rule for the minimum number of answers (over the table
    // below); the core holds only the session's override of it.
    double participationPoints = 0;
    int minimumCorrect = 0;
    // Override of the minimum number of answers; negative: none.
    int mMinParticipation = -1;

    // The minimum number of answers that a requirement level asks of n questions.
    static int minimumAnswersForLevel(int level, int questions);
    void setMinimumParticipation(int value) { mMinParticipation = value; }

    // "Sum" or "Max": the session's own, else the course setting "SessionPoints".
    QString pointLimit() const;
    void setPointLimit(const QString &limit) { mPointlimit = limit; }
    // The cap on performance points: -1 in "Sum" mode; else the session's own cap, or the
    // course setting "PerformanceMaxPoints" when it has none.
    double maximumPerformancePoints() const;
    // -1 selects "Sum"; a value above -1 selects "Max"; a value below -1 is only stored.
    void setMaximumPerformancePoints(double value);

    // ---- pictures ------------------------------------------------------------------------

    // The picture file of a question: ID + "_" + kind + (index + 1) + ".jpg" in "Images";
    // a negative index stands for the current poll. The file need not exist.
    fw::FolderItem pollPicFile(const QString &kind, int index);
    QImage chart(int index) { return pollPic(QStringLiteral("C"), index); }
    fw::IoStatus setChart(int index, const QImage &picture) { return setPollPic(QStringLiteral("C"), index, picture); }
    QImage screenCap(int index) { return pollPic(QStringLiteral("Q"), index); }
    fw::IoStatus setScreenCap(int index, const QImage &picture) { return setPollPic(QStringLiteral("Q"), index, picture); }
    // A question picture as its file holds it (JPEG); empty when it cannot be encoded.
    static QByteArray pollPicBytes(const QImage &picture);

protected:
    QString m_readDamage;
    // How the reader took in a student line of a file. A line that holds an answer is read as
    // any other but named when it names no remote (see namesRemote: its answers go to the
    // remote such a cell gives, merged with every other such line's) or a remote that an
    // earlier line answered from (merged into that remote's records): a save writes one line
    // of the remote's own, not the lines as they stand.
    enum class StudentLine { Read, NamesNoRemote, RemoteAgain };
    // The student lines (counted from 1 in the file) that could not be read as they stand;
    // noted by the program's reader while it takes in the file's lines, and named in
    // readDamage() once it has read the file.
    struct UnreadLines
    {
        QList<int> namesNoRemote;
        QList<int> remoteAgain;
        bool isEmpty() const { return namesNoRemote.isEmpty() && remoteAgain.isEmpty(); }
        // "no remote ID on line 8; the remote of an earlier line again on lines 9 and 12".
        QString describe() const;
    };
    // Notes how the line at this index among the file's lines (from 0) was read.
    void noteStudentLine(qsizetype index, StudentLine how)
    {
        if (how == StudentLine::NamesNoRemote)
            m_unreadLines.namesNoRemote.append(int(index + 1));
        else if (how == StudentLine::RemoteAgain)
            m_unreadLines.remoteAgain.append(int(index + 1));
    }
    UnreadLines m_unreadLines;
    // The picture of a question, or a null image when it is missing or unreadable.
    QImage pollPic(const QString &kind, int index);
    // Stores the picture (JPEG) as the question's file of that kind, replacing the old file
    // only once the new one is complete; a null image removes the file. A failure (the file
    // then holds the old picture, or none) is logged and returned: the caller tells it.
    fw::IoStatus setPollPic(const QString &kind, int index, const QImage &picture);
    // The same with the picture already encoded (pollPicBytes), into its file (pollPicFile),
    // for one picture stored under many questions; empty bytes are a picture that could not
    // be encoded.
    fw::IoStatus writePollPic(const fw::FolderItem &file, const QByteArray &jpeg);
    // Deletes the file and its sibling named as the file followed by the byte 19.
    virtual void cleanUpQuickTimesMess(const fw::FolderItem &file);

    // A new session ID from the clock.
    virtual QString newLectureID() const;
    // Moves the record to another context of the program (a record read with a context of
    // its own joins the program's).
    void rebindContext(SessionContext &context) { m_context = &context; }

    QString mLectureID;
    QString mLectureName;

private:
    SessionContext *m_context;
    double mMaximumPerformancePoints = -1.0;
    QString mPointlimit;
};

} // namespace session
