// The web registration half of the simulated service, on the same server as the polling
// methods:
//
//   GET  /getRegistered.aspx?c=<remote>         one remote's registrations, one TAB line each
//   GET  /getRegisteredBulk.aspx?c=<r1>,<r2>... the registrations of up to ten remotes,
//                                               records "n,remote,first,last,studentID" by "|"
//   GET  /WebReg/<code>                         a school's list, CSV lines
//                                               "remote,last,first,studentID"
//   SOAP GetRegisteredForDaviderMAC             a web answering ID's registrations (Base64 of
//                                               a document of <Student FirstName LastName
//                                               StudentId/>; an unknown ID: Status, Message)
//
// Registrations are kept in memory; the console's "register" does what a student does
// online, "registrations" lists them and "school" files a remote under a school code. Faults
// go by the route names "getRegistered", "getRegisteredBulk" and "WebReg".
#pragma once

#include "tools/webpolling-sim/WebPollingSim.h"

#include <QList>
#include <QMap>
#include <QString>

namespace websim {

struct Registration
{
    QString remote; // eight upper-case characters, or a 12-character web ID
    QString firstName;
    QString lastName;
    QString studentId;
};

class RegistrationService
{
public:
    explicit RegistrationService(WebPollingSim &sim);

    // What a student does online; the remote as typed ("#" and zeros optional).
    void registerRemote(const QString &remote, const QString &studentId, const QString &firstName, const QString &lastName);
    // Files a registered remote under a school code.
    void addToSchool(const QString &code, const QString &remote);
    const QList<Registration> &registrations() const { return m_registrations; }

    static QString key(const QString &remote);

private:
    QList<Registration> forRemote(const QString &remote) const;

    QList<Registration> m_registrations;
    QMap<QString, QStringList> m_schools; // code (lower case) -> remote keys
};

} // namespace websim
