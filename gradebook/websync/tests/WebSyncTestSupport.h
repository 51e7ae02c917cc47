/*
 * Gives web sync tests a filled-in WebSyncServices whose hosts point at a local HTTPS server. The
 * constructor starts that server, writes its CA certificate, names three students and wires
 * sessions, table and folder into web. A test then scripts replies with answer(), drives the code
 * under test, pumps events through waitFor() and checks the traffic with requested().
 */
#pragma once
// A course with a registration table for the web sync, and a loopback HTTPS registration
// service (throw-away CA) whose answers the test scripts per remote.
#include "gradebook/registration/tests/RegistrationTestSupport.h"
#include "gradebook/websync/WebSyncServices.h"

#include "framework/rt/Events.h"
#include "tools/testserver/TestServer.h"

#include <QElapsedTimer>
#include <QUrlQuery>

namespace websynctest {

using regtest::remote;

class WebSyncTest : public regtest::RegistrationTest
{
protected:
    WebSyncTest() : server(ca)
    {
        EXPECT_TRUE(server.start());
        caFile = ca.writeCertificate(dir.path());
        roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")},
                        {QStringLiteral("S2"), QStringLiteral("Bob Kay")},
                        {QStringLiteral("S3"), QStringLiteral("Cy Moss")}};
        // The key has a "?" even when the query is empty, so a plain path must be scripted as
        // "/a?". Unscripted requests get 200 with an empty body.
        server.setHandler([this](const testserver::RecordedRequest &r) {
            const QString key = QString::fromUtf8(r.path) + QLatin1Char('?') + QString::fromUtf8(r.query);
            if (answers.contains(key))
                return answers.value(key);
            return testserver::Reply::text(200, "");
        });
        web.sessions = &sessions;
        web.table = &table;
        web.fillData = [this] { ++fills; };
        web.webCode = [this] { return webCode; };
        web.courseFolder = root();
        web.sessionData = sessionData();
        web.registrationHost = server.baseUrl().mid(QStringLiteral("https://").size());
        web.webHost = web.registrationHost;
        web.caFile = caFile;
        web.versionMajor = 7;
        web.versionMinor = 0;
    }

    void answer(const QString &pathAndQuery, const QByteArray &body, int status = 200)
    {
        answers.insert(pathAndQuery, testserver::Reply::text(status, body));
    }
    QStringList requested() const
    {
        QStringList out;
        for (const auto &r : server.requests())
            out << QString::fromUtf8(r.target);
        return out;
    }
    // Events are pumped between checks so that queued work can advance. The final done() call
    // decides, so a condition met right at the deadline still counts.
    static bool waitFor(const std::function<bool()> &done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            fw::doEvents(5);
        return done();
    }

    testserver::TestCa ca;
    testserver::TestServer server;
    QString caFile;
    QMap<QString, testserver::Reply> answers;
    QString webCode;
    gradebook::WebSyncServices web;
};

} // namespace websynctest
