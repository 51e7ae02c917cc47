/*
 * Keeps the loaded sessions, the participant list and the score cache in step whenever sessions
 * are read, reloaded, changed or dropped. A load reads and scores the files on worker threads,
 * then the calling thread takes the results in list order: it fills the cache, stores each record
 * in mLectures, and hands the IDs met to finishParticipantList. Messages wait until the load flag
 * is down and the progress window is closed. After a bulk removal the order is remove, save,
 * reloadAfterRemoval, because the last step reads the files again. Records belong to mLectures, so
 * plain pointers to them last only until a reload replaces or drops the record.
 */
#include "gradebook/course/Sessions.h"

#include "common/base/DateUtils.h"

#include "framework/core/HeapPages.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/SharedFile.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace gradebook {

namespace {

// Clears the load flag and closes the progress window on every way out of a load.
class LoadGuard
{
public:
    // Raising the flag here makes loadSessions, reloadAfterRemoval and followDisk turn back at
    // once if they are called again while this load yields.
    LoadGuard(Sessions &sessions) : m_sessions(&sessions) { sessions.loading = true; }
    ~LoadGuard() { finish(); }
    // Works once: the pointer is cleared at the end, so a load can finish early, before its
    // message boxes, and the destructor then does nothing. When an exception leaves the load, the
    // destructor does this work instead.
    void finish()
    {
        if (!m_sessions)
            return;
        m_sessions->context().progressClose();
        m_sessions->loading = false;
        m_sessions = nullptr;
    }

private:
    Sessions *m_sessions;
};

// The tab keeps the two fields apart, and trimming and upper-casing make spellings meet: " a12 "
// with "Mon" and "A12" with "MON " both give "A12", tab, "MON". Filling the index and looking it
// up must both go through this function.
QString dupeKey(const QString &student, const QString &sessionName)
{
    return fw::upper(fw::trim(student)) + QLatin1Char('\t') + fw::upper(fw::trim(sessionName));
}

// The record read, or none when the maker gave none or failed while reading (a failure other
// than the reading's own passes on).
std::unique_ptr<Lecture> takeRead(Lecture::ReadResult &read)
{
    // The record is moved out, so the read result no longer owns one afterwards and can be taken
    // only once.
    std::unique_ptr<Lecture> lecture = std::move(read.lecture);
    if (read.failure) {
        try {
            // Rethrowing is how the kind of a stored exception is found out. One derived from
            // std::exception turns the result into none; another kind leaves this function and
            // ends the load, with LoadGuard cleaning up on the way.
            std::rethrow_exception(read.failure);
        } catch (const std::exception &) {
            lecture.reset();
        }
    }
    return lecture;
}

void sayUnreadable(GradebookContext &context, const QStringList &unreadable)
{
    if (unreadable.isEmpty())
        return;
    context.msgBox((unreadable.size() == 1 ? QStringLiteral("This session file could not be read and is left out "
                                                            "of the course:\n")
                                           : QStringLiteral("These session files could not be read and are left "
                                                            "out of the course:\n"))
                   + unreadable.join(QLatin1Char('\n')));
}

// Names each session whose file could not be read whole, with what of it is shown.
void sayDamaged(GradebookContext &context, const QStringList &damaged)
{
    if (damaged.isEmpty())
        return;
    context.msgBox((damaged.size() == 1 ? QStringLiteral("This session file could not be read whole:\n")
                                        : QStringLiteral("These session files could not be read whole:\n"))
                   + damaged.join(QLatin1Char('\n'))
                   + QStringLiteral("\n\nEach is shown with what could be read of it. Its file is left as it is, and "
                                    "is replaced only if you agree when the session is next saved."));
}

QString damageLine(Lecture &lecture)
{
    const int questions = lecture.pollCount();
    const int students = lecture.participantCount();
    return lecture.dataFile().name() + QStringLiteral(": ") + lecture.readDamage() + QStringLiteral("; kept ")
        + QString::number(questions) + (questions == 1 ? QStringLiteral(" question and ") : QStringLiteral(" questions and "))
        + QString::number(students) + (students == 1 ? QStringLiteral(" student") : QStringLiteral(" students"));
}

} // namespace

Sessions::Sessions(GradebookContext &context) : m_context(&context), m_scores(*this)
{
    // The context parameter hides the constructor's own: each record is made in the session
    // context the caller passes, which on a worker thread is the worker's and not the program's.
    makeLecture = [](session::SessionContext &context, const QString &id) {
        return std::make_unique<Lecture>(context, id);
    };
}

Sessions::~Sessions() = default;

// Sorts each remote of the session into one of the two lists by whether it stands for a student.
// The lists are appended to and may name an ID many times; finishParticipantList removes the
// repeats.
void Sessions::addParticipantsOf(Lecture &lecture, QStringList &remotes, QStringList &students) const
{
    for (const QString &remote : lecture.participants.list()) {
        const QString student = lecture.studentForRemote(remote);
        if (!student.isEmpty())
            students.append(student);
        else
            remotes.append(remote);
    }
}

// Adds to mLectures without clearing it, so a caller that wants a fresh course empties the list
// first, as forceReload does. The IDs for the participant list are gathered from the scores on the
// way, which saves a second walk over the sessions.
void Sessions::loadSessions()
{
    const QStringList ids = Lecture::availableIDs(m_context->session);
    // This test has to come before the guard is made: a nested call that made its own guard would
    // lower the flag and close the window of the load still running.
    if (ids.isEmpty() || loading)
        return;
    LoadGuard guard(*this);
    m_context->progressText(QStringLiteral("Loading..."), QString());
    m_context->progressShow();
    m_scores.reset();

    // Starting from the roster keeps students in the list who answered in no session.
    QStringList students = m_context->rosterStudentIDs();
    QStringList remotes;
    QStringList unreadable;
    QStringList damaged;
    const int n = int(ids.size());
    QHash<const Lecture *, std::vector<Lecture::ParticipantScore>> scored;
    std::vector<Lecture::ReadResult> read = readScored(ids, scored);
    for (int i = 0; i < n; ++i) {
        const QString &id = ids.at(i);
        std::unique_ptr<Lecture> lecture = takeRead(read[size_t(i)]);
        // A session whose file could not be read whole keeps its place, with what was read,
        // so that it is seen and no later session is numbered anew.
        if (lecture && lecture->damagedFile())
            damaged.append(damageLine(*lecture));
        if (lecture && (lecture->hasData() || lecture->damagedFile())) {
            // The scores are found by the record's address, which stays the same while its
            // unique_ptr is moved about. A record the worker did not score, such as a damaged one
            // without data, yields an empty vector here and is scored on this thread instead.
            std::vector<Lecture::ParticipantScore> scores = scored.take(lecture.get());
            if (scores.empty())
                scores = lecture->participantScores();
            for (const Lecture::ParticipantScore &entry : scores) {
                if (!entry.student.isEmpty())
                    students.append(entry.student);
                else
                    remotes.append(entry.remote);
            }
            // The cache must take the scores before the next line, since the move leaves the local
            // pointer null.
            m_scores.fill(*lecture, scores);
            mLectures.push_back(std::move(lecture));
        } else {
            leaveOut(id, lecture.get(), unreadable);
        }
    }

    finishParticipantList(remotes, students);
    // The workers' arenas hold the room of everything the reading freed, between the held
    // bytes of the sessions; the course open keeps none of it.
    fw::releaseFreeHeap();
    m_context->progressText(QStringLiteral("Validating clicker registrations"), QString());
    // Finished by hand here so that the messages below appear with the progress window closed and
    // the load flag down.
    guard.finish();
    sayUnreadable(*m_context, unreadable);
    // Only a reload started by followDisk drops the lines told before; any other load names every
    // damaged file again. The lines are remembered in both cases, so a later followDisk reload
    // knows what an ordinary load has said.
    if (m_following)
        damaged.removeIf([this](const QString &line) { return m_toldDamaged.contains(line); });
    for (const QString &line : damaged)
        m_toldDamaged.insert(line);
    sayDamaged(*m_context, damaged);
    warnDuplicateRemotes();
}

// Handles both ways a session can fail to join the course: no record at all, where the file name
// has to be built from the ID, and a record without data, which can name its own file.
void Sessions::leaveOut(const QString &id, Lecture *lecture, QStringList &unreadable)
{
    if (!lecture) {
        // The record could not be made: keep the file out of this run's lists.
        m_context->session.folders.blackList.append(id + QStringLiteral(".csv"));
        unreadable.append(id + QStringLiteral(".csv"));
        return;
    }
    Lecture::blackListLecture(m_context->session, *lecture);
    const fw::FolderItem file = lecture->dataFile();
    // The file is read once more only to tell the two cases apart: one that reads well but holds
    // no data is left out without a message, while one that cannot be read is named.
    if (!fw::readBytes(file).ok())
        unreadable.append(file.name());
}

std::vector<Lecture::ReadResult>
Sessions::readScored(const QStringList &ids, QHash<const Lecture *, std::vector<Lecture::ParticipantScore>> &scored)
{
    const int n = int(ids.size());
    // Each session is scored for all its participants on the worker that read it; the scores
    // fill the cache on the calling thread, in the order of the sessions.
    std::mutex scoredMutex;
    // The workers call this local copy, so they do not read the makeLecture member from their own
    // threads.
    const Lecture::Maker make = makeLecture;
    return Lecture::readSessionFiles(
        m_context->session, ids,
        [this, n](int done, int) {
            // The total is one more than the number of files, so the bar does not reach its end
            // while files are being read. With 10 files, done = 0 shows 1 of 11, and done = 9 and
            // done = 10 both show 10 of 11.
            m_context->progressValue(QStringLiteral("Loading Session Data..."), std::min(done + 1, n), n + 1);
            m_context->yield();
        },
        [&](session::SessionContext &context, const QString &id) {
            std::unique_ptr<Lecture> lecture = make(context, id);
            if (lecture && lecture->hasData()) {
                // Scoring comes before the votes are released because it works from them; the
                // other way round they would have to be read back at once.
                std::vector<Lecture::ParticipantScore> scores = lecture->participantScores();
                // Once scored, the session's votes wait in its file's bytes until used.
                lecture->releaseVotes();
                // The lock covers only the insertion into the shared hash, so the workers score
                // their sessions side by side.
                std::lock_guard<std::mutex> lock(scoredMutex);
                scored.insert(lecture.get(), std::move(scores));
            }
            return lecture;
        },
        readingThreads);
}

void Sessions::warnDuplicateRemotes()
{
    if (blnDisplayedDupesWarning)
        return;
    QStringList lines;
    // The position goes on as a third tab-separated field, after the student and the remotes,
    // which is the order fillDuplicateRows splits the line in.
    for (size_t j = 0; j < mLectures.size(); ++j) {
        for (const QString &entry : mLectures[j]->multipleDaviderInfo)
            lines.append(entry + QLatin1Char('\t') + QString::number(j));
    }
    if (lines.isEmpty())
        return;
    fillDuplicateRows(lines);
    blnDisplayedDupesWarning = true;
    if (m_following && m_dupeRows == m_toldDupes)
        return;
    m_toldDupes = m_dupeRows;
    if (m_context->ui.showDuplicateRemotes)
        m_context->ui.showDuplicateRemotes(m_dupeRows);
}

// Rebuilds the rows and the index together, with each line checked against the index built so far.
// If one student and session come with "11,22" and later with "22,33", the first row lists "11,22"
// and the second only "33"; a line that adds nothing new gets no row.
void Sessions::fillDuplicateRows(const QStringList &lines)
{
    m_dupeRows.clear();
    m_dupeIndex.clear();
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString student = parts.value(0);
        if (fw::trim(student).isEmpty())
            continue;
        Lecture *lecture = session(parts.value(2).toInt());
        if (!lecture)
            continue;
        // The display name numbers sessions of equal name, so two sessions called "Quiz" become
        // "Quiz" and "Quiz-2" and do not share an index key.
        const QString name = displayName(*lecture, false);
        QString toAdd = GetRemotesToAdd(parts.value(1), fw::trim(student), name);
        toAdd.remove(QLatin1Char('#'));
        if (fw::trim(toAdd).isEmpty())
            continue;
        m_dupeRows.push_back(DuplicateRemoteRow{student, toAdd, name});
        QSet<QString> &listed = m_dupeIndex[dupeKey(student, name)];
        for (const QString &remote : toAdd.split(QLatin1Char(',')))
            listed.insert(fw::upper(fw::trim(remote)));
        m_context->yield();
    }
}

// Returns the remotes in their given order, less those already in the index for this student and
// session. Only the index is consulted, so a remote repeated within the one list stays repeated.
// With "22" listed, "#11,#22,#33" gives "11,33".
QString Sessions::GetRemotesToAdd(const QString &remotes, const QString &student, const QString &sessionName)
{
    QString plain = remotes;
    plain.remove(QLatin1Char('#'));
    const auto listed = m_dupeIndex.constFind(dupeKey(student, sessionName));
    QString result;
    for (const QString &remote : plain.split(QLatin1Char(','))) {
        if (listed != m_dupeIndex.constEnd() && listed->contains(fw::upper(fw::trim(remote))))
            continue;
        // A blank result is replaced rather than added to, so a leading empty piece leaves no
        // comma in front: ",11" gives "11".
        if (fw::trim(result).isEmpty())
            result = remote;
        else
            result += QLatin1Char(',') + remote;
    }
    return fw::trim(result);
}

// The plain pointers and the cached scores go along with the records they refer to. Since
// loadSessions returns at once when the folder has no session, clearing here is also what leaves
// such a course empty.
void Sessions::forceReload()
{
    m_changedByRemoval.clear();
    mLectures.clear();
    participants.clear();
    m_scores.reset();
    loadSessions();
}

// Looks for a change in three steps and stops at the first one found: the registration table, the
// files of the sessions held, then new IDs in the folder. Whatever the change, the whole course is
// reloaded, so pointers to sessions taken before a true result must not be used again.
bool Sessions::followDisk(RemoteTranslation &table)
{
    if (loading)
        return false;
    bool changed = false;
    (void)table.reloadRemotes(&changed);
    // The instructor program may have written sessions since too (new polls, their remotes)
    // and started new ones. Sessions left out of the list (unreadable, without data) are not
    // among the folder's IDs for the rest of the run.
    for (size_t i = 0; i < mLectures.size() && !changed; ++i)
        changed = mLectures[i]->changedOnDisk();
    if (!changed) {
        // Both sides are compared by case key, so an ID that differs from a held one only in case
        // does not count as a new session.
        QSet<QString> held;
        for (const auto &lecture : mLectures)
            held.insert(fw::caseKey(lecture->lectureID()));
        for (const QString &id : Lecture::availableIDs(m_context->session)) {
            if (!held.contains(fw::caseKey(id))) {
                changed = true;
                break;
            }
        }
    }
    if (changed) {
        m_following = true;
        forceReload();
        m_following = false;
    }
    return changed;
}

// The record passed in is destroyed when it is replaced or dropped, so the caller must go on with
// the returned pointer and not with its own.
Lecture *Sessions::reloadSession(Lecture *lecture)
{
    if (!lecture)
        return nullptr;
    // The list is searched by address alone, so a pointer it does not hold is turned away before
    // anything is read through it.
    const int position = indexOf(lecture);
    if (position < 0)
        return nullptr;
    Lecture *reloaded = nullptr;
    m_scores.reset();
    // The old record is about to go, so its address must leave the list of sessions that
    // reloadAfterRemoval still has to read.
    m_changedByRemoval.erase(std::remove(m_changedByRemoval.begin(), m_changedByRemoval.end(), lecture),
                             m_changedByRemoval.end());
    if (lecture->Deleted()) {
        mLectures.erase(mLectures.begin() + position);
    } else {
        // Made directly on the calling thread in the program's session context, without the
        // workers or the progress steps of a full load.
        std::unique_ptr<Lecture> fresh = makeLecture(m_context->session, lecture->lectureID());
        if (fresh && (fresh->hasData() || fresh->damagedFile())) {
            reloaded = fresh.get();
            mLectures[size_t(position)] = std::move(fresh);
        } else
            mLectures.erase(mLectures.begin() + position);
    }
    QStringList remotes;
    QStringList students;
    startParticipantList(remotes, students);
    finishParticipantList(remotes, students);
    m_context->progressClose();
    return reloaded;
}

// An empty list sets off a load of the course, so the first call may take long and show messages.
// During a load that inner call returns at once, and a position not yet filled gives null.
Lecture *Sessions::session(int position)
{
    if (mLectures.empty())
        loadSessions();
    if (position < 0 || size_t(position) >= mLectures.size())
        return nullptr;
    return mLectures[size_t(position)].get();
}

int Sessions::sessionCount(bool load)
{
    if (load && mLectures.empty())
        loadSessions();
    return int(mLectures.size());
}

// Counts the earlier sessions in the list that show the same text and numbers this one after them:
// with "Quiz", "Lab", "Quiz" the third becomes "Quiz-2". The number follows from the position, so
// dropping an earlier session can change later names.
QString Sessions::displayName(Lecture &lecture, bool dateForm)
{
    const QString shortDate = DateUtils::veryShortDate(lecture.lectureDate());
    const QString base = dateForm ? shortDate : lecture.lectureName();
    // A session whose name is just its short date is compared by date even when names are asked
    // for. An earlier session of the same day then counts although it shows another name.
    const bool dateMode = dateForm || fw::equals(base, shortDate);
    int count = 0;
    for (const std::unique_ptr<Lecture> &other : mLectures) {
        if (other.get() == &lecture)
            break;
        const QString text = dateMode ? DateUtils::veryShortDate(other->lectureDate()) : other->lectureName();
        if (fw::equals(text, base))
            ++count;
    }
    return count == 0 ? base : base + QLatin1Char('-') + QString::number(count + 1);
}

double Sessions::maximumPoints()
{
    double total = 0;
    // The count is asked again on each pass and the pointer is tested, because the yield at the
    // end of the pass may let the list change.
    for (int i = 0; i < sessionCount(true); ++i) {
        if (Lecture *lecture = session(i))
            total += lecture->totalPoints();
        m_context->yield();
    }
    return total;
}

// Changes only the session records; the participant list and the score cache are not rebuilt here.
void Sessions::changeStudentID(const QString &oldID, const QString &newID)
{
    for (int i = 0; i < sessionCount(true); ++i) {
        if (Lecture *lecture = session(i))
            lecture->changeStudentID(oldID, newID);
        m_context->yield();
    }
}

void Sessions::remove(const QString &remote, const QString &student)
{
    for (int i = 0; i < sessionCount(true); ++i) {
        if (Lecture *lecture = session(i))
            lecture->remove(remote, student);
        m_context->yield();
    }
}

// Works in three passes: find the sessions where one of the remotes voted, read back the votes
// those sessions have released, then remove. Sessions without a matching vote are not touched and
// need not be read again later.
void Sessions::remove(const QStringList &remotes)
{
    if (remotes.isEmpty())
        return;
    std::vector<fw::CaseBlindText> keys;
    keys.reserve(size_t(remotes.size()));
    for (const QString &remote : remotes)
        keys.push_back(fw::caseBlindKey(remote));
    // The remotes each session has votes of: a session whose votes are let go holds all its
    // voters in its participants; one that holds its votes is asked poll by poll.
    std::vector<std::pair<Lecture *, QList<std::pair<QString, QString>>>> touched;
    std::vector<Lecture *> toRead;
    const int count = sessionCount(true);
    for (int i = 0; i < count; ++i) {
        Lecture *lecture = session(i);
        if (!lecture)
            continue;
        QList<std::pair<QString, QString>> pairs;
        for (const fw::CaseBlindText &key : keys) {
            bool voted = false;
            if (lecture->votesReleased()) {
                voted = lecture->participants.contains(key);
            } else {
                for (const auto &p : lecture->polls) {
                    if (p->Participants.find(key)) {
                        voted = true;
                        break;
                    }
                }
            }
            // A pair is a remote and a student, in the order remove(remote, student) takes them;
            // the student is left empty here.
            if (voted)
                pairs.append({key.text, QString()});
        }
        if (pairs.isEmpty())
            continue;
        if (lecture->votesReleased())
            toRead.push_back(lecture);
        touched.emplace_back(lecture, std::move(pairs));
    }
    // The votes of the sessions to change are read back on worker threads at once.
    Lecture::ensureVotes(toRead, readingThreads);
    for (auto &[lecture, pairs] : touched) {
        lecture->remove(pairs);
        // Each session is noted once, however many removals reach it before reloadAfterRemoval
        // runs.
        if (std::find(m_changedByRemoval.begin(), m_changedByRemoval.end(), lecture) == m_changedByRemoval.end())
            m_changedByRemoval.push_back(lecture);
        m_context->yield();
    }
}

// Reads from the files, so the removals must have been saved first, or the votes would come back.
void Sessions::reloadAfterRemoval()
{
    std::vector<const Lecture *> changed;
    changed.swap(m_changedByRemoval);
    QStringList ids;
    for (const std::unique_ptr<Lecture> &lecture : mLectures) {
        // Walking mLectures keeps the IDs in list order, and the noted pointers are only compared,
        // not followed.
        if (std::find(changed.begin(), changed.end(), lecture.get()) != changed.end())
            ids.append(lecture->lectureID());
    }
    if (ids.isEmpty() || loading)
        return;
    LoadGuard guard(*this);
    m_context->progressText(QStringLiteral("Loading..."), QString());
    m_context->progressShow();
    QStringList unreadable;
    QHash<const Lecture *, std::vector<Lecture::ParticipantScore>> scored;
    std::vector<Lecture::ReadResult> read = readScored(ids, scored);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString &id = ids.at(i);
        // Looked up anew for each ID, because erasing a session further down shifts the list and
        // makes earlier iterators invalid.
        const auto at = std::find_if(mLectures.begin(), mLectures.end(),
                                     [&id](const std::unique_ptr<Lecture> &l) { return l->lectureID() == id; });
        std::unique_ptr<Lecture> lecture = takeRead(read[size_t(i)]);
        if (at == mLectures.end())
            continue;
        if (lecture && (lecture->hasData() || lecture->damagedFile())) {
            std::vector<Lecture::ParticipantScore> scores = scored.take(lecture.get());
            if (scores.empty())
                scores = lecture->participantScores();
            // The new record is still needed here, before it moves into the old one's place.
            // Replacing this session's scores, rather than resetting the cache, keeps the figures
            // of the sessions that were not read.
            m_scores.replaceSession(*lecture, scores);
            *at = std::move(lecture);
            continue;
        }
        leaveOut(id, lecture.get(), unreadable);
        m_scores.forgetSession(id);
        mLectures.erase(at);
    }
    QStringList remotes;
    QStringList students;
    // Unlike loadSessions, only some sessions were read here, so the IDs are gathered again from
    // every session in the list.
    startParticipantList(remotes, students);
    finishParticipantList(remotes, students);
    m_context->progressText(QStringLiteral("Validating clicker registrations"), QString());
    guard.finish();
    sayUnreadable(*m_context, unreadable);
    warnDuplicateRemotes();
}

// Cancelling is looked at after a session has been written, so no file is stopped halfway. A
// cancel made during the yield takes effect after the next session: one made after the second is
// seen after the third, and the message then says '3'.
void Sessions::save(bool cancellable)
{
    // Cleared first, so that a cancel left over from earlier work does not stop this run.
    m_context->abortProcess = false;
    if (cancellable && m_context->ui.progressCancellable)
        m_context->ui.progressCancellable();
    m_context->progressShow();
    // A lock another program holds is waited for once for all the files, not once per file.
    const fw::FolderLock::SharedWait wait;
    const int n = int(mLectures.size());
    for (int i = 0; i < n; ++i) {
        m_context->progressValue(QStringLiteral("Saving Session"), i + 1, n);
        mLectures[size_t(i)]->Save();
        if (cancellable && m_context->abortProcess) {
            m_context->msgBox(QStringLiteral("Process aborted.... '") + QString::number(i + 1)
                              + QStringLiteral("' Session(s) updated."));
            break;
        }
        m_context->yield();
    }
    m_context->progressClose();
}

void Sessions::startParticipantList(QStringList &remotes, QStringList &students)
{
    remotes.clear();
    students = m_context->rosterStudentIDs();
    for (const std::unique_ptr<Lecture> &lecture : mLectures)
        addParticipantsOf(*lecture, remotes, students);
}

// Both lists are changed in place: repeats are removed and each is sorted. One set serves both,
// and students go first, so an ID present in both stays only as a student.
void Sessions::finishParticipantList(QStringList &remotes, QStringList &students)
{
    participants.clear();
    // Each ID is kept once without regard to case, a student's before a remote's and the first
    // of a part's before the others (the sort is stable, so the first of them is the one that
    // sorting and then keeping the first would keep): a course of many sessions names each
    // student in every one.
    QSet<fw::CaseBlindText> met;
    met.reserve(students.size() + remotes.size());
    for (QStringList *part : {&students, &remotes}) {
        // The place the next kept entry goes to. For "A1", "a1", "B2" the second is skipped, "B2"
        // moves from place 2 to place 1, and the list is cut to 2 entries.
        qsizetype kept = 0;
        for (qsizetype i = 0; i < part->size(); ++i) {
            const qsizetype before = met.size();
            met.insert(fw::CaseBlindText{part->at(i)});
            // A set that did not grow already held the ID, which tells a repeat with one lookup
            // instead of two.
            if (met.size() == before)
                continue;
            if (kept != i)
                (*part)[kept] = std::move((*part)[i]);
            ++kept;
        }
        part->resize(kept);
    }
    fw::sortCaseBlind(students);
    fw::sortCaseBlind(remotes);
    participants.reserve(students.size() + remotes.size());
    participants.append(students);
    participants.append(remotes);
}

// The pointers do not own the sessions and go stale when a reload, or a session being dropped,
// destroys the records.
std::vector<Lecture *> Sessions::lectures() const
{
    std::vector<Lecture *> list;
    list.reserve(mLectures.size());
    for (const std::unique_ptr<Lecture> &lecture : mLectures)
        list.push_back(lecture.get());
    return list;
}

// Compares addresses without reading through the pointer, so it can also be asked about a record
// that is no longer in the list.
int Sessions::indexOf(const Lecture *lecture) const
{
    for (size_t i = 0; i < mLectures.size(); ++i) {
        if (mLectures[i].get() == lecture)
            return int(i);
    }
    return -1;
}

} // namespace gradebook
