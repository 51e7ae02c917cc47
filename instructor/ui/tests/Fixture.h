/*
 * Brings the process-wide state of the user interface to a known starting point for each test and
 * leaves the gradebook's profiles behind. A fixture that overrides SetUp has to call this one
 * first, since it creates app, and one that overrides TearDown calls this one last, since it
 * destroys app.
 */
#pragma once
// The common set-up of this folder's tests: an application object, one 1440 x 900 screen,
// the instructor's dialog and theme profiles, and a clean state afterwards.
#include "common/ui/DialogUtils.h"
#include "common/ui/Resources.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/InstructorUI.h"
#include "instructor/ui/modGraphics.h"

#include <gtest/gtest.h>
#include <memory>

struct InstructorUiTest : ::testing::Test {
    std::unique_ptr<App> app;

    void SetUp() override
    {
        app = std::make_unique<App>();
        // The second group of four numbers is the usable area: it starts 22 pixels down and is 900
        // - 22 = 878 high.
        fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1440, 900, 0, 22, 1440, 878}});
        fw::ui::setPointerOverride(QPoint(700, 500));
        InstructorUI::install(*app);
        // These settings are static and outlive a test, so whatever an earlier one left is cleared
        // here.
        DialogUtils::setAlertIcon(fw::ui::Picture());
        Resources::resetThemeCache();
        CommandBarLink::setCommandBar(nullptr);
        CommandBarLink::setCommandBarFactory({});
        CommandBarLink::setAlertSheet(nullptr);
        modGraphics::setDisplayType(0);
    }
    void TearDown() override
    {
        fw::ui::setScreensOverride(std::nullopt);
        fw::ui::setPointerOverride(std::nullopt);
        // The instructor's profiles were installed with a reference to app, so they are replaced
        // before it is destroyed.
        DialogUtils::setProfile(DialogProfile::gradebook());
        Resources::setProfile(ThemeProfile::gradebook());
        Resources::resetThemeCache();
        CommandBarLink::setCommandBar(nullptr);
        app.reset();
    }
    static void screens(std::vector<fw::ui::ScreenInfo> list) { fw::ui::setScreensOverride(std::move(list)); }
};
