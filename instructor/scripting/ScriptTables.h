#pragma once
// Script tables: named dictionaries that event scripts keep between runs, one file per table
// ("<name>.csv") in the course's Sandbox folder. A table is read on first use, shared by every
// script until a script drops it (tableReset), and written only when a script saves it.
//
// "Environment" (also the empty name) is the scripts' environment: its "$NAME" references are
// resolved when it is read. "Settings" in tableValue / setTableValue means the course settings.
//
// The files quote keys and texts, doubling a quote inside them, so any text reads back as it
// was written (line breaks inside quotes included).
#include "framework/core/Dictionary.h"
#include "framework/core/Variant.h"
#include "framework/io/FolderItem.h"
#include "framework/script/Script.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>

namespace instructor {

struct ScriptServices;

// What scripts keep outside the engine (their tables, the properties of the contexts): counted
// against the same limit as the memory of the script that adds it, together with what that
// script's engine holds at that moment. A change that would pass the limit fails with the
// engine's own memory error and changes nothing.
class ScriptMemory
{
public:
    std::size_t limit = fw::script::Script::defaultMemoryLimit;
    // What the engine of the script calling now holds (set around a call; 0 outside one).
    std::size_t engineInUse = 0;
    // The calling script's engine state (around a call; null outside one), for time checks of
    // long reads.
    void *luaState = nullptr;

    std::size_t held() const { return m_held; }
    // Where the held count stays, for an engine to count it against its own limit.
    const std::size_t *heldCount() const { return &m_held; }
    // Room left for things kept outside the engine.
    std::size_t available() const
    {
        const std::size_t used = m_held + engineInUse;
        return used >= limit ? 0 : limit - used;
    }
    // Takes bytes more, or throws the script error "not enough memory" and takes nothing.
    void take(std::size_t bytes);
    void give(std::size_t bytes) { m_held -= std::min(m_held, bytes); }
    // Moves what one holder keeps from `was` to `now` bytes (taking may throw as take does).
    void change(std::size_t was, std::size_t now)
    {
        if (now > was)
            take(now - was);
        else
            give(was - now);
    }

    // What an entry of a dictionary keeps: its key and its value as stored, and the entry.
    static std::size_t entryBytes(const fw::Variant &key, const fw::Variant &value);
    static std::size_t dictionaryBytes(const fw::Dictionary &dict);

private:
    std::size_t m_held = 0;
};

class ScriptTables
{
public:
    // memory: where the tables are counted (none: a count of their own).
    explicit ScriptTables(const ScriptServices *services, ScriptMemory *memory = nullptr)
        : m_services(services), m_memory(memory ? memory : &m_ownMemory) {}
    ScriptMemory &memory() { return *m_memory; }

    // Trimmed; "" stands for "Environment".
    static QString normalisedName(const QString &name);

    fw::Dictionary &table(const QString &name);
    // The table's file in the Sandbox (a null item without a course folder).
    fw::FolderItem tableFile(const QString &name) const;
    void tableReset(const QString &name);
    fw::Variant tableValue(const QString &name, const QString &key, const fw::Variant &defaultValue = fw::Variant());
    void setTableValue(const QString &name, const QString &key, const fw::Variant &value);
    // The table in its file form with a tabulation after each entry.
    QString tableString(const QString &name);
    // Writes the table to its file; false when the file could not be written.
    bool saveTable(const QString &name);
    bool revertTableData(const QString &name) { return saveTable(name); }

    // Resolves "$NAME" references among the values (case-blind), in place, with the texts that
    // passes over the entries in key order would give, each pass replacing every reference to
    // one name after the other until a pass changes nothing: a reference takes the resolved
    // value of the first entry in key order whose name the text after its "$" begins with
    // ("$AB" is A's value and "B" when A comes before AB), and references that putting a
    // value in forms are resolved as well. A reference that would close a cycle by that rule
    // (PATH = "$PATH:/bin", or A = "$AB" with A first) stays as it is, and so does one whose
    // value would grow past maxSubstitutedValue; there the passes would never end. The work is linear in the texts read and made;
    // past the limits nothing is changed and the outcome says which limit was reached.
    enum class Substitution { Complete, OverMemory, OverWork };
    struct SubstitutionLimits {
        // Units of text that all the values together may hold.
        std::int64_t maxTotalLength = 32 * 1024 * 1024;
        // Units of text looked at and copied.
        std::int64_t maxWork = 64 * 1024 * 1024;
    };
    // cycles, when given, counts the references left because they would close a cycle.
    static Substitution substituteVariables(fw::Dictionary &dict, const SubstitutionLimits &limits,
                                            qsizetype *cycles = nullptr);
    static Substitution substituteVariables(fw::Dictionary &dict) { return substituteVariables(dict, SubstitutionLimits{}); }
    static constexpr qsizetype maxSubstitutedValue = 64 * 1024;

    // The text written to and read from a table file.
    // What tells one state of a table file from another (all 0: no file).
    struct FileState {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modified = 0;
        bool operator==(const FileState &) const = default;
    };

    static QString fileText(const fw::Dictionary &dict);
    static void readFileText(fw::Dictionary &dict, const QString &text);

private:
    static QString cacheKey(const QString &normalised) { return normalised.toCaseFolded(); }

    struct Cached {
        fw::Dictionary dict;
        std::size_t bytes = 0; // counted in the memory
    };
    Cached &cached(const QString &name);
    // Empties the cache when the course folder is not the one its tables were read from, so
    // one course's unsaved values never reach another course's Sandbox.
    void followCourse(const fw::FolderItem &course);

    const ScriptServices *m_services;
    ScriptMemory m_ownMemory;
    ScriptMemory *m_memory;
    std::map<QString, Cached> m_tables;
    // Table files (by name in the Sandbox) that were refused (too large to keep), with the
    // file's state then: refused again at once while the file stays as it was.
    struct Refused {
        FileState state;
        QString message;
    };
    std::map<QString, Refused> m_refused;
    QString m_tablesCourse; // the course folder the cached tables were read from
    std::size_t m_settingsBytes = 0; // what scripts put into the course settings
};

} // namespace instructor
