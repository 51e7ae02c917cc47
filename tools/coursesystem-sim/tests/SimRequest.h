#pragma once
// One request to the plain-HTTP simulated campus, as the simulator's tests send it.
#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/net/HttpClient.h"

#include <QJsonDocument>

namespace coursesim::testing {

struct Got
{
    int status = 0;
    QJsonDocument json;
    QByteArray link;
};

// `path` is the simulator's own (from "/"); agent "" sends none, token "" no Authorization.
inline Got ask(CourseSystemSim &sim, const QString &path, const QByteArray &token = "canvas-token-1",
               const QByteArray &method = "GET", const QByteArray &form = {},
               const QByteArray &agent = "Test/1 (Linux)")
{
    fw::net::HttpClient client;
    fw::net::HttpRequest r;
    r.method = method;
    r.url = sim.baseUrl() + path;
    r.setHeader("User-Agent", agent);
    if (!token.isEmpty())
        r.setHeader("Authorization", "Bearer " + token);
    if (!form.isEmpty()) {
        r.body = form;
        r.hasBody = true;
        r.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    const auto answer = client.sendAndWait(r);
    return {answer.status, QJsonDocument::fromJson(answer.body), answer.header("link")};
}

} // namespace coursesim::testing
