#pragma once

#include "common/roster/RosterOptions.h"

#include "framework/io/IoResult.h"

#include <QString>
#include <QStringList>

#include <functional>

class StudentRoster;

// The start-up check of the registrations against the roster: registrations of
// students who are no longer in the course roster are offered for removal, and on
// the teacher's word removed from "RemoteID.csv" after a verified backup. The removal goes onto
// the file as it stands after the answer (under the course's save lock), so that what another
// program saved while the teacher was asked stays.
//
// Runs before the registration table is loaded; it works on the file's lines and
// judges each line by the student ID that the table's load would read from it.
namespace modRegistrationCheck {

// The question put to the teacher.
struct Question {
    QString title = QStringLiteral("Scorva");
    QString message = QStringLiteral("Your class roster has changed");
    QString explanation = QStringLiteral(
        "This may have happened if students recently dropped your class. Would you like to remove "
        "the students that no longer appear in your course roster from Scorva?");
};

// Asks the question (a modal question with "Yes" as the default button and "No" as
// the cancel button); true for "Yes".
using AskQuestion = std::function<bool(const Question&)>;

enum class Outcome {
    NoFile,            // no "RemoteID.csv"
    Unreadable,        // the file could not be read; nothing changed
    NothingToCheck,    // no registration lines, or a roster without students
    NothingToRemove,   // every registered student is in the roster
    RosterMismatch,    // no registered student is in the roster: not offered
    Declined,          // the teacher answered "No"
    Removed,           // the file was rewritten without the chosen lines
    Failed,            // the backup or the rewrite failed; the file is unchanged
};

struct Result {
    Outcome outcome = Outcome::NoFile;
    QStringList removedLines;
    QString backupPath;
    fw::IoStatus status;
};

// The file's lines, trimmed, blank lines left out; empty when it cannot be read.
QStringList GetRegistrations(const QString& remotesFile);

// The whole check, question included.
Result CheckRegistrations(const QString& remotesFile, StudentRoster& roster, const AskQuestion& ask,
                          const RegistrationOptions& options = {}, const Question& question = {});

} // namespace modRegistrationCheck
