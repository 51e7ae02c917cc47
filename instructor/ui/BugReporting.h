#pragma once
// The error report: FErrBox asks whether to send or save a report of an error nothing else
// handled; a report is appended to the course's "SessionData/BugReports.txt" and, when sent,
// handed to the desktop's mail program as a mailto link. The program sends no mail itself.
//
// The report never carries secrets: the settings it lists leave out the course's web
// registration code ("WebCode") and every setting whose name holds "password" or "pwd".
#include "framework/io/FolderItem.h"

#include <QString>

namespace fw::ui {
class Window;
}

namespace BugReporting {

// "Application:", "Operating System:" ("Linux"), "Version:" and "Stack Trace:" sections,
// each followed by a blank line.
QString ReportBody();
// The executable's name and " Bug Report".
QString ReportSubject();
// The current call stack, entries joined by the separator ("" = a line end).
QString stackTrace(const QString &separator);
// The mail link for a report (body as the mail program gets it, percent-encoded).
QString mailLink(const QString &recipients, const QString &text, const QString &subject);
// Opens a new mail message; an empty subject is the standard one.
void Mailto(const QString &recipients, const QString &text, const QString &subject);

// The recipients of sent reports, separated by ";" (a setting of the program).
QString BugReportRecipients();
void setBugReportRecipients(const QString &recipients);
// The program's version numbers (major.minor.bugfix.nonrelease) as the report shows them.
void setVersion(int major, int minor, int bugfix, int nonRelease);
// For tests: the executable name used in subject and body ("" = the running program's).
void setExecutableName(const QString &name);

// The report text: recent actions, the message, the settings held in memory (secrets left
// out).
QString reportText(const QString &message);
// One record of "BugReports.txt".
QString reportRecord(const QString &text);
// "BugReports.txt" of the current course (a null item without a course folder).
fw::FolderItem reportFile();

} // namespace BugReporting

namespace DialogUtils {
// Asks "OK" / "Send Report" / "Save Report". Return answers "OK" and so does Escape: backing
// out never sends anything. "Send Report" opens the mail message and saves the record, "Save
// Report" saves it. A report that cannot be saved (no course open, a write error) is
// skipped, so that the caller can still save the session.
void FErrBox(const QString &message, fw::ui::Window *parent);
} // namespace DialogUtils
