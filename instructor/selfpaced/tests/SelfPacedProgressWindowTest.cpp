// The progress window offscreen: the timer's refresh, the freeze and the close.
#include "instructor/selfpaced/winSelfPacedStatistics.h"

#include "common/session/SelfPaced.h"
#include "framework/core/Clock.h"
#include "framework/ui/Controls.h"
#include "instructor/session/tests/LectureTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class SelfPacedProgressWindowTest : public lecturetest::LectureFixture
{
protected:
    // The callbacks capture the fixture and read its fields when called, so a test steers the
    // window through current and test and sees its effects in the flags and the welcome count.
    winSelfPacedStatistics::Services services()
    {
        winSelfPacedStatistics::Services s;
        s.currentSession = [this] { return current; };
        s.test = [this] { return &test; };
        s.setBarShowingStatistics = [this](bool on) { barFlag = on; };
        s.setAppShowingStatistics = [this](bool on) { appFlag = on; };
        s.showWelcome = [this] { ++welcomes; };
        return s;
    }
    void vote(int question, const QString &remote, const QString &answer)
    {
        // The remote has to be a participant, because progress rows are made for participants and
        // a vote from anyone else counts for nobody.
        current->participants.add(remote);
        current->poll(question)->Participants.addFirstVote(remote, answer, 1, 1).vote = answer;
    }

    fw::ScopedVirtualClock clock;
    session::SelfPaced test;
    // Each flag starts opposite to the value the window is expected to give it, so an omitted call
    // shows up.
    bool barFlag = false, appFlag = true;
    int welcomes = 0;
};

TEST_F(SelfPacedProgressWindowTest, TicksRefreshTheListUntilTheBarClosesThenClosingShowsTheStartWindow)
{
    current = &newSession();
    for (int q = 0; q < 2; ++q)
        current->newPoll(QString(), QString())->key = 0;
    test.NumberofQuestions = 2;
    test.Key = session::KeyLines{{{1, "A", 1}, {2, "B", 1}}};
    test.blnHasKey = true;
    vote(0, "#00000101", "A");

    auto w = fw::ui::Window::create<winSelfPacedStatistics>(services());
    EXPECT_TRUE(barFlag);
    EXPECT_EQ(w->lstResults->listCount(), 0) << "the first refresh waits for the timer";
    // Virtual time makes the refresh due without waiting, and processEvents lets it be delivered.
    clock.advance(2000);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->lstResults->listCount(), 1);
    // One of the two questions is answered correctly, hence 50%.
    EXPECT_EQ(w->lstResults->cell(0, 2), "50%");
    EXPECT_EQ(w->txtClassAverage->text(), "Class Average:  50%");

    w->lstResults->pressHeader(0);
    // Pressing a header leaves the list unsorted; -1 means no sort column.
    EXPECT_EQ(w->lstResults->sortedColumn(), -1);

    // The bar closed: the window keeps its figures.
    w->KillCalculating = w->ShowWelcomeOnClose = true;
    // This second correct answer would raise the score to 100% if a refresh still ran.
    vote(1, "#00000101", "B");
    clock.advance(4000);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->lstResults->cell(0, 2), "50%");
    w->btnClose->push();
    EXPECT_EQ(welcomes, 1);
    EXPECT_TRUE(barFlag) << "after a freeze the bar's flag is left alone";
    EXPECT_FALSE(appFlag);

    current = nullptr; // no session: an empty list, no crash
    auto again = fw::ui::Window::create<winSelfPacedStatistics>(services());
    again->ProcessDataandDisplay();
    EXPECT_EQ(again->lstResults->listCount(), 0);
    again->btnClose->push();
    // This window was never frozen, so closing it does clear the bar's flag.
    EXPECT_FALSE(barFlag);
}

} // namespace
