#include "framework/net/SoapCall.h"
#include "framework/rt/Thread.h"
#include "tools/testserver/FakeCourseServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace fw::net;
using testserver::FakeCourseServer;
using testserver::Reply;

namespace {

QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<s:Body>" + body + "</s:Body></s:Envelope>";
}

SoapCall sampleCall(const QString &url)
{
    SoapCall call;
    call.url = url;
    call.methodNamespace = QStringLiteral("urn:sample:service");
    call.method = QStringLiteral("AuthenticateMAC");
    call.addParameter(QStringLiteral("sUserName"), QStringLiteral("YW5u"));
    call.addParameter(QStringLiteral("sPassword"), QStringLiteral("a<b&\"c\""));
    call.addParameter(QStringLiteral("sLMSType"), QString());
    call.timeoutSeconds = 2;
    return call;
}

// The method element's namespace and its parameters (local name, text) in order.
struct SentCall
{
    QString method, ns;
    QList<QPair<QString, QString>> parameters;
};

SentCall readSent(const QByteArray &body)
{
    SentCall out;
    QXmlStreamReader r(body);
    int depth = 0;
    QString current;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 3) {
                out.method = r.name().toString();
                out.ns = r.namespaceUri().toString();
            } else if (depth == 4) {
                out.parameters.append({r.name().toString(), r.readElementText()});
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    return out;
}

} // namespace

TEST(SoapCall, SendsMethodParametersInOrderAndHeadersAndReadsTheResult)
{
    FakeCourseServer server(testserver::sharedTestCa().ca);
    ASSERT_TRUE(server.start());
    server.script("POST", "/svc.asmx",
                  Reply::text(200, envelope("<AuthenticateMACResponse xmlns=\"urn:sample:service\">"
                                            "<AuthenticateMACResult>VFJVRQ==</AuthenticateMACResult>"
                                            "</AuthenticateMACResponse>")));
    HttpClient client;
    client.setCaFile(testserver::sharedTestCa().caFile);
    SoapCall call = sampleCall(server.url("/svc.asmx"));
    call.extraHeaders.append(qMakePair(QByteArray("Authorization"), QByteArray("Basic dTpw")));
    const SoapResult result = invokeSoap(client, call);
    ASSERT_EQ(result.outcome, SoapResult::Outcome::Value) << result.describe().toStdString();
    EXPECT_EQ(result.value, "VFJVRQ==");

    ASSERT_EQ(server.requests().size(), 1);
    const auto &got = server.requests().first();
    EXPECT_EQ(got.header("Authorization"), "Basic dTpw");
    EXPECT_TRUE(got.header("SOAPAction").isNull()); // none unless set
    EXPECT_TRUE(got.header("Content-Type").startsWith("text/xml"));
    const SentCall sent = readSent(got.body);
    EXPECT_EQ(sent.method, "AuthenticateMAC");
    EXPECT_EQ(sent.ns, "urn:sample:service");
    const QList<QPair<QString, QString>> expected{
        {"sUserName", "YW5u"}, {"sPassword", "a<b&\"c\""}, {"sLMSType", ""}};
    EXPECT_EQ(sent.parameters, expected);

    call.soapAction = "urn:sample:service/AuthenticateMAC";
    call.http10 = true;
    invokeSoap(client, call);
    EXPECT_EQ(server.requests().last().header("SOAPAction"), "\"urn:sample:service/AuthenticateMAC\"");
}

TEST(SoapCall, AnswersAreToldApart)
{
    using O = SoapResult::Outcome;
    const QByteArray deep = QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300);
    const struct
    {
        const char *name;
        QByteArray body;
        O outcome;
        QString value;
    } cases[] = {
        {"value", envelope("<m:GetCourseListMACResponse xmlns:m=\"urn:x\"><m:GetCourseListMACResult>abc</m:GetCourseListMACResult></m:GetCourseListMACResponse>"), O::Value, "abc"},
        {"empty result", envelope("<GetCourseListMACResponse><GetCourseListMACResult/></GetCourseListMACResponse>"), O::Value, ""},
        {"other names: first elements", envelope("<Other><Res>x</Res></Other>"), O::Value, "x"},
        {"no result element", envelope("<GetCourseListMACResponse/>"), O::NoResult, ""},
        {"empty body", envelope(""), O::NoResult, ""},
        {"fault", envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Boom</faultstring></s:Fault>"), O::Fault, ""},
        {"not xml", "<html>error", O::Malformed, ""},
        {"not an envelope", "<Envelope><Body/></Envelope>", O::Malformed, ""},
        {"entity declaration", "<!DOCTYPE s [<!ENTITY a \"aaaa\">]>" + envelope("<R><X>&a;</X></R>"), O::Malformed, ""},
        {"nesting bomb", envelope(deep), O::Malformed, ""},
    };
    for (const auto &c : cases) {
        const SoapResult r = readSoapAnswer(QStringLiteral("GetCourseListMAC"), c.body);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.value, c.value) << c.name;
        if (c.outcome == O::Fault) {
            EXPECT_EQ(r.faultCode, "s:Server");
            EXPECT_EQ(r.faultString, "Boom");
            EXPECT_EQ(r.describe(), "Boom");
        }
    }
}

TEST(SoapCall, FaultWithStatus500IsAFaultAndAnErrorPageIsNoValue)
{
    FakeCourseServer server;
    ASSERT_TRUE(server.start());
    server.script("POST", "/fault",
                  Reply::text(500, envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>Bad</faultstring></s:Fault>")));
    server.script("POST", "/page", Reply::text(503, envelope("<R><X>ok</X></R>")));
    HttpClient client;
    EXPECT_EQ(invokeSoap(client, sampleCall(server.url("/fault"))).outcome, SoapResult::Outcome::Fault);
    const SoapResult page = invokeSoap(client, sampleCall(server.url("/page")));
    EXPECT_EQ(page.outcome, SoapResult::Outcome::Malformed);
    EXPECT_EQ(page.response.status, 503);
}

TEST(SoapCall, CredentialsNeverGoToAPlainHttpHost)
{
    HttpClient client;
    SoapCall call = sampleCall(QStringLiteral("http://example.invalid/svc"));
    call.carriesCredential = true;
    const SoapResult r = invokeSoap(client, call);
    EXPECT_EQ(r.outcome, SoapResult::Outcome::Transport);
    EXPECT_EQ(r.response.error, TransportError::InsecureCredential);
}

TEST(SoapCall, SilenceEndsWithTheTimeOutWhileTheCallingThreadIsParked)
{
    FakeCourseServer server;
    ASSERT_TRUE(server.start());
    Reply silent;
    silent.noAnswer = true;
    server.script("POST", "/silent", silent);
    HttpClient client;
    SoapCall call = sampleCall(server.url("/silent"));
    call.timeoutSeconds = 1;

    SoapResult result;
    bool done = false;
    fw::Thread thread([&] {
        result = invokeSoap(client, call);
        done = true;
    });
    thread.run();
    QElapsedTimer elapsed;
    elapsed.start();
    bool sawParked = false;
    while (!done && elapsed.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!done && thread.state() == fw::Thread::State::Waiting)
            sawParked = true;
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(sawParked); // the thread waited parked, not in a loop of its own
    EXPECT_EQ(result.outcome, SoapResult::Outcome::Transport);
    EXPECT_EQ(result.response.error, TransportError::TimedOut);
    EXPECT_LT(elapsed.elapsed(), 5000);
}
