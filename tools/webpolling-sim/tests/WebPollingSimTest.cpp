#include "tools/webpolling-sim/WebPollingSim.h"

#include "common/web/WebVotingConfig.h"
#include "framework/crypto/SecretStore.h"
#include "framework/net/Encoding.h"
#include "framework/net/SoapCall.h"
#include "framework/xml/Dom.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using websim::WebPollingSim;

class WebPollingSimTest : public ::testing::Test
{
protected:
    WebPollingSimTest() : sim(testserver::sharedTestCa().ca, websim::Store::sample(3))
    {
        client.setCaFile(testserver::sharedTestCa().caFile);
    }
    void SetUp() override { ASSERT_TRUE(sim.start()); }

    fw::net::SoapResult invoke(const QString &method, const QList<QPair<QString, QString>> &params, int timeout = 5,
                               const QString &url = {})
    {
        fw::net::SoapCall call;
        call.url = url.isEmpty() ? sim.serviceUrl() : url;
        call.methodNamespace = WebPollingSim::serviceNamespace();
        call.method = method;
        call.http10 = true;
        call.timeoutSeconds = timeout;
        for (const auto &p : params)
            call.addParameter(p.first, QString::fromLatin1(fw::net::base64Encode(p.second.toUtf8(), 76)));
        return fw::net::invokeSoap(client, call);
    }
    // The decoded payload of a successful call; "" otherwise.
    QString payload(const QString &method, const QList<QPair<QString, QString>> &params)
    {
        const auto r = invoke(method, params);
        return r.ok() ? QString::fromUtf8(fw::net::base64Decode(r.value.toLatin1())) : QString();
    }
    static fw::xml::NodePtr root(const QString &text)
    {
        const auto doc = fw::xml::Document::parse(text.toUtf8());
        return doc ? doc->root() : nullptr;
    }
    QList<QPair<QString, QString>> account() const
    {
        return {{QStringLiteral("pVarInstEmail"), WebPollingSim::sampleTeacherEmail()},
                {QStringLiteral("pVarInstPwd"), WebPollingSim::sampleTeacherPassword()}};
    }

    WebPollingSim sim;
    fw::net::HttpClient client;
};

TEST_F(WebPollingSimTest, AWholeWebClassAndNoPasswordShown)
{
    auto start = account();
    start.append({QStringLiteral("pVarCourseDtl"),
                  QStringLiteral("<Session><Cd CourseName=\"Bio &amp; Life\" StartTime=\"000000\" EndTime=\"000000\" UnivName =\"\" "
                                 "Zip=\"\" Enabled=\"True\"/></Session>")});
    const auto session = root(payload(QStringLiteral("StartSessionMAC"), start));
    ASSERT_TRUE(session);
    const QString id = session->attribute(QStringLiteral("ID"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(sim.store().session(id)->courseName, QStringLiteral("Bio & Life"));

    const auto poll = root(payload(QStringLiteral("StartPollingMAC"),
                                   {{QStringLiteral("pVarCourseDtl"),
                                     QStringLiteral("<Session ID =\"%1\"><Poll IdX =\"1\" QuestionName =\"Q &lt;1&gt;\" TimerVal =\"0:30\"/></Session>").arg(id)}}));
    ASSERT_TRUE(poll && poll->elementAt(0));
    EXPECT_EQ(poll->elementAt(0)->attribute(QStringLiteral("IdX")), QStringLiteral("1"));

    EXPECT_EQ(sim.command(QStringLiteral("answer W00000000001 B")).size(), 1);
    sim.command(QStringLiteral("answer W00000000001 C")); // a change counts an attempt
    EXPECT_EQ(sim.answerAll({QStringLiteral("A"), QStringLiteral("D")}), 3);

    auto fetch = account();
    fetch.append({QStringLiteral("pVarSessionId"), id});
    const auto votes = root(payload(QStringLiteral("FetchVotesMAC"), fetch));
    ASSERT_TRUE(votes);
    ASSERT_EQ(votes->elementCount(), 3);
    EXPECT_EQ(votes->elementAt(0)->attribute(QStringLiteral("StudentID")), QStringLiteral("W00000000001"));
    EXPECT_EQ(votes->elementAt(0)->attribute(QStringLiteral("Vote")), QStringLiteral("A"));
    EXPECT_EQ(votes->elementAt(0)->attribute(QStringLiteral("Attempts")), QStringLiteral("3"));

    EXPECT_TRUE(root(payload(QStringLiteral("EndPollingMAC"),
                             {{QStringLiteral("pVarCourseDtl"), QStringLiteral("<Session ID =\"%1\"><Poll IdX =\"1\"/></Session>").arg(id)}})));
    EXPECT_EQ(sim.store().session(id)->currentPoll, 0);
    EXPECT_TRUE(sim.command(QStringLiteral("answer W00000000002 A")).value(0).endsWith(QStringLiteral("(late)")));
    auto end = start;
    EXPECT_EQ(root(payload(QStringLiteral("EndSessionMAC"), end))->attribute(QStringLiteral("ID")), id);
    EXPECT_FALSE(sim.store().session(id)->open);

    // The parameters travel as Base64; the record the console shows hides the password.
    ASSERT_FALSE(sim.requests().isEmpty());
    EXPECT_FALSE(sim.requests().first().body.contains(WebPollingSim::sampleTeacherPassword().toUtf8()));
    for (const QString &line : sim.calls())
        EXPECT_FALSE(line.contains(WebPollingSim::sampleTeacherPassword())) << line.toStdString();
    EXPECT_TRUE(sim.calls().first().contains(QStringLiteral("pVarInstPwd=***")));

    // A wrong password is refused in the payload.
    start[1].second = QStringLiteral("wrong");
    const auto refused = root(payload(QStringLiteral("StartSessionMAC"), start));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->attribute(QStringLiteral("Status")), QStringLiteral("FAIL"));
    EXPECT_FALSE(refused->attribute(QStringLiteral("Message")).isEmpty());
}

TEST_F(WebPollingSimTest, LookupsAndAccountSendEncodedNames)
{
    const auto univs = root(payload(QStringLiteral("GetUnivMAC"), {{QStringLiteral("pVarZipCode"), QStringLiteral("02139")}}));
    ASSERT_TRUE(univs);
    ASSERT_EQ(univs->elementCount(), 2);
    EXPECT_EQ(univs->elementAt(0)->attribute(QStringLiteral("UnivName")), QStringLiteral("Institut Polytechnique &amp; Arts"));
    EXPECT_EQ(univs->elementAt(1)->attribute(QStringLiteral("UnivName")), QStringLiteral("St. Mary's &quot;Old&quot; College"));
    EXPECT_EQ(root(payload(QStringLiteral("GetUnivMAC"), {{QStringLiteral("pVarZipCode"), QStringLiteral("99999")}}))->elementCount(), 0);

    const auto courses = root(payload(QStringLiteral("GetCoursesForUniversityMAC"),
                                      {{QStringLiteral("pVarZipCode"), QStringLiteral("02139")},
                                       {QStringLiteral("pVarUnivName"), QStringLiteral("Institut Polytechnique &amp; Arts")}}));
    ASSERT_TRUE(courses);
    ASSERT_GE(courses->elementCount(), 1);
    const auto host = courses->elementAt(courses->elementCount() - 1);
    EXPECT_EQ(host->attribute(QStringLiteral("Id")), QStringLiteral("INST-2002"));
    EXPECT_EQ(host->elementAt(0)->attribute(QStringLiteral("CourseName")), QStringLiteral("Physics 101 &amp; Lab"));

    auto reg = account();
    reg.prepend({QStringLiteral("pVarCourseDtl"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><InstCourseDetails><InstHdr FirstName=\"Pat\" LastName =\"T\" "
                                "MiddleName =\"\"><Cd CourseName=\"New Course\" StartTime=\"000000\" EndTime=\"000000\" UnivName =\"A &amp;amp; B\" "
                                "Zip=\"02139\" Enabled=\"True\" Remote=\"False\"/></InstHdr></InstCourseDetails>")});
    const auto saved = root(payload(QStringLiteral("RegisterInstructorMAC"), reg));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->hasAttribute(QStringLiteral("Status")));
    const auto details = root(payload(QStringLiteral("FetchCourseDetailsMAC"), account()));
    ASSERT_TRUE(details && details->elementAt(0));
    const auto hdr = details->elementAt(0);
    EXPECT_EQ(hdr->attribute(QStringLiteral("FirstName")), QStringLiteral("Pat"));
    EXPECT_EQ(hdr->elementAt(hdr->elementCount() - 1)->attribute(QStringLiteral("UnivName")), QStringLiteral("A &amp; B"));

    auto del = QList<QPair<QString, QString>>{{QStringLiteral("pVarCourseName"), QStringLiteral("New Course")},
                                              {QStringLiteral("pVarInstEmail"), WebPollingSim::sampleTeacherEmail()},
                                              {QStringLiteral("pVarPassword"), WebPollingSim::sampleTeacherPassword()}};
    EXPECT_FALSE(root(payload(QStringLiteral("DelCourseSrvMAC"), del))->attribute(QStringLiteral("Status")).compare(QLatin1String("FAIL")) == 0);
    EXPECT_EQ(root(payload(QStringLiteral("DelCourseSrvMAC"), del))->attribute(QStringLiteral("Status")), QStringLiteral("FAIL"));

    const auto time = invoke(QStringLiteral("GetServerTimeMAC"), {});
    ASSERT_TRUE(time.ok());
    EXPECT_GT(time.value.toLongLong(), 0);
}

TEST_F(WebPollingSimTest, ASatelliteFollowsAHostedCourse)
{
    EXPECT_EQ(root(payload(QStringLiteral("InSessionMAC"), {{QStringLiteral("pVarDetails"),
                                                             QStringLiteral("<InstCourseDetails><InstHdr ID=\"INST-2002\"><Cd CourseName=\"Physics 101 & Lab\"/></InstHdr></InstCourseDetails>")}}))
                  ->hasAttribute(QStringLiteral("ID")),
              false);
    sim.command(QStringLiteral("host Physics 101 & Lab"));
    sim.command(QStringLiteral("hostpoll 2 0:45 Down"));
    const auto in = root(payload(QStringLiteral("InSessionMAC"), {{QStringLiteral("pVarDetails"),
                                                                   QStringLiteral("<InstCourseDetails><InstHdr ID=\"INST-2002\"><Cd CourseName=\"physics 101 &amp; lab\"/></InstHdr></InstCourseDetails>")}}));
    ASSERT_TRUE(in);
    const QString sid = in->attribute(QStringLiteral("ID"));
    ASSERT_FALSE(sid.isEmpty());
    const auto polling = root(payload(QStringLiteral("InPollingMAC"), {{QStringLiteral("pVarDetails"), QStringLiteral("<Session ID=\"%1\"/>").arg(sid)}}));
    ASSERT_TRUE(polling && polling->elementAt(0));
    EXPECT_EQ(polling->elementAt(0)->attribute(QStringLiteral("IdX")), QStringLiteral("2"));
    EXPECT_EQ(polling->elementAt(0)->attribute(QStringLiteral("TimerVal")), QStringLiteral("0:45"));

    const auto sent = root(payload(QStringLiteral("SendMultipleVotesMAC"),
                                   {{QStringLiteral("pVarSessionID"), sid}, {QStringLiteral("pVarQuestionID"), QStringLiteral("2")},
                                    {QStringLiteral("pVarVotes"), QStringLiteral("0A1B2C3D,A|0A1B2C3D,C|00000111,L")}}));
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->hasAttribute(QStringLiteral("Status")));
    EXPECT_EQ(sim.command(QStringLiteral("satellites")).value(0), QStringLiteral("%1 poll 2: 0A1B2C3D,A|0A1B2C3D,C|00000111,L").arg(sid));
    EXPECT_EQ(sim.store().session(sid)->answers.size(), 2);

    // An unknown session is refused; the host's end shows in the next session query.
    EXPECT_EQ(root(payload(QStringLiteral("SendMultipleVotesMAC"), {{QStringLiteral("pVarSessionID"), QString()}}))->attribute(QStringLiteral("Status")),
              QStringLiteral("FAIL"));
    sim.command(QStringLiteral("hostend"));
    EXPECT_FALSE(root(payload(QStringLiteral("InPollingMAC"), {{QStringLiteral("pVarDetails"), QStringLiteral("<Session ID=\"%1\"/>").arg(sid)}}))
                     ->hasAttribute(QStringLiteral("ID")));
}

TEST_F(WebPollingSimTest, ScriptedFaults)
{
    using Outcome = fw::net::SoapResult::Outcome;
    struct Case
    {
        const char *spec;
        Outcome outcome;
    } cases[] = {
        {"GetUnivMAC=status:503,times:1", Outcome::Malformed}, // an error status without a fault
        {"GetUnivMAC=badbody", Outcome::Malformed},
        {"GetUnivMAC=soapfault", Outcome::Fault},
        {"GetUnivMAC=silence", Outcome::Transport},
        {"GetUnivMAC=delay:300", Outcome::Value}, // late, within the time-out
    };
    for (const Case &c : cases) {
        const auto f = websim::parseFault(QString::fromLatin1(c.spec));
        ASSERT_TRUE(f) << c.spec;
        sim.clearFaults();
        sim.fault(f->first, f->second);
        EXPECT_EQ(invoke(QStringLiteral("GetUnivMAC"), {{QStringLiteral("pVarZipCode"), QStringLiteral("1")}}, 1).outcome, c.outcome) << c.spec;
    }
    sim.clearFaults();
    sim.command(QStringLiteral("fault GetUnivMAC=nomessage,times:1"));
    const auto refused = root(payload(QStringLiteral("GetUnivMAC"), {{QStringLiteral("pVarZipCode"), QStringLiteral("1")}}));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->hasAttribute(QStringLiteral("Status")));
    EXPECT_FALSE(refused->hasAttribute(QStringLiteral("Message")));
    EXPECT_TRUE(invoke(QStringLiteral("GetUnivMAC"), {}).ok()); // times:1 used up
    EXPECT_FALSE(websim::parseFault(QStringLiteral("GetUnivMAC=explode")));
}

TEST_F(WebPollingSimTest, AnEndWithoutIdAndAServiceThatGoesAwayAndComesBack)
{
    auto start = account();
    start.append({QStringLiteral("pVarCourseDtl"), QStringLiteral("<Session><Cd CourseName=\"Bio\"/></Session>")});
    const QString id = root(payload(QStringLiteral("StartSessionMAC"), start))->attribute(QStringLiteral("ID"));
    ASSERT_FALSE(id.isEmpty());

    // The method does its work; only its answer has lost the ID.
    sim.command(QStringLiteral("fault EndSessionMAC=noid,times:1"));
    const auto ended = root(payload(QStringLiteral("EndSessionMAC"), start));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->name(), QStringLiteral("Session"));
    EXPECT_FALSE(ended->hasAttribute(QStringLiteral("ID")));
    EXPECT_FALSE(sim.store().session(id)->open);

    const QString url = sim.serviceUrl();
    EXPECT_EQ(sim.command(QStringLiteral("down")).size(), 1);
    EXPECT_TRUE(sim.isDown());
    EXPECT_EQ(sim.serviceUrl(), url);
    EXPECT_EQ(invoke(QStringLiteral("GetServerTimeMAC"), {}, 2).outcome, fw::net::SoapResult::Outcome::Transport);
    EXPECT_EQ(sim.command(QStringLiteral("up")).size(), 1);
    EXPECT_TRUE(invoke(QStringLiteral("GetServerTimeMAC"), {}).ok());
    EXPECT_EQ(sim.store().session(id)->id, id); // the store stayed
}

TEST_F(WebPollingSimTest, BasicAuthenticationWhenAsked)
{
    sim.requireBasic(QStringLiteral("svc"), QStringLiteral("svc-pass"));
    EXPECT_EQ(invoke(QStringLiteral("GetServerTimeMAC"), {}).response.status, 401);
    fw::net::SoapCall call;
    call.url = sim.serviceUrl();
    call.methodNamespace = WebPollingSim::serviceNamespace();
    call.method = QStringLiteral("GetServerTimeMAC");
    call.extraHeaders.append({"Authorization", "Basic " + fw::net::base64Encode("svc:svc-pass")});
    EXPECT_TRUE(fw::net::invokeSoap(client, call).ok());
    for (const QString &line : sim.calls())
        EXPECT_FALSE(line.contains(QStringLiteral("svc-pass")));
}

TEST_F(WebPollingSimTest, ASecondMethodTableAndVerbShareTheServer)
{
    websim::MethodTable extra;
    extra.name = QStringLiteral("other");
    extra.path = "/other/Service.asmx";
    extra.ns = WebPollingSim::serviceNamespace();
    extra.methods[QStringLiteral("EchoMAC")] = [this](const websim::Call &c) {
        return websim::Answer::document(QStringLiteral("<Echo V=\"%1\" Teachers=\"%2\"/>")
                                            .arg(websim::attr(c.param(QStringLiteral("pVarText"))))
                                            .arg(sim.store().accounts.size())
                                            .toUtf8());
    };
    sim.addMethodTable(extra);
    sim.addVerb(QStringLiteral("echo"), QStringLiteral("echo TEXT"), [](const QStringList &args) { return QStringList{args.join(QLatin1Char('-'))}; });

    const auto r = invoke(QStringLiteral("EchoMAC"), {{QStringLiteral("pVarText"), QStringLiteral("a&b")}}, 5, sim.baseUrl() + QStringLiteral("/other/Service.asmx"));
    ASSERT_TRUE(r.ok());
    const auto doc = root(QString::fromUtf8(fw::net::base64Decode(r.value.toLatin1())));
    EXPECT_EQ(doc->attribute(QStringLiteral("V")), QStringLiteral("a&b"));
    EXPECT_EQ(doc->attribute(QStringLiteral("Teachers")), QStringLiteral("2"));
    EXPECT_EQ(sim.command(QStringLiteral("echo x y")), QStringList{QStringLiteral("x-y")});
    // The polling methods are not served at the other path.
    EXPECT_EQ(invoke(QStringLiteral("GetUnivMAC"), {}, 5, sim.baseUrl() + QStringLiteral("/other/Service.asmx")).outcome,
              fw::net::SoapResult::Outcome::Fault);
}

TEST_F(WebPollingSimTest, SetupWritesASettingsFileNamingTheServerOnlyWhereNoneIs)
{
    QTemporaryDir dir;
    const QString written = sim.writeSetup(dir.path());
    ASSERT_FALSE(written.isEmpty());
    fw::crypto::MemorySecretStore store;
    web::WebVotingConfig config(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store);
    EXPECT_EQ(config.FetchHostAddress(), sim.serviceUrl());
    EXPECT_EQ(config.FetchNamespace(), WebPollingSim::serviceNamespace());
    EXPECT_FALSE(config.FetchAuthFlag());
    EXPECT_TRUE(config.CheckEnableRemote());
    EXPECT_TRUE(sim.writeSetup(dir.path()).isEmpty());
}

} // namespace
