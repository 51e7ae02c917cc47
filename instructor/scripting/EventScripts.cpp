#include "instructor/scripting/EventScripts.h"

#include "instructor/scripting/ScriptContext.h"

#include "framework/core/Clock.h"
#include "framework/core/Text.h"
#include "framework/crypto/Digest.h"
#include "framework/io/FileData.h"
#include "framework/xml/PlistUtils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace instructor {

// ------------------------------------------------------------------------------ EventScript

namespace {

// An error's text as it is kept and logged: a script can make its errors as long as it likes,
// and each distinct one is kept for the program's run.
QString keptErrorText(const QString &message)
{
    constexpr qsizetype longest = 500;
    return message.size() <= longest ? message : message.left(longest) + QStringLiteral("...");
}

} // namespace

EventScript::EventScript(EventScripts &owner, const QString &eventName)
    : name(eventName), m_owner(owner)
{
}

void EventScript::ScriptError(const QString &message)
{
    runtimeError = true;
    resultMessage = keptErrorText(message);
}

void EventScript::Event_CompilerError(int line, int errorNumber, const QString &message)
{
    compileError = true;
    resultMessage = QStringLiteral("Compile error %1 on line %2 message : %3").arg(errorNumber).arg(line).arg(keptErrorText(message));
    const auto &services = m_owner.services();
    if (services.showMessage)
        services.showMessage(name + QStringLiteral("compile error\n\n") + resultMessage
                             + QStringLiteral("\n\nThis application may not function as expected quit"));
}

void EventScript::Event_RuntimeError(int line, const QString &message)
{
    runtimeError = true;
    resultMessage = QStringLiteral("Runtime error on line %1 exception message : %2").arg(line).arg(keptErrorText(message));
    // Each distinct error once, so that a script failing at every vote does not flood the log.
    // The log is enough: the error is the script's own and ends only its run; the program
    // loses nothing and leaves nothing of its own undone.
    if (!m_loggedErrors.contains(resultMessage) && m_loggedErrors.size() < 100) {
        m_loggedErrors.insert(resultMessage);
        const auto &services = m_owner.services();
        if (services.logError)
            services.logError(QStringLiteral("Event script \"%1\": %2").arg(name, resultMessage));
    }
}

// ----------------------------------------------------------------------------- the store

EventScripts::EventScripts(Services services, ScriptContexts &contexts)
    : m_services(std::move(services)), m_contexts(contexts), m_runningNotice(fw::Timer::Mode::Off, runningNoticeMs),
      m_queuedVotesCheck(fw::Timer::Mode::Off, queuedVotesCheckMs)
{
    m_queuedVotesCheck.setAction([this] {
        EventScript *script = cachedInstance(QStringLiteral("vote"));
        if (m_voteQueue.empty() || !script || m_runsEnded) {
            m_queuedVotesCheck.setMode(fw::Timer::Mode::Off);
            return;
        }
        if (script->isRunning() || script->abandonedRunEnding())
            return;
        m_queuedVotesCheck.setMode(fw::Timer::Mode::Off);
        const TriggerDepth depth(*this);
        runQueuedVotes(*script);
    });
    m_runningNotice.setAction([this] {
        if (m_runDepth > 0 && !m_runningShown && m_services.showScriptRunning) {
            m_runningShown = true;
            m_services.showScriptRunning(true);
        }
    });
}

EventScripts::~EventScripts() = default;

fw::FolderItem EventScripts::scriptsFile() const
{
    fw::FolderItem root = m_services.rootFolder ? m_services.rootFolder() : fw::FolderItem();
    if (root.isNull())
        return {};
    // Nothing is told when the folder cannot be made: no scripts file is there to run, and
    // nothing is written into it here.
    if (!root.exists())
        (void)root.createFolder(true);
    return root.child(QStringLiteral("Scripts.plist"));
}

double EventScripts::scriptModDate() const
{
    // Asked at every read of a value, so the path is kept while the course folder stays the
    // same and the file is found; one stat() per question.
    fw::FolderItem root = m_services.rootFolder ? m_services.rootFolder() : fw::FolderItem();
    // A missing file is looked for (a scan of the course folder, the name being case-blind)
    // at most once a second.
    if (root.path() != m_statRoot || m_statPath.isEmpty()) {
        const std::int32_t now = fw::ticks();
        if (root.path() == m_statRoot && m_statPath.isEmpty() && now - m_lastLookup >= 0 && now - m_lastLookup < 60)
            return 0;
        fw::FolderItem file = scriptsFile();
        m_statRoot = root.path();
        m_lastLookup = now;
        m_statPath = file.isNull() || !file.exists() ? QByteArray() : QFile::encodeName(file.path());
        if (m_statPath.isEmpty())
            return 0;
    }
    struct stat st;
    if (::stat(m_statPath.constData(), &st) != 0) {
        m_statPath.clear();
        return 0;
    }
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

namespace {

struct ScriptsFileBytes {
    bool found = false; // something of that name exists
    QString problem;    // why it was not read, when it was found
    QByteArray bytes;
    double date = 0;
};

// The file's bytes and date from one open: never blocks (a FIFO of that name is refused, not
// waited on), and reads only a plain file of at most the largest size.
ScriptsFileBytes readScriptsFile(const fw::FolderItem &file)
{
    ScriptsFileBytes result;
    if (file.isNull())
        return result;
    const QByteArray path = QFile::encodeName(file.path());
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return result;
    result.found = true;
    result.date = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.problem = QStringLiteral("the file cannot be opened");
        return result;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.problem = QStringLiteral("not a plain file");
    } else if (st.st_size > EventScripts::maxScriptsFileBytes) {
        result.problem = QStringLiteral("the file is too large");
    } else {
        result.date = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
        result.bytes.resize(static_cast<qsizetype>(st.st_size));
        qsizetype done = 0;
        // A file that grows while it is read is cut at the size it had; the next date check
        // reads it again.
        while (done < result.bytes.size()) {
            const ssize_t n = ::read(fd, result.bytes.data() + done, static_cast<size_t>(result.bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        result.bytes.truncate(done);
    }
    ::close(fd);
    return result;
}

} // namespace

QString EventScripts::coursePath() const
{
    fw::FolderItem root = m_services.rootFolder ? m_services.rootFolder() : fw::FolderItem();
    return root.path();
}

void EventScripts::revertChanges()
{
    // One read of the bytes gives the store and the digest that consent is tied to.
    const QString course = coursePath();
    const ScriptsFileBytes file = readScriptsFile(scriptsFile());
    // The log is enough: a file that is not read is left as the teacher wrote it, nothing is
    // written or lost, and what it holds runs nothing (nor is asked about) until it reads.
    auto fail = [this](const QString &why) {
        if (m_services.logError)
            m_services.logError(QStringLiteral("Scripts.plist not read: ") + why);
    };
    auto dict = std::make_shared<fw::Dictionary>();
    if (!file.problem.isEmpty()) {
        fail(file.problem);
    } else if (file.found) {
        if (file.bytes.contains("<!ENTITY")) {
            fail(QStringLiteral("the file declares entities"));
        } else if (!file.bytes.toLower().contains("<plist")) {
            fail(QStringLiteral("no property list"));
        } else {
            fw::Variant item = fw::xml::PlistUtils::itemForPListString(QString::fromUtf8(file.bytes));
            auto read = item.objectAs<fw::Dictionary>();
            // An array reads as a dictionary keyed by numbers; a dict's keys are texts.
            if (read && read->count() > 0 && !read->key(0).isText())
                read = nullptr;
            if (read)
                dict = read;
            else
                fail(QStringLiteral("no property list with a dictionary"));
        }
    }
    // What was not read runs nothing; its digest stands for that.
    const QByteArray digest = dict->count() > 0 ? fw::crypto::sha256(file.bytes).toHex() : QByteArray("none");
    if (course != m_loadedCourse || digest != m_digest)
        dropInstances();
    // The course's scripts end with it; the contexts they asked for go once none is left.
    if (course != m_loadedCourse && !m_loadedCourse.isEmpty())
        m_contexts.courseEnded();
    m_scriptDict = dict;
    forgetSources();
    m_loadedCourse = course;
    m_digest = digest;
    m_lastModDate = file.found ? file.date : 0;
}

void EventScripts::refresh()
{
    if (!m_scriptDict || coursePath() != m_loadedCourse || scriptModDate() != m_lastModDate)
        revertChanges();
}

std::shared_ptr<fw::Dictionary> EventScripts::eventDict(const QString &eventName, bool create)
{
    if (eventName.isEmpty())
        return nullptr;
    if (!m_scriptDict)
        revertChanges();
    auto entry = m_scriptDict->value(eventName).objectAs<fw::Dictionary>();
    if (!entry && create) {
        entry = std::make_shared<fw::Dictionary>();
        entry->setValue(QStringLiteral("name"), eventName);
        entry->setValue(QStringLiteral("source"), QString());
        entry->setValue(QStringLiteral("enabled"), false);
        m_scriptDict->setValue(eventName, fw::Variant(std::static_pointer_cast<fw::Object>(entry)));
        forgetSources();
    }
    return entry;
}

fw::Variant EventScripts::eventProp(const QString &eventName, const QString &key, const fw::Variant &defaultValue)
{
    refresh();
    auto entry = eventDict(eventName, true);
    if (!entry)
        return defaultValue;
    return entry->value(key, defaultValue);
}

QString EventScripts::eventSource(const QString &eventName, bool withPrefix)
{
    QString prefix = withPrefix ? debugPrefix() : QString();
    // Follows the links; a link back to an event already on the chain ends it with no source.
    QSet<QString> seen;
    QString current = eventName;
    for (;;) {
        seen.insert(current.toCaseFolded());
        QString linked = eventProp(current, QStringLiteral("LinkedTo"), QString()).toText();
        if (linked.isEmpty())
            return prefix + eventProp(current, QStringLiteral("Source"), QString()).toText();
        if (seen.contains(linked.toCaseFolded()))
            return prefix;
        current = linked;
    }
}

namespace {

struct OutsideKind {
    const char *label;
    const char *names[3]; // unused places are null
};

const OutsideKind outsideKinds[] = {
    {"shell commands", {"ExecuteCommand", "QueueCommand", "qShell"}},
    {"web requests", {"HTTPRequest"}},
    {"key presses", {"KeyPress", "KeyRelease", "KeyTap"}},
    {"votes and remote commands", {"ProcessVote", "ProcessInstructorVote"}},
};

} // namespace

// ----------------------------------------------------------------------------- the runner

std::unique_ptr<fw::Dictionary> EventScripts::pairs(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return nullptr;
    auto dict = std::make_unique<fw::Dictionary>();
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2)
        dict->setValue(arguments[i], arguments[i + 1]);
    return dict;
}

bool EventScripts::TriggeredEvent(const QString &eventName, std::int32_t minimumInterval)
{
    return TriggeredEvent(eventName, QStringList{QString()}, minimumInterval);
}

EventScript *EventScripts::cachedInstance(const QString &eventName)
{
    auto it = m_instances.find(eventName.toCaseFolded());
    return it == m_instances.end() ? nullptr : it->second.get();
}

bool EventScripts::isCurrent(const EventScript *script)
{
    return script && cachedInstance(script->name) == script;
}

void EventScripts::dropInstances()
{
    for (auto &[name, script] : m_instances)
        m_dropped.push_back(std::move(script));
    m_instances.clear();
    // Votes that waited for the script of content that is gone do not run it.
    if (!m_voteQueue.empty() && !m_runsEnded)
        tellNotRun(QStringLiteral("vote"), votesNotRunText());
    m_voteQueue.clear();
}

QString EventScripts::notRunText(const QString &eventName)
{
    return QStringLiteral("The \"%1\" script did not run: its last run has not ended yet.")
        .arg(eventName);
}

QString EventScripts::votesNotRunText()
{
    return QStringLiteral("Some votes did not run the \"vote\" script: the course's scripts were stopped or "
                          "changed, or too many votes waited for its last run to end.");
}

void EventScripts::tellNotRun(const QString &eventName, const QString &text)
{
    const QString key = m_loadedCourse + QLatin1Char('\n') + eventName.toCaseFolded();
    if (m_toldNotRun.contains(key))
        return;
    m_toldNotRun.insert(key);
    tellTeacher(text);
}

void EventScripts::tellTeacher(const QString &text)
{
    if (m_services.logError)
        m_services.logError(text);
    if (m_services.tell)
        m_services.tell(text);
    else if (m_services.showMessage)
        m_services.showMessage(text);
}

bool EventScripts::droppedRunGoesOn(const QString &eventName) const
{
    // Only the course's own event: another course's scripts are other content.
    return std::any_of(m_dropped.begin(), m_dropped.end(), [&](const std::unique_ptr<EventScript> &dropped) {
        return (dropped->isRunning() || dropped->abandonedRunEnding()) && dropped->course == m_loadedCourse
               && dropped->name.compare(eventName, Qt::CaseInsensitive) == 0;
    });
}

void EventScripts::sweepDropped()
{
    // A dropped instance whose abandoned run is still ending on its thread is kept (it holds
    // no context of the course, only the knowledge of that run) so that its event does not
    // start a second one meanwhile, however often the course is opened again.
    std::erase_if(m_dropped, [](const std::unique_ptr<EventScript> &script) {
        return !script->isRunning() && !script->abandonedRunEnding();
    });
    if (std::none_of(m_dropped.begin(), m_dropped.end(), [](const auto &script) { return script->isRunning(); }))
        m_contexts.releaseEndedCourse();
}

QString EventScripts::sourceHolder(const QString &eventName) const
{
    // Each event's chain of links is followed once for the store as read: every event met on
    // the way takes the chain's outcome, the entry whose own source ends it, or none when the
    // chain ends at an event without an entry or comes back to an event already on it.
    QString current = eventName.toCaseFolded();
    std::vector<QString> path;
    QSet<QString> onPath;
    QString holder;
    for (;;) {
        if (const auto known = m_holders.constFind(current); known != m_holders.cend()) {
            holder = *known;
            break;
        }
        if (onPath.contains(current))
            break; // a link back to an event already on the chain: no source
        onPath.insert(current);
        path.push_back(current);
        const auto entry = m_scriptDict->value(current).objectAs<fw::Dictionary>();
        const QString linked = entry ? entry->value(QStringLiteral("LinkedTo"), QString()).toText() : QString();
        if (linked.isEmpty()) {
            if (entry)
                holder = current;
            break;
        }
        current = linked.toCaseFolded();
    }
    for (const QString &name : path)
        m_holders.insert(name, holder);
    return holder;
}

const EventScripts::HeldSource &EventScripts::heldSource(const QString &holder) const
{
    auto found = m_sources.find(holder);
    if (found == m_sources.end()) {
        HeldSource held;
        const auto entry = holder.isEmpty() ? nullptr : m_scriptDict->value(holder).objectAs<fw::Dictionary>();
        held.source = (debugPrefix() + (entry ? entry->value(QStringLiteral("Source"), QString()).toText() : QString())).trimmed();
        found = m_sources.insert(holder, held);
    }
    return *found;
}

void EventScripts::forgetSources()
{
    m_holders.clear();
    m_sources.clear();
}

QString EventScripts::runnableSource(const QString &eventName) const
{
    if (!m_scriptDict || eventName.isEmpty())
        return {};
    auto entry = m_scriptDict->value(eventName).objectAs<fw::Dictionary>();
    if (!entry || !entry->value(QStringLiteral("enabled"), false).toBool())
        return {};
    // Links are followed as eventSource does; each distinct source is kept once, trimmed.
    return heldSource(sourceHolder(eventName)).source;
}

EventScript *EventScripts::makeInstance(const QString &eventName, const QString &source)
{
    auto script = std::make_unique<EventScript>(*this, eventName);
    script->course = m_loadedCourse;
    script->digest = m_digest;
    ScriptContext &context = m_contexts.instance(eventName);
    script->setSource(source);
    script->setContext(&context);
    // print may be the environment's first use: what the engine holds is counted with it.
    script->onPrint = [&context, raw = script.get()](const QString &text) {
        instructor::ScriptMemory &memory = context.tables().memory();
        const std::size_t was = memory.engineInUse;
        memory.engineInUse = std::max(was, raw->memoryInUse());
        context.DebugLog(1, text);
        memory.engineInUse = was;
    };
    script->pump = m_services.pump;
    // What scripts keep in tables and properties leaves the engine that much less room.
    script->heldOutside = m_contexts.memory.heldCount();
    EventScript *raw = script.get();
    // An outside call is reached only by a name the source writes, as the consent question
    // named it (a name built while the script runs reaches nothing outside), and only while
    // this instance is the one for the content the teacher agreed to.
    // The source is looked through once for the names it writes.
    QSet<QString> written;
    for (const OutsideKind &kind : outsideKinds)
        for (const char *outside : kind.names)
            if (outside && source.contains(QLatin1String(outside), Qt::CaseInsensitive))
                written.insert(QString::fromLatin1(outside).toCaseFolded());
    script->mayCall = [this, raw, written](const QString &name) {
        if (!isOutsideCall(name))
            return true;
        return written.contains(name.toCaseFolded()) && consentHolds() && isCurrent(raw);
    };
    m_instances.emplace(eventName.toCaseFolded(), std::move(script));
    // Compiled at its first run.
    return raw;
}

void EventScripts::refreshProperties(EventScript &script, const fw::Dictionary *properties)
{
    ScriptContext &context = m_contexts.instance(script.name);
    context.setProps(properties);
    context.scriptProps.setValue(QStringLiteral("sessionID"), m_services.sessionID ? m_services.sessionID() : QString());
    context.scriptProps.setValue(QStringLiteral("scriptName"), script.name);
}

EventScript *EventScripts::eventInstance(const QString &eventName, const QStringList &arguments)
{
    auto properties = pairs(arguments);
    return eventInstance(eventName, properties.get());
}

EventScript *EventScripts::eventInstance(const QString &eventName, const fw::Dictionary *properties)
{
    // While the teacher is being asked, nothing runs and the store stays as the question shows it.
    if (m_asking || m_ending)
        return nullptr;
    refresh();
    EventScript *script = cachedInstance(eventName);
    if (!script) {
        const QString source = runnableSource(eventName);
        if (source.isEmpty())
            return nullptr;
        // A dropped run of this course's event that is still going, or still ending after it was
        // abandoned, is not joined by a second one.
        if (droppedRunGoesOn(eventName))
            return nullptr;
        const QByteArray key = consentKey();
        if (!scriptsAllowed() || consentKey() != key)
            return nullptr;
        script = makeInstance(eventName, source);
    }
    // The running script keeps its own event's values.
    if (!script->isRunning())
        refreshProperties(*script, properties);
    return script;
}

void EventScripts::runOnce(EventScript &script)
{
    // A run that holds its event's road for longer than a moment says so (runs inside it
    // count as its own).
    struct Notice {
        EventScripts &owner;
        explicit Notice(EventScripts &o) : owner(o)
        {
            if (owner.m_runDepth++ == 0 && owner.m_services.showScriptRunning) {
                owner.m_runningNotice.setMode(fw::Timer::Mode::Single);
                owner.m_runningNotice.setEnabled(true);
                owner.m_runningNotice.reset();
            }
        }
        ~Notice()
        {
            if (--owner.m_runDepth > 0)
                return;
            owner.m_runningNotice.setMode(fw::Timer::Mode::Off);
            if (std::exchange(owner.m_runningShown, false) && owner.m_services.showScriptRunning)
                owner.m_services.showScriptRunning(false);
        }
    } notice(*this);
    m_toldNotRun.remove(script.course + QLatin1Char('\n') + script.name.toCaseFolded());
    script.lastStartTime = fw::ticks();
    script.run();
    script.lastEndTime = fw::ticks();
}

bool EventScripts::TriggeredEvent(const QString &eventName, const QStringList &arguments, std::int32_t minimumInterval)
{
    const TriggerDepth depth(*this);
    // The cheap path first: most events of most courses have no script.
    if (!cachedInstance(eventName) && !m_asking) {
        refresh();
        if (runnableSource(eventName).isEmpty())
            return false;
    }
    auto properties = pairs(arguments);
    EventScript *script = eventInstance(eventName, properties.get());
    if (!script) {
        if (!m_asking && !m_ending && droppedRunGoesOn(eventName))
            tellNotRun(eventName, notRunText(eventName));
        return false;
    }
    const bool vote = script->name.compare(QLatin1String("vote"), Qt::CaseInsensitive) == 0;
    // One run per event: a vote waits its turn with its own values (also behind the votes that
    // wait for the end of an abandoned run); anything else is skipped.
    if (script->isRunning() || (vote && (script->abandonedRunEnding() || !m_voteQueue.empty()))) {
        if (!vote)
            return false;
        if (static_cast<int>(m_voteQueue.size()) < maxQueuedVotes)
            m_voteQueue.push_back(properties ? std::move(properties) : std::make_unique<fw::Dictionary>());
        else
            tellNotRun(eventName, votesNotRunText());
        if (!script->isRunning())
            runQueuedVotes(*script);
        return false;
    }
    // A run of the instance that was abandoned at its end and is still ending on its thread: this
    // one does not run, and does not read as run.
    if (script->abandonedRunEnding()) {
        const QString text = notRunText(script->name);
        script->ScriptError(text);
        tellNotRun(script->name, text);
        return false;
    }
    if (minimumInterval > 0
        && fw::ticks() < minimumInterval + std::max(script->lastStartTime, script->lastEndTime))
        return false;
    runOnce(*script);
    if (vote)
        runQueuedVotes(*script);
    return true;
}

void EventScripts::runQueuedVotes(EventScript &script)
{
    // The votes that waited run on the same content only, in the order they came.
    while (!m_voteQueue.empty() && isCurrent(&script) && !m_runsEnded) {
        if (script.isRunning())
            return; // a run further out takes them
        if (script.abandonedRunEnding()) {
            // They run once its last run has ended on its thread.
            if (!m_queuedVotesCheck.isRunning()) {
                m_queuedVotesCheck.setMode(fw::Timer::Mode::Multiple);
                m_queuedVotesCheck.setEnabled(true);
            }
            return;
        }
        auto next = std::move(m_voteQueue.front());
        m_voteQueue.pop_front();
        refreshProperties(script, next.get());
        runOnce(script);
    }
}

// ----------------------------------------------------------------------------- consent

namespace {

// Whether a course folder is one of these, its path matched without regard to case as the
// framework matches names: a folder that changed only the case of its name is the same course.
bool sameCourse(const QString &course, const QStringList &courses)
{
    return std::any_of(courses.begin(), courses.end(), [&](const QString &c) { return fw::equals(c, course); });
}

// What the consent file holds without the answers kept for these courses. A record is what
// consentLine writes: the course folder in quotes (a quote in it doubled, a line break kept), a
// comma, the digest in quotes and CR LF. Anything else is kept as it is, up to its line's end.
QByteArray withoutCourses(const QByteArray &kept, const QStringList &courses)
{
    QByteArray rest;
    rest.reserve(kept.size());
    const qsizetype n = kept.size();
    qsizetype at = 0;
    while (at < n) {
        qsizetype end = -1;
        QByteArray course;
        if (kept[at] == '"') {
            qsizetype i = at + 1;
            while (i < n && !(kept[i] == '"' && (i + 1 == n || kept[i + 1] != '"'))) {
                course += kept[i];
                i += kept[i] == '"' ? 2 : 1;
            }
            if (kept.sliced(i).startsWith("\",\"")) {
                const qsizetype close = kept.indexOf('"', i + 3);
                const QByteArray digest = close < 0 ? QByteArray() : kept.sliced(i + 3, close - i - 3);
                if (close >= 0 && !digest.contains('\n') && !digest.contains('\r')
                    && kept.sliced(close + 1).startsWith("\r\n"))
                    end = close + 3;
            }
        }
        if (end < 0) {
            const qsizetype eol = kept.indexOf('\n', at);
            end = eol < 0 ? n : eol + 1;
            rest += kept.sliced(at, end - at);
        } else if (!sameCourse(QString::fromUtf8(course), courses)) {
            rest += kept.sliced(at, end - at);
        }
        at = end;
    }
    return rest;
}

} // namespace


QStringList EventScripts::outsideCalls(const QString &source)
{
    QStringList calls;
    for (const OutsideKind &kind : outsideKinds) {
        for (const char *name : kind.names) {
            if (name && source.contains(QLatin1String(name), Qt::CaseInsensitive)) {
                calls << QLatin1String(kind.label);
                break;
            }
        }
    }
    return calls;
}

bool EventScripts::isOutsideCall(const QString &name)
{
    for (const OutsideKind &kind : outsideKinds)
        for (const char *outside : kind.names)
            if (outside && name.compare(QLatin1String(outside), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

bool EventScripts::scriptsAllowed()
{
    if (m_asking)
        return false;
    refresh();
    const QByteArray key = consentKey();
    if (m_agreed.contains(key))
        return true;
    if (m_refused.contains(key) || !m_services.askConsent)
        return false;
    const QString course = m_loadedCourse;
    const QByteArray line = consentLine();
    fw::FolderItem store = m_services.consentFile ? m_services.consentFile() : fw::FolderItem();
    // A file that still holds an answer taken back keeps nothing the teacher can rely on.
    const bool storeVoid = consentFileVoid();
    fw::IoResult<QByteArray> kept = storeVoid ? fw::IoResult<QByteArray>(QByteArray()) : fw::readBytes(store);
    if (kept && kept.value().split('\n').contains(line.chopped(1))) {
        m_agreed.insert(key);
        return true;
    }
    // The question names what this content would do: every event that runs a script, once,
    // and the outside calls their sources name.
    // Each chain of links is followed once and each distinct source looked through once.
    QStringList events, calls;
    QSet<QString> listed, looked;
    for (qsizetype i = 0; i < m_scriptDict->count(); ++i) {
        const QString event = m_scriptDict->key(i).toText();
        const QString folded = event.toCaseFolded();
        if (listed.contains(folded) || runnableSource(event).isEmpty())
            continue;
        listed.insert(folded);
        events << event;
        const QString holder = sourceHolder(event);
        if (looked.contains(holder))
            continue;
        looked.insert(holder);
        for (const QString &call : outsideCalls(heldSource(holder).source))
            if (!calls.contains(call))
                calls << call;
    }
    m_asking = true;
    const bool given = m_services.askConsent(
        m_services.courseName ? m_services.courseName() : QFileInfo(course).fileName(), events, calls);
    m_asking = false;
    (given ? m_agreed : m_refused).insert(key);
    if (given && !store.isNull()) {
        // A file that could not be read is replaced: every other course is then asked again.
        QByteArray all = kept ? kept.value() : QByteArray();
        fw::WriteOptions options;
        options.permissions = 0600;
        options.createParents = true;
        fw::IoStatus saved = fw::writeBytes(store, all + line, options);
        if (!saved.ok())
            tellTeacher(QStringLiteral("Your \"Run Scripts\" for the course's scripts could not be kept: %1\n\n"
                                       "The scripts run now; the next start asks again.")
                            .arg(saved.message()));
        else if (storeVoid)
            consentFileCleared(); // the file holds this answer only
    }
    // The answer holds for the content asked about; anything read meanwhile is asked about
    // at its own turn.
    refresh();
    return given && consentKey() == key;
}

bool EventScripts::consentHolds()
{
    if (m_asking)
        return false;
    refresh();
    return m_agreed.contains(consentKey());
}

void EventScripts::endRuns(bool refuseMore)
{
    const QString ended = QStringLiteral("the program is ending");
    for (auto &[name, script] : m_instances)
        if (script->isRunning())
            script->stop(ended);
    for (const auto &script : m_dropped)
        if (script->isRunning())
            script->stop(ended);
    m_voteQueue.clear();
    m_runsEnded = true;
    m_ending = m_ending || refuseMore;
}

bool EventScripts::consentFileVoid() const
{
    if (m_consentVoid)
        return true;
    const fw::FolderItem noted = m_services.consentWithdrawn ? m_services.consentWithdrawn() : fw::FolderItem();
    return !noted.isNull() && noted.exists();
}

void EventScripts::consentFileCleared()
{
    m_consentVoid = false;
    const fw::FolderItem noted = m_services.consentWithdrawn ? m_services.consentWithdrawn() : fw::FolderItem();
    if (noted.isNull() || !noted.exists())
        return;
    // The log is enough: a note left behind only has every course asked again.
    if (fw::IoStatus removed = noted.remove(); !removed.ok() && m_services.logError)
        m_services.logError(QStringLiteral("The scripts consent note was not removed: ") + removed.message());
}

void EventScripts::forgetConsent(const QStringList &courses)
{
    const fw::FolderItem store = m_services.consentFile ? m_services.consentFile() : fw::FolderItem();
    if (store.isNull())
        return;
    fw::IoResult<QByteArray> kept = fw::readBytes(store);
    if (!kept && kept.status().code() == ENOENT)
        return; // nothing was kept
    QString notRewritten;
    if (kept) {
        const QByteArray rest = withoutCourses(kept.value(), courses);
        if (rest.size() == kept.value().size())
            return; // none of these courses' answers was kept
        fw::WriteOptions options;
        options.permissions = 0600;
        const fw::IoStatus saved = fw::writeBytes(store, rest, options);
        if (saved.ok())
            return;
        notRewritten = saved.message();
    } else {
        // A file that cannot be read may still hold the answer for the next start.
        notRewritten = kept.status().message();
    }
    // A removal needs no room on the disk; every course is asked again at the next start.
    const fw::IoStatus removed = store.remove();
    if (removed.ok() || removed.code() == ENOENT) {
        consentFileCleared();
        tellTeacher(QStringLiteral("The course's scripts are stopped. Your consent could not be taken out of "
                                   "\"%1\" (%2), so that file was removed: the next start asks again about "
                                   "the scripts of every course.")
                        .arg(store.name(), notRewritten));
        return;
    }
    // Nothing that file holds is trusted from now on, in this run and, through the note kept on
    // another disk, at the next start.
    m_consentVoid = true;
    const fw::FolderItem noted = m_services.consentWithdrawn ? m_services.consentWithdrawn() : fw::FolderItem();
    fw::WriteOptions options;
    options.permissions = 0600;
    options.createParents = true;
    const fw::IoStatus note = noted.isNull() ? fw::IoStatus::failure(-1, QStringLiteral("nowhere to note it"))
                                             : fw::writeBytes(noted, QByteArray(), options);
    const QString cause = QStringLiteral("Your consent could not be taken out of \"%1\" (%2), nor could that file "
                                         "be removed (%3).")
                              .arg(store.path(), notRewritten, removed.message());
    if (note.ok())
        tellTeacher(QStringLiteral("The course's scripts are stopped. ") + cause
                    + QStringLiteral("\n\nFor now every start asks again about the scripts of every course; remove "
                                     "that file yourself so that this holds after the computer restarts as well."));
    else
        tellTeacher(QStringLiteral("The course's scripts are stopped for this run only. ") + cause
                    + QStringLiteral(" Noting that elsewhere failed as well (%1).\n\nRemove that file before "
                                     "the program starts again, or the course's scripts will run then without "
                                     "asking.")
                          .arg(note.message()));
}

void EventScripts::stopScripts()
{
    // A running script ends now, whatever it catches.
    const QString stopped = QStringLiteral("the course's scripts were stopped");
    // What is taken back: every answer of the course open and of the course of every script
    // running (a box of one is where the teacher pressed "Stop Scripts", also when the file or
    // the course changed since), whatever content it was given for. The content as it is and
    // that of the scripts running are refused for this run; any other content of those courses
    // (an edit undone, a copy restored) is asked about again at its turn.
    QStringList courses{m_loadedCourse};
    QSet<QByteArray> keys{consentKey()};
    const auto takeBack = [&](const EventScript &script) {
        if (!script.isRunning())
            return;
        keys.insert(consentKey(script.course, script.digest));
        if (!sameCourse(script.course, courses))
            courses << script.course;
    };
    for (auto &[name, script] : m_instances) {
        takeBack(*script);
        script->stop(stopped);
    }
    for (const auto &script : m_dropped) {
        takeBack(*script);
        script->stop(stopped);
    }
    m_agreed.removeIf([&](const QByteArray &key) { return sameCourse(keyCourse(key), courses); });
    for (const QByteArray &key : keys)
        m_refused.insert(key);
    dropInstances();
    forgetConsent(courses);
}

} // namespace instructor
