#include "tools/coursesystem-sim/AdminRoutes.h"

#include "framework/net/Encoding.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <cstdlib>

namespace coursesim {

using testserver::RecordedRequest;
using testserver::Reply;

namespace {

QMap<QString, QString> form(const RecordedRequest &r)
{
    QMap<QString, QString> out;
    for (const auto &[name, value] : fw::net::formDecode(r.body))
        out.insert(name, value);
    return out;
}

QString unb64(const QString &text) { return QString::fromUtf8(fw::net::base64Decode(text.toLatin1())); }

Reply html(const QByteArray &text)
{
    Reply r = Reply::text(200, "<html><body><p>" + text + "</p></body></html>");
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    return r;
}

Reply blackboard(bool ok)
{
    const QByteArray doc = ok ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?><success/>"
                              : "<?xml version=\"1.0\" encoding=\"UTF-8\"?><failure/>";
    return Reply::text(200, fw::net::base64Encode(doc));
}

// A time-stamped key made from the shared key within ten minutes of now.
bool timedKeyOk(const QString &sharedKey, const QString &proof)
{
    const QStringList parts = proof.split(u'|');
    if (parts.size() != 2)
        return false;
    const qint64 t = parts[1].toLongLong();
    return CourseSystemSim::timeStampedKey(sharedKey, t) == proof
        && std::abs(QDateTime::currentSecsSinceEpoch() - t) <= 600;
}

} // namespace

void installAdminRoutes(CourseSystemSim &sim, const Administrator &admin)
{
    Institution &in = sim.institution();
    for (const char *system : {"MOODLE", "SAKAI", "BB70", "ANGEL7.2", "WEBCTVISTA"}) {
        Teacher t;
        t.system = QString::fromLatin1(system);
        t.login = admin.login;
        t.password = admin.password;
        t.displayName = QStringLiteral("Campus Administrator");
        in.teachers.append(t);
    }
    Teacher d2l;
    d2l.system = QStringLiteral("D2L");
    d2l.login = admin.login;
    d2l.password = admin.password;
    d2l.displayName = QStringLiteral("Campus Administrator");
    d2l.d2lUserId = QStringLiteral("SimAdmin0123456789abcd");
    d2l.d2lUserKey = QStringLiteral("SimAdminKey-_012345678");
    in.teachers.append(d2l);
    Teacher canvas;
    canvas.system = QStringLiteral("CANVAS");
    canvas.login = admin.login;
    canvas.canvasToken = admin.canvasToken;
    canvas.ssoKey = QStringLiteral("CKEY-ADMIN"); // the Security Key the key service holds for it
    canvas.displayName = QStringLiteral("Campus Administrator");
    // As on a real campus, the Canvas administrator teaches nothing; the universal token acts
    // as each teacher instead (as_user_id).
    canvas.canvasAdmin = true;
    canvas.canvasMasquerade = true;
    in.teachers.append(canvas);
    // The administrator teaches every course of the other systems it is a user of, so that
    // each of its printed sample logins also lists courses in the sync program.
    for (Course &c : in.courses)
        for (const Teacher &t : std::as_const(in.teachers))
            if (t.login == admin.login && !t.canvasAdmin && c.system.compare(t.system, Qt::CaseInsensitive) == 0
                && !c.teachers.contains(admin.login))
                c.teachers.append(admin.login);

    CourseSystemSim *s = &sim;
    const QByteArray bb = "/bb91/webapps/mac-Vottle-bb_bb60/rest/";
    sim.addRoute(QStringLiteral("bb91-verifykey"), bb + "getVerifyKey.jsp", [s](const RecordedRequest &r) {
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash(s->institution().adminSharedKey.toUtf8(), QCryptographicHash::Sha1).toHex());
        return blackboard(r.method == "POST" && form(r).value(QStringLiteral("key")) == expected);
    });
    // The same page checks the teachers' logins of the sync program: the administrator is
    // checked here, everyone else as the building block checks a teacher.
    sim.addRoute(QStringLiteral("bb91-verifyuser"), bb + "getVerifyUser.jsp", [s, admin](const RecordedRequest &r) {
        const auto f = form(r);
        if (r.method == "POST" && unb64(f.value(QStringLiteral("username"))) == admin.login)
            return blackboard(unb64(f.value(QStringLiteral("password"))) == admin.password);
        return s->builtIn(r);
    });
    sim.addRoute(QStringLiteral("moodle-verifykey"), "/moodle/blocks/Vottle/rest.php/verifykey", [s](const RecordedRequest &r) {
        if (r.method == "POST" && timedKeyOk(s->institution().adminSharedKey, form(r).value(QStringLiteral("_key"))))
            return Reply::text(200, "Verified");
        return html("Exception - key mismatch in Vottle_service.php:820");
    });
    sim.addRoute(QStringLiteral("sakai-verifykey"), "/sakai/Vottle/rest/verifykey", [s](const RecordedRequest &r) {
        if (r.method == "POST" && timedKeyOk(s->institution().adminSharedKey, form(r).value(QStringLiteral("_key"))))
            return Reply::text(200, "Verified");
        return html("ERROR: the Vottle encoded shared key does not match");
    });
}

QStringList administratorLogins(CourseSystemSim &sim, const Administrator &admin)
{
    CourseSystemSim &s = sim;
    return {
        QStringLiteral("Administrator (set-up wizard): %1 / %2 (Blackboard, Moodle, Sakai, Desire2Learn sign-in, WebCT through "
                       "the middleware)")
            .arg(admin.login, admin.password),
        QStringLiteral("  Canvas universal token: %1").arg(admin.canvasToken),
        QStringLiteral("  Shared key for single sign-on: %1").arg(s.institution().adminSharedKey),
    };
}

} // namespace coursesim
