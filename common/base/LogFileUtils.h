// The logging interface the programs call. Logging to files is switched off: every kind and
// text handed to LogToFile is dropped before any folder or file is looked at, so nothing is
// ever created or written on disk. The one lasting product is the recent-actions ring (the
// last 101 actions, numbered), which error reports show.
//
// A test (or a diagnostic build) may install an observer to see what would have been logged;
// none is installed by default.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace LogFileUtils {

// Returns at once; writes nothing.
void LogToFile(const QString &kind, const QString &text, bool stamped);
// LogToFile with the kind "Errors" (stamped when the text is not empty).
void LogError(const QString &text);
// LogToFile with the kind "Comms".
void LogComms(const QString &text);
// Returns at once; writes nothing.
void LogToFileBug(const QString &text);

// Numbers the action (from 00001) and keeps it in the ring, then passes it to LogToFile
// with the kind "Actions".
void LogAction(const QString &text);
// The ring's 101 slots in slot order joined by the separator ("" = "\n"), white space
// trimmed from both ends.
QString RecentActions(const QString &separator);
// Empties the ring and restarts the numbering (for tests).
void resetRecentActions();

// What LogToFile receives (kind, text, stamped); nullptr removes the observer.
using Observer = std::function<void(const QString &kind, const QString &text, bool stamped)>;
void setObserver(Observer observer);

} // namespace LogFileUtils
