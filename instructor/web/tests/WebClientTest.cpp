#include "instructor/web/OtherCourses.h"
#include "instructor/web/VottleGoCheck.h"
#include "instructor/web/WebClient.h"

#include "framework/crypto/SecretStore.h"
#include "framework/net/Encoding.h"
#include "framework/xml/Dom.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace mg = modGeneralFunctions;
using websim::WebPollingSim;

class WebClientTest : public ::testing::Test
{
protected:
    WebClientTest() : sim(testserver::sharedTestCa().ca, websim::Store::sample(3)) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        ASSERT_FALSE(sim.writeSetup(dir.path()).isEmpty());
        mg::WebClientContext context;
        context.courseSetting = [this](const QString &key) { return settings.value(key); };
        context.timingLog = [this](const QString &name) { timing << name; };
        context.showMessage = [this](const QString &m, const QString &e) { shown << m + QStringLiteral(" | ") + e; };
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store),
                                                 context, testserver::sharedTestCa().caFile);
        ASSERT_TRUE(client->config().SaveInstructorDetails(WebPollingSim::sampleTeacherEmail(), WebPollingSim::sampleTeacherPassword(), true));
        mg::setClient(client.get());
        mg::WsError.clear();
        mg::WsSessionID.clear();
        mg::WsPollingID.clear();
    }
    void TearDown() override { mg::setClient(nullptr); }

    void setHost(const QString &host)
    {
        QFile f(dir.filePath(QStringLiteral("Resources/Web_Voting_Config.Xml")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        bytes.replace(QRegularExpression(QStringLiteral("wsHost=\"[^\"]*\"")).match(QString::fromUtf8(bytes)).captured(0).toUtf8(),
                      "wsHost=\"" + host.toUtf8() + "\"");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void fault(const QString &spec)
    {
        const auto f = websim::parseFault(spec);
        ASSERT_TRUE(f) << spec.toStdString();
        sim.fault(f->first, f->second);
    }
    static fw::xml::NodePtr root(const QString &text)
    {
        const auto doc = fw::xml::Document::parse(text.toUtf8());
        return doc ? doc->root() : nullptr;
    }
    // Starts a web session of the course and opens poll 1.
    void startSessionAndPoll(const QString &course = QStringLiteral("Bio & \"Life\""))
    {
        ASSERT_TRUE(mg::WsStartSession(mg::sessionPayload(course))) << mg::WsError.toStdString();
        ASSERT_TRUE(mg::WsStartPolling(QStringLiteral("<Session ID =\"%1\"><Poll IdX =\"1\" QuestionName =\"Q1\"/></Session>").arg(mg::WsSessionID)));
    }

    WebPollingSim sim;
    QTemporaryDir dir;
    fw::crypto::MemorySecretStore store;
    QMap<QString, QString> settings;
    QStringList timing;
    QStringList shown;
    std::unique_ptr<mg::WebClient> client;
};

TEST_F(WebClientTest, RequestBytesFollowTheFrame)
{
    const QString longPayload = mg::sessionPayload(QStringLiteral("A course whose name is long enough to need a second line"));
    ASSERT_TRUE(mg::WsStartSession(longPayload));
    const auto &r = sim.requests().last();
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_TRUE(r.header("SOAPAction").isNull());
    EXPECT_EQ(r.header("Accept"), QByteArray("*/*"));
    EXPECT_EQ(r.header("Accept-Language"), QByteArray("en"));
    EXPECT_EQ(r.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    EXPECT_TRUE(r.header("Authorization").isNull());
    for (const char *part : {"xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\"", "xmlns:ENC=", "xmlns:si=", "<SOAP:Body>",
                             "<ns1:StartSessionMAC xmlns:ns1=\"urn:webpolling-sim:service\">",
                             "<ns1:pVarInstEmail xsi:type=\"xsd:string\">"})
        EXPECT_TRUE(r.body.contains(part)) << part;
    // Parameters in order, Base64 in 76-character lines.
    const qsizetype email = r.body.indexOf("pVarInstEmail"), pwd = r.body.indexOf("pVarInstPwd"), dtl = r.body.indexOf("pVarCourseDtl");
    EXPECT_TRUE(email < pwd && pwd < dtl);
    const QByteArray encoded = fw::net::base64Encode(longPayload.toUtf8(), 76);
    EXPECT_TRUE(encoded.contains('\n'));
    EXPECT_TRUE(r.body.contains(encoded.left(76) + "\r\n") || r.body.contains(encoded.left(76) + "&#xd;\n")) << r.body.constData();
    EXPECT_FALSE(r.body.contains(WebPollingSim::sampleTeacherPassword().toUtf8()));
}

TEST_F(WebClientTest, ASessionAndItsPollOnTheService)
{
    startSessionAndPoll();
    const QString id = mg::WsSessionID;
    EXPECT_EQ(sim.store().session(id)->courseName, QStringLiteral("Bio & \"Life\""));
    EXPECT_EQ(mg::WsPollingID, QStringLiteral("1"));

    sim.answerAll({QStringLiteral("A"), QStringLiteral("B")});
    const QString votes = mg::WsFetchVotes();
    EXPECT_TRUE(mg::WsError.isEmpty());
    EXPECT_EQ(mg::WsPollingID, QString()); // a fetch empties it
    const auto doc = root(votes);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->elementCount(), 3);

    mg::WsPollingID = QStringLiteral("1");
    EXPECT_TRUE(mg::WsEndPolling(mg::pollEndPayload(id, 1)));
    EXPECT_EQ(mg::WsPollingID, QString());
    mg::WsPostTotals(QStringLiteral("<Session ID=\"%1\"/>").arg(id));
    EXPECT_TRUE(mg::WsError.isEmpty());
    EXPECT_EQ(sim.store().session(id)->totals.size(), 1);
    EXPECT_TRUE(mg::WsEndSession(mg::sessionPayload(QStringLiteral("  Bio & \"Life\" "))));
    EXPECT_EQ(mg::WsSessionID, id);
    EXPECT_FALSE(sim.store().session(id)->open);
    EXPECT_EQ(timing, (QStringList{QStringLiteral("WsFetchVotes"), QStringLiteral("WsEndPolling"), QStringLiteral("WsEndSession")}));

    // A refused end keeps the identifiers; a refusal's Message goes to WsError.
    EXPECT_FALSE(mg::WsEndSession(mg::sessionPayload(QStringLiteral("Bio"))));
    EXPECT_EQ(mg::WsSessionID, id);
    EXPECT_EQ(mg::WsError, QStringLiteral("No session is open for this course."));
}

TEST_F(WebClientTest, FailuresAreToldApart)
{
    startSessionAndPoll();
    struct Case
    {
        const char *fault;
        QString error;
    } cases[] = {
        {"FetchVotesMAC=soapfault", mg::kUnableToCommunicate},
        {"FetchVotesMAC=badbody", mg::kUnableToCommunicate},
        {"FetchVotesMAC=status:500", mg::kUnableToCommunicate},
        {"FetchVotesMAC=payload:not xml", mg::kUnableToCommunicate},
        {"FetchVotesMAC=payload:<!DOCTYPE r><r/>", mg::kUnableToCommunicate},
        {"FetchVotesMAC=nomessage", mg::kServerRefused},
        {"FetchVotesMAC=payload:<R Status=\"\" Message=\" Try later \"/>", QStringLiteral("Try later")},
    };
    for (const Case &c : cases) {
        sim.clearFaults();
        fault(QString::fromUtf8(c.fault));
        mg::WsPollingID = QStringLiteral("7");
        EXPECT_EQ(mg::WsFetchVotes(), QString()) << c.fault;
        EXPECT_EQ(mg::WsError, c.error) << c.fault;
        EXPECT_EQ(mg::WsPollingID, QStringLiteral("7")) << c.fault;
    }
    sim.clearFaults();

    // A closed port: no reply.
    setHost(QStringLiteral("https://127.0.0.1:%1/vottlego/Service.asmx").arg(testserver::closedLoopbackPort()));
    EXPECT_FALSE(mg::WsEndPolling(mg::pollEndPayload(mg::WsSessionID, 1)));
    EXPECT_EQ(mg::WsError, mg::kUnableToCommunicate);
    EXPECT_EQ(mg::FetchInstructorCourseOptions(), QStringLiteral("Error: Timeout Expired."));

    // Account parameters never go to a plain http host (loopback aside): no byte leaves.
    setHost(QStringLiteral("http://192.0.2.1/ws"));
    EXPECT_EQ(mg::WsFetchVotes(), QString());
    EXPECT_EQ(mg::WsError, mg::kUnableToCommunicate);

    // No address: nothing sent, WsError empty.
    const auto sent = sim.requests().size();
    setHost(QString());
    EXPECT_EQ(mg::WsFetchVotes(), QString());
    EXPECT_TRUE(mg::WsError.isEmpty());
    EXPECT_EQ(mg::CheckInSession(QStringLiteral("<x/>")), QString());
    EXPECT_EQ(mg::GetServerTime(), QString());
    EXPECT_EQ(sim.requests().size(), sent);
}

TEST_F(WebClientTest, SilenceEndsAtTheTimeOut)
{
    fault(QStringLiteral("FetchCourseDetailsMAC=silence"));
    EXPECT_FALSE(client->matchCourse(QStringLiteral("Chimie G\u00e9n\u00e9rale")));
    EXPECT_EQ(mg::strInstructorCourseInformation, QStringLiteral("Error: Timeout Expired."));
}

TEST_F(WebClientTest, GoTimeOutTable)
{
    struct Case
    {
        const char *value;
        int seconds;
    } cases[] = {{"", 3}, {"10", 10}, {"", 10}, {"0", 3}, {"-4", 3}, {"abc", 3}, {" 7 ", 7}};
    for (const Case &c : cases) {
        settings[QStringLiteral("vtgo_conn_timeout")] = QString::fromLatin1(c.value);
        EXPECT_EQ(client->goTime_Out(), c.seconds) << c.value;
    }
}

TEST_F(WebClientTest, AccountMethods)
{
    EXPECT_TRUE(client->matchCourse(QStringLiteral("  chimie g\u00e9n\u00e9rale ")));
    EXPECT_FALSE(client->matchCourse(QStringLiteral("Chimie")));
    EXPECT_TRUE(mg::strInstructorCourseInformation.contains(QStringLiteral("InstCourseDetails")));

    // The account typed in the window: a wrong password shows the service's message.
    EXPECT_FALSE(mg::FetchInstructorCourseDetails(WebPollingSim::sampleTeacherEmail(), QStringLiteral("nope")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.last().endsWith(QStringLiteral("| Invalid Email ID or Password.")));
    const auto details = mg::FetchInstructorCourseDetails(QStringLiteral(" Pat.Teacher@example.edu "), WebPollingSim::sampleTeacherPassword());
    ASSERT_TRUE(details);
    EXPECT_EQ(root(*details)->elementAt(0)->attribute(QStringLiteral("FirstName")), QStringLiteral("Pat"));

    const QString payload = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><InstCourseDetails><InstHdr FirstName=\"Pat\" LastName =\"T\" "
                                           "MiddleName =\"\"><Cd CourseName=\"Bio\" StartTime=\"000000\" EndTime=\"000000\" UnivName =\"U\" Zip=\"1\" "
                                           "Enabled=\"True\" Remote=\"False\"/></InstHdr></InstCourseDetails>");
    EXPECT_TRUE(mg::SaveInstructorRegistration(payload, QStringLiteral("PAT.teacher@example.edu "), WebPollingSim::sampleTeacherPassword()));
    EXPECT_TRUE(client->matchCourse(QStringLiteral("bio")));
    EXPECT_FALSE(mg::SaveInstructorRegistration(payload, WebPollingSim::sampleTeacherEmail(), QStringLiteral("other")));
    EXPECT_EQ(shown.size(), 2);

    // Rename and delete with the stored account; a refusal shows only where allowed.
    EXPECT_TRUE(client->renameCourse(QStringLiteral("Bio"), QStringLiteral("  Biology "), nullptr));
    EXPECT_TRUE(client->matchCourse(QStringLiteral("Biology")));
    EXPECT_FALSE(client->deleteCourse(QStringLiteral("Nope"), nullptr));
    EXPECT_EQ(shown.size(), 2);
    EXPECT_FALSE(client->renameCourse(QStringLiteral("Nope"), QStringLiteral("x"), nullptr));
    EXPECT_EQ(shown.size(), 3);
    EXPECT_TRUE(client->deleteCourse(QStringLiteral("Biology"), nullptr));
    EXPECT_FALSE(client->matchCourse(QStringLiteral("Biology")));
    fault(QStringLiteral("DelCourseSrvMAC=payload:<R Status=\"OK\"/>"));
    EXPECT_TRUE(client->deleteCourse(QStringLiteral("Anything"), nullptr)); // only FAIL refuses

    // Nothing said anywhere holds the password.
    for (const QString &line : shown + timing + sim.calls())
        EXPECT_FALSE(line.contains(WebPollingSim::sampleTeacherPassword())) << line.toStdString();
}

TEST_F(WebClientTest, LookupsSatelliteAndClock)
{
    const auto univs = root(mg::FetchUniv(QStringLiteral("02139")));
    ASSERT_TRUE(univs);
    EXPECT_EQ(univs->elementCount(), 2);
    EXPECT_TRUE(root(mg::FetchCourseForUniv(QStringLiteral("02139"), QStringLiteral("Institut Polytechnique &amp; Arts"))));
    fault(QStringLiteral("GetUnivMAC=badbody"));
    EXPECT_EQ(mg::FetchUniv(QStringLiteral("02139")), QString());

    sim.command(QStringLiteral("host"));
    sim.command(QStringLiteral("hostpoll 3"));
    const QString in = mg::CheckInSession(QStringLiteral("<InstCourseDetails><InstHdr ID=\"INST-2002\"><Cd CourseName=\"Physics 101 &amp; Lab\"/></InstHdr></InstCourseDetails>"));
    const QString sid = root(in)->attribute(QStringLiteral("ID"));
    ASSERT_FALSE(sid.isEmpty());
    EXPECT_EQ(root(mg::CheckInPolling(QStringLiteral("<Session ID=\"%1\"/>").arg(sid)))->elementAt(0)->attribute(QStringLiteral("IdX")), QStringLiteral("3"));
    EXPECT_TRUE(mg::WsSendSatelliteVotes(QStringLiteral("3"), sid, QStringLiteral("0A1B2C3D,A")));
    EXPECT_FALSE(mg::WsSendSatelliteVotes(QStringLiteral("-1"), QString(), QStringLiteral("0A1B2C3D,A")));
    EXPECT_EQ(mg::WsError, QStringLiteral("Invalid session."));

    const QString time = mg::GetServerTime();
    EXPECT_GT(time.toLongLong(), 0) << time.toStdString();
}

TEST_F(WebClientTest, VottleGoTabOutcomes)
{
    const auto up = [] { return true; };
    mg::VottleGoDisplay shown;
    shown.status = QStringLiteral("Allowed");
    shown.instructor = QStringLiteral("Pat Q. Teacher");

    // Unreachable, or an account that cannot be read: a warning, nothing switched off.
    mg::VottleGoDisplay d = mg::checkVottleGo(QStringLiteral("Chimie G\u00e9n\u00e9rale"), shown, [] { return false; });
    EXPECT_TRUE(d.connectionError);
    EXPECT_EQ(d.status, QStringLiteral("Allowed"));
    EXPECT_FALSE(d.switchOff);
    fault(QStringLiteral("FetchCourseDetailsMAC=soapfault,times:1"));
    d = mg::checkVottleGo(QStringLiteral("Chimie G\u00e9n\u00e9rale"), shown, up);
    EXPECT_TRUE(d.connectionError);
    EXPECT_FALSE(d.switchOff);
    EXPECT_FALSE(d.editEnabled);

    // Found: the registration as students look for it, the school shown plain.
    d = mg::checkVottleGo(QStringLiteral(" chimie g\u00e9n\u00e9rale "), {}, up);
    EXPECT_EQ(d.status, QStringLiteral("Allowed"));
    EXPECT_EQ(d.instructor, QStringLiteral("Pat Q. Teacher"));
    EXPECT_EQ(d.zip, QStringLiteral("H3A 0G4"));
    EXPECT_EQ(d.school, QStringLiteral("Universit\u00e9 de Montr\u00e9al"));
    EXPECT_FALSE(d.switchOff);
    d = mg::checkVottleGo(QStringLiteral("Old Seminar & \"Notes\""), {}, up);
    EXPECT_EQ(d.school, QStringLiteral("Institut Polytechnique & Arts"));

    // The account lacks the course: off, the name kept.
    d = mg::checkVottleGo(QStringLiteral("Physics"), shown, up);
    EXPECT_EQ(d.status, QStringLiteral("Not Allowed"));
    EXPECT_EQ(d.instructor, QStringLiteral("Pat Q. Teacher"));
    EXPECT_EQ(d.zip, mg::VottleGoDisplay::notRegistered);
    EXPECT_TRUE(d.switchOff);
    EXPECT_TRUE(d.editEnabled);

    sim.store().account(WebPollingSim::sampleTeacherEmail())->middleName.clear(); // no middle initial: no lone stop
    EXPECT_EQ(mg::checkVottleGo(QStringLiteral("Old Seminar & \"Notes\""), {}, up).instructor, QStringLiteral("Pat Teacher"));

    // No stored account: not allowed, editing offered, nothing switched off.
    ASSERT_TRUE(client->config().SaveInstructorDetails(QString(), QString(), false));
    d = mg::checkVottleGo(QStringLiteral("Physics"), shown, up);
    EXPECT_EQ(d.instructor, mg::VottleGoDisplay::notRegistered);
    EXPECT_TRUE(d.editEnabled);
    EXPECT_FALSE(d.switchOff);
}

TEST_F(WebClientTest, OtherCoursesAreDisabledAndFailuresNamed)
{
    const QStringList others = mg::otherWebCourses(mg::FetchInstructorCourseOptions(), QStringLiteral(" chimie g\u00e9n\u00e9rale "));
    EXPECT_EQ(others, QStringList{QStringLiteral("Old Seminar & \"Notes\"")});
    EXPECT_TRUE(mg::otherWebCourses(QStringLiteral("Error: Timeout Expired."), QString()).isEmpty());
    EXPECT_TRUE(mg::otherWebCourses(QStringLiteral("<not xml"), QString()).isEmpty());

    const QStringList failed = mg::disableWebCourses({QStringLiteral("Old Seminar & \"Notes\""), QStringLiteral("Gone")});
    EXPECT_EQ(failed, QStringList{QStringLiteral("Gone")});
    EXPECT_EQ(mg::notDisabledMessage(failed), QStringLiteral("These courses could not be disabled on the Vottle GO server: Gone."));
    EXPECT_TRUE(mg::otherWebCourses(mg::FetchInstructorCourseOptions(), QString()).size() == 1); // only Chimie left
    EXPECT_TRUE(mg::notDisabledMessage({}).isEmpty());
}

TEST_F(WebClientTest, PingDialsTheAddressPort)
{
    EXPECT_TRUE(client->ping());
    setHost(QStringLiteral("HTTPS://127.0.0.1:%1/x").arg(testserver::closedLoopbackPort()));
    EXPECT_FALSE(client->ping());
    setHost(QString());
    EXPECT_FALSE(client->ping());
}

} // namespace
