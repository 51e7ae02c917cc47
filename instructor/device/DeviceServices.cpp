/*
 * Lets the base link run on its own: settings pass through Preferences as text wrapped in a
 * Variant, and a vote handed on is dropped.
 */
#include "instructor/device/DeviceServices.h"

#include "common/base/Preferences.h"

QString DeviceServices::prefsValue(const QString &key, const QString &defaultValue)
{
    return Preferences::PrefsValue(key, fw::Variant(defaultValue)).toText();
}

void DeviceServices::prefsSetValue(const QString &key, const QString &value)
{
    Preferences::PrefsSetValue(key, fw::Variant(value));
}

void DeviceServices::processVote(std::int32_t, const QString &, bool, std::int32_t, std::int32_t) {}
