#include "sync/webservice/TransmissionReport.h"

#include "sync/roster/CourseFolders.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"

namespace pontivo::TransmissionReport {

QString escapeAttribute(const QString &text)
{
    const QString t = fw::trim(text);
    QString out;
    out.reserve(t.size());
    for (const QChar c : t) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString userLine(const QString &userId, const QString &name, const QString &pointsPossible, const QString &score)
{
    return QStringLiteral("<user id='") + escapeAttribute(userId) + QStringLiteral("' usertype='S'><lineitem name='")
        + escapeAttribute(name) + QStringLiteral("' pointspossible='") + escapeAttribute(pointsPossible)
        + QStringLiteral("' type='Quiz' score='") + escapeAttribute(score) + QStringLiteral("' /></user>");
}

QString notEnrolledLine(const QString &userId)
{
    return QStringLiteral("<user id='") + escapeAttribute(userId) + QStringLiteral("'></user>");
}

QString section(const QString &element, const QStringList &entries)
{
    QString body;
    for (const QString &e : entries)
        body += fw::trim(e);
    body = fw::trim(body);
    if (body.isEmpty())
        return {};
    return u'<' + element + u'>' + body + QStringLiteral("</") + element + u'>';
}

QString genericSection(const QString &message)
{
    const QString text = fw::trim(QString(message).remove(u'\''));
    if (text.isEmpty())
        return {};
    // The carriage returns of a message stay as they are; everything else is escaped.
    return QStringLiteral("<genericerrors><error Message='") + escapeAttribute(text)
        + QStringLiteral("'/></genericerrors>");
}

QString document(const QString &courseId, const QStringList &sections)
{
    QString body;
    for (const QString &s : sections)
        body += s;
    body = fw::trim(body);
    if (body.isEmpty())
        return {};
    return QStringLiteral("<?xml version='1.0' encoding='utf-8'?> <errors courseid='") + escapeAttribute(courseId)
        + QStringLiteral("'> ") + body + QStringLiteral(" </errors>");
}

Verdict judge(const QString &answer)
{
    const QString t = fw::trim(answer);
    if (t.isEmpty())
        return Verdict::Empty;
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return Verdict::Clean;
    return Verdict::Report;
}

QString savedCopyName(const fw::Date &when)
{
    return QStringLiteral("Error_UploadFile_%1_%2_%3_%4_%5_%6.Xml")
        .arg(when.month())
        .arg(when.day())
        .arg(when.year())
        .arg(when.hour())
        .arg(when.minute())
        .arg(when.second());
}

fw::FolderItem reportsFolder(const fw::FolderItem &baseFolder)
{
    return courseFolder(baseFolder).child(QStringLiteral("Uploaded")).child(QStringLiteral("Transmission Reports"));
}

fw::IoStatus saveCopy(const fw::FolderItem &baseFolder, const QString &report, const fw::Date &when,
                      fw::FolderItem *written)
{
    const fw::FolderItem folder = reportsFolder(baseFolder);
    if (const fw::IoStatus made = folder.createFolder(true); !made)
        return made;
    const fw::FolderItem file = folder.child(savedCopyName(when));
    if (written)
        *written = file;
    return fw::writeText(file, fw::trim(report));
}

} // namespace pontivo::TransmissionReport
