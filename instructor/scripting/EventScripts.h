#pragma once
// Event scripts: the teacher's scripts in the course's "Scripts.plist", run when the program
// raises a named event (a session or poll starts or ends, a vote arrives, the program is idle).
//
// The store reads the file into memory and reloads it whenever its modification date
// changes or another course is chosen; it never writes it. Each reading is one read of the
// file's bytes, which give the store, the digest that consent is tied to and, through the
// store, both the consent question and the scripts that run.
//
// Consent: before a course's scripts first run, the teacher is asked once for that content
// (the events with scripts, the outside calls their sources name). A compiled EventScript
// exists only for content the teacher agreed to: a refusal makes none, and a reading that
// gives other content (an edit, another course) drops every one, so an edited file runs only
// after its own question. A script that was dropped while it ran reaches nothing outside for
// the rest of that run.
//
// One run per event at a time: a trigger that comes while the event's script still runs (the
// script lets the event loop turn while it waits) does not enter it again. A "vote" trigger is
// queued with its own values (at most maxQueuedVotes) and run when the current run ends; any
// other event is skipped, and answers false (so an "instructorVote" press is then handled by
// the program). A compile error is shown once; each distinct runtime error is logged once.
#include "framework/core/Dictionary.h"
#include "framework/core/Variant.h"
#include "framework/io/FolderItem.h"
#include "framework/rt/Timer.h"
#include "framework/script/Script.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace instructor {

class EventScripts;
class ScriptContext;
class ScriptContexts;

class EventScript : public fw::script::Script
{
public:
    EventScript(EventScripts &owner, const QString &name);

    bool compileError = false;
    std::int32_t lastEndTime = 0;
    std::int32_t lastStartTime = 0;
    QString name;
    QString resultMessage;
    bool runtimeError = false;

    // The course folder and the digest of the content the instance was made from.
    QString course;
    QByteArray digest;

    bool hadError() const { return compileError || runtimeError; }
    void ScriptError(const QString &message);

protected:
    void Event_CompilerError(int line, int errorNumber, const QString &message) override;
    void Event_RuntimeError(int line, const QString &message) override;

private:
    EventScripts &m_owner;
    QSet<QString> m_loggedErrors;
};

class EventScripts
{
public:
    struct Services {
        // The course folder (App.RootFolder).
        std::function<fw::FolderItem()> rootFolder;
        // The ID of the current session, made when there is none (Voting.CurrentSession(true)).
        std::function<QString()> sessionID;
        // A plain modal message box with one OK button; returns when it is dismissed.
        std::function<void(const QString &text)> showMessage;
        // One line of the "Errors" log.
        std::function<void(const QString &text)> logError;
        // Lets the event loop turn while a script runs for a long time.
        std::function<void()> pump;
        // Tells the teacher something without holding the caller (the program shows it once the
        // event loop is free; a script's event may be raised in the middle of a poll's turn).
        // Empty: showMessage.
        std::function<void(const QString &text)> tell;
        // Shows (true) that a script holds the program's road, once a run has gone on for
        // longer than runningNoticeMs, and takes that away (false) when the run ends.
        std::function<void(bool running)> showScriptRunning;

        // Consent: asked before a course's scripts first run and again for any other content
        // of its "Scripts.plist" (course name, every event with a script once, the outside
        // calls their sources name); true for "Run Scripts". Without askConsent no script
        // runs. A "Run Scripts" is kept in consentFile (per course folder and digest of the
        // file's bytes, mode 0600); a "Don't Run" holds for that content until the program
        // restarts.
        std::function<QString()> courseName;
        std::function<bool(const QString &course, const QStringList &events, const QStringList &calls)> askConsent;
        std::function<fw::FolderItem()> consentFile;
        // Where it is noted, apart from consentFile's disk (the user's runtime folder), that an
        // answer taken back could not be cleared from consentFile: while this file exists,
        // nothing consentFile holds counts as agreed to, and the next "Run Scripts" that is kept
        // replaces it whole. Empty: not noted anywhere.
        std::function<fw::FolderItem()> consentWithdrawn;
    };

    static constexpr int maxQueuedVotes = 10000;
    // How often votes that wait for the end of an abandoned "vote" run look whether it has ended.
    static constexpr int queuedVotesCheckMs = 50;
    // What the teacher is told, once per event, when its script does not run.
    static QString notRunText(const QString &eventName);
    static QString votesNotRunText();
    static constexpr int runningNoticeMs = 500;
    // A scripts file larger than this is not read.
    static constexpr qint64 maxScriptsFileBytes = 8 * 1024 * 1024;

    EventScripts(Services services, ScriptContexts &contexts);
    ~EventScripts();
    EventScripts(const EventScripts &) = delete;
    EventScripts &operator=(const EventScripts &) = delete;

    // ---- the store ----
    fw::FolderItem scriptsFile() const;
    double scriptModDate() const;
    void revertChanges();
    std::shared_ptr<fw::Dictionary> eventDict(const QString &eventName, bool create);
    fw::Variant eventProp(const QString &eventName, const QString &key, const fw::Variant &defaultValue);
    QString eventSource(const QString &eventName, bool withPrefix);
    QString debugPrefix() const { return QString(); }

    // ---- the runner ----
    bool TriggeredEvent(const QString &eventName, std::int32_t minimumInterval);
    bool TriggeredEvent(const QString &eventName, const QStringList &arguments, std::int32_t minimumInterval);
    EventScript *eventInstance(const QString &eventName, const QStringList &arguments);
    EventScript *eventInstance(const QString &eventName, const fw::Dictionary *properties);

    // Whether the course's scripts may run now (asks when this content has not been asked
    // about).
    bool scriptsAllowed();
    // Whether the teacher agreed to the file as it is now; never asks. Checked by every
    // outside call of a running script.
    bool consentHolds();
    // The teacher stops the course's scripts from one of their boxes: every answer given for
    // the course (and for the course of each script running), whatever content it was given
    // for, is forgotten as agreed to, in this run and in consentFile, so any content of the
    // course is asked about again; the content as it is and that of the scripts running are
    // refused for the rest of this run. Other courses' answers stay. When consentFile cannot
    // be rewritten it is removed (every course is asked again); when it cannot be removed
    // either, the file is noted as void (consentWithdrawn, and for this run in memory). The
    // teacher is told what was done.
    void stopScripts();
    // The program is ending (a quit, a termination signal): every run under way ends now, as at
    // its limit, and the votes waiting for the "vote" script are not run; the teacher's consent
    // is kept. With refuseMore no run starts afterwards either (a signal's end is at once; a
    // quit of the teacher's still runs "SessionStop" at the close).
    void endRuns(bool refuseMore);
    bool ending() const { return m_ending; }
    // The outside calls (shell, web, keys, votes) that a source names. A script reaches an
    // outside call only by a name its source writes (in any case), so what the consent
    // question lists is all it can reach.
    static QStringList outsideCalls(const QString &source);
    static bool isOutsideCall(const QString &name);

    // How many "vote" triggers wait for the running "vote" script.
    int queuedVotes() const { return static_cast<int>(m_voteQueue.size()); }

    const Services &services() const { return m_services; }

private:
    friend class EventScript;
    QString coursePath() const;
    // Reloads when the file's date changed or another course was chosen.
    void refresh();
    void dropInstances();
    // The source an event runs (links followed, trimmed), or empty when it runs nothing; from
    // the store as last read, without reloading it.
    QString runnableSource(const QString &eventName) const;
    // The event (case-folded) whose own source an event's chain of links ends at, or "" when it
    // ends at none; followed once per reading of the store.
    QString sourceHolder(const QString &eventName) const;
    struct HeldSource {
        QString source; // trimmed
    };
    const HeldSource &heldSource(const QString &holder) const;
    void forgetSources();
    EventScript *cachedInstance(const QString &eventName);
    EventScript *makeInstance(const QString &eventName, const QString &source);
    bool isCurrent(const EventScript *script);
    void refreshProperties(EventScript &script, const fw::Dictionary *properties);
    void runOnce(EventScript &script);
    // Runs the votes that wait, in order, while the "vote" instance can run them; when its last
    // abandoned run is still ending they wait for its end.
    void runQueuedVotes(EventScript &script);
    // Whether a dropped instance of the event, for the course read, is still running or its
    // abandoned run still ending.
    bool droppedRunGoesOn(const QString &eventName) const;
    // Once per event and course until the event runs again: the log and the teacher are told.
    void tellNotRun(const QString &eventName, const QString &text);
    void sweepDropped();
    // Counts a trigger under way; the outermost one's end sweeps the dropped instances.
    struct TriggerDepth {
        EventScripts &owner;
        explicit TriggerDepth(EventScripts &o) : owner(o) { ++owner.m_triggerDepth; }
        ~TriggerDepth()
        {
            if (--owner.m_triggerDepth == 0)
                owner.sweepDropped();
        }
        TriggerDepth(const TriggerDepth &) = delete;
        TriggerDepth &operator=(const TriggerDepth &) = delete;
    };
    static std::unique_ptr<fw::Dictionary> pairs(const QStringList &arguments);
    static QByteArray consentKey(const QString &course, const QByteArray &digest) { return course.toUtf8() + '\n' + digest; }
    QByteArray consentKey() const { return consentKey(m_loadedCourse, m_digest); }
    // The course folder a key was made for (a digest holds no line break).
    static QString keyCourse(const QByteArray &key) { return QString::fromUtf8(key.left(key.lastIndexOf('\n'))); }
    // The line of the consent file that keeps an agreement to the content of a course.
    static QByteArray consentLine(const QString &course, const QByteArray &digest)
    {
        return "\"" + QByteArray(course.toUtf8()).replace('"', "\"\"") + "\",\"" + digest + "\"\r\n";
    }
    QByteArray consentLine() const { return consentLine(m_loadedCourse, m_digest); }
    // Whether what consentFile holds counts for nothing (an answer taken back is still in it).
    bool consentFileVoid() const;
    // consentFile no longer holds any answer taken back: what it holds counts again.
    void consentFileCleared();
    // Takes every agreement kept for these course folders out of consentFile for good, and
    // tells how.
    void forgetConsent(const QStringList &courses);
    // The teacher is told (once the event loop is free), and the log has it.
    void tellTeacher(const QString &text);

    Services m_services;
    ScriptContexts &m_contexts;
    // The store as last read: what it was read from, the digest of its bytes and their date.
    std::shared_ptr<fw::Dictionary> m_scriptDict;
    double m_lastModDate = 0;
    QString m_loadedCourse;
    QByteArray m_digest;
    // Event name (case-folded) -> its instance, for the content read, which the teacher agreed
    // to.
    std::map<QString, std::unique_ptr<EventScript>> m_instances;
    // Instances dropped while they ran; freed once no run of theirs is on the stack.
    std::vector<std::unique_ptr<EventScript>> m_dropped;
    int m_triggerDepth = 0;
    // The outermost run's notice that a script is running (armed at its start).
    int m_runDepth = 0;
    bool m_runningShown = false;
    fw::Timer m_runningNotice;
    std::deque<std::unique_ptr<fw::Dictionary>> m_voteQueue;
    // Answers of this run, by course folder and digest.
    QSet<QByteArray> m_agreed;
    QSet<QByteArray> m_refused;
    // An answer taken back could be neither taken out of consentFile nor the file removed.
    bool m_consentVoid = false;
    bool m_asking = false;
    // endRuns: the runs under way were ended for the program's end; refused: none starts now.
    bool m_runsEnded = false;
    bool m_ending = false;
    // Events (course and name) whose not running the teacher has been told of.
    QSet<QString> m_toldNotRun;
    fw::Timer m_queuedVotesCheck;
    // What the store as read gives each event: the holder of its source, and each holder's
    // source (events linked to one source share its text).
    mutable QHash<QString, QString> m_holders;
    mutable QHash<QString, HeldSource> m_sources;
    mutable QString m_statRoot;
    mutable QByteArray m_statPath;
    mutable std::int32_t m_lastLookup = 0;
};

} // namespace instructor
