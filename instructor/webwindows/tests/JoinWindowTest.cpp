// The join window against the simulated service: schools and courses with "&" and quotes are
// listed, joined and stored decoded once, and a follower finds the joined host in session.
#include "instructor/app/tests/ShellTestSupport.h"

#include "framework/crypto/SecretStore.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/ModalHook.h"
#include "instructor/web/WebClient.h"
#include "instructor/webwindows/winJoin.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <gtest/gtest.h>

using namespace fw::ui;
namespace mg = modGeneralFunctions;

namespace {

// Drives the window by its own buttons and then checks the result in three places: the globals the
// join sets, the configuration saved on disk, and a second window filled from that configuration.
TEST(JoinWindow, ASatelliteJoinsAHostedCourse)
{
    ShellEnv env;
    websim::WebPollingSim sim(testserver::sharedTestCa().ca, websim::Store::sample(0));
    ASSERT_TRUE(sim.start());
    ASSERT_FALSE(sim.writeSetup(env.dir.path()).isEmpty());
    fw::crypto::MemorySecretStore store;
    // The global client set below points at this local object, so it is unset again at the end of
    // the test, before the object goes out of scope.
    mg::WebClient client(web::WebVotingConfig(fw::FolderItem(env.dir.path()), web::ConfigProfile::instructor(), &store), {},
                         testserver::sharedTestCa().caFile);
    mg::setClient(&client);

    ScriptedAnswers answers;
    {
        auto w = Window::create<winJoin>();
        EXPECT_EQ(w->popUnivName->listCount(), 0); // nothing saved: opens empty, silently
        // The answer is queued before the push because the message is modal: push returns once it
        // has been answered.
        answers.then("OK");
        w->cmdJoin->push(); // no ZIP code
        // The spaces around the code are deliberate: the lookup still finds two schools, and the
        // code is saved as 02139.
        w->txtZipCode->setText(QStringLiteral(" 02139 "));
        w->cmdLookUp->push();
        ASSERT_EQ(w->popUnivName->listCount(), 2);
        EXPECT_EQ(w->popUnivName->text(), QStringLiteral("Institut Polytechnique & Arts"));
        w->cmdCourseList->push();
        // The row is searched for, so the order of the service's courses does not matter; -1 stops
        // the test below before a row that does not exist is read.
        int physics = -1;
        for (int i = 0; i < w->lstCourseList->listCount(); ++i)
            if (w->lstCourseList->list(i).startsWith(QStringLiteral("Physics")))
                physics = i;
        ASSERT_GE(physics, 0);
        EXPECT_EQ(w->lstCourseList->list(physics), QStringLiteral("Physics 101 & Lab   (Dana O'Host)"));
        w->lstCourseList->setListIndex(physics);
        w->cmdJoin->push();
        EXPECT_EQ(mg::gSatInstCode, QStringLiteral("INST-2002"));
        // The row shows the course and the teacher, but the join keeps the bare course name.
        EXPECT_EQ(mg::gSatCourseName, QStringLiteral("Physics 101 & Lab"));
        EXPECT_TRUE(mg::blnPlayAsSat);
    }
    EXPECT_EQ(client.config().FetchSatUnivName(), QStringLiteral("Institut Polytechnique & Arts"));
    EXPECT_EQ(client.config().FetchSavedSatZipCode(), QStringLiteral("02139"));

    // Reopened: the saved choices come back selected.
    {
        auto again = Window::create<winJoin>();
        EXPECT_EQ(again->txtZipCode->text(), QStringLiteral("02139"));
        EXPECT_EQ(again->lstCourseList->list(again->lstCourseList->listIndex()), QStringLiteral("Physics 101 & Lab   (Dana O'Host)"));
        // Cancel undoes the choice made on opening: the flag and the code are both cleared, which
        // is why the code is set by hand for the follower below.
        again->cmdCancel->push();
        EXPECT_FALSE(mg::blnPlayAsSat);
        EXPECT_TRUE(mg::gSatInstCode.isEmpty());
    }

    // The name travels as the service knows it: the host's session is found.
    mg::gSatInstCode = QStringLiteral("INST-2002");
    mg::gSatCourseName = QStringLiteral("Physics 101 & Lab");
    sim.command(QStringLiteral("host"));
    mg::SatelliteFollower follower;
    EXPECT_EQ(follower.tick().state, HostPoll::State::NotPolling);
    // The blank ZIP code gave the one message of the whole test; reopening, cancelling and
    // following added none.
    EXPECT_EQ(answers.shown().size(), 1u);
    mg::gSatInstCode.clear();
    mg::gSatCourseName.clear();
    mg::setClient(nullptr);
}

} // namespace
