/*
 * Connects the shared settings store to the running application and turns stored setting texts
 * into values the program can use. The store is given functions instead of fixed values, so course
 * name and file are looked up when asked for and follow a change of course. The readers go through
 * Preferences::PrefsValue, so installSettingsStore has to run before they can see a course's file.
 */
#include "instructor/app/PrefsHelpers.h"

#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"
#include "framework/core/Text.h"
#include "framework/ui/MessageDialog.h"
#include "instructor/app/App.h"

#include <cmath>

namespace Preferences {

// Index 5 gives 75 seconds, split into 75 / 60 = 1 and 75 % 60 = 15, so "01:15".
QString convertIntToActualTime(std::int32_t index)
{
    if (index < 1 || index > 16)
        return QStringLiteral("02:00");
    const int seconds = index * 15;
    return fw::format(seconds / 60, QStringLiteral("00")) + QLatin1Char(':')
        + fw::format(seconds % 60, QStringLiteral("00"));
}

} // namespace Preferences

namespace PrefsHelpers {

fw::FolderItem settingsFileOf(const fw::FolderItem &courseFolder)
{
    // With no course chosen, a null item is returned instead of a path built on nothing.
    if (courseFolder.isNull())
        return {};
    return courseFolder.child(QStringLiteral("SessionData")).child(QStringLiteral("Config.csv"));
}

void installSettingsStore()
{
    Preferences::SettingsProfile profile =
        Preferences::SettingsProfile::instructor([] { return App::instance().strCurrentCourseName; });
    // Told in the box below; the values stay in memory, and a later save of all the settings
    // (the settings window's OK) writes them.
    profile.reportFailure = [](const QString &message) {
        LogFileUtils::LogError(message);
        fw::ui::MessageDialog d;
        d.message = QStringLiteral("The course settings could not be saved.");
        d.explanation = message;
        d.icon = fw::ui::MessageDialog::Icon::Caution;
        d.showModal();
    };
    Preferences::configure(std::move(profile), [] { return settingsFileOf(App::instance().RootFolder); });
}

// The "Timer" text is minutes:seconds: "1:30" gives 60 + 30 = 90. A satellite skips the "Up" test
// and goes by the timer text alone.
std::int32_t countDownTime()
{
    const QString mode = Preferences::PrefsValue(QStringLiteral("TimerMode"), QStringLiteral("Up")).toText();
    // The service may be unset, and calling an empty std::function throws, hence the test first.
    const bool satellite = App::instance().services.playAsSat && App::instance().services.playAsSat();
    if (fw::equals(mode, QStringLiteral("Up")) && !satellite)
        return -1;
    const QString timer = fw::trim(Preferences::PrefsValue(QStringLiteral("Timer"), QString()).toText());
    if (fw::equals(timer, QStringLiteral("FALSE")))
        return -1;
    const QStringList parts = fw::split(timer, QStringLiteral(":"));
    if (parts.size() < 2)
        return 0;
    // Fractions of a minute count: "1.5:00" gives 90.
    double seconds = std::trunc(fw::val(fw::trim(parts.at(0))) * 60);
    const double rest = fw::val(fw::trim(parts.at(1)));
    if (rest > 0)
        seconds = std::trunc(seconds + rest);
    return fw::toIntSaturated<std::int32_t>(seconds);
}

bool ShowingGrid()
{
    // Any text other than "False" shows the grid; a missing setting does not.
    return !fw::equals(Preferences::PrefsValue(QStringLiteral("ShowGrid"), QStringLiteral("False")).toText(),
                       QStringLiteral("False"));
}

} // namespace PrefsHelpers
