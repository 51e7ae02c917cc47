#pragma once
// The results chart window without its widgets: what the window shows and does, as plain
// values and calls, so that the window (winCharts) only mirrors it and the rules can be tested
// without a screen.
//
// It is the ChartTarget that the chart drawing draws into. It holds the window's frame (place,
// size, minimum size), its canvas, title, scroll bar and axis strip, the seven picture buttons
// with their enabled state and picture, and the window's state (the poll shown, the
// demographic slice, the short-lived flags). Its operations are the window's events and
// actions: opening and placing, resizing, the layout pass, the button rules, the chart-type,
// significant-characters and filter menus, marking correct answers by a click, stepping
// through the session's questions, and the demographic slice of the poll shown.
//
// The window shows no poll of its own: it names one by its position in the current session
// (iHistogramPollIndex) and, for a slice, a demographic question by its position in the
// survey's list (iDemoIndex). Every lookup is checked: a position outside the session or the
// list draws the plain chart or nothing, never more.
#include "instructor/results/DemographicSlice.h"
#include "instructor/results/ModCharts.h"

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class modDemographic;

namespace instructor {
class Lecture;
class PollData;
} // namespace instructor

namespace instructor::results {

// One entry of a pop-up menu the window builds; text "-" is a separator.
struct ChartMenuItem
{
    QString text;
    QString tag;
    bool enabled = true;
    bool checked = false;
};

class ChartWindowModel : public ChartTarget
{
public:
    // What the window needs of the rest of the program; each call may be left empty.
    struct Environment
    {
        // Course settings: read (key, default) and stored at once.
        std::function<QString(const QString &key, const QString &fallback)> setting;
        std::function<void(const QString &key, const QString &value)> saveSetting;
        // The usable areas of the screens, the main screen first.
        std::function<std::vector<QRect>()> screens;
        // The command bar's left edge.
        std::function<int()> commandBarLeft;
        // The command bar's blnBringToFront.
        std::function<void(bool)> setBringToFront;
        // Pops the menu up at the pointer; the chosen entry's tag, none when dismissed.
        std::function<std::optional<QString>(const std::vector<ChartMenuItem> &items)> popupMenu;
        // The message of a refused slice ("Vottle", explanation only, OK).
        std::function<void(const QString &explanation)> refuse;
        // The in-session question panel: shows a loaded list, and a question's answers A to E.
        std::function<bool()> showingQuestionInformation;
        std::function<std::optional<std::array<QString, 5>>(int index)> questionAnswers;
        // Any choice of the filter menu ends the tie to the survey's question being asked
        // (the owner keeps a survey run going).
        std::function<void()> releaseSurveyQuestion;
        // The correct-answer window: open one for the poll, bring the open one back, close it,
        // and whether this window has one.
        std::function<void(int pollIndex)> openCorrectAnswer;
        std::function<void()> showCorrectAnswerAgain;
        std::function<void()> closeCorrectAnswer;
        std::function<bool()> hasCorrectAnswer;
        // Compare: another chart window on that poll at that place.
        std::function<void(int pollIndex, int left, int top)> compare;
        // The window shows itself, gives itself the focus, repaints.
        std::function<void()> show;
        std::function<void()> focus;
        std::function<void()> repaint;
        // The poll the command bar last stopped joins an empty session (chart-type menu).
        std::function<void()> adoptStoppedPoll;
        // The program's flags (empty: the model's own).
        bool *winChartsisOpen = nullptr;
        bool *blnChartIsUpdating = nullptr;
        bool *blnCheckedChart = nullptr;
    };

    ChartWindowModel(InstructorContext &context, ModCharts &charts, modDemographic *demographics,
                     Environment environment);
    ~ChartWindowModel() override;

    // ---- the window ---------------------------------------------------------------------
    static constexpr const char *kTitle = "Results Chart";
    struct Frame
    {
        int left = 0, top = 0, width = 600, height = 448;
        int minWidth = 450, minHeight = 336;
    };
    Frame frame;
    bool visible = false;

    enum Button { Filter, Compare, Previous, Next, Answers, CorrectAnswer, ChartSetting, ButtonCount };
    struct ButtonState
    {
        bool enabled = true;
        QString picture; // "filter_on", "filter_off", ...
    };
    std::array<ButtonState, ButtonCount> buttons;
    static QString buttonName(Button b);
    // The hover hint of a function button: its text while enabled, "" otherwise.
    QString hoverHint(Button b) const;

    // Scroll bar and axis strip beyond what ChartTarget holds.
    int scrollBarValue = 0;
    int scrollBarTop = 29;
    int scrollBarLeft = 584;
    int axisStripTop = 331;
    int axisStripHeight = 30;
    bool collectingVotes = false;

    bool blnAnswerOpen = false;
    bool buttoning = false;
    bool moving = false;
    bool resizing = false;
    bool updating = false;
    int QuestionLastRefreshed = -1;

    // ---- ChartTarget -----------------------------------------------------------------------
    int windowWidth() const override { return frame.width; }
    int windowHeight() const override { return frame.height; }
    void SizeEverything(const QString &kind, const QString &variant) override;
    void doSlice(int demographic) override;
    void refreshChart() override;

    // ---- events ------------------------------------------------------------------------------
    void Open();
    void Activate();
    void Deactivate();
    void Moved();
    void Resizing();
    void Resized();
    void Close();
    void MouseEnter();
    void MouseExit();
    void configurablefontdropdown_Change();

    // ---- operations --------------------------------------------------------------------------
    // Draws that poll with its title (the callers outside: the results button, the vote timers).
    void drawPoll(int pollIndex);
    // The redraw of a resize: the slice again while one is shown, else the plain chart.
    void redraw();
    void clearChart();
    void SetCurrentID(int pollIndex);
    void ShowWithoutButtons();
    void checkCommandButtons();
    void doSliceAlphanumericNumeric(int demographic);
    void handleShowAnswer_Push();

    bool cvChart_MouseDown(int x, int y);
    void cmdFilter_Action();
    void cmdCompare_Action();
    void cmdPrevious_Action();
    void cmdNext_Action();
    void cmdAnswers_Action();
    void cmmFuncAction(const QString &tag);
    void cmdChartSetting_Action();
    void cmmFuncActionChartSetting(const QString &tag);
    void cmdT_Action();

    std::vector<ChartMenuItem> chartTypeMenu() const;
    std::vector<ChartMenuItem> chartSettingMenu() const;
    std::vector<ChartMenuItem> filterMenu() const;

    // What the canvas says when it shows no chart.
    QString placeholderText() const;
    // Where the axis strip draws the chart picture (its top edge, negative).
    int axisStripPictureTop() const;

    // A number written with an exponent as a plain number ("1.5e3" -> "1500"); a text without
    // "e" as it is. An exponent beyond 32 bits is clamped; a result that is no finite number
    // gives "" (no number).
    static QString NumberRemoveE(const QString &value);

    // Which hot spot of the chart lies at a point (from 1, 0 none). Empty: the image map of
    // the chart shown (the slice's own while a slice is shown).
    std::function<int(double x, double y)> hotSpotAt;

    // The window's calls into the program (the window completes them once it stands).
    Environment &environment() { return m_env; }

    // The session and the poll shown (none when the position names none).
    Lecture *session() const;
    PollData *shownPoll() const;
    // The effective type and chart type of a poll (upper case).
    std::pair<QString, QString> effectiveTypes(const PollData &poll) const;
    // The drawing routine last used for this window's chart ("" none, "slice" for a slice).
    const QString &drawnRoutine() const { return m_drawnRoutine; }

private:
    QString setting(const QString &key, const QString &fallback) const;
    void saveSetting(const QString &key, const QString &value) const;
    bool &flag(bool *shared, bool &own) const { return shared ? *shared : own; }
    void draw(int pollIndex, bool withTitle);
    void setButton(Button b, bool enabled, bool on);
    void setPicture(Button b, bool on);
    void placeOnScreens();
    void drawSlice(PollData &poll, int demographic);
    void drawPlainAfterBadIndex(PollData &poll);
    bool sliceQuestion(int demographic) const;
    int answerAtMultipleChoice(const PollData &poll, int x, int y) const;
    int hotSpot(double x, double y) const;

    InstructorContext &m_context;
    ModCharts &m_charts;
    modDemographic *m_demographics;
    Environment m_env;
    bool m_ownOpen = false, m_ownUpdating = false, m_ownChecked = false;
    QString m_drawnRoutine;
    // The slice shown: its hot spots and the answers of its categories.
    std::unique_ptr<fw::chart::ImageMapHandler> m_sliceMap;
    std::array<int, 5> m_sliceAnswers{};
    bool m_sliceShown = false;
    bool m_sliceRefused = false;
    // One split at a time; a split asked for meanwhile runs once after it.
    bool m_slicing = false;
    std::optional<int> m_sliceAgain;
};

} // namespace instructor::results
