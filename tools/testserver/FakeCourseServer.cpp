#include "tools/testserver/FakeCourseServer.h"

namespace testserver {

FakeCourseServer::FakeCourseServer()
{
    install();
}

FakeCourseServer::FakeCourseServer(const TestCa &ca) : m_server(ca)
{
    install();
}

void FakeCourseServer::install()
{
    m_server.setHandler([this](const RecordedRequest &r) { return next(r); });
}

void FakeCourseServer::script(const QByteArray &method, const QByteArray &path, QList<Reply> replies)
{
    m_routes[method.toUpper() + ' ' + path] = std::move(replies);
}

Reply FakeCourseServer::next(const RecordedRequest &request)
{
    auto it = m_routes.find(request.method.toUpper() + ' ' + request.path);
    if (it == m_routes.end() || it->isEmpty())
        return Reply::text(404, {});
    if (it->size() > 1)
        return it->takeFirst();
    return it->first();
}

QList<RecordedRequest> FakeCourseServer::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> out;
    for (const auto &r : m_server.requests())
        if (r.path == path)
            out.append(r);
    return out;
}

} // namespace testserver
