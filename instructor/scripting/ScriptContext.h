#pragma once
// The context object of event scripts: what a script can call. One ScriptContext per event
// name (ScriptContexts::instance), living as long as the program; its scriptProps hold the
// values of the event being handled and accumulate from run to run.
//
// In a script the methods are globals, found without regard to case, with overloads chosen by
// the number of arguments. Lists come back as Lua sequences.
#include "framework/core/Dictionary.h"
#include "framework/core/Variant.h"
#include "framework/io/FolderItem.h"
#include "framework/script/Script.h"
#include "instructor/scripting/ScriptTables.h"
#include "framework/rt/Shell.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace instructor {

// What the context reaches of the rest of the program. Each may be left empty: the call then
// does nothing (or gives its default).
struct ScriptServices {
    // The course folder (App.RootFolder), whose "Sandbox" holds the scripts' files.
    std::function<fw::FolderItem()> courseFolder;
    // Preferences.PrefsValue / PrefsSetValue of the current course.
    std::function<fw::Variant(const QString &key, const fw::Variant &defaultValue)> settingsValue;
    std::function<void(const QString &key, const fw::Variant &value)> setSettingsValue;
    // A modal message box with one button; returns when dismissed.
    std::function<void(const QString &text)> showMessage;
    // The same box with a second button that stops the course's scripts: true when the teacher
    // chose it. Empty: showMessage is used.
    std::function<bool(const QString &text)> showMessageOrStop;
    // One synthetic keyboard event (character code, virtual key code, key down).
    std::function<void(int charCode, int keyCode, bool keyDown)> postKeyboardEvent;
    // Voting.ProcessVote with the from-script flag, and Voting.ProcessInstructorVote.
    std::function<void(std::int32_t remote, const QString &vote)> processVote;
    std::function<void(std::int32_t code)> processInstructorVote;
    // Whether the teacher let this course's scripts reach outside (keys, votes); checked by
    // every such call. Empty: allowed.
    std::function<bool()> outsideCallsAllowed;
    // A CA file that HTTPRequest trusts besides the system's (the simulators' in trials and
    // tests); empty: the system's store only.
    std::function<QString()> caFile;
    // Appends a whole line (stamped, with its line feed) to the scripts' "debug.log".
    std::function<void(int level, const QString &text)> debugLog;
};

// The long-lived shells of QueueCommand by name (trimmed, case-blind), shared by every script.
using ScriptShells = std::map<QString, std::unique_ptr<fw::rt::LongLivedShell>>;

class ScriptContext : public fw::script::Context
{
public:
    // The tables are shared by every context (none: each context keeps its own).
    explicit ScriptContext(const ScriptServices *services, ScriptTables *tables = nullptr,
                           ScriptShells *shells = nullptr);

    fw::Dictionary scriptProps;

    void setProps(const fw::Dictionary *properties);
    // Sets one property as a script does (nil removes it), counted in the tables' memory:
    // past the limit it throws the script error "not enough memory" and changes nothing.
    void setProp(const QString &key, const fw::Variant &value);
    QString sessionID() const { return prop("sessionID"); }
    QString scriptName() const { return prop("scriptName"); }
    QString votingRemote() const { return prop("votingRemote"); }
    QString receivedVote() const { return prop("receivedVote"); }
    QString questionID() const { return prop("questionID"); }

    fw::Variant settingsValue(const QString &key, const fw::Variant &defaultValue) const;
    void setSettingsValue(const QString &key, const fw::Variant &value);
    QString courseName() const;
    QString instructorRemote() const;
    static QString timestamp();
    void ShowMsg(const QString &text);
    void KeyPress(std::int32_t keyCode);
    void KeyRelease(std::int32_t keyCode);
    void KeyTap(std::int32_t keyCode);
    void ProcessVote(const QString &remoteID, const QString &vote);
    void ProcessInstructorVote(const QString &letter);
    static QString EncodeURLPart(const QString &text);
    // The same of a text's bytes, and its length, known before it is made.
    static QByteArray encodeURLPartBytes(QByteArrayView bytes);
    static std::size_t encodedURLPartLength(QByteArrayView bytes);
    static QString EndOfLine() { return QStringLiteral("\n"); }
    static QStringList splitLines(const QString &text);
    static QStringList splitStr(const QString &text, const QString &separator);
    QString scriptPropsString() const;
    void DebugLog(int level, const QString &text);
    // The environment: the table "Environment"; "@1", "@2", ... in a value take the further
    // arguments, filled in one pass: each "@" with the longest number after it that names an
    // argument ("@10" is the tenth of ten or more, the first and "0" of fewer); what an argument
    // brings in is not filled again.
    fw::Variant env(const QString &name, const QStringList &values = {});
    void setEnv(const QString &name, const fw::Variant &value);
    void saveEnv();
    ScriptTables &tables() { return *m_tables; }
    // What the properties hold, as counted.
    std::size_t propsBytes() const { return m_propsBytes; }
    // The context of another event (the registry's; this one when it has none).
    std::function<ScriptContext *(const QString &eventName)> instanceOf;
    // Shell commands, with the environment's entries as variables (never in the command text).
    // Output longer than maxOutputBytes fails the call with "not enough memory" once the command
    // has ended (never cut).
    int ExecuteCommand(const QString &command, QString &output,
                       qsizetype maxOutputBytes = fw::script::Script::defaultMemoryLimit);
    void QueueCommand(const QString &command, const QString &shellName);
    fw::rt::LongLivedShell &qShell(const QString &shellName);
    // A GET of the address: the page, or a line beginning "Error: ". retries -1: one attempt;
    // more than maxHTTPRetries count as maxHTTPRetries. The attempts and their pauses end with
    // the run that asked for them.
    QByteArray HTTPRequest(const QString &url, int retries = -1);
    // As many pauses of 500 ms as a run's 30 s hold.
    static constexpr int maxHTTPRetries = 60;
    // The address as the debug log shows it: no user name or password, query values masked.
    static QString maskedUrl(const QString &url);
    // The scripts' own files in the Sandbox folder (bytes in and out unchanged). A file is read
    // whole from start: bytes past maxBytes fail the call with "not enough memory", none read.
    QByteArray FileRead(const QString &name, qint64 start = 0,
                        qint64 maxBytes = fw::script::Script::defaultMemoryLimit) const;
    qint64 FileSize(const QString &name) const;
    void FileWrite(const QString &name, const QByteArray &bytes);
    void FileDelete(const QString &name);

private:
    bool outsideAllowed() const
    {
        return m_services && (!m_services->outsideCallsAllowed || m_services->outsideCallsAllowed());
    }
    QString prop(const QString &key) const { return scriptProps.value(key, QString()).toText(); }
    void bind();
    // `scriptProps = t` of a script: the properties become the entries of the Lua table at index.
    void replaceProps(void *luaState, int index);
    fw::FolderItem course() const
    {
        return m_services && m_services->courseFolder ? m_services->courseFolder() : fw::FolderItem();
    }

    const ScriptServices *m_services;
    fw::rt::Environment environmentVariables();
    void requireOutsideCalls(const char *call) const;

    std::unique_ptr<ScriptTables> m_ownTables;
    ScriptTables *m_tables;
    ScriptShells m_ownShells;
    ScriptShells *m_shells;
    std::size_t m_propsBytes = 0; // what the script's properties hold, as counted
};

// The registry of context objects by event name (matched without regard to case).
class ScriptContexts
{
public:
    explicit ScriptContexts(ScriptServices services = {}) : services(std::move(services)) {}
    // The context of an event, kept for the program's life.
    ScriptContext &instance(const QString &eventName);
    // The context a script asks for by name (its `instance` method). One of a name no event has
    // used is counted as what scripts keep outside the engine (past the limit this throws the
    // script error "not enough memory"), and is let go when the course ends.
    ScriptContext &scriptInstance(const QString &name);
    // What one context holds (its method table, about 9 KB as measured), besides its name, as
    // counted when a script makes one.
    static constexpr std::size_t contextBytes = 9 * 1024;
    // The course's scripts are gone: the contexts only scripts asked for are let go at the next
    // releaseEndedCourse(), unless a script asks for a context by name before that.
    void courseEnded() { m_releasePending = true; }
    // Called once no script of the ended course is left (none runs, none is kept): drops the
    // contexts only scripts asked for, giving back what they held. Answers how many.
    int releaseEndedCourse();
    int scriptMadeContexts() const { return static_cast<int>(m_scriptMade.size()); }

    ScriptServices services;
    // What scripts keep outside the engine, counted against the engine's memory limit.
    ScriptMemory memory;
    // The script tables and named shells every context shares, for the life of the program.
    ScriptTables tables{&services, &memory};
    ScriptShells shells;

private:
    std::map<QString, std::unique_ptr<ScriptContext>> m_instances;
    // The contexts only scripts asked for, by key, with what was counted for each.
    std::map<QString, std::size_t> m_scriptMade;
    bool m_releasePending = false;
};

} // namespace instructor
