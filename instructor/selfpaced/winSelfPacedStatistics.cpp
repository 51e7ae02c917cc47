/*
 * Shows how far each participant in a self-paced session has got, with score, completion and class
 * averages. Open places the window and starts a repeating timer, and each tick scores the current
 * session afresh and replaces the list. Close stops the timer and reports back through the
 * callbacks in services_, which are tested before use because they may be unset. The window's
 * position is kept in the preferences, and the moving flag separates the window's own placement
 * from a move by the user.
 */
#include "instructor/selfpaced/winSelfPacedStatistics.h"

#include "common/base/Preferences.h"
#include "common/ui/modHelp.h"
#include "instructor/session/Lecture.h"

#include "framework/ui/Controls.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"

using namespace fw::ui;

winSelfPacedStatistics::winSelfPacedStatistics(Services services)
    : Window(FrameKind::Document, 600, 401), services_(std::move(services))
{
    setTitle(QStringLiteral("Self-Paced Progress"));
    setMinimumSize(600, 401);
    setMaximumSize(600, 401);
    setResizable(false);
    lstResults = add<ListBox>(QStringLiteral("lstResults"), 12, 14, 576, 307);
    lstResults->setColumnCount(4);
    const char *headings[] = {"Username", "Name", "Score", "Complete"};
    for (int c = 0; c < 4; ++c) {
        lstResults->setHeading(c, QString::fromLatin1(headings[c]));
        lstResults->setColumnResizable(c, false);
    }
    lstResults->setColumnWidths(QStringLiteral("26%,46%,12%,16%"));
    lstResults->setScrollBars(false, true);
    // A heading never sorts the list.
    lstResults->HeaderPressed = [](int) { return true; };
    txtClassAverage = add<Label>(QStringLiteral("txtClassAverage"), 15, 331, 175, 20);
    txtClassAverage->setText(QStringLiteral("Class Average:  "));
    txtAverageComplete = add<Label>(QStringLiteral("txtAverageComplete"), 398, 331, 185, 20);
    txtAverageComplete->setText(QStringLiteral("Average Complete:  "));
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 12, 369, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas1->setHelpTag(QStringLiteral("Help"));
    Canvas1->setAcceptFocus(true);
    Canvas1->MouseDown = [](int, int) {
        modHelp::showHelp(QStringLiteral("SPPResults"));
        return false;
    };
    Canvas1->KeyDown = [](const QString &key) {
        if (!key.isEmpty() && key.at(0).unicode() == 32)
            modHelp::showHelp(QStringLiteral("SPPResults"));
        return false;
    };
    btnClose = add<PushButton>(QStringLiteral("btnClose"), 508, 369, 75, 22);
    btnClose->setCaption(QStringLiteral("Close"));
    btnClose->Action = [this] { close(); };
    // The timer is created switched off, so nothing is scored until Open turns it on.
    tmrUpdateStats = std::make_unique<fw::Timer>(fw::Timer::Mode::Off, 2000, [this] { ProcessDataandDisplay(); });
}

winSelfPacedStatistics::~winSelfPacedStatistics() = default;

// Places the window, starts the updates and tells the bar that the statistics are showing.
void winSelfPacedStatistics::Open()
{
    // Moved ignores position changes while this is set. Otherwise the default or corrected
    // position chosen here would be saved as if the user had picked it.
    moving = true;
    // -999 marks a coordinate that has never been stored.
    const int storedLeft = Preferences::PrefsValue(QStringLiteral("StatsLeft"), fw::Variant(-999)).toInt32();
    const int storedTop = Preferences::PrefsValue(QStringLiteral("StatsTop"), fw::Variant(-999)).toInt32();
    const ScreenInfo main = screen(0);
    const int screens = screenCount();
    int l, t;
    // This applies only when neither coordinate is stored. With one of them present, the branch
    // below keeps it and works out the other.
    if (storedLeft == -999 && storedTop == -999 && screens > 1) {
        // Placed beside the main screen when the bar is on the second one.
        l = main.width + 40;
        t = 40;
    } else {
        // The default is the lower right corner with a margin of 40. On an available width of
        // 1920, a window 600 wide gets 1920 - 600 - 40 = 1280.
        l = storedLeft == -999 ? main.availableWidth - width() - 40 : storedLeft;
        t = storedTop == -999 ? main.availableHeight - height() - 40 : storedTop;
        // With a single screen, a position saved on a second one may be out of reach: a left of
        // 2000 on a width of 1920 becomes 7. With more screens such values, negative ones
        // included, can be valid and are kept.
        if (screens <= 1) {
            if (l > main.availableWidth || l < 0)
                l = 7;
            if (t > main.availableHeight || t < 0)
                t = 7;
        }
    }
    setLeft(l);
    setTop(t);
    tmrUpdateStats->setMode(fw::Timer::Mode::Multiple);
    tmrUpdateStats->setEnabled(true);
    if (services_.setBarShowingStatistics)
        services_.setBarShowingStatistics(true);
    moving = false;
}

// Saves the position after every move not made by Open, so the window returns there next time.
void winSelfPacedStatistics::Moved()
{
    if (moving)
        return;
    Preferences::PrefsSaveSingleValue(QStringLiteral("StatsTop"), fw::Variant(top()));
    Preferences::PrefsSaveSingleValue(QStringLiteral("StatsLeft"), fw::Variant(left()));
}

void winSelfPacedStatistics::Close()
{
    // Updates stop first, so no tick refreshes the list once closing has begun.
    tmrUpdateStats->setEnabled(false);
    // When the welcome window is to follow, the bar is not told that the statistics have gone. The
    // app's own flag below is cleared in both cases.
    if (!ShowWelcomeOnClose && services_.setBarShowingStatistics)
        services_.setBarShowingStatistics(false);
    if (services_.setAppShowingStatistics)
        services_.setAppShowingStatistics(false);
    if (ShowWelcomeOnClose && services_.showWelcome)
        services_.showWelcome();
}

// Runs on each timer tick. KillCalculating makes it return before it touches the session or the
// list.
void winSelfPacedStatistics::ProcessDataandDisplay()
{
    if (KillCalculating)
        return;
    instructor::Lecture *session = services_.currentSession ? services_.currentSession() : nullptr;
    // Without a session the list is emptied, so no rows of an earlier one stay on show.
    if (!session) {
        lstResults->deleteAllRows();
        return;
    }
    const instructor::ProgressFigures figures =
        instructor::scoreProgress(*session, services_.test ? services_.test() : nullptr, services_.lookups);
    // The rows are gathered first and handed over in one call, which replaces the whole list.
    std::vector<QStringList> rows;
    rows.reserve(figures.rows.size());
    for (const instructor::ProgressRow &r : figures.rows)
        rows.push_back({r.username, r.name, r.score, r.complete});
    lstResults->setRows(rows);
    // Either average may be absent from the figures, and its label then keeps the text it had.
    if (figures.classAverage)
        txtClassAverage->setText(*figures.classAverage);
    if (figures.averageComplete)
        txtAverageComplete->setText(*figures.averageComplete);
}
