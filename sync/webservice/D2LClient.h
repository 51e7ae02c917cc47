// The sync program's Desire2Learn roads over the Valence client (D2LValence::SDK): the client's
// set-up and the browser login, the API versions, the students' role, the course list, the
// roster download, the grade items and scores already recorded, and the grade posting.
//
// Requests: the server's versions once per set-up (then each product's highest version that
// fits); the roles once per login; the class list in one request, each user's role taken from
// it ("RoleId") and asked per user only where a server leaves it out; a student's grade values
// once per upload; a grade item's maximum raised by reading the item and writing it back whole
// with only "MaxPoints" changed (an update replaces the item). Refusals in Valence's
// ProblemDetails form are named by their detail.
//
// It fills ModWebService's ValenceClient seam: the login, the course list, Import Roster and
// Upload Scores reach it through ModWebService, which catches what it throws (NotExpected,
// with the message for the user). An answer counts only when the exchange completed with a
// 2xx status and its text is the JSON expected; anything else ends the step with a message
// that names what the server said, never read as an empty list.
#pragma once

#include "sync/d2l/D2LValence.h"
#include "sync/d2l/HTTPServer.h"
#include "sync/webservice/ModWebService.h"

#include <memory>

namespace fw::ui {
class MessageDialog;
}

namespace pontivo {

class D2LClient final : public ValenceClient
{
public:
    // Further course-list pages read at most (a server repeating a bookmark stops sooner).
    static constexpr int maxCoursePages = 1000;
    static constexpr int registrationPageSize = 50;

    explicit D2LClient(ModWebService &service);

    void makeRequest() override;
    void setD2L_Variables() override;
    void getRoles_D2L() override;
    QString MyEnrollments(const QString &userId, const QString &userKey) override;
    QString convert_ToCourseXml(const fw::Dictionary &firstPage) override;
    QString getRoster_D2L(const QString &orgUnitId) override;
    QString postGrades_D2L(const QString &document) override;

    // The grade items of the chosen course, key the item's id, value "name|max points"
    // ("name|100" without a maximum), in the answer's order.
    std::vector<std::pair<QString, QString>> getExistingGrades_D2L();
    // The points recorded for the item of that name in one student's grade values; 0 when
    // none above 0 is.
    static double getExistingScore_D2L(const QString &gradeValues, const QString &sessionName);
    // The roster document of the class list answer (a JSON array), students only when their
    // role is known; "" when nobody is included.
    QString convert_ToRosterXML(const QString &classList);

    D2LValence::SDK *D2L() { return m_sdk.get(); }
    D2LValence::HTTPServer *mServer() { return m_server.get(); }

    // Messages.
    static const QString noAnswerLead;
    static const QString repeatedPageMessage;
    static const QString browserMessage;
    static const QString applicationMissingMessage;
    static const QString versionsLead;

private:
    D2LValence::SDK &sdk();
    // The client with its API versions chosen: at the first request after a set-up, the
    // server's versions are asked (GetVersions) and each product's highest that fits taken;
    // NotExpected naming the versions when the server offers none that fits.
    D2LValence::SDK &api();
    void chooseVersions();
    // The user elements of a class list answer, in its order.
    QStringList rosterUsers(const QString &classList);
    void browserCallback(const QString &userId, const QString &userKey);
    void loginStatus(const QString &text);
    void courseStatus(const QString &text);
    // The answer when it completed with a 2xx status, else NotExpected naming what came.
    static const D2LValence::Answer &accepted(const D2LValence::Answer &answer, const QString &what);
    static QString describe(const D2LValence::Answer &answer);

    ModWebService &m_ws;
    std::unique_ptr<D2LValence::SDK> m_sdk;
    std::unique_ptr<D2LValence::HTTPServer> m_server;
    bool m_versionsChosen = false;
    fw::ui::MessageDialog *m_browserBox = nullptr; // the box giving the login address, while up
};

} // namespace pontivo
