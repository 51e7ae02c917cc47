/*
 * Adapts the settings stores and the registration table to the session model: a settings reader is
 * a function from a key to an optional text, and the registration lookups pass straight through to
 * the table.
 */
#include "common/session/SessionServices.h"

#include "common/base/Preferences.h"
#include "common/roster/RemoteTranslation.h"

namespace session {

namespace {

std::optional<QString> textOf(const fw::Variant &value)
{
    // Nil, the default both readers pass, means no setting.
    if (value.isNil())
        return std::nullopt;
    return value.toText();
}

} // namespace

SettingsReader settingsFromPreferences()
{
    return [](const QString &key) { return textOf(Preferences::PrefsValue(key, fw::Variant())); };
}

SettingsReader settingsFrom(Preferences::SettingsStore &store)
{
    return [&store](const QString &key) { return textOf(store.PrefsValue(key, fw::Variant())); };
}

QString RemoteTranslationLookup::studentForRemote(const QString &remote) const
{
    return m_table->studentForRemote(remote);
}

QStringList RemoteTranslationLookup::remotesForStudent(const QString &student) const
{
    return m_table->remotesForStudent(student);
}

} // namespace session
