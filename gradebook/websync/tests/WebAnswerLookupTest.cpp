// The web answering ID lookup over SOAP against a loopback HTTPS service (throw-away CA):
// the request it sends, the payload and every failure's wsError.
#include "gradebook/websync/modNetvottle.h"

#include "framework/io/FileData.h"
#include "framework/testing/TempDir.h"
#include "tools/testserver/TestServer.h"

#include <gtest/gtest.h>

using namespace gradebook;
using testserver::Reply;

namespace {

// The payload is inserted unescaped, so it must already be legal XML text. Base64 is, and so are
// the "%%%" and the empty string that two of the cases pass.
QByteArray soapReply(const QByteArray &payload)
{
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<GetRegisteredForDaviderMACResponse xmlns=\"urn:t\"><GetRegisteredForDaviderMACResult>"
           + payload + "</GetRegisteredForDaviderMACResult></GetRegisteredForDaviderMACResponse></soap:Body></soap:Envelope>";
}

class WebAnswerLookupTest : public ::testing::Test
{
protected:
    WebAnswerLookupTest() : server(ca)
    {
        EXPECT_TRUE(server.start());
        lookup.programFolder = fw::FolderItem(dir.path());
        // Trusting this certificate lets the lookup accept the loopback server; the last test
        // clears the path to get the opposite result.
        lookup.caFile = ca.writeCertificate(dir.path());
        lookup.timeoutSeconds = 5;
    }
    // Writes the configuration the lookup reads. The flag is padded with spaces, as in " true ",
    // so a reader that compares without trimming would miss it. User and password are stored as
    // base64.
    void settings(const QString &host, bool auth)
    {
        (void)fw::FolderItem(dir.path()).child(QStringLiteral("Resources")).createFolder(true);
        const QString xml = QStringLiteral("<Config><Service wsHost=\"%1\" wsNameSpace=\"urn:t\" AuthFlag=\" %2 \" AuthUsr=\"%3\" "
                                           "AuthPwd=\"%4\"/></Config>")
                                .arg(host, auth ? QStringLiteral("true") : QStringLiteral("no"),
                                     QString::fromLatin1(QByteArray("svc").toBase64()), QString::fromLatin1(QByteArray("pw").toBase64()));
        // ASSERT_TRUE returns from settings() only: a failed write marks the test as failed, but
        // the calling test still runs on.
        ASSERT_TRUE(fw::writeBytes(modNetvottle::GetXmlFile(lookup), xml.toUtf8()));
    }

    // Declared before server because members are built in declaration order and the server's
    // constructor takes the CA.
    testserver::TestCa ca;
    testserver::TestServer server;
    fw::testing::TempDir dir;
    modNetvottle::Lookup lookup;
};

TEST_F(WebAnswerLookupTest, SendsTheIdAndReadsThePayloadOrItsFailure)
{
    settings(server.url(QStringLiteral("/vottlego/Service.asmx")), true);
    // The spaces round Ann are expected back unchanged: the decoded payload is returned as it
    // came, while the refusal's " Not found " comes back trimmed.
    const QByteArray registrations = "<Students><S FirstName=\" Ann \" LastName=\"Lee\" StudentId=\"S1\"/></Students>";
    struct Case {
        const char *name;
        Reply reply;
        QString payload, error;
    };
    // A 200 reply alone is no success. Status 0 yields the service's own message, undecodable text
    // and a DTD yield the "could not be read" error, and an empty result is reported like a 500,
    // as kTimedOut.
    const Case cases[] = {
        {"payload", Reply::text(200, soapReply(registrations.toBase64())), QString::fromUtf8(registrations), QString()},
        {"refusal", Reply::text(200, soapReply(QByteArray("<R Status=\"0\" Message=\" Not found \"/>").toBase64())), QString(),
         QStringLiteral("Not found")},
        {"no base64", Reply::text(200, soapReply("%%%")), QString(), QStringLiteral("The web polling service's answer could not be read.")},
        {"a DTD", Reply::text(200, soapReply(QByteArray("<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>").toBase64())), QString(),
         QStringLiteral("The web polling service's answer could not be read.")},
        {"empty result", Reply::text(200, soapReply("")), QString(), modNetvottle::kTimedOut},
        {"error page", Reply::text(500, "<html>"), QString(), modNetvottle::kTimedOut},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        server.setHandler([&c](const testserver::RecordedRequest &) { return c.reply; });
        // Starting from a leftover text proves that a successful lookup clears the error instead
        // of leaving it alone.
        QString error = QStringLiteral("stale");
        EXPECT_EQ(modNetvottle::GetRegisteredStudent(lookup, QStringLiteral(" abcdefabcdef "), error), c.payload) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // Exactly one request, so a failure is not retried. The assertion also guards first(),
        // which needs a non-empty list.
        ASSERT_EQ(server.requests().size(), 1) << c.name;
        const auto &r = server.requests().first();
        EXPECT_EQ(r.header("Authorization"), "Basic " + QByteArray("svc:pw").toBase64());
        // The ID went in with a space on each side; a leading space left in place would change the
        // base64 that follows the tag.
        EXPECT_TRUE(r.body.contains("<ns1:pVarDaviderID xsi:type=\"xsd:string\">" + QByteArray("abcdefabcdef").toBase64()));
        EXPECT_TRUE(r.header("SOAPAction").isNull());
    }
}

TEST_F(WebAnswerLookupTest, NoServiceNoRequestAndNoCredentialsInTheClear)
{
    QString error = QStringLiteral("stale");
    EXPECT_EQ(modNetvottle::GetRegisteredStudent(lookup, QStringLiteral("abcdefabcdef"), error), QString());
    // No configuration has been written yet, so this counts as no service: empty payload and the
    // stale error cleared, not a failure.
    EXPECT_EQ(error, QString());
    settings(QStringLiteral("http://polling.example/Service.asmx"), true);
    EXPECT_EQ(modNetvottle::GetRegisteredStudent(lookup, QStringLiteral("abcdefabcdef"), error), QString());
    EXPECT_TRUE(error.contains(QStringLiteral("not secure")));
    // Without the CA file the server's certificate has no trusted issuer. Authentication is off
    // here, so the error comes from the certificate and not from the credentials rule.
    lookup.caFile.clear();
    settings(server.url(QStringLiteral("/x")), false);
    EXPECT_EQ(modNetvottle::GetRegisteredStudent(lookup, QStringLiteral("abcdefabcdef"), error), QString());
    EXPECT_EQ(error, QStringLiteral("The web polling service's certificate could not be verified."));
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
