#pragma once
// The course's loaded class sessions and its participant list (roster students, then the
// remotes that answered for nobody), the display name of every session, and the bulk
// operations of the registration and deletion windows.
#include "gradebook/course/GradebookContext.h"
#include "gradebook/course/ScoreCache.h"

#include "common/roster/RemoteTranslation.h"
#include "common/session/Lecture.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace gradebook {

class Sessions
{
public:
    explicit Sessions(GradebookContext &context);
    ~Sessions();
    Sessions(const Sessions &) = delete;
    Sessions &operator=(const Sessions &) = delete;

    GradebookContext &context() const { return *m_context; }
    ScoreCache &scores() { return m_scores; }

    // The loaded sessions that hold data, in ascending session-ID order.
    std::vector<std::unique_ptr<Lecture>> mLectures;
    // Student IDs first, then the "#" remotes that answered for nobody; each part in
    // ascending text order; no entry twice (without regard to case).
    QStringList participants;
    bool blnDisplayedDupesWarning = false;
    bool loading = false;

    // Makes the record of a session from its ID (reads its file) in the session context
    // given: the program's, or a worker's own while a course is read. It may run on several
    // threads at once. Tests replace it.
    Lecture::Maker makeLecture;
    // The worker threads a load reads on: 0, one per processor (at most 16).
    int readingThreads = 0;

    // Loads every session of the course (appending), rebuilds the participant list, clears
    // the score cache and fills it with every participant's score in every session read (each
    // session scored on the worker that read it), and shows the duplicate-remote warning when
    // due. Nothing at all when
    // the course has no session or a load is under way. A session file that cannot be read
    // is named in one message and left out for the rest of the run. The files are read on
    // worker threads while the progress window advances.
    void loadSessions();
    void forceReload();
    // The course as it now stands on disk. Reads the registration table again when another
    // program has saved "RemoteID.csv" since the table read or wrote it, and reloads the
    // sessions when what it holds changed (whose votes count for whom follows the table), when a
    // session file is no longer the version its record holds, or when the instructor program
    // has written a session the list does not hold yet; true then. A file that cannot be read
    // leaves both as they are. The reload names no damaged file it named before, and shows the
    // duplicate-remote warning only when its rows changed.
    bool followDisk(RemoteTranslation &table);
    // Re-reads one session of the list in its place; drops it when deleted or empty. A
    // session the list does not hold: nothing happens. The session's new record (none when
    // it was dropped or not held).
    Lecture *reloadSession(Lecture *lecture);
    Lecture *session(int position);
    int sessionCount(bool load);
    int participantCount() const { return int(participants.size()); }
    QString displayName(Lecture &lecture, bool dateForm);
    double maximumPoints();
    void changeStudentID(const QString &oldID, const QString &newID);
    void remove(const QString &remote, const QString &student);
    // The votes of every remote of the list leave every loaded session, one pass per poll.
    // Each remote is hashed once; only the sessions where one of them voted are changed: their
    // votes are read back (on worker threads) and held until the session is read again.
    void remove(const QStringList &remotes);
    // Once the sessions are saved after removals: reads again (on worker threads) the sessions
    // that the removals changed, as loadSessions reads them, and rebuilds the participant
    // list; the other sessions stay as they are, and so does every score and term figure the
    // removals did not change.
    void reloadAfterRemoval();
    // Writes every loaded session back. With cancellable, the progress window offers its cancel
    // control and a cancel stops after the session being written; without it, every session is
    // written (a change that must reach all sessions or none).
    void save(bool cancellable = true);
    // The remotes (without "#") not yet listed for the student and session in the warning.
    QString GetRemotesToAdd(const QString &remotes, const QString &student, const QString &sessionName);
    void startParticipantList(QStringList &remotes, QStringList &students);
    void finishParticipantList(QStringList &remotes, QStringList &students);

    // The loaded sessions as plain pointers, in list order.
    std::vector<Lecture *> lectures() const;
    // The position of the session in the list, or -1.
    int indexOf(const Lecture *lecture) const;
    // The rows of the last duplicate-remote warning.
    const std::vector<DuplicateRemoteRow> &duplicateRows() const { return m_dupeRows; }

private:
    // Reads the sessions on worker threads, each scored for all its participants on the worker
    // that read it and then letting go of its votes; the scores are put in `scored`.
    std::vector<Lecture::ReadResult> readScored(const QStringList &ids,
                                                QHash<const Lecture *, std::vector<Lecture::ParticipantScore>> &scored);
    // Leaves a session read without data (or whose record could not be made) out of the course
    // for the run; its file goes to `unreadable` when it cannot be read.
    void leaveOut(const QString &id, Lecture *lecture, QStringList &unreadable);
    // Shows the duplicate-remote warning when it is due and was not shown yet.
    void warnDuplicateRemotes();
    void addParticipantsOf(Lecture &lecture, QStringList &remotes, QStringList &students) const;
    void fillDuplicateRows(const QStringList &lines);

    GradebookContext *m_context;
    ScoreCache m_scores;
    std::vector<DuplicateRemoteRow> m_dupeRows;
    // (student, session name) upper-cased and trimmed -> remotes listed (upper-cased, trimmed)
    QHash<QString, QSet<QString>> m_dupeIndex;
    // The sessions that removals changed since they were read.
    std::vector<const Lecture *> m_changedByRemoval;
    // While followDisk reloads: what the teacher was told before is not told again (the
    // damaged files named, the duplicate-remote warning's rows).
    bool m_following = false;
    QSet<QString> m_toldDamaged;
    std::vector<DuplicateRemoteRow> m_toldDupes;
};

} // namespace gradebook
