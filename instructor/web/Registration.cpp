#include "instructor/web/Registration.h"

#include "common/base/CSV.h"
#include "common/base/CourseFileLock.h"
#include "common/base/KeptSecret.h"
#include "common/base/UnicodeStuff.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "instructor/web/WebClient.h"

namespace modGeneralFunctions {

namespace {

QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    v.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    v.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    v.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString normalisedKey(const QString &field)
{
    QString f = field;
    f.remove(QLatin1Char('"'));
    return fw::upper(fw::trim(f));
}

} // namespace

bool SetWebVoting(const fw::FolderItem &file, bool enabled)
{
    if (file.isNull() || !file.isFile())
        return false;
    // The course's other programs save the settings too: reading and writing are one step.
    const CourseFileLock::Lock lock(file);
    const auto read = fw::readBytes(file);
    if (!read)
        return false;
    QStringList lines = StringStuff::lines(fw::trim(UnicodeStuff::unicodeStringData(file)));
    const QString line = QStringLiteral("\"EnableWebVoting\",\"%1\"").arg(enabled ? QStringLiteral("True") : QStringLiteral("False"));
    bool replaced = false;
    for (QString &l : lines) {
        if (normalisedKey(CSV::CSVFields(l).value(0)) == QLatin1String("ENABLEWEBVOTING")) {
            l = line;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        lines << line;
    QString text;
    for (const QString &l : std::as_const(lines))
        text += l + QStringLiteral("\r\n");
    return fw::writeText(file, text).ok();
}

std::optional<FormFault> checkRegistrationForm(RegistrationForm &form)
{
    if (!fw::trim(form.email).isEmpty())
        form.email = fw::lower(form.email);
    if (!fw::trim(form.confirmEmail).isEmpty())
        form.confirmEmail = fw::lower(form.confirmEmail);
    const auto fault = [](const char *m, const char *e, const char *f) {
        return FormFault{QString::fromUtf8(m), QString::fromUtf8(e), QString::fromUtf8(f)};
    };
    if (fw::trim(form.firstName).isEmpty())
        return fault("Instructor's first name cannot be blank", "Please enter your first name", "txtFirstName");
    if (fw::trim(form.lastName).isEmpty())
        return fault("", "Please enter your Last name", "txtLastName");
    if (fw::trim(form.univName).isEmpty())
        return fault("School name cannot be blank", "Please enter your School name", "cmbUnivName");
    if (fw::trim(form.zip).isEmpty())
        return fault("Institution ZIP/Postal Code cannot be blank", "Please enter your Institution ZIP/Postal Code", "txtZipCode");
    if (fw::lower(fw::trim(form.email)) != fw::lower(fw::trim(form.confirmEmail)))
        return fault("Invalid Email Id", "Please enter your valid email id, Your email id does not match with confirm email.", "txtEmailID");
    if (!fw::trim(form.email).contains(QLatin1Char('@')))
        return fault("Invalid Email Id", "Please enter your valid email id", "txtEmailID");
    if (fw::trim(form.confirmPassword).isEmpty())
        return fault("Confirm password cannot be blank", "Please enter your password confirmation", "txtConfirmPwd");
    // Exactly as typed: a password differing only in letter case is another password.
    if (form.confirmPassword != form.password)
        return fault("Invalid Password", "Your password confirmation does not match; Please check your password", "txtPwd");
    if (fw::upper(fw::trim(form.univName)) == QLatin1String("<SELECT UNIVERSITY NAME>"))
        return fault("University Name cannot be blank", "Please select your university name from the drop down", "cmbUnivName");
    return std::nullopt;
}

QString registrationPayload(const RegistrationForm &form, const QString &courseName)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><InstCourseDetails><InstHdr FirstName=") + quoted(fw::trim(form.firstName))
           + QStringLiteral(" LastName =") + quoted(fw::trim(form.lastName)) + QStringLiteral(" MiddleName =")
           + quoted(fw::trim(form.middleName)) + QStringLiteral("><Cd CourseName=") + quoted(fw::trim(courseName))
           + QStringLiteral(" StartTime=\"000000\" EndTime=\"000000\" UnivName =") + quoted(fw::trim(form.univName))
           + QStringLiteral(" Zip=") + quoted(fw::trim(form.zip)) + QStringLiteral(" Enabled=")
           + quoted(form.allowed ? QStringLiteral("True") : QStringLiteral("False")) + QStringLiteral(" Remote=")
           + quoted(form.remoteVotes ? QStringLiteral("True") : QStringLiteral("False"))
           + QStringLiteral("/></InstHdr></InstCourseDetails>");
}

SubmitResult submitRegistration(RegistrationForm form, const QString &courseName, const fw::FolderItem &configFile,
                                const SubmitHooks &hooks)
{
    SubmitResult result;
    if (const auto fault = checkRegistrationForm(form)) {
        result.kind = SubmitResult::Kind::FormFault;
        result.fault = *fault;
        return result;
    }
    if (!hooks.ping || !hooks.ping()) {
        result.kind = SubmitResult::Kind::Unreachable;
        result.message = QStringLiteral("Vottle GO Network Connection Error");
        result.explanation = QStringLiteral("There was an error connecting to the network. Check your connection and try again.");
        return result;
    }
    if (!SaveInstructorRegistration(registrationPayload(form, courseName), form.email, form.password)) {
        result.kind = SubmitResult::Kind::Refused; // the call showed the service's message
        return result;
    }
    fw::crypto::SecretStore::Outcome kept = fw::crypto::SecretStore::Outcome::Done;
    if (WebClient *c = client()) {
        c->config().SaveInstructorDetails(form.email, form.password, form.savePassword, &kept);
        // The service took it: where this computer keeps no password, the run does, so the
        // tab, the session start and this window go on with it until the program quits.
        c->keepForRun(form.email, form.password);
    }
    strInstructorCourseInformation = FetchInstructorCourseOptions();
    SetWebVoting(configFile, form.allowed);
    if (hooks.saveCourseSettings)
        hooks.saveCourseSettings(form.allowed);
    result.kind = SubmitResult::Kind::Done;
    result.message = QStringLiteral("Sync with Server Successful");
    result.explanation = form.allowed ? QStringLiteral("Vottle GO is now allowed for this course.")
                                      : QStringLiteral("Vottle GO is no longer allowed for this course.");
    if (form.savePassword && KeptSecret::notKept(kept))
        result.explanation += QLatin1Char(' ')
                              + KeptSecret::notKeptText(kept, QStringLiteral("Your password"),
                                                        kept == fw::crypto::SecretStore::Outcome::Cancelled
                                                            ? QStringLiteral("Vottle holds it until it quits and asks for it "
                                                                             "again the first time it needs it after the next "
                                                                             "start.")
                                                            : QStringLiteral("Vottle asks for it again the first time it "
                                                                             "needs it after the next start."));
    return result;
}

} // namespace modGeneralFunctions
