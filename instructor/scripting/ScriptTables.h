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

#include <QString>

#include <map>

namespace instructor {

struct ScriptServices;

class ScriptTables
{
public:
    explicit ScriptTables(const ScriptServices *services) : m_services(services) {}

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

    // Resolves "$NAME" references among the values (case-blind), in place. A value that refers
    // to itself or a cycle stops after entries + 1 passes; a value stops growing at 64 KB.
    static void substituteVariables(fw::Dictionary &dict);
    static constexpr qsizetype maxSubstitutedValue = 64 * 1024;

    // The text written to and read from a table file.
    static QString fileText(const fw::Dictionary &dict);
    static void readFileText(fw::Dictionary &dict, const QString &text);

private:
    static QString cacheKey(const QString &normalised) { return normalised.toCaseFolded(); }

    const ScriptServices *m_services;
    std::map<QString, fw::Dictionary> m_tables;
};

} // namespace instructor
