#include "sync/d2l/HTTPServer.h"

#include "framework/core/Clock.h"
#include "tools/testserver/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using D2LValence::HTTPServer;

namespace {

void spinUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Sends the bytes on a new connection and returns what came back before the server closed it.
QByteArray exchange(quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    socket.write(bytes);
    QByteArray got;
    spinUntil([&] {
        got += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    got += socket.readAll();
    return got;
}

struct Login
{
    int calls = 0;
    QString userId, userKey;
    HTTPServer server;
    explicit Login(quint16 port = 0)
        : server([this](const QString &id, const QString &key) {
            ++calls;
            userId = id;
            userKey = key;
        }, port)
    {
        EXPECT_TRUE(server.Listen());
    }
    QByteArray get(const QByteArray &target, const QByteArray &lineEnd = "\r\n")
    {
        return exchange(server.port(), "GET " + target + " HTTP/1.1" + lineEnd + "Host: 127.0.0.1" + lineEnd + lineEnd);
    }
    QByteArray callback(const QByteArray &query) { return get("/secret" + query); }
};

const QByteArray kPage = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 59\r\nConnection: close\r\n\r\n"
                         "<script>window.open('','_self',''); window.close()</script>";
const QByteArray kNotFound = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

} // namespace

TEST(BrowserLoginCallback, TheAddressIsTheFixedTrustedOneOnTheLoopbackPortGiven)
{
    const quint16 port = testserver::closedLoopbackPort();
    Login l(port);
    // Exactly the address registered at the server: no query, nothing that changes per login.
    EXPECT_EQ(l.server.callbackAddress(), QStringLiteral("http://127.0.0.1:%1/secret").arg(port));
    EXPECT_EQ(HTTPServer::defaultPort, 9080);
    HTTPServer idle([](const QString &, const QString &) {});
    EXPECT_EQ(idle.callbackAddress(), ""); // not listening yet
}

TEST(BrowserLoginCallback, APortInUseSaysWhichAndWhatToDo)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
    HTTPServer server([](const QString &, const QString &) {}, other.serverPort());
    EXPECT_FALSE(server.Listen());
    EXPECT_EQ(server.errorMessage(), D2LValence::portInUseMessage(other.serverPort()));
    EXPECT_TRUE(server.errorMessage().contains(QString::number(other.serverPort())));
    EXPECT_TRUE(server.errorMessage().contains("\"Config.xml\""));
    EXPECT_EQ(server.callbackAddress(), "");
}

TEST(BrowserLoginCallback, TheFirstCallbackIsTakenOnceByNameThenTheServerStops)
{
    Login l;
    EXPECT_EQ(l.callback("?x_b=key%2B1&x_a=user-9"), kPage);
    spinUntil([&] { return l.calls > 0; });
    EXPECT_EQ(l.calls, 1);
    EXPECT_EQ(l.userId, "user-9"); // by name, whatever the order
    EXPECT_EQ(l.userKey, "key+1");
    EXPECT_FALSE(l.server.isListening());
}

TEST(BrowserLoginCallback, OnlyTheSecretPathIsACallback)
{
    Login l;
    const QByteArray others[] = {
        "/favicon.ico",
        "/secret/?x_a=u&x_b=k",
        "/secrets?x_a=u&x_b=k",
        "/?x_a=u&x_b=k",
    };
    for (const QByteArray &target : others)
        EXPECT_EQ(l.get(target), kNotFound) << target.constData();
    EXPECT_EQ(exchange(l.server.port(), "BROKEN\r\n\r\n"), kNotFound);
    EXPECT_EQ(exchange(l.server.port(), "GET secret?x_a=u HTTP/1.1\r\n\r\n"), kNotFound);
    QCoreApplication::processEvents();
    EXPECT_EQ(l.calls, 0);
    EXPECT_TRUE(l.server.isListening());
    // Capitals in the path, and a head with LF line ends only, still make the callback.
    EXPECT_EQ(l.get("/SECRET?x_a=u&x_b=k", "\n"), kPage);
    spinUntil([&] { return l.calls > 0; });
    EXPECT_EQ(l.userId, "u");
}

TEST(BrowserLoginCallback, ALoginThatWaitsTooLongGivesThePortUp)
{
    fw::ScopedVirtualClock clock;
    Login l;
    clock.advance(qint64(HTTPServer::waitSeconds) * 1000 - 1000);
    EXPECT_TRUE(l.server.isListening());
    clock.advance(1000);
    EXPECT_FALSE(l.server.isListening());
    QTcpSocket late;
    late.connectToHost(QStringLiteral("127.0.0.1"), l.server.port());
    spinUntil([&] { return late.state() == QAbstractSocket::UnconnectedState; }, 2000);
    EXPECT_NE(late.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(l.calls, 0);
}

TEST(BrowserLoginCallback, ACallbackOnAConnectionOpenedEarlierIsTooLate)
{
    Login l;
    QTcpSocket early;
    early.connectToHost(QStringLiteral("127.0.0.1"), l.server.port());
    spinUntil([&] { return early.state() == QAbstractSocket::ConnectedState; });
    EXPECT_EQ(l.callback("?x_a=first&x_b=k1"), kPage);
    early.write("GET /secret?x_a=second&x_b=k2 HTTP/1.1\r\n\r\n");
    QByteArray got;
    spinUntil([&] {
        got += early.readAll();
        return early.state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_EQ(got + early.readAll(), kNotFound);
    spinUntil([&] { return l.calls > 0; });
    QCoreApplication::processEvents();
    EXPECT_EQ(l.calls, 1);
    EXPECT_EQ(l.userId, "first");
    // A new connection finds nobody listening.
    QTcpSocket late;
    late.connectToHost(QStringLiteral("127.0.0.1"), l.server.port());
    spinUntil([&] { return late.state() == QAbstractSocket::UnconnectedState; }, 2000);
    EXPECT_NE(late.state(), QAbstractSocket::ConnectedState);
}

TEST(BrowserLoginCallback, MissingValuesAreEmptyAndAStoppedServerNeverListensAgain)
{
    Login l;
    EXPECT_EQ(l.callback(""), kPage);
    spinUntil([&] { return l.calls > 0; });
    EXPECT_EQ(l.calls, 1);
    EXPECT_TRUE(l.userId.isEmpty());
    EXPECT_TRUE(l.userKey.isEmpty());
    EXPECT_FALSE(l.server.Listen());
}

TEST(BrowserLoginCallback, OversizedAndSilentHeadsAreClosedUnanswered)
{
    fw::ScopedVirtualClock clock;
    Login l;
    // A head past 8 KB, even one that would be the callback.
    EXPECT_TRUE(exchange(l.server.port(), "GET /secret?x_a=u&x_b=k HTTP/1.1\r\nX-Pad: "
                                              + QByteArray(9000, 'a') + "\r\n\r\n").isEmpty());
    // A connection that sends half a head and then nothing for 10 s.
    QTcpSocket silent;
    silent.connectToHost(QStringLiteral("127.0.0.1"), l.server.port());
    spinUntil([&] { return silent.state() == QAbstractSocket::ConnectedState; });
    silent.write("GET /secret?x_a=u");
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(silent.state(), QAbstractSocket::ConnectedState);
    clock.advance(10 * 1000);
    spinUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; });
    EXPECT_EQ(silent.state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(silent.readAll().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(l.calls, 0);
    EXPECT_TRUE(l.server.isListening());
}
