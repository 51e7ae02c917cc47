#pragma once
// The instructor program's use of the shared course settings store: the store is installed
// with the instructor's profile over the current course's "SessionData/Config.csv"
// (installSettingsStore), and a few helpers read the timer and grid settings.
#include "framework/io/FolderItem.h"

#include <QString>
#include <cstdint>

namespace Preferences {
// Countdown text for a timer choice: 1..16 give index x 15 seconds ("00:15" .. "04:00"),
// anything else "02:00".
QString convertIntToActualTime(std::int32_t index);
} // namespace Preferences

namespace PrefsHelpers {
// Installs the program's settings store: the instructor's profile, the file found from
// App::RootFolder, failures to save logged and told to the user once.
void installSettingsStore();
// The settings file of a course folder.
fw::FolderItem settingsFileOf(const fw::FolderItem &courseFolder);
// Countdown length in seconds, or -1 for no countdown.
std::int32_t countDownTime();
// Whether the response grid is to be shown.
bool ShowingGrid();
} // namespace PrefsHelpers
