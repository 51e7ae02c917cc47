#pragma once
// Connects the session model's context to the stores of the shared foundation and the roster
// library: course settings read through the settings store, registrations looked up in the
// registration table.
#include "common/session/SessionContext.h"

class RemoteTranslation;

namespace Preferences {
class SettingsStore;
}

namespace session {

// Reads settings through the program's installed settings store (Preferences::PrefsValue).
// A key that is absent, or stored as NULL, reads as absent.
SettingsReader settingsFromPreferences();
// Reads settings through the given store, which must outlive the reader.
SettingsReader settingsFrom(Preferences::SettingsStore &store);

// The registration lookups over the course's registration table ("RemoteID.csv"), which
// loads itself on first use. The table must outlive the lookup.
class RemoteTranslationLookup : public RegistrationLookup
{
public:
    explicit RemoteTranslationLookup(RemoteTranslation &table) : m_table(&table) {}
    QString studentForRemote(const QString &remote) const override;
    QStringList remotesForStudent(const QString &student) const override;

private:
    RemoteTranslation *m_table;
};

} // namespace session
