#include "common/roster/StudentRoster.h"

#include "common/base/MoreStringStuff.h"
#include "common/base/UnicodeStuff.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"

namespace {

QString lastBlankField(const QString& text)
{
    return MoreStringStuff::lastField(text, QStringLiteral(" "));
}

} // namespace

StudentRoster::StudentRoster(Environment environment, RosterOptions options)
    : m_env(std::move(environment))
    , m_options(std::move(options))
{
}

const RosterTable& StudentRoster::students()
{
    if (m_loaded)
        return m_students;
    // Loaded once, whatever the outcome: a missing file or a rejected header
    // leaves the roster empty for the rest of the run.
    m_loaded = true;
    m_sortedStudentIDs.clear();

    const int kind = type();
    const QString path = rosterFile();
    // UTF-8 or UTF-16 by the byte-order mark; "" for a missing or unreadable file.
    const QString text = path.isEmpty() ? QString() : UnicodeStuff::unicodeStringData(fw::FolderItem(path));

    const RosterReadResult result = readRoster(text, kind, m_options, m_env.syncProgramInstalled);
    if (result.headerRejected) {
        if (m_env.showMessage)
            m_env.showMessage(result.message);
        return m_students;
    }
    for (const RosterEntry& entry : result.entries)
        m_students.insert(entry.id, entry.name);
    return m_students;
}

int StudentRoster::studentCount()
{
    return students().size();
}

const QStringList& StudentRoster::studentIDs()
{
    const RosterTable& table = students();
    if (m_sortedStudentIDs.isEmpty() && !table.isEmpty()) {
        m_sortedStudentIDs = table.ids();
        fw::sortCaseBlind(m_sortedStudentIDs);
    }
    return m_sortedStudentIDs;
}

QString StudentRoster::studentID(int position)
{
    const QStringList& ids = studentIDs();
    return position >= 0 && position < ids.size() ? ids.at(position) : QString();
}

QString StudentRoster::studentName(const QString& id)
{
    return students().name(id);
}

QString StudentRoster::studentFirstName(const QString& id)
{
    const QString name = studentName(id);
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.left(blank);
}

QString StudentRoster::studentLastName(const QString& id)
{
    const QString name = studentName(id);
    const QStringList pieces = fw::trim(name).split(QLatin1Char(' '));
    QString joined;
    for (int i = 1; i < pieces.size(); ++i) {
        if (fw::trim(joined).isEmpty())
            joined += pieces.at(i);
        else
            joined += QLatin1Char(' ') + pieces.at(i);
    }
    if (!fw::trim(joined).isEmpty())
        return joined;
    return lastBlankField(name);
}

bool StudentRoster::hasLastName(const QString& lastName)
{
    if (!m_lastNamesBuilt) {
        for (const QString& name : students().names())
            m_lastNames.insert(fw::caseKey(lastBlankField(name)));
        m_lastNamesBuilt = true;
    }
    if (lastName.isEmpty())
        return false;
    return m_lastNames.contains(fw::caseKey(lastName));
}
