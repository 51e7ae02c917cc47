/*
 * Loads a course's roster on the first query and answers questions about its IDs and names from
 * memory. RosterOptions::listsInNameOrder splits the work in two: without it students() fills a
 * hash table and studentIDs() sorts a copy of its IDs; with it loadLists() fills parallel lists
 * and the table beside them. Both paths go through readFile() and tellDamage(). The sorted IDs, ID
 * positions and last names are caches derived from that load, so RemoveRosterFromMemory() has to
 * drop them together.
 */
#include "common/roster/StudentRoster.h"

#include "common/roster/RemoteTranslation.h"

#include "common/base/MoreStringStuff.h"
#include "common/base/UnicodeStuff.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"

#include <algorithm>
#include <numeric>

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
    // In this mode an empty ID list, not m_loaded, triggers the read.
    if (m_options.listsInNameOrder) {
        if (m_sortedStudentIDs.isEmpty())
            loadLists();
        return m_students;
    }
    if (m_loaded)
        return m_students;
    // Loaded once, whatever the outcome: a missing file or a rejected header
    // leaves the roster empty for the rest of the run.
    m_loaded = true;
    m_sortedStudentIDs.clear();
    m_idPositions.clear();

    const RosterReadResult result = readFile();
    if (result.headerRejected) {
        if (m_env.showMessage)
            m_env.showMessage(result.message);
        return m_students;
    }
    // An ID seen twice keeps its first spelling and position but takes the later line's name, so
    // size() counts distinct IDs.
    for (const RosterEntry& entry : result.entries)
        m_students.insert(entry.id, entry.name);
    tellDamage(result, m_students.size());
    return m_students;
}

RosterReadResult StudentRoster::readFile()
{
    m_filePath = rosterFile();
    // UTF-8 or UTF-16 by the byte-order mark; "" for a missing or unreadable file.
    bool cut = false;
    const QString text = m_filePath.isEmpty() ? QString() : UnicodeStuff::unicodeStringData(fw::FolderItem(m_filePath), &cut);
    RosterReadResult result = readRoster(text, type(), m_options, m_env.syncProgramInstalled);
    // The reader sees only decoded text, so the dropped byte is added to its findings afterwards;
    // set any earlier, it would be lost when the result is assigned.
    result.damage.cutCharacter = cut;
    return result;
}

void StudentRoster::tellDamage(const RosterReadResult& result, int kept)
{
    if (result.damage.isEmpty() || m_damageTold)
        return;
    // Set even without a showMessage callback. It holds the message to one until
    // RemoveRosterFromMemory() resets it, however often the file is read.
    m_damageTold = true;
    if (m_env.showMessage)
        m_env.showMessage(damageMessage(fw::FolderItem(m_filePath).name(), result.damage, kept, type()));
}

// The instructor program's lists: every entry the reader gives, sorted by name (case-blind,
// equal names in file order), IDs and remote slots alongside.
void StudentRoster::loadLists()
{
    m_loaded = true;
    m_students.clear();
    m_idPositions.clear();
    m_listNames.clear();
    m_remoteSlots.clear();
    const RosterReadResult result = readFile();
    if (result.headerRejected) {
        // Nothing is kept, so the next query reads the file (and tells the user) again.
        if (m_env.showMessage)
            m_env.showMessage(result.message);
        return;
    }
    // Row numbers are sorted instead of the entries, so one pass fills all the lists alike. The
    // names Zeta Ann, adams Bob, Adams Al, Moe Joe give the order 2, 1, 3, 0.
    std::vector<int> order(size_t(result.entries.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return fw::compare(result.entries.at(a).name, result.entries.at(b).name) < 0;
    });
    for (int i : order) {
        const RosterEntry& entry = result.entries.at(i);
        m_sortedStudentIDs.append(entry.id);
        m_listNames.append(entry.name);
        m_remoteSlots.append(QString());
        // Of equal IDs the first in name order wins, the same entry that indexOfStudent() finds; a
        // plain insert would leave the last one's name.
        if (!m_students.contains(entry.id))
            m_students.insert(entry.id, entry.name);
    }
    tellDamage(result, int(m_sortedStudentIDs.size()));
}

int StudentRoster::studentCount()
{
    // Duplicate IDs count once per roster line here, but only once in the table below.
    if (m_options.listsInNameOrder)
        return int(studentIDs().size());
    return students().size();
}

const QStringList& StudentRoster::studentNames()
{
    if (m_options.listsInNameOrder) {
        if (m_listNames.isEmpty())
            loadLists();
        return m_listNames;
    }
    return students().names();
}

int StudentRoster::indexOfStudent(const QString& id)
{
    // Looked up by hash: a progress list asks for every student's name on each refresh.
    const QStringList& ids = studentIDs();
    // studentIDs() has to run before this test, since it may refill the list and clear the
    // positions. For a2, a1, a1, z1 the loop stores a1 at 2, then overwrites that with 1.
    if (m_idPositions.isEmpty() && !ids.isEmpty()) {
        m_idPositions.reserve(ids.size());
        // From the last, so that of equal IDs the first one's position stays.
        for (int i = int(ids.size()) - 1; i >= 0; --i)
            m_idPositions.insert(fw::caseBlindKey(ids.at(i)), i);
    }
    const auto it = m_idPositions.constFind(fw::caseBlindKey(id));
    return it == m_idPositions.constEnd() ? -1 : *it;
}

int StudentRoster::remainingStudentsToRegister(RemoteTranslation& registrations)
{
    // Three students of whom one has a remote give -1 + 2 = 1.
    int remaining = -1;
    for (const QString& id : studentIDs()) {
        if (fw::trim(registrations.remoteForStudent(id)).isEmpty())
            ++remaining;
    }
    return remaining;
}

void StudentRoster::RemoveRosterFromMemory()
{
    m_loaded = false;
    m_damageTold = false;
    m_students.clear();
    m_sortedStudentIDs.clear();
    m_idPositions.clear();
    m_listNames.clear();
    m_remoteSlots.clear();
    m_lastNamesBuilt = false;
    m_lastNames.clear();
}

const QStringList& StudentRoster::studentIDs()
{
    if (m_options.listsInNameOrder) {
        if (m_sortedStudentIDs.isEmpty())
            loadLists();
        return m_sortedStudentIDs;
    }
    const RosterTable& table = students();
    if (m_sortedStudentIDs.isEmpty() && !table.isEmpty()) {
        m_sortedStudentIDs = table.ids();
        fw::sortCaseBlind(m_sortedStudentIDs);
        // Positions index the list just sorted, so older ones could name the wrong student.
        m_idPositions.clear();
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
    if (m_options.listsInNameOrder) {
        const QStringList& names = studentNames();
        const int i = indexOfStudent(id);
        return i >= 0 && i < names.size() ? fw::trim(names.at(i)) : QString();
    }
    return students().name(id);
}

QString StudentRoster::studentFirstName(const QString& id)
{
    const QString name = studentName(id);
    // Whatever stands before the first blank counts, so the surname-first form "Van_Dyke Mary_Ann"
    // gives "Van_Dyke".
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.left(blank);
}

QString StudentRoster::studentLastName(const QString& id)
{
    const QString name = studentName(id);
    const QStringList pieces = fw::trim(name).split(QLatin1Char(' '));
    QString joined;
    for (int i = 1; i < pieces.size(); ++i) {
        // Empty pieces from repeated blanks add no leading blank: "John", "" and "Doe" join to
        // "Doe".
        if (fw::trim(joined).isEmpty())
            joined += pieces.at(i);
        else
            joined += QLatin1Char(' ') + pieces.at(i);
    }
    if (!fw::trim(joined).isEmpty())
        return joined;
    // Reached when nothing follows the first word, which then serves as last name too: "jd123"
    // gives "jd123".
    return lastBlankField(name);
}

// Only the last word of a name counts: "Mary Ann Doe" matches "Doe", while studentLastName() gives
// "Ann Doe".
bool StudentRoster::hasLastName(const QString& lastName)
{
    if (!m_lastNamesBuilt) {
        for (const QString& name : students().names())
            m_lastNames.insert(fw::caseKey(lastBlankField(name)));
        m_lastNamesBuilt = true;
    }
    // An entry without a name can put an empty key in the set, so empty text is turned away before
    // the lookup.
    if (lastName.isEmpty())
        return false;
    return m_lastNames.contains(fw::caseKey(lastName));
}
