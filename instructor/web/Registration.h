// The registration window's Submit, widget-free: its form checks, the registration payload,
// and the order of its steps. The course's web answering switch changes only after the
// service took the registration; an unreachable service or a refusal changes nothing.
#pragma once

#include "framework/io/FolderItem.h"

#include <QString>

#include <functional>
#include <optional>

namespace modGeneralFunctions {

// Sets the first "EnableWebVoting" line of a course's settings file ("True"/"False" in
// quotes), appending one when there is none; other lines stay (trimmed text, CR LF). An
// absent or unreadable file is not created. False when nothing was written.
bool SetWebVoting(const fw::FolderItem &file, bool enabled);

struct RegistrationForm
{
    QString firstName, middleName, lastName;
    QString univName; // the chosen institution's text (plain)
    QString zip;
    QString email, confirmEmail;
    QString password, confirmPassword;
    bool allowed = true;     // rdbAllowed
    bool remoteVotes = false; // chkRemoteVotes
    bool savePassword = false;
};

struct FormFault
{
    QString message;
    QString explanation;
    QString focus; // the control's name
};

// Lower-cases the e-mail fields (as the window does), then the checks in order; the first
// fault, or none. The password and its confirmation must match exactly.
std::optional<FormFault> checkRegistrationForm(RegistrationForm &form);

// The registration payload (every attribute value escaped).
QString registrationPayload(const RegistrationForm &form, const QString &courseName);

struct SubmitResult
{
    enum class Kind { FormFault, Unreachable, Refused, Done };
    Kind kind = Kind::Refused;
    FormFault fault;   // FormFault
    QString message;   // Unreachable, Done
    QString explanation;
};

struct SubmitHooks
{
    std::function<bool()> ping;
    // The course's own settings after a registration: EnableWebVoting, EnableRemoteVoting.
    std::function<void(bool webOn)> saveCourseSettings;
};

// cmdSyncData_Action: checks, reachability, the registration, then the account, the course
// list, the switch and the course's settings. configFile: the course's "Config.csv".
SubmitResult submitRegistration(RegistrationForm form, const QString &courseName, const fw::FolderItem &configFile,
                                const SubmitHooks &hooks);

} // namespace modGeneralFunctions
