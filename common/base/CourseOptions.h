#pragma once
// "Options.csv" in "Classes": the programs' shared memory of small choices, above all the
// course chosen last ("SelectedClass"). Read whole on first use (one entry per line, key and
// value as CSV fields; shorter lines skipped); written whole, atomically, on save, one line
// per entry ending in CR LF ("SelectedClass","Algebra-101").
//
// A file that exists but cannot be read is never written over (what cannot be read now may be
// readable later). The failed reading and a failed write are logged; a save that finds the
// file unreadable, like a failed write, is told through `tellFailure` when the program gives
// one, and the program goes on.
#include "framework/core/Dictionary.h"
#include "framework/io/FolderItem.h"

#include <functional>
#include <optional>

class CourseOptions {
public:
    static inline const QString fileName = QStringLiteral("Options.csv");
    static inline const QString selectedClassKey = QStringLiteral("SelectedClass");

    explicit CourseOptions(fw::FolderItem classesFolder);

    fw::FolderItem file() const { return classes_.child(fileName); }
    // The entries, read from the file on first use.
    fw::Dictionary &dict();
    void setDict(const fw::Dictionary &d) { dict_ = d; }
    bool unreadable() const { return unreadable_; }
    QString selectedClass();
    // Sets "SelectedClass", which stays the first entry (the sync program reads line 1 only).
    void setSelectedClass(const QString &folderName);
    // Writes the whole dictionary back; false (and logged) when it was not written.
    bool save();

    // Told when a write fails, or a save finds the file unreadable: a message and the system's
    // reason. A save that fails again with nothing new to write is not told again (a chooser
    // saves at its choice and again as it closes).
    std::function<void(const QString &message, const QString &reason)> tellFailure;
    static inline const QString failureMessage = QStringLiteral("The chosen course could not be remembered.");

private:
    // Tells the failure (unless the last failed save had the same text to write); false.
    bool failed(const QString &text, const QString &reason);

    fw::FolderItem classes_;
    std::optional<fw::Dictionary> dict_;
    bool unreadable_ = false;
    QString readError_; // why the file could not be read
    std::optional<QString> failedText_; // what the last failed write was to write
};
