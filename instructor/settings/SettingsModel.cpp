/*
 * Holds the settings window's fixed tables and rules, and carries out its Set and Cancel buttons
 * on a SettingsStore. The radio and field tables say which key a control is bound to; fieldText
 * and radioSelected turn the held value, or a default, into what the control shows. Lists pair
 * their rows with stored codes by position, so a row and its code must move together. apply
 * repeats none of the tests in checkBeforeApply, so that check has to come first. No changing
 * state is kept here: the tables are constant, edits live in the store, and remoteIdCheckReports
 * updates variables its caller owns.
 */
#include "instructor/settings/SettingsModel.h"

#include "common/roster/DaviderChecksum.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <cmath>

namespace SettingsModel {

namespace {

// The index is the button's place in the one optPref array that many groups share, not its place
// in its group, so no two groups may use the same number.
RadioButtonBinding opt(int index, const char *caption, const char *value)
{
    return {QStringLiteral("optPref"), index, QString::fromUtf8(caption), QString::fromUtf8(value)};
}

RadioButtonBinding button(const char *array, int index, const char *caption, const char *value)
{
    return {QString::fromUtf8(array), index, QString::fromUtf8(caption), QString::fromUtf8(value)};
}

// Gives a frequency group its four buttons, indexes 0 to 3. Both frequency keys use it with
// different arrays, so their indexes may overlap.
std::vector<RadioButtonBinding> letters(const char *array)
{
    std::vector<RadioButtonBinding> out;
    const char *names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        out.push_back(button(array, i, names[i], names[i])); // the caption stands for the value
    return out;
}

const QString kShowSame = QStringLiteral("Show the percentage of votes for each response");
const QString kShowNumber = QStringLiteral("Show the number of votes for each response");

} // namespace

const std::vector<RadioGroup> &radioGroups()
{
    // Built on the first call and kept until the program ends, so references and the pointers from
    // radioGroup stay valid. Each default equals the value of one of its group's buttons; with a
    // default that matches none, a missing key would show no button selected.
    static const std::vector<RadioGroup> groups = {
        {"ShowGrid", "False", "General", {opt(0, "Hide response grid", "False"), opt(1, "Show response grid", "True")}},
        {"ShowGridVotes", "False", "General",
         {opt(2, "Show clicker ID in response grid", "False"), opt(3, "Show student ID in response grid", "True")}},
        {"Frequency1", "A", "General", letters("optPrefsc1")},
        {"Frequency2", "A", "General", letters("optPrefsc2")},
        {"CMS", "General", "LMS/Reg",
         {opt(39, "General", "General"), opt(37, "ANGEL", "Angel"), opt(46, "Blackboard", "BB80"), opt(6, "Canvas", "Canvas"),
          opt(48, "Desire2Learn", "D2L"), opt(38, "Moodle", "Moodle"), opt(47, "Sakai", "SAKAI")}},
        {"TimerMode", "Up", "Polling",
         {button("radioCount", 0, "Count up from 0 seconds", "Up"), button("radioCount", 1, "Count down from", "Down")}},
        {"ResultsMC", "color", "Results", {opt(20, "Color", "color"), opt(21, "Monochrome", "monochrome")}},
        {"ResultsNum", "categorized", "Results", {opt(23, "Bar chart", "categorized"), opt(22, "Histogram", "distributed")}},
        {"ShowCorrectAnswer", "False", "Results",
         {opt(25, "Show correct answers when polling is stopped", "True"),
          opt(24, "Hide correct answers until displayed manually", "False")}},
        {"basemc", "perc", "Base Display",
         {opt(8, "Show the percentage of votes for each answer choice", "perc"),
          opt(9, "Show the number of votes for each answer choice", "num"),
          opt(13, "Show the percentage and number of votes for each answer choice (alternating)", "numandperc")}},
        {"basenum", "perc", "Base Display",
         {opt(18, "Show the percentage of votes for each response", "perc"),
          opt(16, "Show the number of votes for each response", "num")}},
        {"basealpha", "perc", "Base Display",
         {opt(19, "Show the percentage of votes for each response", "perc"),
          opt(17, "Show the number of votes for each response", "num")}},
        {"ShowQuestionBox", "False", "parked",
         {opt(4, "Show question information before each question", "True"), opt(5, "Do not show question information", "False")}},
        {"ChartType", "1", "parked", {button("radioChart", 0, "Color histogram", "1"), button("radioChart", 1, "Histogram", "2")}},
    };
    return groups;
}

// The key must match exactly, capitals included; an unknown key gives null, which the caller has
// to test for.
const RadioGroup *radioGroup(const QString &key)
{
    for (const RadioGroup &group : radioGroups())
        if (group.key == key)
            return &group;
    return nullptr;
}

const std::vector<FieldBinding> &boundFields()
{
    // The columns are field name, settings key, default and filling list. Name and key often
    // differ, and boundField searches by name: "txtPercent" finds the entry for the key
    // "ParticipationRequirement".
    static const std::vector<FieldBinding> fields = {
        {"txtPref8", "InstructorRemote", "", ""},
        {"txtWelcomeMessage", "WelcomeMessage", "", ""},
        {"txtFrequencyAlert", "FrequencyAlert", "0", "cmbFrequenceAlert"},
        {"txtPref9", "WebCode", "", ""},
        {"DictionaryEditField1", "ParticipationPoints", "1", ""},
        {"DictionaryEditField2", "PerformanceAnyChoice", "", ""},
        {"DictionaryEditField3", "PerformanceCorrectChoice", "1", ""},
        {"DictionaryEditField4", "PerformanceMaxPoints", "", ""},
        {"txtPercent", "ParticipationRequirement", "1", "cmbPercent"},
        {"txtNumSig", "NumSig", "1", "cmbNumSig"},
        {"txtNumBins", "NumBins", "1", "cmbNumBins"},
        {"txtAlphaSig", "AlphaSig", "1", "cmbAlphaSig"},
        {"txtBaseNum1", "BaseNum1", "1", "cmbBaseNum1"},
        {"txtBaseNum2", "BaseNum2", "1", "cmbBaseNum2"},
        {"txtBaseAlpha1", "BaseAlpha1", "1", "cmbBaseAlpha1"},
        {"txtBaseAlpha2", "BaseAlpha2", "1", "cmbBaseAlpha2"},
        {"txtBaseMultiple", "BaseMultiple", "1", "cmbBaseMultiple"},
        {"txtTimer", "Timer", "01:45", "cmbPollingTimer"},
        {"CommandBarSize", "CommandBarSize", "Small", "cmbCommandBarSize"},
    };
    return fields;
}

const FieldBinding *boundField(const QString &name)
{
    for (const FieldBinding &field : boundFields())
        if (field.name == name)
            return &field;
    return nullptr;
}

QString fieldText(const fw::Dictionary *dict, const QString &key, const QString &defaultValue)
{
    if (!dict)
        return defaultValue;
    // A pointer lets a missing key be told from a stored empty text; only the missing key takes
    // the default.
    const fw::Variant *value = dict->find(key);
    return value ? value->toText() : defaultValue;
}

// Because case is ignored, a stored "TRUE" selects the button whose value is "True", while "True "
// with a trailing space selects none.
bool radioSelected(const fw::Dictionary *dict, const QString &key, const QString &defaultValue, const QString &buttonValue)
{
    return fieldText(dict, key, defaultValue).compare(buttonValue, Qt::CaseInsensitive) == 0;
}

QStringList cmsVersionRows()
{
    return {"Select version...", "Version 8 (and above)", "Version 7.3", "Version 6-7.2", "Campus Edition", "Vista"};
}

QStringList pollingTimerRows()
{
    QStringList rows;
    // Sixteen rows, 15 seconds apart. 105 seconds gives 105 / 60 = 1 and 105 % 60 = 45, so "01:45"
    // in row 6, the same text as the default of txtTimer; the padding to two digits is what makes
    // them equal.
    for (int seconds = 15; seconds <= 240; seconds += 15)
        rows << QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return rows;
}

QStringList participationRows()
{
    return {"100% of the questions", "all but one question", "at least 75% of the questions",
            "at least 50% of the questions", "at least one question"};
}

QStringList advanceSettingsRows()
{
    return {"{Click here to Select Your Advance Settings}",
            "1. Web registration database (either national or local, depending on your institution's preference)",
            "2. Pontivo (this will synchronize registrations from your local campus CMS)", "3. Both (#1 and #2)"};
}

QStringList frequencyAlertRows()
{
    return {"until manually closed", "for 30 seconds", "for 15 seconds", "for 5 seconds", "not at all"};
}

QStringList commandBarSizeRows() { return {"Small", "Normal"}; }
QStringList transparencyRows() { return {"None", "Low", "Medium", "High"}; }

namespace {
// Position is the row in participationRows, so the codes are not in numeric order: code "1" sits
// at row 2, "at least 75% of the questions". Reordering one list without the other would change
// the meaning of settings already stored.
const QStringList kParticipationCodes = {"3", "0", "1", "2", "4"};
// Matches frequencyAlertRows by position: "3" is row 1, "for 30 seconds", and "-1" is row 4, "not
// at all".
const QStringList kFrequencyAlertCodes = {"0", "3", "2", "1", "-1"};
// Matches cmsVersionRows shifted by one, since row 0 there is the prompt: "BB80" at position 0
// belongs to row 1.
const QStringList kBlackboardCodes = {"BB80", "BB73", "BB", "Web CT CE 4.1", "Web CT V"};
} // namespace

// An unknown code ends on the same row as code "3", so the caller cannot tell the two apart;
// frequencyAlertRow keeps that difference by returning nullopt.
int participationRow(const QString &code)
{
    const int row = int(kParticipationCodes.indexOf(fw::trim(code)));
    return row < 0 ? 0 : row;
}

// A row outside the list, such as -1 for no choice, gives an empty text instead of reading past
// the table.
QString participationCode(int row)
{
    return row >= 0 && row < kParticipationCodes.size() ? kParticipationCodes[row] : QString();
}

std::optional<int> frequencyAlertRow(const QString &code)
{
    const int row = int(kFrequencyAlertCodes.indexOf(fw::trim(code)));
    return row < 0 ? std::nullopt : std::optional<int>(row);
}

QString frequencyAlertCode(int row)
{
    return row >= 0 && row < kFrequencyAlertCodes.size() ? kFrequencyAlertCodes[row] : QString();
}

// The whole text must match, so "BB" is not taken for "BB80". The code returned has the table's
// spelling, not the stored one: " web ct v " gives row 5 and "Web CT V".
std::optional<BlackboardVersion> blackboardVersion(const QString &storedCms)
{
    const QString cms = fw::trim(storedCms).toUpper();
    for (int i = 0; i < kBlackboardCodes.size(); ++i)
        if (cms.compare(kBlackboardCodes[i], Qt::CaseInsensitive) == 0)
            return BlackboardVersion{i + 1, kBlackboardCodes[i]};
    return std::nullopt;
}

// The inverse of blackboardVersion: row 2 reads position 1, "BB73". Row 0 and rows past 5 give an
// empty text.
QString blackboardCode(int row)
{
    return row >= 1 && row <= kBlackboardCodes.size() ? kBlackboardCodes[row - 1] : QString();
}

// The three dots come on top of the 70 characters, so a name of 71 shows as 73, while one of
// exactly 70 stays whole.
QString shownCourseName(const QString &fullName)
{
    return fullName.size() > 70 ? fullName.left(70) + QStringLiteral("...") : fullName;
}

// With the label at 100 and 20 characters, the button goes to 100 + 240 = 340 and the label is 230
// wide. With 50 characters, 700 is cut to 600 and the width is 490. A label starting beyond 590
// would get a negative width, hence the floor of 0.
CourseNameRow courseNameRow(int labelLeft, int shownCharacters)
{
    const int editLeft = std::min(labelLeft + 12 * shownCharacters, 600);
    return {editLeft, std::max(editLeft - labelLeft - 10, 0)};
}

// Returns true only for an invalid ID that nothing else accounts for. An empty field leaves before
// either of the caller's variables is touched.
bool remoteIdCheckReports(const QString &text, std::int32_t now, std::int32_t &buttonClickTick, int &lastkeypressed,
                          bool cancelPressed)
{
    if (text.isEmpty())
        return false;
    // At most one check each 2 seconds (the message's own closing counts as a check).
    if (std::int64_t(now) - buttonClickTick < 120)
        return false;
    // Set before the ID is examined, so a valid ID or a suppressed report also starts the 120-tick
    // wait.
    buttonClickTick = now;
    if (DaviderChecksum::isValidRemoteID(fw::trim(text)))
        return false;
    // Return pushed "Set for Course", or a button has reported it already.
    if (lastkeypressed == 13) {
        // Clearing the key makes Return excuse a single report; a later check of the same bad ID,
        // once the wait is over, can report it.
        lastkeypressed = 0;
        return false;
    }
    return !cancelPressed;
}

// For a list of 4 rows, "2.9" gives 2, "-3" gives 0 and "9" gives 3. An empty list has no row to
// offer, so it gives nullopt whatever the text.
std::optional<int> storedPosition(const QString &text, int rowCount)
{
    const QString trimmed = fw::trim(text);
    if (trimmed.isEmpty() || !fw::isNumeric(trimmed) || rowCount <= 0)
        return std::nullopt;
    // Kept as a double until it is known to be below rowCount, because converting a number too
    // large for int is undefined.
    const double value = std::trunc(fw::val(trimmed));
    // Written as a negation so that a value that is not a number also lands on row 0.
    if (!(value > 0))
        return 0;
    return value >= rowCount ? rowCount - 1 : int(value);
}

// The caller must skip the save on nullopt, which leaves the earlier stored position in place.
std::optional<QString> positionToStore(int row)
{
    return row < 0 ? std::nullopt : std::optional<QString>(QString::number(row));
}

// Both items must be present as files; either one alone does not count.
bool syncProgramPresent(const fw::FolderItem &programFolder)
{
    const fw::FolderItem program = programFolder.child(QStringLiteral("Pontivo"));
    const fw::FolderItem settings = programFolder.child(QStringLiteral("Pontivo.xml"));
    return program.isFile() && settings.isFile();
}

int advanceSettingsRow(const fw::Variant &stored)
{
    const QString text = fw::trim(stored.toText());
    // The 4 is the number of rows in advanceSettingsRows and has to follow it. Text that names no
    // position falls back to row 0, the prompt.
    const std::optional<int> row = storedPosition(text, 4);
    return row.value_or(0);
}

// The remote ID is tested first, so when both tests would fail only its message is given.
std::optional<CheckFailure> checkBeforeApply(Button button, const QString &remoteText, bool blackboardChosen, int versionRow)
{
    if (button == Button::Cancel)
        return std::nullopt;
    if (!remoteText.isEmpty() && !DaviderChecksum::isValidRemoteID(fw::trim(remoteText)))
        return CheckFailure{QLatin1String(InvalidRemoteMessage), QStringLiteral("txtPref8")};
    // Only Set for Course insists on a version; Set for Session passes with the prompt row still
    // chosen.
    if (button == Button::SetForCourse && blackboardChosen && versionRow == 0)
        return CheckFailure{QLatin1String(BlackboardVersionMessage), QStringLiteral("pCmsOptions")};
    return std::nullopt;
}

// Joins the two letters into one text, so " a" and "B" give "AB" and one comparison in
// frequencyAction covers both. The old pair has to be read before new letters are stored, or no
// change will be seen.
QString heldFrequencyPair(SettingsStore &store)
{
    return fw::trim(store.PrefsValue(QStringLiteral("Frequency1"), fw::Variant("A")).toText()).toUpper()
        + fw::trim(store.PrefsValue(QStringLiteral("Frequency2"), fw::Variant("A")).toText()).toUpper();
}

// When opened from the bar, a changed pair leads to a search unless runBaseless is set. Otherwise
// a change gives ResetBase, and runBaseless plays no part.
FrequencyAction frequencyAction(bool openedFromBar, const QString &newPair, const QString &oldPair, bool runBaseless)
{
    const bool changed = newPair.compare(oldPair, Qt::CaseInsensitive) != 0;
    if (openedFromBar)
        return changed && !runBaseless ? FrequencyAction::Search : FrequencyAction::None;
    return changed ? FrequencyAction::ResetBase : FrequencyAction::None;
}

QString baseFoundExplanation()
{
    return QStringLiteral("Your base frequency is the same as another base nearby.\r\n"
                          "This could cause you to receive votes from students that are not in your course.\r\n"
                          "Would you like to change your base frequency? (Recommended)");
}

// The four registration flags are passed as booleans, while the last three settings are texts with
// their own spellings: "TRUE", "MAX" and "True" are not interchangeable in form.
void storeUnbound(SettingsStore &store, const UnboundControls &c)
{
    store.PrefsSaveSingleValue(QStringLiteral("Raduvavuv"), fw::Variant(c.advanceSettingsTag));
    store.PrefsSaveSingleValue(QStringLiteral("CLASSREGISTRATIONFirst"), fw::Variant(c.registrationFirst));
    store.PrefsSaveSingleValue(QStringLiteral("CLASSREGISTRATIONLast"), fw::Variant(c.registrationLast));
    store.PrefsSaveSingleValue(QStringLiteral("CLASSREGISTRATIONStudentID"), fw::Variant(c.registrationStudentID));
    store.PrefsSaveSingleValue(QStringLiteral("OnlyRegistered"), fw::Variant(c.onlyRegistered));
    // Only the four known levels are stored, in capitals; with other text, such as an empty box,
    // the earlier setting stays.
    const QString trans = c.transparencyText.toUpper();
    if (trans == QLatin1String("NONE") || trans == QLatin1String("HIGH") || trans == QLatin1String("MEDIUM")
        || trans == QLatin1String("LOW"))
        store.PrefsSaveSingleValue(QStringLiteral("Transparency"), fw::Variant(trans));
    store.PrefsSaveSingleValue(QStringLiteral("ShowStandardDeviation"),
                               fw::Variant(c.deviation ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    store.PrefsSaveSingleValue(QStringLiteral("SessionPoints"),
                               fw::Variant(c.sessionPoints ? QStringLiteral("MAX") : QStringLiteral("SUM")));
    store.PrefsSaveSingleValue(QStringLiteral("AutoAdvanceCheck"),
                               fw::Variant(c.autoAdvance ? QStringLiteral("True") : QStringLiteral("False")));
}

ApplyResult apply(SettingsStore &store, const ApplyInput &input)
{
    ApplyResult result;
    const bool set = input.button != Button::Cancel;
    // Has to be set before storeUnbound makes its first save, since it marks the session's changes
    // as not to be written.
    if (input.button == Button::SetForSession)
        store.DontSavePrefs = true;
    if (set)
        storeUnbound(store, input.controls);
    if (input.button == Button::SetForCourse) {
        // The early return skips the CMS step and the participation values, so a failed result
        // carries the defaults of 1. DontSavePrefs needs no reset here, as this button did not set
        // it.
        if (!store.PrefsSave()) {
            // The held settings keep the edits; the teacher may try again or cancel.
            result.closed = false;
            result.message = store.lastError();
            return result;
        }
        // Reached only after a successful write; running it after a failed one would put the held
        // edits at risk.
        store.PrefsRevert();
    }
    const QString cmsKey = QStringLiteral("CMS");
    if (input.button == Button::Cancel) {
        store.PrefsSaveSingleValue(cmsKey, fw::Variant(input.cmsAtOpening));
        // A reference, so the clearing and refilling act on the store's own dictionary. Clearing
        // first also removes keys that were added while the window was open and are not in the
        // copy.
        fw::Dictionary &held = store.PrefsDictionary();
        held.clear();
        for (qsizetype i = 0; i < input.cancelCopy.count(); ++i)
            held.setValue(input.cancelCopy.key(i), input.cancelCopy.valueAt(i));
        // Repeated after the refill because the copy may bring a CMS entry of its own; the value
        // from the opening must win.
        store.PrefsSaveSingleValue(cmsKey, fw::Variant(input.cmsAtOpening));
    }
    // Applies after Set and Cancel alike. If the store says "General", or has no CMS at all, but
    // the General button is not chosen, the course system from the opening is put back: with
    // cmsAtOpening "BB73", CMS becomes "BB73".
    if (fw::trim(store.PrefsValue(cmsKey, fw::Variant("General")).toText()).toUpper() == QLatin1String("GENERAL")
        && !input.generalChosen)
        store.PrefsSaveSingleValue(cmsKey, fw::Variant(input.cmsAtOpening));
    if (set) {
        // Read last, so the session gets the values as they stand after saving and reverting; a
        // missing key counts as 1. Cancel leaves both results at their defaults, which are not the
        // stored values.
        result.participationRequirement = store.PrefsValue(QStringLiteral("ParticipationRequirement"), fw::Variant(1)).toInt32();
        result.participationPoints = store.PrefsValue(QStringLiteral("ParticipationPoints"), fw::Variant(1)).toDouble();
    }
    // Cleared whichever button was used, so a flag the caller had set beforehand does not survive
    // a completed call.
    store.DontSavePrefs = false;
    return result;
}

} // namespace SettingsModel
