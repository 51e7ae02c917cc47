// The command bar opened on the simulated base, through the real VottleHid plug-in, on virtual
// time: its opening logs in to the base, whose waits hand out the events, and the bar closed
// there.
#include "instructor/device/tests/LinkFixture.h"

#include "instructor/app/App.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/commandbar/frmCommandHelper.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/PollControlLink.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/InstructorUI.h"
#include "instructor/ui/UIDeclares.h"

#include "common/base/Preferences.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Screen.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace {

class BarOpeningTest : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        QDir().mkpath(dir.path() + QStringLiteral("/SessionData"));
        bar = std::make_unique<App>();
        bar->setState(&context);
        context.rootFolder = fw::FolderItem(dir.path());
        fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1440, 900, 0, 22, 1440, 878}});
        InstructorUI::install(*bar);
        UIDeclares::setAnimationDuration(0);
        CommandBarLink::setCommandBar(nullptr);
        Preferences::PrefsSetValue("CommandBarSize", fw::Variant(QStringLiteral("Normal")));
        voting = std::make_unique<Voting>(context);
        routed = std::make_unique<VotingDeviceServices>(*voting);
        baseLink = std::make_unique<DaviderExtensions>(&bindings(), context, *routed);
        PollControl::Services s;
        bindBaseLink(s, *baseLink);
        control = std::make_unique<PollControl>(*voting, s);
        frmCommand::setPollControl(control.get());
        frmCommand::showStartWindowHook() = [this] { order << QStringLiteral("start window"); };
        baseLink->DaviderBase(true);
        sim().clearTrace();
    }
    void TearDown() override
    {
        if (frmCommand *open = frmCommand::existing())
            open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        frmCommand::setPollControl(nullptr);
        frmCommand::showStartWindowHook() = nullptr;
        frmCommand::setMUITimer(nullptr);
        CommandBarLink::setCommandBar(nullptr);
        fw::ui::setScreensOverride(std::nullopt);
        UIDeclares::setAnimationDuration(120);
        control.reset();
        baseLink.reset();
        bar->setState(nullptr);
        bar.reset();
        LinkTest::TearDown();
    }

    fw::testing::TempDir dir;
    instructor::InstructorContext context;
    std::unique_ptr<App> bar;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<VotingDeviceServices> routed;
    std::unique_ptr<DaviderExtensions> baseLink;
    std::unique_ptr<PollControl> control;
    QStringList order;
};

// Closed while it opens: by the teacher (the window manager's close, the bar's close box), the
// close is taken once the start of the class that opened the bar is over, and ends the class as
// a later close does, the start window back last; by code (the program quitting, say), the
// opening stops there (its companion window is not opened). Either way the bar stays until its opening has returned, never shows
// again, and goes with the next events.
TEST_F(BarOpeningTest, ClosedWhileItLogsInToTheBase)
{
    for (const bool byTheTeacher : {true, false}) {
        SCOPED_TRACE(byTheTeacher ? "the teacher's close" : "a close by code");
        order.clear();
        // Handed out with the first events, the base's log-in waits inside the opening.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, byTheTeacher] {
                frmCommand *open = frmCommand::existing();
                if (!open)
                    return;
                order << QStringLiteral("closed");
                if (byTheTeacher) {
                    QCloseEvent request;
                    QCoreApplication::sendEvent(open->widget(), &request);
                } else {
                    open->close();
                }
            },
            Qt::QueuedConnection);
        const QPointer<frmCommand> opened(&frmCommand::instance());
        order << QStringLiteral("opened");
        ASSERT_FALSE(opened.isNull()) << "deleted under its own opening";
        // What the start of the class does next with the bar it got.
        opened->show();
        order << QStringLiteral("shown");
        for (int i = 0; i < 5 && opened; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(opened.isNull());
        EXPECT_EQ(frmCommand::existing(), nullptr);
        EXPECT_TRUE(control->sessionEnded());
        EXPECT_FALSE(context.blnShowingCommandBar);
        // Nothing of the opening went on after the close: the bar's companion stays closed.
        EXPECT_EQ(frmCommandHelper::existing(), nullptr);
        EXPECT_EQ(order.join(QStringLiteral(", ")),
                  byTheTeacher ? QStringLiteral("closed, opened, shown, start window") : QStringLiteral("closed, opened, shown"));
    }
}

} // namespace
