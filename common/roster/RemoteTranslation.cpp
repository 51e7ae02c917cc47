#include "common/roster/RemoteTranslation.h"

#include "common/base/CourseFileLock.h"
#include "common/roster/DaviderChecksum.h"
#include "common/roster/StudentRoster.h"

#include "framework/core/Date.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/io/TextCodec.h"

#include <QSet>

#include <algorithm>
#include <cerrno>

using DaviderChecksum::withoutMarks;
using RegistrationFile::Registration;

RemoteTranslation::RemoteTranslation(Environment environment, RegistrationOptions options)
    : m_env(std::move(environment))
    , m_options(options)
{
}

QString RemoteTranslation::remotesFile()
{
    if (!m_fileLocated) {
        m_fileLocated = true;
        m_remotesFile = m_env.remotesFile ? m_env.remotesFile() : QString();
    }
    return m_remotesFile;
}

// ---- load and save -------------------------------------------------------------------------

void RemoteTranslation::ensureLoaded()
{
    if (!m_loaded)
        (void)loadRemotes();
}

fw::IoStatus RemoteTranslation::loadRemotes()
{
    if (m_loaded)
        return m_loadStatus;
    m_loaded = true; // once per run, whatever the outcome

    const QString path = remotesFile();
    if (path.isEmpty()) {
        m_loadFailed = true;
        m_loadStatus = fw::IoStatus::failure(-1, QStringLiteral("No course folder is open for the remote registrations"));
        return m_loadStatus;
    }
    // Read into a local table; it becomes the table only when the whole file was read.
    const auto bytes = fw::readBytes(fw::FolderItem(path));
    if (!bytes.ok()) {
        if (bytes.status().code() == ENOENT) {
            m_version = fw::FileVersion::missing();
            return m_loadStatus; // no registrations yet
        }
        // Any other failure is no empty table: a save would write over the registrations.
        m_loadFailed = true;
        m_loadStatus = bytes.status();
        return m_loadStatus;
    }
    m_version = fw::FileVersion::of(bytes.value());
    const QString text = fw::decodeText(bytes.value()).text;
    RegistrationFile::Table table = RegistrationFile::parseTable(text, m_options);
    QList<Registration>& registrations = table.registrations;

    if (m_env.runAliasPass && m_env.runAliasPass())
        process24bitRemoteIds(text, bytes.value(), registrations);

    install(registrations);
    m_overridden = std::move(table.overridden);
    // The table is read and usable; a failed backup or rewrite of the alias pass still
    // reaches the caller that started the load, so it can tell the teacher.
    if (!m_aliasPass.status.ok())
        m_loadStatus = m_aliasPass.status;
    return m_loadStatus;
}

void RemoteTranslation::process24bitRemoteIds(const QString& text, const QByteArray& bytes,
                                              QList<Registration>& registrations)
{
    m_aliasPass.ran = true;
    m_aliasPass.added = missingAliases(registrations);
    if (m_aliasPass.added.isEmpty())
        return; // nothing new: the file stays as it is

    // The file is rewritten with each student field as it stands there ("#" marks and the
    // blanks around it kept), so that every program reads the same students from it as before
    // (the instructor program keeps the blanks of a Desire2Learn course's students): this
    // run's reading rule (which may drop the marks or trim) applies to the table in memory
    // only. The same remotes in the same order give the same aliases.
    RegistrationOptions asWritten = m_options;
    asWritten.studentField = RegistrationOptions::StudentField::AsWritten;
    const RegistrationFile::Table asRead = RegistrationFile::parseTable(text, asWritten);
    QList<Registration> lines = asRead.registrations;
    lines += missingAliases(lines);

    // The aliases take part in the lookups of this run in any case; the file is
    // rewritten only after a verified backup, and atomically.
    registrations += m_aliasPass.added;
    const fw::FolderItem file(remotesFile());
    const auto backup = RegistrationFile::makeVerifiedBackup(file, bytes, fw::Date::now());
    if (!backup.ok()) {
        m_aliasPass.status = backup.status();
        return;
    }
    m_aliasPass.backupPath = backup.value();
    // A file another program has saved since it was read here is not rewritten: the aliases
    // then serve this run's lookups only.
    const CourseFileLock::Lock lock(file);
    if (fw::readFileNow(file).version != fw::FileVersion::of(bytes))
        return;
    const QByteArray out = fw::encodeUtf8(
        RegistrationFile::format(RegistrationFile::withOverridden(lines, asRead.overridden), m_options.writeShape));
    m_aliasPass.status = fw::writeBytes(file, out);
    if (m_aliasPass.status.ok())
        m_version = fw::FileVersion::of(out);
}

namespace {

void indexRemotes(const QList<Registration>& registrations, QHash<QString, int>& index)
{
    index.clear();
    for (int i = 0; i < registrations.size(); ++i)
        index.insert(fw::caseKey(registrations.at(i).remote), i);
}

// Applies a change of a remote to the table's lines (an empty student removes it); every
// line the table holds for that remote is replaced.
void applyChange(RegistrationFile::Table& table, QHash<QString, int>& index, const Registration& change)
{
    QList<Registration>& lines = table.registrations;
    const auto it = index.constFind(fw::caseKey(change.remote));
    RegistrationFile::dropOverridden(table.overridden, change.remote);
    if (change.student.isEmpty()) {
        if (it != index.cend()) {
            lines.removeAt(*it);
            indexRemotes(lines, index);
        }
    } else if (it != index.cend()) {
        lines[*it].student = change.student;
    } else {
        index.insert(fw::caseKey(change.remote), int(lines.size()));
        lines.append(change);
    }
}

} // namespace

RegistrationFile::Table RemoteTranslation::readTable(const QByteArray& bytes) const
{
    RegistrationFile::Table table = RegistrationFile::parseTable(fw::decodeText(bytes).text, m_options);
    if (m_aliasPass.ran)
        table.registrations += missingAliases(table.registrations);
    return table;
}

void RemoteTranslation::installTable(RegistrationFile::Table table, const fw::FileVersion& version)
{
    install(table.registrations);
    m_overridden = std::move(table.overridden);
    m_version = version;
}

void RemoteTranslation::dropChanges()
{
    m_changes.clear();
    m_changeIndex.clear();
    m_changeBases.clear();
}

fw::IoStatus RemoteTranslation::saveRemotes()
{
    ensureLoaded();
    m_lastSaveConflict = false;
    if (m_loadFailed) {
        return fw::IoStatus::failure(
            m_loadStatus.code(),
            QStringLiteral("The remote registrations were not saved: the file could not be read (%1)")
                .arg(m_loadStatus.message()));
    }
    const fw::FolderItem file(remotesFile());
    // The file as it stands and the write that follows are one step for the course's programs.
    const CourseFileLock::Lock lock(file);
    const fw::FileNow now = fw::readFileNow(file);
    if (!now.version.isKnown()) {
        // A file that cannot be read is not written over.
        return fw::IoStatus::failure(
            now.status.code(),
            QStringLiteral("The remote registrations were not saved: the file could not be read again (%1)")
                .arg(now.status.message()));
    }
    if (!m_options.mergeOnSave && now.version == m_version) {
        // Nobody has written the file since this table read or wrote it: it goes as it stands.
        QList<Registration> registrations;
        registrations.reserve(m_remotes.size());
        for (int i = 0; i < m_remotes.size(); ++i)
            registrations.append({m_remotes.at(i), m_students.at(i)});
        const fw::IoStatus written = write(RegistrationFile::withOverridden(registrations, m_overridden));
        if (written.ok())
            dropChanges();
        return written;
    }

    // Another program's changes are in the file: this run's changes go onto what it holds.
    RegistrationFile::Table table;
    if (now.exists())
        table = RegistrationFile::parseTable(fw::decodeText(now.bytes).text, m_options);
    QHash<QString, int> index;
    indexRemotes(table.registrations, index);
    QStringList conflicts;
    for (const Registration& change : std::as_const(m_changes)) {
        const QString key = fw::caseKey(change.remote);
        const QString before = m_changeBases.value(key);
        if (fw::equals(change.student, before))
            continue; // changed and changed back
        const auto it = index.constFind(key);
        const QString there = it == index.cend() ? QString() : table.registrations.at(*it).student;
        if (fw::equals(there, change.student))
            continue; // the file has it already
        if (!fw::equals(there, before)) {
            conflicts.append(change.remote);
            continue;
        }
        applyChange(table, index, change);
    }
    if (!conflicts.isEmpty()) {
        // The registrations the teacher changed are no longer those the change was made to:
        // nothing is written over the other program's, and the table shows them.
        const fw::FileVersion version = now.version;
        RegistrationFile::Table current;
        if (now.exists())
            current = readTable(now.bytes);
        installTable(std::move(current), version);
        dropChanges();
        m_lastSaveConflict = true;
        return fw::IoStatus::failure(
            -1, QStringLiteral("Another program changed %1 after it was read here: the registration of %2 is no longer "
                               "the one this change was made to. Nothing was saved; the registrations shown are now "
                               "those of the file. Please make the change again.")
                    .arg(file.path(), conflicts.join(QStringLiteral(", "))));
    }
    const fw::IoStatus written = write(RegistrationFile::withOverridden(table.registrations, table.overridden));
    if (!written.ok())
        return written; // the table and the changes stay as they were, for a later save
    if (m_aliasPass.ran)
        table.registrations += missingAliases(table.registrations);
    installTable(std::move(table), m_version);
    dropChanges();
    return written;
}

fw::IoStatus RemoteTranslation::reloadRemotes(bool* changed)
{
    if (changed)
        *changed = false;
    if (!m_loaded || m_loadFailed) {
        const bool wasLoaded = m_loaded;
        m_loaded = false;
        m_loadFailed = false;
        m_loadStatus = {};
        const fw::IoStatus status = loadRemotes();
        if (changed)
            *changed = wasLoaded && !m_loadFailed && !m_remotes.isEmpty();
        return status;
    }
    const fw::FileNow now = fw::readFileNow(fw::FolderItem(remotesFile()));
    if (!now.version.isKnown())
        return now.status;
    if (now.version == m_version)
        return {};
    RegistrationFile::Table table;
    if (now.exists())
        table = readTable(now.bytes);
    // This run's unsaved changes still stand over it.
    QHash<QString, int> index;
    indexRemotes(table.registrations, index);
    for (const Registration& change : std::as_const(m_changes))
        applyChange(table, index, change);
    const QStringList remotesBefore = m_remotes;
    const QStringList studentsBefore = m_students;
    installTable(std::move(table), now.version);
    if (changed)
        *changed = m_remotes != remotesBefore || m_students != studentsBefore;
    return {};
}

fw::IoStatus RemoteTranslation::write(const QList<Registration>& registrations)
{
    // A course without a "SessionData" folder yet gets one, as the settings store does.
    fw::WriteOptions options;
    options.createParents = true;
    const QByteArray bytes = fw::encodeUtf8(RegistrationFile::format(registrations, m_options.writeShape));
    const fw::IoStatus written = fw::writeBytes(fw::FolderItem(remotesFile()), bytes, options);
    if (written.ok())
        m_version = fw::FileVersion::of(bytes);
    return written;
}

void RemoteTranslation::noteChange(const QString& remote, const QString& student, const QString& before)
{
    const QString key = fw::caseKey(remote);
    if (!m_changeBases.contains(key))
        m_changeBases.insert(key, before);
    const auto it = m_changeIndex.constFind(key);
    if (it != m_changeIndex.cend()) {
        m_changes[*it].student = student;
        return;
    }
    m_changeIndex.insert(key, int(m_changes.size()));
    m_changes.append({remote, student});
}

// ---- the table and its indexes ---------------------------------------------------------------

void RemoteTranslation::install(const QList<Registration>& registrations)
{
    m_remotes.clear();
    m_students.clear();
    m_remotes.reserve(registrations.size());
    m_students.reserve(registrations.size());
    for (const Registration& r : registrations) {
        m_remotes.append(r.remote);
        m_students.append(r.student);
    }
    rebuildIndexes();
}

void RemoteTranslation::rebuildIndexes()
{
    m_remoteIndex.clear();
    m_studentIndex.clear();
    m_remoteIndex.reserve(m_remotes.size());
    for (int i = 0; i < m_remotes.size(); ++i) {
        m_remoteIndex.insert(fw::caseKey(m_remotes.at(i)), i);
        m_studentIndex[fw::caseKey(m_students.at(i))].append(i);
    }
}

int RemoteTranslation::find(const QString& remote) const
{
    return m_remoteIndex.value(fw::caseKey(remote), -1);
}

void RemoteTranslation::addToStudentIndex(const QString& student, int position)
{
    QList<int>& positions = m_studentIndex[fw::caseKey(student)];
    positions.insert(std::lower_bound(positions.begin(), positions.end(), position), position);
}

void RemoteTranslation::removeFromStudentIndex(const QString& student, int position)
{
    const QString key = fw::caseKey(student);
    auto it = m_studentIndex.find(key);
    if (it == m_studentIndex.end())
        return;
    it->removeOne(position);
    if (it->isEmpty())
        m_studentIndex.erase(it);
}

const QStringList& RemoteTranslation::remotes()
{
    ensureLoaded();
    return m_remotes;
}

const QStringList& RemoteTranslation::students()
{
    ensureLoaded();
    return m_students;
}

int RemoteTranslation::count()
{
    ensureLoaded();
    return int(m_remotes.size());
}

// ---- changes --------------------------------------------------------------------------------

QString RemoteTranslation::keyForEdit(const QString& remote) const
{
    if (withoutMarks(remote).size() != 12)
        return DaviderChecksum::normalisedRemoteID(remote);
    // A web ID is kept whole; the instructor program keys it "#" and the ID.
    if (m_options.webIDKey == RegistrationOptions::WebIDKey::MarkedPlain)
        return QLatin1Char('#') + withoutMarks(remote);
    return remote;
}

void RemoteTranslation::updateRemote(const QString& remote, const QString& student)
{
    ensureLoaded();
    const QString r = keyForEdit(remote);
    if (fw::trim(r).isEmpty())
        return; // no remote to register

    const int position = find(r);
    if (position < 0) {
        if (student.isEmpty())
            return;
        m_remotes.append(r);
        m_students.append(student);
        m_remoteIndex.insert(fw::caseKey(r), int(m_remotes.size()) - 1);
        addToStudentIndex(student, int(m_remotes.size()) - 1);
        noteChange(r, student, QString());
    } else if (!student.isEmpty()) {
        const QString before = m_students.at(position);
        removeFromStudentIndex(before, position);
        m_students[position] = student;
        addToStudentIndex(student, position);
        noteChange(m_remotes.at(position), student, before);
        RegistrationFile::dropOverridden(m_overridden, m_remotes.at(position));
    } else {
        remove(position);
    }
}

void RemoteTranslation::remove(int position)
{
    noteChange(m_remotes.at(position), QString(), m_students.at(position));
    RegistrationFile::dropOverridden(m_overridden, m_remotes.at(position));
    m_remotes.removeAt(position);
    m_students.removeAt(position);
    rebuildIndexes();
}

void RemoteTranslation::freeRemote(const QString& remote)
{
    if (!m_loaded)
        return; // the file is not read for this
    const int position = find(keyForEdit(remote));
    if (position >= 0)
        remove(position);
}

void RemoteTranslation::changeStudentID(const QString& oldID, const QString& newID)
{
    ensureLoaded();
    const auto it = m_studentIndex.constFind(fw::caseKey(oldID));
    if (it == m_studentIndex.cend() || it->isEmpty())
        return;
    const int position = it->first();
    const QString before = m_students.at(position);
    removeFromStudentIndex(before, position);
    m_students[position] = newID;
    addToStudentIndex(newID, position);
    noteChange(m_remotes.at(position), newID, before);
}

// ---- lookups ----------------------------------------------------------------------------------

QString RemoteTranslation::studentForRemote(const QString& remote)
{
    ensureLoaded();
    if (m_options.lookup == RegistrationOptions::Lookup::InstructorForms) {
        // A handset ID without or with "#" (8 or 9 characters) is normalised; any other
        // text only gets the "#" that the keys carry. A registration outranks a loan.
        QString key = remote;
        if (remote.size() == 8 || remote.size() == 9)
            key = DaviderChecksum::normalisedRemoteID(remote);
        else if (!fw::trim(remote).startsWith(QLatin1Char('#')))
            key = QLatin1Char('#') + remote;
        const int position = find(key);
        if (position >= 0)
            return m_students.at(position);
        return m_env.lentTo ? m_env.lentTo(key) : QString();
    }
    int position = find(remote);
    if (position < 0) {
        if (DaviderChecksum::isWebID(remote))
            position = find(QLatin1Char('#') + withoutMarks(remote));
        else
            position = find(DaviderChecksum::normalisedRemoteID(remote));
    }
    return position < 0 ? QString() : m_students.at(position);
}

QString RemoteTranslation::remoteForStudent(const QString& student)
{
    ensureLoaded();
    const auto it = m_studentIndex.constFind(fw::caseKey(student));
    return it == m_studentIndex.cend() || it->isEmpty() ? QString() : m_remotes.at(it->first());
}

QStringList RemoteTranslation::remotesForStudent(const QString& student)
{
    ensureLoaded();
    QStringList result;
    const auto it = m_studentIndex.constFind(fw::caseKey(student));
    if (it != m_studentIndex.cend()) {
        for (int position : *it)
            result.append(m_remotes.at(position));
    }
    return result;
}

bool RemoteTranslation::NetvottleExists(const QString& webID)
{
    ensureLoaded();
    const QString id = fw::upper(fw::trim(withoutMarks(webID)));
    if (id.size() != 12)
        return false;
    const QString marked = QLatin1Char('#') + id;
    if (m_env.isParticipant && (m_env.isParticipant(marked) || m_env.isParticipant(id)))
        return true;
    return find(marked) >= 0 || find(id) >= 0;
}

// ---- snapshot -------------------------------------------------------------------------------

void RemoteTranslation::cloneRemoteAndStudents()
{
    // The snapshot is of the loaded table: a snapshot taken before the load would
    // restore an empty table over the registrations.
    ensureLoaded();
    m_revertRemotes = m_remotes;
    m_revertStudents = m_students;
    m_revertChanges = m_changes;
    m_revertBases = m_changeBases;
    m_revertVersion = m_version;
    m_revertOverridden = m_overridden;
    m_hasSnapshot = true;
}

RemoteTranslation::Snapshot RemoteTranslation::snapshot()
{
    ensureLoaded();
    return Snapshot{true, m_remotes, m_students, m_changes, m_overridden, m_changeBases, m_version};
}

void RemoteTranslation::restore(const Snapshot& copy)
{
    if (!copy.taken)
        return;
    m_remotes = copy.remotes;
    m_students = copy.students;
    m_changes = copy.changes;
    m_overridden = copy.overridden;
    m_changeBases = copy.changeBases;
    m_version = copy.version; // a save after it checks the file against the table put back
    m_changeIndex.clear();
    for (int i = 0; i < m_changes.size(); ++i)
        m_changeIndex.insert(fw::caseKey(m_changes.at(i).remote), i);
    rebuildIndexes();
}

bool RemoteTranslation::revertSync()
{
    if (!m_hasSnapshot)
        return false;
    m_remotes = m_revertRemotes;
    m_students = m_revertStudents;
    m_changes = m_revertChanges;
    m_overridden = m_revertOverridden;
    m_changeBases = m_revertBases;
    m_version = m_revertVersion;
    m_changeIndex.clear();
    for (int i = 0; i < m_changes.size(); ++i)
        m_changeIndex.insert(fw::caseKey(m_changes.at(i).remote), i);
    m_revertRemotes.clear();
    m_revertStudents.clear();
    m_revertChanges.clear();
    m_revertBases.clear();
    m_revertOverridden.clear();
    m_hasSnapshot = false;
    rebuildIndexes();
    return true;
}

// ---- aliases ---------------------------------------------------------------------------------

QString RemoteTranslation::alternateRemoteID(const QString& remote)
{
    const QString key = fw::trim(remote);
    if (withoutMarks(key).size() == 12)
        return QString();
    static const struct {
        char digit;
        char alternate;
    } digits[] = {{'3', '1'}, {'9', '1'}, {'5', '1'}, {'7', '1'}, {'2', '0'}, {'4', '0'}, {'6', '0'}, {'8', '0'}};
    for (const auto& d : digits) {
        const QString digit(QLatin1Char(d.digit));
        if (StudentRoster::startsWith(key, QLatin1Char('#') + digit) || StudentRoster::startsWith(key, digit)) {
            const QString idDigits = withoutMarks(key).left(6);
            const QString alternate = QLatin1Char(d.alternate) + idDigits.mid(1);
            return QLatin1Char('#') + alternate + DaviderChecksum::checkDigits(alternate);
        }
    }
    return QString();
}

QList<Registration> RemoteTranslation::missingAliases(const QList<Registration>& registrations)
{
    QSet<QString> known;
    known.reserve(registrations.size() * 2);
    for (const Registration& r : registrations)
        known.insert(fw::caseKey(r.remote));
    QList<Registration> added;
    for (const Registration& r : registrations) {
        const QString alias = alternateRemoteID(r.remote);
        if (alias.isEmpty() || known.contains(fw::caseKey(alias)))
            continue;
        known.insert(fw::caseKey(alias));
        added.append({alias, r.student}); // the student as this list reads it
    }
    return added;
}
