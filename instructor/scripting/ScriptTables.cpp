#include "instructor/scripting/ScriptTables.h"

#include "common/base/CSV.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "instructor/scripting/Sandbox.h"
#include "instructor/scripting/ScriptContext.h"

namespace instructor {

namespace {

const CSV::CsvDialect &tableDialect()
{
    static const CSV::CsvDialect dialect = CSV::CsvDialect::keyValue(CSV::CsvDialect::instructor());
    return dialect;
}

bool isSettings(const QString &normalised)
{
    return fw::equals(normalised, QStringLiteral("Settings"));
}

bool isEnvironment(const QString &normalised)
{
    return fw::equals(normalised, QStringLiteral("Environment"));
}

} // namespace

QString ScriptTables::normalisedName(const QString &name)
{
    const QString trimmed = fw::trim(name);
    return trimmed.isEmpty() ? QStringLiteral("Environment") : trimmed;
}

QString ScriptTables::fileText(const fw::Dictionary &dict)
{
    return CSV::CSVString(dict, tableDialect());
}

void ScriptTables::readFileText(fw::Dictionary &dict, const QString &text)
{
    CSV::setCSVString(dict, text, tableDialect());
}

fw::FolderItem ScriptTables::tableFile(const QString &name) const
{
    const fw::FolderItem course = m_services && m_services->courseFolder ? m_services->courseFolder() : fw::FolderItem();
    const QString file = Sandbox::reducedName(normalisedName(name) + QStringLiteral(".csv"));
    const fw::FolderItem sandbox = course.isNull() ? fw::FolderItem() : Sandbox::folder(course);
    if (sandbox.isNull() || file.isEmpty())
        return {};
    return sandbox.child(file);
}

fw::Dictionary &ScriptTables::table(const QString &name)
{
    const QString normalised = normalisedName(name);
    const QString key = cacheKey(normalised);
    auto found = m_tables.find(key);
    if (found != m_tables.end())
        return found->second;
    fw::Dictionary loaded;
    const fw::FolderItem course = m_services && m_services->courseFolder ? m_services->courseFolder() : fw::FolderItem();
    if (!course.isNull()) {
        const QString file = Sandbox::reducedName(normalised + QStringLiteral(".csv"));
        if (!file.isEmpty())
            readFileText(loaded, QString::fromUtf8(Sandbox::read(course, file)));
    }
    if (isEnvironment(normalised))
        substituteVariables(loaded);
    return m_tables.emplace(key, std::move(loaded)).first->second;
}

void ScriptTables::tableReset(const QString &name)
{
    m_tables.erase(cacheKey(normalisedName(name)));
}

fw::Variant ScriptTables::tableValue(const QString &name, const QString &key, const fw::Variant &defaultValue)
{
    const QString normalised = normalisedName(name);
    if (isSettings(normalised)) {
        if (!m_services || !m_services->settingsValue)
            return defaultValue;
        return m_services->settingsValue(key, defaultValue);
    }
    return table(normalised).value(key, defaultValue);
}

void ScriptTables::setTableValue(const QString &name, const QString &key, const fw::Variant &value)
{
    const QString normalised = normalisedName(name);
    if (isSettings(normalised)) {
        if (m_services && m_services->setSettingsValue)
            m_services->setSettingsValue(key, value);
        return;
    }
    table(normalised).setValue(key, value);
}

QString ScriptTables::tableString(const QString &name)
{
    QString text = fileText(table(name));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\t"));
    return text;
}

bool ScriptTables::saveTable(const QString &name)
{
    const fw::Dictionary &dict = table(name);
    const fw::FolderItem file = tableFile(name);
    if (file.isNull())
        return false;
    return fw::writeBytes(file, fileText(dict).toUtf8(), fw::WriteOptions{0600, false}).ok();
}

void ScriptTables::substituteVariables(fw::Dictionary &dict)
{
    QStringList names;
    QStringList values;
    for (qsizetype i = 0; i < dict.count(); ++i) {
        names << dict.key(i).toText();
        values << dict.valueAt(i).toText();
    }
    // A reference to itself (PATH = "$PATH:/bin") or a cycle would change for ever: the passes
    // stop after one more than there are entries, which resolves every chain.
    const qsizetype passes = names.size() + 1;
    for (qsizetype pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names.at(i).isEmpty())
                continue;
            const QString reference = QLatin1Char('$') + names.at(i);
            const QString taken = values.at(i);
            for (qsizetype j = 0; j < values.size(); ++j) {
                if (!values.at(j).contains(reference, Qt::CaseInsensitive))
                    continue;
                QString replaced = values.at(j);
                replaced.replace(reference, taken, Qt::CaseInsensitive);
                if (replaced.size() > maxSubstitutedValue)
                    continue; // a value that would grow past the limit keeps its reference
                values[j] = replaced;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    for (qsizetype i = 0; i < names.size(); ++i)
        dict.setValue(names.at(i), values.at(i));
}

} // namespace instructor
