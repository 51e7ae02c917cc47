#pragma once

#include "common/roster/RosterOptions.h"

#include "framework/core/Date.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The grammar of "RemoteID.csv", the course's table of remotes and students.
//
// One registration per line: the remote ID, a comma, the student ID. Fields may
// stand in double quotes or not; further fields are ignored; blank lines and lines
// of one field are skipped; any line end (CR LF, CR, LF) is accepted, and NUL
// characters are dropped so that UTF-16 text read byte by byte still reads. A
// remote ID is stored in canonical form ("#", six upper-case ID digits, correct
// check digits) unless it is a 12-character web ID. For one remote, the last line
// wins and keeps the place of the first.
namespace RegistrationFile {

struct Registration {
    QString remote;
    QString student;
    friend bool operator==(const Registration&, const Registration&) = default;
};

// The key under which a remote field of the file is stored.
QString remoteKey(const QString& field, const RegistrationOptions& options = {});
// The student ID that a student field of the file gives.
QString studentID(const QString& field, const RegistrationOptions& options = {});

// The file's lines as the reader sees them: NULs dropped, trimmed, blank lines left out.
QStringList lines(const QString& text);
// The registrations of the file's text, in file order, one per remote. A field's bytes that are
// no UTF-8 are read as they will read once written side by side (a NUL, a quote or a "#" the
// reader drops may have stood between them).
QList<Registration> parse(const QString& text, const RegistrationOptions& options = {});

// The file's registrations one per remote (as parse gives them), and, in file order, the
// lines of a remote that a later line of the same remote overrides. The table answers with
// the last line; a save writes the earlier ones back before it, so that no save drops a
// registration it read (the sync program's merge adds a line for a remote that the table
// gives to another student, and leaves it to the readers which one counts).
struct Table {
    QList<Registration> registrations;
    QList<Registration> overridden;
};
Table parseTable(const QString& text, const RegistrationOptions& options = {});
// The lines to write: each registration, preceded by the overridden lines of its remote (an
// overridden line whose remote is no longer registered is left out). Read again, they give
// the same registrations and the same overridden lines.
QList<Registration> withOverridden(const QList<Registration>& registrations, const QList<Registration>& overridden);
// The overridden lines without those of the remote (case-blind).
void dropOverridden(QList<Registration>& overridden, const QString& remote);
// The file's text for the registrations: one line each, CR LF after every line.
QString format(const QList<Registration>& registrations,
               RegistrationOptions::WriteShape shape = RegistrationOptions::WriteShape::BothQuoted);

// "RemoteID_Copy_" + date + "_" + time + ".csv", with "/", ":" and blanks turned
// into "_": RemoteID_Copy_12_16_2009_11_41_03_AM.csv.
QString backupName(const fw::Date& when);

// Copies the file to a dated backup beside it and checks that the copy holds
// exactly `expected` (the bytes just read from the file). Returns the backup's
// path. A name already taken gets "_2", "_3" ... before ".csv".
fw::IoResult<QString> makeVerifiedBackup(const fw::FolderItem& file, const QByteArray& expected,
                                         const fw::Date& when);

} // namespace RegistrationFile
