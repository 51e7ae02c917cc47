#include "instructor/scripting/EventScripts.h"

#include "instructor/scripting/ScriptContext.h"

#include "framework/core/Clock.h"
#include "framework/crypto/Digest.h"
#include "framework/io/FileData.h"
#include "framework/xml/PlistUtils.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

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
    if (!m_loggedErrors.contains(resultMessage) && m_loggedErrors.size() < 100) {
        m_loggedErrors.insert(resultMessage);
        const auto &services = m_owner.services();
        if (services.logError)
            services.logError(QStringLiteral("Event script \"%1\": %2").arg(name, resultMessage));
    }
}

// ----------------------------------------------------------------------------- the store

EventScripts::EventScripts(Services services, ScriptContexts &contexts)
    : m_services(std::move(services)), m_contexts(contexts)
{
}

EventScripts::~EventScripts() = default;

fw::FolderItem EventScripts::scriptsFile() const
{
    fw::FolderItem root = m_services.rootFolder ? m_services.rootFolder() : fw::FolderItem();
    if (root.isNull())
        return {};
    if (!root.exists())
        root.createFolder(true);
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

void EventScripts::revertChanges()
{
    m_scriptDict = std::make_shared<fw::Dictionary>();
    fw::FolderItem file = scriptsFile();
    if (!file.isNull() && file.exists()) {
        auto fail = [this](const QString &why) {
            if (m_services.logError)
                m_services.logError(QStringLiteral("Scripts.plist not read: ") + why);
        };
        if (file.length() > maxScriptsFileBytes) {
            fail(QStringLiteral("the file is too large"));
        } else {
            QFile f(file.path());
            QByteArray head = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (head.contains("<!ENTITY")) {
                fail(QStringLiteral("the file declares entities"));
            } else if (!head.toLower().contains("<plist")) {
                fail(QStringLiteral("no property list"));
            } else {
                fw::Variant item;
                auto dict = fw::xml::PlistUtils::readItemFromFile(file, item)
                                ? item.objectAs<fw::Dictionary>()
                                : nullptr;
                // An array reads as a dictionary keyed by numbers; a dict's keys are texts.
                if (dict && dict->count() > 0 && !dict->key(0).isText())
                    dict = nullptr;
                if (dict)
                    m_scriptDict = dict;
                else
                    fail(QStringLiteral("no property list with a dictionary"));
            }
        }
    }
    m_lastModDate = scriptModDate();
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
    }
    return entry;
}

fw::Variant EventScripts::eventProp(const QString &eventName, const QString &key, const fw::Variant &defaultValue)
{
    if (scriptModDate() != m_lastModDate)
        revertChanges();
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

EventScript *EventScripts::makeInstance(const QString &eventName)
{
    if (!eventProp(eventName, QStringLiteral("enabled"), false).toBool())
        return nullptr;
    QString source = eventSource(eventName, true).trimmed();
    if (source.isEmpty())
        return nullptr;
    auto script = std::make_unique<EventScript>(*this, eventName);
    ScriptContext &context = m_contexts.instance(eventName);
    script->setSource(source);
    script->setContext(&context);
    script->onPrint = [&context](const QString &text) { context.DebugLog(1, text); };
    script->pump = m_services.pump;
    // An outside call is reached only by a name the source writes, as the consent question
    // named it: a name built while the script runs reaches nothing outside.
    script->mayCall = [source](const QString &name) { return !isOutsideCall(name) || source.contains(name, Qt::CaseInsensitive); };
    EventScript *raw = script.get();
    m_instances.emplace(eventName.toCaseFolded(), std::move(script));
    // Compiled at its first run, after the teacher has agreed to run the course's scripts.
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
    EventScript *script = cachedInstance(eventName);
    if (!script)
        script = makeInstance(eventName);
    if (!script)
        return nullptr;
    // The running script keeps its own event's values.
    if (!script->isRunning())
        refreshProperties(*script, properties);
    return script;
}

void EventScripts::runOnce(EventScript &script)
{
    script.lastStartTime = fw::ticks();
    script.run();
    script.lastEndTime = fw::ticks();
}

bool EventScripts::TriggeredEvent(const QString &eventName, const QStringList &arguments, std::int32_t minimumInterval)
{
    // The cheap path first: most events of most courses have no script.
    if (!cachedInstance(eventName) && !makeInstance(eventName))
        return false;
    auto properties = pairs(arguments);
    EventScript *script = eventInstance(eventName, properties.get());
    if (!script || !scriptsAllowed())
        return false;
    if (script->isRunning()) {
        // One run per event: a vote waits its turn with its own values; anything else is
        // skipped.
        if (script->name.compare(QLatin1String("vote"), Qt::CaseInsensitive) == 0
            && static_cast<int>(m_voteQueue.size()) < maxQueuedVotes)
            m_voteQueue.push_back(properties ? std::move(properties) : std::make_unique<fw::Dictionary>());
        return false;
    }
    if (minimumInterval > 0
        && fw::ticks() < minimumInterval + std::max(script->lastStartTime, script->lastEndTime))
        return false;
    runOnce(*script);
    if (eventName.compare(QLatin1String("vote"), Qt::CaseInsensitive) == 0) {
        while (!m_voteQueue.empty()) {
            auto next = std::move(m_voteQueue.front());
            m_voteQueue.pop_front();
            refreshProperties(*script, next.get());
            runOnce(*script);
        }
    }
    return true;
}

// ----------------------------------------------------------------------------- consent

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
    // Asked before every run: while the file's date stands, one stat() and no folder lookup.
    double date = scriptModDate();
    if (date != m_digestDate || m_digest.isEmpty()) {
        fw::IoResult<QByteArray> bytes = fw::readBytes(scriptsFile());
        m_digest = fw::crypto::sha256(bytes ? bytes.value() : QByteArray()).toHex();
        m_digestDate = date;
    }
    const QByteArray digest = m_digest;
    if (digest == m_consentDigest)
        return m_consentGiven;
    if (m_asking || !m_services.askConsent)
        return false;
    fw::FolderItem file = scriptsFile();
    QString course = file.parent().path();
    QByteArray line = "\"" + course.toUtf8().replace('"', "\"\"") + "\",\"" + digest + "\"\r\n";
    fw::FolderItem store = m_services.consentFile ? m_services.consentFile() : fw::FolderItem();
    fw::IoResult<QByteArray> kept = fw::readBytes(store);
    if (kept && kept.value().split('\n').contains(line.chopped(1))) {
        m_consentDigest = digest;
        m_consentGiven = true;
        return true;
    }
    // Name what the scripts would do: the events that have a script and the outside calls.
    QStringList events, calls;
    if (!m_scriptDict)
        revertChanges();
    for (qsizetype i = 0; i < m_scriptDict->count(); ++i) {
        QString event = m_scriptDict->key(i).toText();
        if (!eventProp(event, QStringLiteral("enabled"), false).toBool())
            continue;
        QString source = eventSource(event, false);
        if (source.trimmed().isEmpty())
            continue;
        events << event;
        for (const QString &call : outsideCalls(source))
            if (!calls.contains(call))
                calls << call;
    }
    m_asking = true;
    bool given = m_services.askConsent(m_services.courseName ? m_services.courseName() : file.parent().name(),
                                       events, calls);
    m_asking = false;
    m_consentDigest = digest;
    m_consentGiven = given;
    if (given && !store.isNull()) {
        QByteArray all = kept ? kept.value() : QByteArray();
        fw::WriteOptions options;
        options.permissions = 0600;
        options.createParents = true;
        fw::IoStatus saved = fw::writeBytes(store, all + line, options);
        if (!saved.ok() && m_services.logError)
            m_services.logError(QStringLiteral("The scripts consent was not kept: ") + saved.message());
    }
    return given;
}

} // namespace instructor
