// The course settings store over "Config.csv" (the course's "SessionData" folder).
//
// One store serves both programs; a SettingsProfile holds what differs between them (the
// splitting rule, the migration steps and defaults, what a count-up course writes as
// "Timer"). Each program installs its store once (Preferences::configure) and then uses the
// module functions (Preferences::PrefsValue, ...); tests make their own SettingsStore.
//
// Behaviour:
//  - The cache follows the locator: when it names another file than the one loaded (the
//    program opened another course), the cache is dropped and that file loaded.
//  - Load on first use: the file's bytes are read into a dictionary (key-value text) and the
//    migration runs on it; the dictionary becomes the cached one only when it is complete.
//    A missing file reads as empty; a UTF-8 byte-order mark at its start is skipped. A file
//    that exists but cannot be read (or no course folder) leaves the store "load failed":
//    the dictionary stays empty (no migration defaults either), reads answer the callers'
//    defaults, and neither a whole nor a single-value save writes anything until the cache
//    is dropped and a load succeeds.
//  - PrefsSave (whole save) never writes the cache blindly: it re-reads the file, migrates
//    that fresh content as a load would, and overlays this run's keys with memory's entries
//    (a key is this run's once memory differs from its loaded value at a save, or once a
//    save wrote it in an older form below; it stays so for the rest of the run). So the
//    file equals memory for every key this run changed, however many saves come between,
//    and settings another program wrote meanwhile survive. When the re-read fails, nothing
//    is written.
//    "SessionPoints" and "TimerMode" are written as they are, beside their older forms
//    ("PerformanceMaxPoints" -1 for "Sum", "Timer" = profile.countUpTimerValue for "Up"), so
//    that every value reads back the same.
//  - PrefsSaveSingleValue: unchanged value (case-blind) -> nothing happens; otherwise memory
//    changes, and unless DontSavePrefs is set the file is re-read, this one key changed, and
//    the file written atomically. PrefsSaveSingleValueGivenFile does the same on any file and
//    changes the cache only when that file is the current course's.
//  - Passing values (PrefsSetPassingValue): a value the running program sets for itself, a
//    poll's own countdown for instance, is read like any other but is no setting of the
//    course: no save writes it (a whole save writes the value it stands in front of, the
//    "own" value), and PrefsEndPassingValues puts the own value back in memory. A passing
//    value ends early once its key is given a value of its own (PrefsSetValue, a single-value
//    save, or a direct change of the dictionary to another value). It outlives a
//    PrefsRevert of the same course (set again over the reloaded value) and goes with a
//    change of course.
//  - Values with quotes or line breaks are written so that they read back the same (the
//    key-value dialect doubles quotes and keeps line breaks inside the quotes).
#pragma once

#include "common/base/CSV.h"
#include "framework/core/Dictionary.h"
#include "framework/core/Variant.h"
#include "framework/io/FolderItem.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Preferences {

// When the migration derives "TimerMode" from "Timer".
enum class TimerModeRule {
    WhenTimerPresent, // whenever "Timer" is present (replacing the file's "TimerMode")
    WhenAbsent,       // only when "TimerMode" is absent and "Timer" is present
};

struct SettingsProfile
{
    // How lines of "Config.csv" are split (always a key-value dialect).
    CSV::CsvDialect dialect = CSV::CsvDialect::settings(CSV::CsvDialect::gradebook());

    // ---- migration ----
    // "CMS" old names are compared with white space trimmed (instructor) or as stored.
    bool cmsCompareTrimmed = false;
    // When set, a missing or blank "CourseName" gets this name, trimmed.
    std::function<QString()> currentCourseName;
    // Defaults added when the key is absent (std::nullopt: left absent).
    std::optional<int> participationRequirementDefault;
    std::optional<int> chartTypeDefault;
    // "FrequencyAlert" "4" becomes the text "-1".
    bool fixFrequencyAlert = false;
    // Old "countDown" moves to "Timer" unless "TimerMode" is "Up".
    bool migrateCountDown = true;
    TimerModeRule timerModeRule = TimerModeRule::WhenTimerPresent;

    // ---- whole save ----
    // What "Timer" is written as for a count-up course ("TimerMode" "Up").
    fw::Variant countUpTimerValue = fw::Variant(0);

    // Told of a failed save, once per run of the same failure (again after a success); the
    // store itself shows no message.
    std::function<void(const QString &message)> reportFailure;

    static SettingsProfile gradebook();
    static SettingsProfile instructor(std::function<QString()> currentCourseName = {});
};

// How long a passing value stands: until the poll that set it ends (PrefsEndPassingValues),
// or for the rest of the run on this course.
enum class PassingUntil { PollEnds, CourseCloses };

// Finds the settings file of the current course ("SessionData"/"Config.csv"); a null item
// when no course folder is open.
using FileLocator = std::function<fw::FolderItem()>;

class SettingsStore
{
public:
    enum class LoadState { NotLoaded, Loaded, LoadFailed };

    SettingsStore(SettingsProfile profile, FileLocator locator);
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    const SettingsProfile &profile() const { return m_profile; }

    fw::FolderItem PrefsFile() const;
    // The live dictionary (loaded on first use; reload drops the cache first). Callers may
    // read and change entries directly; changes reach the file only through a save.
    fw::Dictionary &PrefsDictionary(bool reload = false);
    // The stored value, or `defaultValue` when the key is absent (a key stored as NULL gives
    // nil). The default also when nothing could be loaded.
    fw::Variant PrefsValue(const QString &key, const fw::Variant &defaultValue);
    // The stored value as text; "" when absent.
    QString PrefsString(const QString &key);
    void PrefsSetValue(const QString &key, const fw::Variant &value);
    // A passing value (see above): read by every read, written by no save.
    void PrefsSetPassingValue(const QString &key, const fw::Variant &value,
                              PassingUntil until = PassingUntil::PollEnds);
    // The poll ends: every passing value that stood until then gives way to its own value.
    void PrefsEndPassingValues();
    // Whole save (see above). False when nothing was written (the reason in lastError()).
    bool PrefsSave();
    bool PrefsSaveSingleValue(const QString &key, const fw::Variant &value);
    bool PrefsSaveSingleValueGivenFile(const QString &key, const fw::Variant &value,
                                       const fw::FolderItem &file);
    // Drop the cache; the next access reloads (after a course change, for instance).
    void PrefsRevert();
    void PrefsClose() { PrefsRevert(); }

    // While set, PrefsSaveSingleValue changes memory only.
    bool DontSavePrefs = false;

    LoadState loadState() const { return m_state; }
    const QString &lastError() const { return m_lastError; }

    // Runs the profile's migration on a dictionary (exposed for tests and tools).
    static void fixIncomingPrefs(fw::Dictionary &dict, const SettingsProfile &profile);
    // The length in seconds that a "Timer" value stands for: a number as it is, a text of
    // minutes and seconds ("01:30") as 90, any other text as the number it begins with.
    static double timerLengthSeconds(const fw::Variant &value);

private:
    struct Snapshot;
    struct Passing;
    void ensureLoaded();
    void dropPassing(const QString &key);
    fw::Dictionary withOwnValues() const;
    bool fail(const QString &message);

    SettingsProfile m_profile;
    FileLocator m_locator;
    LoadState m_state = LoadState::NotLoaded;
    fw::Dictionary m_dict;
    std::unique_ptr<Snapshot> m_base;
    std::unique_ptr<Passing> m_passing;
    fw::FolderItem m_loadedFile;
    QString m_loadError;
    QString m_lastError;
    QString m_lastReported;
};

// ---- the program's store ----------------------------------------------------------------

// Installs the program's store (replacing any earlier one).
void configure(SettingsProfile profile, FileLocator locator);
// The installed store; a gradebook-profile store without a course folder when none is.
SettingsStore &store();

fw::FolderItem PrefsFile();
fw::Dictionary &PrefsDictionary(bool reload = false);
fw::Variant PrefsValue(const QString &key, const fw::Variant &defaultValue);
QString PrefsString(const QString &key);
void PrefsSetValue(const QString &key, const fw::Variant &value);
void PrefsSetPassingValue(const QString &key, const fw::Variant &value,
                          PassingUntil until = PassingUntil::PollEnds);
void PrefsEndPassingValues();
bool PrefsSave();
bool PrefsSaveSingleValue(const QString &key, const fw::Variant &value);
bool PrefsSaveSingleValueGivenFile(const QString &key, const fw::Variant &value,
                                   const fw::FolderItem &file);
void PrefsRevert();
void PrefsClose();

} // namespace Preferences
