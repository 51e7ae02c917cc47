#include "tools/webpolling-sim/RegistrationService.h"

#include <QUrl>
#include <QUrlQuery>

namespace websim {

using testserver::RecordedRequest;
using testserver::Reply;

namespace {

QString queryValue(const RecordedRequest &r, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

QString RegistrationService::key(const QString &remote)
{
    QString bare = remote.trimmed();
    bare.remove(QLatin1Char('#'));
    if (bare.size() == 12)
        return bare;
    return (QStringLiteral("00000000") + bare).right(8).toUpper();
}

RegistrationService::RegistrationService(WebPollingSim &sim)
{
    sim.addRoute(QStringLiteral("getRegistered"), "/getRegistered.aspx", [this](const RecordedRequest &r) {
        QByteArray body;
        int n = 1;
        for (const Registration &g : forRemote(queryValue(r, QStringLiteral("c"))))
            body += QStringLiteral("%1\t%2\t%3\t%4\t%5\r\n").arg(n++).arg(g.remote, g.firstName, g.lastName, g.studentId).toUtf8();
        return Reply::text(200, body);
    });
    sim.addRoute(QStringLiteral("getRegisteredBulk"), "/getRegisteredBulk.aspx", [this](const RecordedRequest &r) {
        QStringList records;
        int n = 1;
        for (const QString &remote : queryValue(r, QStringLiteral("c")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            for (const Registration &g : forRemote(remote))
                records << QStringLiteral("%1,%2,%3,%4,%5").arg(n++).arg(g.remote, g.firstName, g.lastName, g.studentId);
        }
        return Reply::text(200, records.join(QLatin1Char('|')).toUtf8());
    });
    sim.addRoute(QStringLiteral("WebReg"), "/WebReg/", [this](const RecordedRequest &r) {
        const QString code = QUrl::fromPercentEncoding(r.path.mid(int(strlen("/WebReg/")))).toLower();
        if (!m_schools.contains(code))
            return Reply::text(404, "Object not found");
        QByteArray body;
        for (const QString &remote : m_schools.value(code)) {
            for (const Registration &g : forRemote(remote))
                body += QStringLiteral("%1,%2,%3,%4\r\n").arg(g.remote, g.lastName, g.firstName, g.studentId).toUtf8();
        }
        return Reply::text(200, body);
    });

    MethodTable t;
    t.name = QStringLiteral("registration");
    t.path = "/vottlego/Service.asmx";
    t.ns = WebPollingSim::serviceNamespace();
    t.methods[QStringLiteral("GetRegisteredForDaviderMAC")] = [this](const Call &c) {
        const QList<Registration> found = forRemote(c.param(QStringLiteral("pVarDaviderID")));
        if (found.isEmpty())
            return Answer::document("<Result Status=\"0\" Message=\"No registration was found for this ID.\"/>");
        QByteArray doc = "<Students>";
        for (const Registration &g : found)
            doc += "<Student FirstName=\"" + attr(g.firstName).toUtf8() + "\" LastName=\"" + attr(g.lastName).toUtf8()
                   + "\" StudentId=\"" + attr(g.studentId).toUtf8() + "\"/>";
        return Answer::document(doc + "</Students>");
    };
    sim.addMethodTable(t);

    sim.addVerb(QStringLiteral("register"), QStringLiteral("register REMOTE STUDENT_ID FIRST LAST: a student registers a remote online"),
                [this](const QStringList &a) -> QStringList {
                    if (a.size() < 4)
                        return {QStringLiteral("usage: register REMOTE STUDENT_ID FIRST LAST")};
                    registerRemote(a.at(0), a.at(1), a.at(2), a.mid(3).join(QLatin1Char(' ')));
                    return {QStringLiteral("registered %1 to %2 (%3 %4)").arg(key(a.at(0)), a.at(1), a.at(2), a.mid(3).join(QLatin1Char(' ')))};
                });
    sim.addVerb(QStringLiteral("registrations"), QStringLiteral("registrations: lists what students registered"),
                [this](const QStringList &) {
                    QStringList out;
                    for (const Registration &g : std::as_const(m_registrations))
                        out << QStringLiteral("%1 %2 %3 %4").arg(g.remote, g.studentId, g.firstName, g.lastName);
                    if (out.isEmpty())
                        out << QStringLiteral("no registrations");
                    return out;
                });
    sim.addVerb(QStringLiteral("school"), QStringLiteral("school CODE REMOTE: lists a registered remote in a school's list"),
                [this](const QStringList &a) -> QStringList {
                    if (a.size() < 2)
                        return {QStringLiteral("usage: school CODE REMOTE")};
                    addToSchool(a.at(0), a.at(1));
                    return {QStringLiteral("school %1 lists %2").arg(a.at(0), key(a.at(1)))};
                });
}

void RegistrationService::registerRemote(const QString &remote, const QString &studentId, const QString &firstName,
                                         const QString &lastName)
{
    m_registrations.append({key(remote), firstName, lastName, studentId});
}

void RegistrationService::addToSchool(const QString &code, const QString &remote) { m_schools[code.toLower()].append(key(remote)); }

QList<Registration> RegistrationService::forRemote(const QString &remote) const
{
    QList<Registration> out;
    const QString k = key(remote);
    for (const Registration &g : m_registrations) {
        if (g.remote.compare(k, Qt::CaseInsensitive) == 0)
            out << g;
    }
    return out;
}

} // namespace websim
