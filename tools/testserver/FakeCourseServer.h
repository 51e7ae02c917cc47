// A fake course-system server for tests, on a TestServer: answers are scripted per method
// and path (status, headers such as Link, body, delay, no answer), and every request is
// recorded whole. Several answers scripted for one route are given in turn; the last one
// then repeats. A request with no script gets 404 and an empty body.
#pragma once

#include "tools/testserver/TestServer.h"

#include <QMap>

namespace testserver {

class FakeCourseServer
{
public:
    FakeCourseServer();                         // plain HTTP
    explicit FakeCourseServer(const TestCa &ca); // HTTPS

    bool start() { return m_server.start(); }
    QString baseUrl() const { return m_server.baseUrl(); }
    QString url(const QString &pathAndQuery) const { return m_server.url(pathAndQuery); }

    // Scripts the answers of a route; path without query (the query is recorded, not matched).
    void script(const QByteArray &method, const QByteArray &path, QList<Reply> replies);
    void script(const QByteArray &method, const QByteArray &path, const Reply &reply) { script(method, path, QList<Reply>{reply}); }

    const QList<RecordedRequest> &requests() const { return m_server.requests(); }
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    TestServer &server() { return m_server; }

private:
    void install();
    Reply next(const RecordedRequest &request);

    TestServer m_server;
    QMap<QByteArray, QList<Reply>> m_routes; // "METHOD path"
};

} // namespace testserver
