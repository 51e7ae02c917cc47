// A poll's own countdown (a question of the list that brings its own, or none) is the poll's,
// not the course's: the course's "Timer" reads back the same from its file whatever window
// saves the settings meanwhile or afterwards, and memory has it back once the poll ends.
#include "instructor/program/PollServicesWiring.h"
#include "instructor/session/Lecture.h"
#include "instructor/program/tests/CourseProgram.h"

#include "common/base/Preferences.h"
#include "common/session/SessionServices.h"
#include "common/ui/DialogUtils.h"
#include "framework/core/Clock.h"
#include "framework/crypto/SecretStore.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/RadioButton.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/settings/frmPrefs.h"
#include "instructor/web/WebClient.h"
#include "instructor/webwindows/frmInstructorRegistration.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <gtest/gtest.h>

namespace {

namespace mg = modGeneralFunctions;
using websim::WebPollingSim;

struct CourseTimerTest : ::testing::Test {
    CourseTimerTest()
        : program("\"Timer\",\"00:30\"\r\n\"TimerMode\",\"Down\"\r\n\"EnableWebVoting\",\"FALSE\"\r\n"),
          sim(testserver::sharedTestCa().ca, websim::Store::sample(0))
    {
    }
    void SetUp() override
    {
        program.context.settings = session::settingsFromPreferences();
        voting = std::make_unique<Voting>(program.context);
        control = std::make_unique<PollControl>(*voting, composePollServices({*program.app, nullptr, {}, {}}));
        control->services.showMessage = [](const QString &) {};
        control->sessionOpened();

        const QString root = program.root;
        frmPrefs::services() = {};
        frmPrefs::services().courseFolder = [root] { return fw::FolderItem(root); };
        frmPrefs::services().programFolder = [root] { return fw::FolderItem(root + "/program"); };
        frmPrefs::services().showOpener = [] {};

        ASSERT_TRUE(sim.start());
        ASSERT_FALSE(sim.writeSetup(program.dir.path()).isEmpty());
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(program.dir.path()), web::ConfigProfile::instructor(), &store),
                                                 mg::WebClientContext{}, testserver::sharedTestCa().caFile);
        mg::setClient(client.get());
    }
    void TearDown() override
    {
        mg::setClient(nullptr);
        frmPrefs::services() = {};
        for (fw::ui::Window *w : fw::ui::Window::windows())
            w->close();
    }

    // A question of the list, polled from the question panel.
    void startListQuestion(bool ownCountdown)
    {
        PollControl::ListQuestion q;
        q.title = ownCountdown ? QStringLiteral("Timed") : QStringLiteral("Untimed");
        q.pollingTimer = ownCountdown ? 1 : 0;
        q.timer = 3; // one minute
        control->panel.shown = true;
        control->panel.questions = {q};
        control->panel.selected = 0;
        clock.advance(3000);
        control->HandleStartPolling_Push();
        ASSERT_TRUE(program.context.blnPollStart);
    }
    void stop()
    {
        clock.advance(3000);
        control->HandleStopPolling_Push();
        ASSERT_FALSE(program.context.blnPollStart);
    }

    // Every window that saves the course's settings, one after the other.
    void saveFromEveryWindow()
    {
        fw::ui::ScriptedAnswers answers;
        for (fw::ui::PushButton *frmPrefs::*button : {&frmPrefs::PushButton1, &frmPrefs::PushButton2, &frmPrefs::PushButton3}) {
            auto prefs = fw::ui::Window::create<frmPrefs>();
            (prefs.get()->*button)->push(); // Set for Course, Set for Session, Cancel
        }
        auto account = fw::ui::Window::create<frmInstructorRegistration>();
        account->ConfigFile = fw::FolderItem(program.root + "/SessionData/Config.csv");
        account->txtZipCode->setText(QStringLiteral("02139"));
        account->cmdGetUniv->push();
        account->cmbUnivName->setListIndex(1);
        account->txtFirstName->setText(QStringLiteral("Pat"));
        account->txtLastName->setText(QStringLiteral("Newcomer"));
        account->txtEmailID->setText(QStringLiteral("new.teacher@example.edu"));
        account->txtConfirmEmail->setText(QStringLiteral("new.teacher@example.edu"));
        account->txtPwd->setText(QStringLiteral("Secret-1"));
        account->txtConfirmPwd->setText(QStringLiteral("Secret-1"));
        account->rdbAllowed->setValue(true);
        answers.then("OK");
        account->cmdSyncData->push(); // Vottle GO Settings' Submit
        ASSERT_FALSE(answers.shown().empty());
        EXPECT_EQ(answers.shown().back().message, QStringLiteral("Sync with Server Successful"));
        account->close();
        EXPECT_TRUE(Preferences::PrefsSave());
    }
    void expectTheCourseTimer(const char *when)
    {
        SCOPED_TRACE(when);
        const QByteArray file = program.config();
        EXPECT_TRUE(file.contains("\"Timer\",\"00:30\"\r\n")) << file.constData();
        EXPECT_TRUE(file.contains("\"TimerMode\",\"Down\"\r\n")) << file.constData();
        EXPECT_TRUE(file.toLower().contains("\"enablewebvoting\",\"true\"\r\n")) << file.constData(); // the saves did save
    }

    CourseProgram program;
    fw::ScopedVirtualClock clock;
    WebPollingSim sim;
    fw::crypto::MemorySecretStore store;
    std::unique_ptr<mg::WebClient> client;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<PollControl> control;
};

TEST_F(CourseTimerTest, APollsOwnCountdownIsNeverSavedAsTheCourses)
{
    const auto held = [](const char *key) { return Preferences::PrefsString(QString::fromLatin1(key)); };

    // A question with its own countdown: the poll runs on it while the windows save.
    startListQuestion(true);
    EXPECT_EQ(held("Timer"), QStringLiteral("01:00"));
    EXPECT_EQ(held("TimerMode"), QStringLiteral("Down"));
    saveFromEveryWindow();
    expectTheCourseTimer("during a poll with its own countdown");
    EXPECT_EQ(held("Timer"), QStringLiteral("01:00")); // the running poll keeps its own
    stop();
    EXPECT_EQ(held("Timer"), QStringLiteral("00:30"));

    // A question with none counts up, and the course's countdown is back after it.
    startListQuestion(false);
    EXPECT_EQ(held("Timer"), QString());
    EXPECT_EQ(held("TimerMode"), QStringLiteral("Up"));
    stop();
    EXPECT_EQ(held("Timer"), QStringLiteral("00:30"));
    EXPECT_EQ(held("TimerMode"), QStringLiteral("Down"));
    saveFromEveryWindow();
    expectTheCourseTimer("after a poll without a countdown");
}

} // namespace
