#include "common/roster/RegistrationCheck.h"

#include "common/base/CourseFileLock.h"
#include "common/roster/CsvLine.h"
#include "common/roster/RegistrationFile.h"
#include "common/roster/StudentRoster.h"

#include "framework/core/Date.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/io/TextCodec.h"

#include <QSet>

namespace modRegistrationCheck {

namespace {

QStringList registrationLines(const QByteArray& bytes)
{
    return RegistrationFile::lines(fw::decodeText(bytes).text);
}

} // namespace

QStringList GetRegistrations(const QString& remotesFile)
{
    const auto bytes = fw::readBytes(fw::FolderItem(remotesFile));
    return bytes.ok() ? registrationLines(bytes.value()) : QStringList();
}

Result CheckRegistrations(const QString& remotesFile, StudentRoster& roster, const AskQuestion& ask,
                          const RegistrationOptions& options, const Question& question)
{
    Result result;
    const fw::FolderItem file(remotesFile);
    if (remotesFile.isEmpty() || !file.exists())
        return result;

    const RosterTable& students = roster.students();
    const auto bytes = fw::readBytes(file);
    if (!bytes.ok()) {
        result.outcome = Outcome::Unreadable;
        result.status = bytes.status();
        return result;
    }
    const QStringList lines = registrationLines(bytes.value());
    if (lines.isEmpty() || students.isEmpty()) {
        result.outcome = Outcome::NothingToCheck;
        return result;
    }

    // Each line is judged as the table's load reads it. A line without a student
    // field is no registration and stays.
    QStringList kept;
    int registrations = 0;
    for (const QString& line : lines) {
        const QStringList fields = RosterCsv::fields(line, options.dialect);
        if (fields.size() >= 2) {
            ++registrations;
            if (!students.contains(RegistrationFile::studentID(fields.at(1), options))) {
                result.removedLines.append(line);
                continue;
            }
        }
        kept.append(line);
    }
    if (result.removedLines.isEmpty()) {
        result.outcome = Outcome::NothingToRemove;
        return result;
    }
    if (result.removedLines.size() == registrations) {
        // Not one registered student is in the roster: the roster is more likely
        // wrong than every student gone. Removing all is never offered.
        result.outcome = Outcome::RosterMismatch;
        result.removedLines.clear();
        return result;
    }

    if (!ask || !ask(question)) {
        result.outcome = Outcome::Declined;
        result.removedLines.clear();
        return result;
    }

    // The removal goes onto the file as it stands under the course's lock: another program may
    // have saved it while the teacher was asked, and its lines stay (only those the teacher
    // agreed to remove go).
    const CourseFileLock::Lock lock(file);
    const fw::FileNow now = fw::readFileNow(file);
    if (!now.exists()) {
        result.outcome = now.version.isMissing() ? Outcome::NoFile : Outcome::Unreadable;
        result.status = now.status;
        result.removedLines.clear();
        return result;
    }
    if (now.version != fw::FileVersion::of(bytes.value())) {
        const QSet<QString> removed(result.removedLines.cbegin(), result.removedLines.cend());
        kept.clear();
        result.removedLines.clear();
        for (const QString& line : registrationLines(now.bytes)) {
            if (removed.contains(line))
                result.removedLines.append(line);
            else
                kept.append(line);
        }
        if (result.removedLines.isEmpty()) {
            result.outcome = Outcome::NothingToRemove; // gone already
            return result;
        }
    }
    const auto backup = RegistrationFile::makeVerifiedBackup(file, now.bytes, fw::Date::now());
    if (!backup.ok()) {
        result.outcome = Outcome::Failed;
        result.status = backup.status();
        result.removedLines.clear();
        return result;
    }
    result.backupPath = backup.value();

    QString text;
    for (const QString& line : kept)
        text += line + QStringLiteral("\r\n");
    result.status = fw::writeText(file, text);
    if (!result.status.ok()) {
        result.outcome = Outcome::Failed;
        result.removedLines.clear();
        return result;
    }
    result.outcome = Outcome::Removed;
    return result;
}

} // namespace modRegistrationCheck
