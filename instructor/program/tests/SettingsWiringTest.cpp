// The function menu's "Settings" during a class: the bar's one settings window opens (no "not
// available yet"), noting the frequency pair and that the class has no polls yet, with the bar
// as its opener; a second press while it is open finds the same window.
#include "instructor/program/SettingsWiring.h"
#include "instructor/session/Lecture.h"

#include "common/base/Preferences.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/program/PollServicesWiring.h"
#include "instructor/program/tests/CourseProgram.h"
#include "instructor/settings/frmPrefs.h"
#include "instructor/start/winWelcome.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsWiringTest, TheFunctionMenusSettingsOpensTheBarsSettingsWindow)
{
    CourseProgram program("\"Frequency1\",\" c\"\r\n\"Frequency2\",\"b\"\r\n");
    const QString root = program.root;
    App *app = program.app.get();
    {
        Voting voting(program.context);
        PollControl::Services services = composePollServices({*app, nullptr, {}, {}});
        QStringList messages;
        services.showMessage = [&](const QString &m) { messages << m; };
        PollControl control(voting, services);
        WelcomeServices welcome;
        bindSettingsWindow(voting, control, welcome, [] {});
        frmPrefs::services().courseFolder = [root] { return fw::FolderItem(root); };

        control.cmmFuncAction(QStringLiteral("Settings"));
        frmPrefs *window = barSettingsWindowOpen();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        EXPECT_EQ(window->winFrom, frmPrefs::Opener::CommandBar);
        EXPECT_TRUE(window->bOpenedOnZeroQuestionsDoNotResume);
        EXPECT_EQ(app->strOldFrequency, "CB");
        EXPECT_FALSE(control.blnBringToFront());
        control.cmmFuncAction(QStringLiteral("Settings"));
        EXPECT_EQ(barSettingsWindowOpen(), window);
        frmPrefs::services().resumeFromBar = [](frmPrefs *, bool &) {}; // the class itself is not run here
        // Set for Session: the class in progress takes the participation points.
        Preferences::store().PrefsDictionary().setValue("ParticipationPoints", "2.5");
        window->PushButton2->push();
        const instructor::Lecture *session = voting.CurrentSession(false);
        ASSERT_NE(session, nullptr);
        EXPECT_DOUBLE_EQ(session->participationPoints, 2.5);
        EXPECT_EQ(barSettingsWindowOpen(), nullptr);
    }
    frmPrefs::services() = {};
}

} // namespace
