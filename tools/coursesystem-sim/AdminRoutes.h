// The set-up wizard's checks on the simulated campus: a sample administrator and the routes
// that prove a shared key or the administrator's login.
//
//   <base>/bb91/webapps/mac-Vottle-bb_bb60/rest/getVerifyKey.jsp    "key" = SHA-1 of the shared key
//   <base>/bb91/webapps/mac-Vottle-bb_bb60/rest/getVerifyUser.jsp   "username", "password" (Base64)
//   <base>/moodle/blocks/Vottle/rest.php/verifykey                  "_key" = time-stamped key
//   <base>/sakai/Vottle/rest/verifykey                              "_key" = time-stamped key
//
// The administrator is also a user of the Moodle and Sakai plug-ins, of the Desire2Learn
// sign-in and of the middleware (every type it serves, WebCT included), teaching every course
// of those systems, and holds a universal Canvas token: an account administrator's, teaching
// no Canvas course, that may act as every teacher (as_user_id). The Blackboard 9.1 user page checks the administrator
// and hands every other login to the building block's own teacher check. Routes are named
// "bb91-verifykey", "bb91-verifyuser", "moodle-verifykey" and "sakai-verifykey" for scripted
// faults.
#pragma once

#include "tools/coursesystem-sim/CourseSystemSim.h"

namespace coursesim {

struct Administrator
{
    QString login = QStringLiteral("admin");
    QString password = QStringLiteral("admin-pass");
    QString canvasToken = QStringLiteral("canvas-universal-token");
};

// Adds the administrator to the campus and the wizard's check routes to the server. The
// shared key checked is the institution's adminSharedKey at the time of each request.
void installAdminRoutes(CourseSystemSim &sim, const Administrator &admin = {});

// The lines the console prints about the administrator.
QStringList administratorLogins(CourseSystemSim &sim, const Administrator &admin = {});

} // namespace coursesim
