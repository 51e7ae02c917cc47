// The settings window's "Vottle GO" tab, widget-free: whether the open course is registered
// under the stored account, with the instructor and school students look for. A service that
// cannot be reached, or an account that cannot be read, is shown as a connection warning and
// changes nothing; web answering is switched off only when the account is read and does not
// hold the course.
#pragma once

#include <QString>

#include <functional>

namespace modGeneralFunctions {

struct VottleGoDisplay
{
    static inline const QString notRegistered = QStringLiteral("[Not Yet Registered]");
    QString status = QStringLiteral("Not Allowed");
    QString instructor = notRegistered;
    QString zip = notRegistered;
    QString school = notRegistered;
    bool connectionError = false; // cvError and lblConnectionError shown
    bool editEnabled = false;
    bool switchOff = false;       // EnableWebVoting and EnableRemoteVoting to be saved "FALSE"
    QString message, explanation; // a school-list refusal, when not empty
};

// check_VottleGO for the course (strCurrentCourseName), from the display shown before.
// ping: the reachability test.
VottleGoDisplay checkVottleGo(const QString &courseName, const VottleGoDisplay &shown, const std::function<bool()> &ping);

} // namespace modGeneralFunctions
