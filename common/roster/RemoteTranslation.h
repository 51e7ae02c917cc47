#pragma once

#include "common/roster/RegistrationFile.h"
#include "common/roster/RosterOptions.h"

#include "framework/io/IoResult.h"
#include "framework/io/SharedFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The course's registration table: which student each remote belongs to for the
// whole term, kept in "RemoteID.csv" in the course's "SessionData" folder.
//
// The table is read on first use (every operation but remotesFile, revertSync and
// the accessors of the load state loads it) and written only by saveRemotes. A
// remote occurs once; a student may hold several remotes. Lookups compare without
// regard to letter case and are hash lookups both ways.
//
// A read that fails leaves the table empty and marks the load failed; the table
// then refuses to save, so a partly read file is never written over.
//
// Other programs of the course write the file too. The table keeps the version of the file it
// last read or wrote (its digest), and a save checks it under the course's save lock: the same
// version, and the table goes as it stands (the gradebook; the instructor program always
// merges, see RegistrationOptions::mergeOnSave); another one, and only this run's changes are
// applied to the file as it now stands. A change whose remote another program has registered
// otherwise meanwhile cannot be applied: then nothing is written, the table becomes the file
// as it stands, this run's changes are dropped and the save says so (lastSaveConflicted()).
class RemoteTranslation {
public:
    struct Environment {
        // The path of "RemoteID.csv" (asked once; "" when no course is open).
        std::function<QString()> remotesFile;
        // Whether the alias pass may run: the sync program is installed beside the
        // program and the course's remotes are not seen voting under 24-bit IDs.
        // Asked once, at the load.
        std::function<bool()> runAliasPass;
        // Whether the loaded sessions know a participant (case-blind).
        std::function<bool(const QString&)> isParticipant;
        // The student the current session lends the remote to ("" when none, or when no
        // session is open). Asked by the instructor program's lookups; never makes a session.
        std::function<QString(const QString&)> lentTo;
    };

    struct AliasPassResult {
        bool ran = false;
        QList<RegistrationFile::Registration> added; // the new aliases
        QString backupPath;                          // the verified copy of the old file
        fw::IoStatus status;                         // failure of the backup or the rewrite
    };

    explicit RemoteTranslation(Environment environment, RegistrationOptions options = {});

    // Reads the table unless it has been read; the status of that one read. A failed
    // backup or rewrite of the alias pass is reported here too, though the table is read
    // (loadFailed() tells the two apart).
    fw::IoStatus loadRemotes();
    // Replaces the file with the table (atomically). Fails without writing when the
    // load failed or no course is open. With RegistrationOptions::mergeOnSave the file is
    // read again first and only this run's changes are applied to what it holds, so that
    // registrations another program saved meanwhile are kept; the table becomes the result.
    fw::IoStatus saveRemotes();
    // Whether the last saveRemotes wrote nothing because another program had changed a
    // registration that this run changed too; the table is then the file as it stands.
    bool lastSaveConflicted() const { return m_lastSaveConflict; }
    // Reads the file again when it is no longer the version the table last read or wrote
    // (a table not yet loaded, or whose load failed, is loaded); this run's unsaved changes
    // stay applied over it. `changed` (when given) tells whether the table now differs from
    // what it was. A file that cannot be read leaves the table as it was.
    fw::IoStatus reloadRemotes(bool* changed = nullptr);
    QString remotesFile();

    // Registers, re-registers (in place) or, with an empty student, unregisters a remote.
    void updateRemote(const QString& remote, const QString& student);
    // Removes a remote's registration from a loaded table; before the load nothing happens.
    void freeRemote(const QString& remote);
    // Gives the first registration of a student a new student ID.
    void changeStudentID(const QString& oldID, const QString& newID);
    QString studentForRemote(const QString& remote);
    QString remoteForStudent(const QString& student);
    QStringList remotesForStudent(const QString& student);
    // The key under which updateRemote and freeRemote keep a remote as given: the text form
    // of a handset ID, "#" and the whole ID for a 12-character web ID.
    QString keyForEdit(const QString& remote) const;
    // Whether a 12-character web ID is known to the sessions or the table.
    bool NetvottleExists(const QString& webID);

    // A copy of the loaded table that its taker keeps and may put back (a sync window takes
    // one when its run starts, so that its Cancel restores that table and no other).
    struct Snapshot {
        bool taken = false;
        QStringList remotes;
        QStringList students;
        QList<RegistrationFile::Registration> changes;
        QList<RegistrationFile::Registration> overridden;
        QHash<QString, QString> changeBases;
        fw::FileVersion version;
    };
    Snapshot snapshot();
    // Puts the copy back (memory only); a copy never taken changes nothing.
    void restore(const Snapshot& copy);

    // Takes the snapshot that revertSync restores.
    void cloneRemoteAndStudents();
    // Restores the snapshot (when one was taken since the last restore); no save.
    bool revertSync();

    // The table in file order (loads it first).
    const QStringList& remotes();
    // The file's lines that a later line of the same remote overrides, in file order; saves
    // write them back before that remote's line (a change of the remote drops them).
    const QList<RegistrationFile::Registration>& overriddenLines()
    {
        ensureLoaded();
        return m_overridden;
    }
    const QStringList& students();
    int count();

    bool isLoaded() const { return m_loaded; }
    bool loadFailed() const { return m_loadFailed; }
    const AliasPassResult& aliasPassResult() const { return m_aliasPass; }

    // The alias of a handheld remote whose first ID digit is 2 to 9: the same
    // number with its three highest bits cleared, check digits recomputed
    // ("#3A1B2C0D" -> "#1A1B2C2D"). "" for any other remote.
    static QString alternateRemoteID(const QString& remote);
    // The aliases that registrations lack, in the order of their remotes.
    static QList<RegistrationFile::Registration> missingAliases(const QList<RegistrationFile::Registration>& registrations);

private:
    void ensureLoaded();
    void install(const QList<RegistrationFile::Registration>& registrations);
    void rebuildIndexes();
    int find(const QString& remote) const;
    void noteChange(const QString& remote, const QString& student, const QString& before);
    void dropChanges();
    // The registrations of the file's text as this run reads them (the alias pass's aliases
    // added in memory when it ran at the load).
    RegistrationFile::Table readTable(const QByteArray& bytes) const;
    void installTable(RegistrationFile::Table table, const fw::FileVersion& version);
    void remove(int position);
    // Writes the lines; the table's version becomes theirs once written.
    fw::IoStatus write(const QList<RegistrationFile::Registration>& registrations);
    void addToStudentIndex(const QString& student, int position);
    void removeFromStudentIndex(const QString& student, int position);
    void process24bitRemoteIds(const QString& text, const QByteArray& bytes,
                               QList<RegistrationFile::Registration>& registrations);

    Environment m_env;
    RegistrationOptions m_options;
    bool m_loaded = false;
    bool m_loadFailed = false;
    fw::IoStatus m_loadStatus;
    bool m_fileLocated = false;
    QString m_remotesFile;
    AliasPassResult m_aliasPass;
    fw::FileVersion m_version; // of the file as the table last read or wrote it
    bool m_lastSaveConflict = false;

    QStringList m_remotes;
    QStringList m_students;
    QHash<QString, int> m_remoteIndex;         // case key of the remote -> position
    QHash<QString, QList<int>> m_studentIndex; // case key of the student -> positions, ascending
    QList<RegistrationFile::Registration> m_overridden; // lines a later line of their remote overrides

    // This run's changes since the last save, one per remote (the latest), in the order the
    // remotes were first changed; an empty student is a removal.
    QList<RegistrationFile::Registration> m_changes;
    QHash<QString, int> m_changeIndex; // case key of the remote -> position in m_changes
    // case key of a changed remote -> its student in the file before this run's first change
    // of it ("" when it had none): a save applies the change only where the file still has that
    QHash<QString, QString> m_changeBases;
    QList<RegistrationFile::Registration> m_revertChanges;
    QHash<QString, QString> m_revertBases;
    fw::FileVersion m_revertVersion;

    bool m_hasSnapshot = false;
    QStringList m_revertRemotes;
    QStringList m_revertStudents;
    QList<RegistrationFile::Registration> m_revertOverridden;
};
