// The two windows over fakes: how they open, end and hand their work on.
#include "instructor/registration/frmAssign.h"
#include "instructor/registration/winRollCall.h"

#include "framework/core/Clock.h"
#include "framework/rt/Events.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Panels.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPointer>

#include <map>

using fw::ui::ModalHook;
using fw::ui::ModalRun;

namespace {

struct Program
{
    bool baseStarts = true;
    bool baseStops = true;
    bool fileLocked = false;
    bool registering = false;
    bool timerOn = false;
    bool assigning = false;
    int saves = 0;
    int starts = 0;
    QStringList messages;
    std::map<QString, QString> term;
    fw::ui::Window *bar = nullptr;
    int barShown = 0;
    int startShown = 0;

    Program()
    {
        winRollCall::Links &l = winRollCall::links();
        l = {};
        l.model.studentCount = [] { return 3; };
        l.model.studentID = [](int i) { return QStringLiteral("S%1").arg(i + 1); };
        l.model.familyName = [](const QString &) { return QString(); };
        l.model.givenName = [](const QString &) { return QString(); };
        l.model.remainingStudentsToRegister = [this] { return 2 - int(term.size()); };
        l.model.remoteForStudent = [this](const QString &id) {
            for (auto &[r, s] : term)
                if (s == id)
                    return r;
            return QString();
        };
        l.model.studentForRemote = [this](const QString &r) { return term.count(r) ? term[r] : QString(); };
        l.model.updateRemote = [this](const QString &r, const QString &s) { term[r] = s; };
        l.model.freeRemote = [this](const QString &r) { term.erase(r); };
        l.model.setting = [](const QString &, const QString &d) { return d; };
        l.model.studentNamePreference = [](const QString &s) { return s; };
        l.model.ticks = [] { return fw::ticks(); };
        l.startAccepting = [this] {
            ++starts;
            return baseStarts;
        };
        l.stopAccepting = [this] { return baseStops; };
        l.registerTimer = [this](bool on) { timerOn = on; };
        l.setRegistering = [this](bool on) { registering = on; };
        l.checkRemotesFile = [this](fw::ui::Window *) { return !fileLocked; };
        l.saveRemotes = [this] {
            ++saves;
            return true;
        };
        l.commandBar = [this] { return bar; };
        l.showCommandBar = [this] { ++barShown; };

        frmAssign::Links &a = frmAssign::links();
        a = {};
        a.model.studentCount = l.model.studentCount;
        a.model.studentID = l.model.studentID;
        a.model.familyName = l.model.familyName;
        a.model.givenName = l.model.givenName;
        a.model.studentForRemote = l.model.studentForRemote;
        a.model.remoteForStudent = l.model.remoteForStudent;
        a.model.updateRemote = [this](const QString &r, const QString &s) {
            if (s.isEmpty())
                term.erase(r);
            else
                term[r] = s;
        };
        a.model.lentTo = [](const QString &) { return QString(); };
        a.model.lend = [](const QString &, const QString &) {};
        a.model.setting = l.model.setting;
        a.model.checkRemotesFile = [this] { return !fileLocked; };
        a.model.saveRemotes = [this] {
            ++saves;
            return true;
        };
        a.model.showMessage = [this](const QString &m, const QString &) { messages << m; };
        a.model.ask = [](const QString &) { return true; };
        a.setAssigningRemote = [this](bool on) { assigning = on; };
        a.commandBar = [this] { return bar; };
        a.showCommandBar = [this] { ++barShown; };
        a.showStartWindow = [this] { ++startShown; };

        ModalHook::install([this](ModalRun &run) {
            messages << run.message + (run.explanation.isEmpty() ? QString() : " | " + run.explanation);
            run.press(QStringLiteral("OK"));
        });
    }
    ~Program() { ModalHook::uninstall(); }
};

} // namespace

TEST(RollCallWindowRoad, OpenRunsTheBaseAndCloseSavesOrStaysOpen)
{
    fw::ScopedVirtualClock clock;
    Program p;
    // While the base starts the window is still opening (hidden): roll call is on its way.
    std::optional<bool> openingAtStart;
    winRollCall::links().startAccepting = [&] {
        openingAtStart = winRollCall::opening();
        return true;
    };
    winRollCall *w = winRollCall::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(openingAtStart, std::optional<bool>(true));
    EXPECT_FALSE(winRollCall::opening());
    EXPECT_TRUE(w->visible());
    EXPECT_TRUE(p.registering);
    EXPECT_TRUE(p.timerOn);
    EXPECT_EQ(w->height(), 541);
    EXPECT_EQ(w->lstDisplay->listCount(), 3);
    EXPECT_EQ(w->lstDisplay->cell(0, 1), "A");
    EXPECT_EQ(w->txtSec->text(), "15");
    EXPECT_EQ(winRollCall::instance(), w); // one at a time

    // A locked registration file keeps roll call running.
    p.fileLocked = true;
    w->btnClose->push();
    EXPECT_FALSE(w->isClosed());
    EXPECT_TRUE(p.registering);
    // A base that does not confirm the stop says so and stays.
    p.fileLocked = false;
    p.baseStops = false;
    w->btnClose->push();
    EXPECT_FALSE(w->isClosed());
    EXPECT_TRUE(p.messages.last().startsWith("Couldn't stop registration\n\nThere was an error comunicating"));
    // Closed another way (the bar closing): the same end, the registrations saved.
    p.baseStops = true;
    w->close();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(p.saves, 1);
    EXPECT_FALSE(p.registering);
    EXPECT_FALSE(p.timerOn);
    EXPECT_EQ(p.barShown, 1);
}

// The base's stop lets the events run; roll call ended meanwhile (the bar closing ends it) and
// the window destroyed there leave Close's press nothing more to do: one save, and nothing of
// the window touched.
TEST(RollCallWindowRoad, RollCallEndedDuringTheBasesStopIsEndedOnce)
{
    fw::ScopedVirtualClock clock;
    Program p;
    QPointer<winRollCall> w = winRollCall::instance();
    ASSERT_FALSE(w.isNull());
    int stops = 0;
    winRollCall::links().stopAccepting = [&stops] {
        if (++stops > 1)
            return true;
        QEventLoop wait;
        QMetaObject::invokeMethod(
            &wait,
            [&wait] {
                if (winRollCall *open = winRollCall::existing())
                    open->close();
                QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        wait.exec();
        return true;
    };
    w->btnClose->push();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(p.saves, 1);
    EXPECT_FALSE(p.registering);
    EXPECT_FALSE(p.timerOn);
}

// Roll call's seconds open the vote again on a base found after a loss. While the base's stop at
// Close runs (its waits let the events through, where the loss may be handled) they stand still,
// so a closed window never leaves the vote open; a stop that fails keeps roll call and its seconds.
TEST(RollCallWindowRoad, TheSecondsStandStillWhileTheBaseStops)
{
    fw::ScopedVirtualClock clock;
    Program p;
    int reaccepts = 0;
    winRollCall::links().model.reacceptAfterBaseLoss = [&reaccepts] { ++reaccepts; };
    winRollCall *w = winRollCall::instance();
    ASSERT_NE(w, nullptr);
    fw::doEvents(2100);
    EXPECT_GE(reaccepts, 2);
    for (const bool stops : {false, true}) {
        SCOPED_TRACE(stops);
        int duringStop = -1;
        winRollCall::links().stopAccepting = [&] {
            const int before = reaccepts;
            fw::doEvents(2100);
            duringStop = reaccepts - before;
            return stops;
        };
        w->btnClose->push();
        EXPECT_EQ(duringStop, 0);
        EXPECT_EQ(w->isClosed(), stops);
        if (!stops) {
            const int before = reaccepts;
            fw::doEvents(2100);
            EXPECT_GE(reaccepts - before, 2);
        }
    }
}

// The base's start lets the events run too: roll call may end inside it (Close pressed, the class's
// end), its stop finding no vote open yet. Whether the start was the opening's or a second's (the
// vote opened again after a loss), the vote it opens goes with roll call.
TEST(RollCallWindowRoad, AVoteOpenedWhileRollCallEndedGoesWithIt)
{
    for (const bool atOpening : {true, false}) {
        SCOPED_TRACE(atOpening);
        fw::ScopedVirtualClock clock;
        Program p;
        bool open = false;
        winRollCall::Links &l = winRollCall::links();
        l.stopAccepting = [&open] {
            open = false;
            return true;
        };
        const auto startEndedMeanwhile = [&open] {
            if (winRollCall *w = winRollCall::existing())
                w->close();
            open = true;
            return true;
        };
        if (atOpening) {
            l.startAccepting = startEndedMeanwhile;
        } else {
            l.model.reacceptAfterBaseLoss = [&] {
                if (winRollCall::existing() && !open)
                    (void)startEndedMeanwhile();
            };
        }
        QPointer<winRollCall> w = winRollCall::instance();
        fw::doEvents(1500);
        EXPECT_TRUE(w.isNull() || w->isClosed());
        EXPECT_FALSE(open);
        EXPECT_FALSE(p.registering);
    }
}

TEST(RollCallWindowRoad, ABaseThatWillNotStartClosesTheWindowWithOneMessage)
{
    fw::ScopedVirtualClock clock;
    Program p;
    p.baseStarts = false;
    EXPECT_EQ(winRollCall::instance(), nullptr);
    EXPECT_EQ(p.messages, QStringList{"Could not start registration. | There was an error comunicating with the Vottle base."});
    EXPECT_FALSE(p.registering);
    EXPECT_FALSE(p.timerOn);
    EXPECT_EQ(p.saves, 0);
    EXPECT_EQ(p.barShown, 1);
}

TEST(LoanWindowRoad, RemotePressFillsTheFieldSaveRegistersAndClosesBackToItsOpener)
{
    fw::ScopedVirtualClock clock;
    Program p;
    frmAssign *w = frmAssign::instance();
    EXPECT_TRUE(p.assigning);
    EXPECT_EQ(w->cmbRegister->listCount(), 2);
    EXPECT_EQ(w->cmbStudent->listCount(), 3);
    EXPECT_EQ(w->cmbStudent->listIndex(), -1);

    w->bbSave->push();
    EXPECT_EQ(p.messages.last(), "Please select a student from the list");
    w->cmbStudent->setListIndex(1);
    w->takeRemotePress(QStringLiteral("#0000ABAB"));
    w->cmbRegister->setListIndex(1);
    EXPECT_TRUE(w->chkLoan->value());
    w->cmbRegister->setListIndex(0);
    w->bbSave->push();
    EXPECT_EQ(p.term[QStringLiteral("#0000ABAB")], "S2");
    EXPECT_TRUE(w->isClosed());
    EXPECT_FALSE(p.assigning);
    EXPECT_EQ(p.barShown, 1);

    // From the start window: term only, Cancel brings the start window back.
    frmAssign *start = frmAssign::openFromStartWindow();
    EXPECT_EQ(start->cmbRegister->listCount(), 1);
    start->bbCancel->push();
    EXPECT_TRUE(start->isClosed());
    EXPECT_GE(p.startShown, 1);
    EXPECT_EQ(p.saves, 1);
}
