#include "instructor/web/modGeneralFunctions.h"

#include "common/base/CSV.h"
#include "common/base/UnicodeStuff.h"
#include "framework/core/Text.h"

#include <QDomDocument>

namespace modGeneralFunctions {

bool blnPlayAsSat = false;
QString WsError;
QString WsSessionID;
bool tempDisableGO = false;
QString gSatInstCode;
QString gSatCourseName;

namespace {

WebService *&current()
{
    static WebService *client = nullptr;
    return client;
}

QString normalised(const QString &field)
{
    QString f = field;
    f.remove(QLatin1Char('"'));
    return fw::upper(fw::trim(f));
}

} // namespace

WebService &service()
{
    static WebService standIn;
    return current() ? *current() : standIn;
}

void setService(WebService *client) { current() = client; }

bool CheckConfigText(const QString &text)
{
    for (const QString &line : StringStuff::lines(fw::trim(text))) {
        const QStringList fields = CSV::CSVFields(line);
        if (fields.size() < 2)
            continue;
        const QString key = normalised(fields.at(0));
        if ((key == QLatin1String("ENABLEWEBVOTING") || key == QLatin1String("ENABLEREMOTEVOTING"))
            && normalised(fields.at(1)) == QLatin1String("TRUE"))
            return true;
    }
    return false;
}

bool CheckConfigFile(const fw::FolderItem &file)
{
    if (file.isNull() || !file.isFile())
        return false;
    return CheckConfigText(UnicodeStuff::unicodeStringData(file));
}

fw::FolderItem GetXmlFile()
{
    const fw::FolderItem file = service().settingsFile();
    return !file.isNull() && file.isFile() ? file : fw::FolderItem();
}

bool CheckEnableRemote()
{
    const fw::FolderItem file = GetXmlFile();
    if (file.isNull())
        return false;
    QDomDocument doc;
    if (!doc.setContent(UnicodeStuff::unicodeStringData(file)))
        return false;
    const QDomElement first = doc.documentElement().firstChildElement();
    if (first.isNull())
        return false;
    return fw::upper(fw::trim(first.attribute(QStringLiteral("ShowRemoteOption")))) == QLatin1String("TRUE");
}

bool DeleteCourseOnServer(const QString &courseName, fw::ui::Window *parent)
{
    return service().deleteCourse(courseName, parent);
}

void download_WebVotingConfig() { service().downloadConfig(); }

bool pingServer() { return service().ping(); }

bool matchCourseName(const QString &courseName) { return service().matchCourse(fw::trim(courseName)); }
bool passwordDeclined() { return service().passwordDeclined(); }

bool WsStartSession(const QString &payload)
{
    WsError.clear();
    QString id;
    QString error;
    if (!service().startSession(payload, id, error)) {
        WsError = fw::trim(error);
        return false;
    }
    WsSessionID = fw::trim(id);
    return true;
}

bool EditCourseOnServer(const QString &courseName, const QString &newName, fw::ui::Window *parent)
{
    return service().renameCourse(courseName, fw::trim(newName), parent);
}

QString ReplaceSpecialCharacters(const QString &text)
{
    static const QString removed = QStringLiteral("!@#$%^&*()+={}[]|\\<>?/:;'\"`~");
    QString out = text;
    for (QChar c : removed)
        out.remove(c);
    return fw::trim(out);
}

QString sessionPayload(const QString &courseName)
{
    // Only what XML needs escaped in a double-quoted attribute value changes; every other
    // character keeps its bytes.
    QString name = fw::trim(courseName);
    name.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    name.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    name.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    name.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return QStringLiteral("<Session><Cd CourseName=\"") + name
           + QStringLiteral("\" StartTime=\"000000\" EndTime=\"000000\" UnivName =\"\" Zip=\"\" Enabled=\"True\"/></Session>");
}

} // namespace modGeneralFunctions
