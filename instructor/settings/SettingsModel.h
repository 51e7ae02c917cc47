// The settings window's rules without its widgets: which control holds which course setting
// and what it shows for each stored value, the rows of the lists built in code and the
// mappings between stored codes or positions and rows, the checks of the Set buttons, the
// frequency decision, and the apply steps over the course settings store.
//
// Choices of this system where the rules leave room:
//  - A stored list position that is not a row (negative, past the end, with a fraction) shows
//    the nearest row; a list with no row chosen stores nothing (never "-1").
//  - "Set for Course" whose "Config.csv" write fails keeps the held settings with the edits,
//    reports the store's message and leaves the window open.
//  - On Linux the sync program is the "Pontivo" executable in the program folder, with
//    "Pontivo.xml" beside it.
#pragma once

#include "common/base/Preferences.h"
#include "framework/core/Dictionary.h"
#include "framework/io/FolderItem.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace SettingsModel {

using Preferences::SettingsStore;

// ---- bound controls ---------------------------------------------------------------------

struct RadioButtonBinding
{
    QString array; // "optPref", "optPrefsc1", "optPrefsc2", "radioCount", "radioChart"
    int index;
    QString caption;
    QString value; // what the button stores when selected
};

struct RadioGroup
{
    QString key;
    QString defaultValue;
    QString tab; // "General", ..., or "parked"
    std::vector<RadioButtonBinding> buttons;
};

// Every radio group of the window, by key, with its buttons in layout order.
const std::vector<RadioGroup> &radioGroups();
const RadioGroup *radioGroup(const QString &key);

struct FieldBinding
{
    QString name; // "txtPref8" for member 8 of txtPref
    QString key;
    QString defaultValue;
    QString filledBy; // the list that fills a hidden or parked field; empty for typing
};

// Every bound text field (txtTrans, which has no source, is not among them).
const std::vector<FieldBinding> &boundFields();
const FieldBinding *boundField(const QString &name);

// The text a bound field shows: the stored value's text, or the default when the key is
// absent (a present empty value shows empty); the default without a dictionary.
QString fieldText(const fw::Dictionary *dict, const QString &key, const QString &defaultValue);
// Whether a bound radio button shows selected: the reference text (stored or default) equals
// the button's value, case-blind, nothing trimmed.
bool radioSelected(const fw::Dictionary *dict, const QString &key, const QString &defaultValue,
                   const QString &buttonValue);

// ---- lists built in code, and their mappings -------------------------------------------

QStringList cmsVersionRows();        // pCmsOptions
QStringList pollingTimerRows();      // cmbPollingTimer: "00:15" ... "04:00"
QStringList participationRows();     // cmbPercent
QStringList advanceSettingsRows();   // popAdvanceSettings (tags "0" to "3")
QStringList frequencyAlertRows();    // cmbFrequenceAlert
QStringList commandBarSizeRows();    // cmbCommandBarSize
QStringList transparencyRows();      // cmbTrans

// ParticipationRequirement code <-> cmbPercent row; any other code shows row 0.
int participationRow(const QString &code);
QString participationCode(int row);
// FrequencyAlert code <-> cmbFrequenceAlert row; any other code names no row.
std::optional<int> frequencyAlertRow(const QString &code);
QString frequencyAlertCode(int row);

// The Blackboard family: the version row (1 to 5) and code for the stored CMS (trimmed,
// capitals), or nullopt for any other course system.
struct BlackboardVersion
{
    int row;
    QString code;
};
std::optional<BlackboardVersion> blackboardVersion(const QString &storedCms);
// The code a version row stands for (row 0 "Select version..." stands for none).
QString blackboardCode(int row);

// The course name as the label shows it: 70 characters and "..." when longer.
QString shownCourseName(const QString &fullName);
// The course-name row: the "Edit" button follows the label's text (12 pixels a character
// from the label's left edge, never past 600) and the label ends 10 pixels before it (never
// narrower than nothing).
struct CourseNameRow
{
    int editLeft;
    int labelWidth;
};
CourseNameRow courseNameRow(int labelLeft, int shownCharacters);

// The instructor-remote field is left: whether its check reports the ID. `buttonClickTick`
// and `lastkeypressed` are the window's and change as the check runs; `now` in 1/60 s ticks.
bool remoteIdCheckReports(const QString &text, std::int32_t now, std::int32_t &buttonClickTick, int &lastkeypressed,
                          bool cancelPressed);

// The row that a stored list position chooses: none for an empty or non-numeric text,
// otherwise its whole-number value kept within the list.
std::optional<int> storedPosition(const QString &text, int rowCount);
// What a list stores for its chosen row: its position, or nothing when no row is chosen.
std::optional<QString> positionToStore(int row);

// The sync program and its settings file in the program folder.
bool syncProgramPresent(const fw::FolderItem &programFolder);
// The registration-source row for the stored Raduvavuv (0 to 3).
int advanceSettingsRow(const fw::Variant &stored);

// ---- applying ------------------------------------------------------------------------------

enum class Button { SetForCourse = 0, SetForSession = 1, Cancel = 2 };

inline constexpr const char *InvalidRemoteMessage =
    "This is an invalid Remote ID.  Please enter a valid Remote ID or leave this field blank.";
inline constexpr const char *BlackboardVersionMessage = "Please select a version of Blackboard.";

struct CheckFailure
{
    QString message;
    QString focus; // "txtPref8" or "pCmsOptions"
};
// The click handlers' checks, in order; nullopt when the button may go on. Cancel has none.
std::optional<CheckFailure> checkBeforeApply(Button button, const QString &remoteText, bool blackboardChosen,
                                             int versionRow);

// The frequency pair held now (each trimmed, capitals, default "A").
QString heldFrequencyPair(SettingsStore &store);
enum class FrequencyAction { None, Search, ResetBase };
FrequencyAction frequencyAction(bool openedFromBar, const QString &newPair, const QString &oldPair, bool runBaseless);

// The frequency question's texts.
inline constexpr const char *BaseFoundTitle = "Base Found";
inline constexpr const char *BaseFoundMessage = "Another base is using this frequency!";
QString baseFoundExplanation();

// The unbound controls' states, stored by the Set buttons in this order.
struct UnboundControls
{
    QString advanceSettingsTag = QStringLiteral("0");
    bool registrationFirst = false;
    bool registrationLast = false;
    bool registrationStudentID = false;
    bool onlyRegistered = false;
    QString transparencyText;
    bool deviation = false;
    bool sessionPoints = true;
    bool autoAdvance = false;
};
void storeUnbound(SettingsStore &store, const UnboundControls &controls);

struct ApplyInput
{
    Button button = Button::Cancel;
    UnboundControls controls;
    QString cmsAtOpening;   // the window's CMS property
    bool generalChosen = true; // optPref 39
    fw::Dictionary cancelCopy;
};
struct ApplyResult
{
    bool closed = true;  // false: the window stays open (the message says why)
    QString message;
    // Participation rules for a class session in progress (Set buttons).
    int participationRequirement = 1;
    double participationPoints = 1;
};
// Steps 4 to 8 and 10 of the apply over the store (hiding, the grid and closing are the
// window's). Set for Session holds the changes in memory only.
ApplyResult apply(SettingsStore &store, const ApplyInput &input);

} // namespace SettingsModel
