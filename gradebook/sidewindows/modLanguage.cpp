#include "gradebook/sidewindows/modLanguage.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/Places.h"
#include "framework/io/TextCodec.h"
#include "framework/xml/Dom.h"

#include <QRegularExpression>

#include <algorithm>

#include <optional>

namespace gradebook::modLanguage {

namespace {

fw::FolderItem &resourcesOverride()
{
    static fw::FolderItem f;
    return f;
}

std::function<QString()> &courseLanguage()
{
    static std::function<QString()> f;
    return f;
}

fw::FolderItem resources()
{
    return resourcesOverride().isNull() ? fw::places::resourcesFolder() : resourcesOverride();
}

bool plainLanguageName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool sameName(const QString &a, const QString &b) { return fw::upper(fw::trim(a)) == fw::upper(fw::trim(b)); }

std::optional<fw::xml::Document> parse(const QByteArray &bytes)
{
    if (bytes.contains("<!DOCTYPE"))
        return std::nullopt;
    std::optional<fw::xml::Document> doc = fw::xml::Document::parse(bytes);
    if (!doc || !doc->root())
        return std::nullopt;
    return doc;
}

fw::xml::NodePtr application(const fw::xml::Document &doc, const QString &appKey)
{
    const QString wanted = fw::trim(appKey).isEmpty() ? xmlAppName : appKey;
    for (const fw::xml::NodePtr &e : doc.root()->elements())
        if (sameName(e->attribute(QStringLiteral("Name")), wanted))
            return e;
    return nullptr;
}

QByteArray fileBytes(const QString &language)
{
    const fw::FolderItem file = lang_scriptFile(language);
    if (file.isNull())
        return {};
    const fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    return bytes ? bytes.value() : QByteArray();
}

} // namespace

void setResourcesFolder(const fw::FolderItem &folder) { resourcesOverride() = folder; }
void setCourseLanguage(std::function<QString()> setting) { courseLanguage() = std::move(setting); }

QStringList ReadLines(const fw::FolderItem &file)
{
    if (file.isNull() || !file.isFile())
        return {};
    const fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes)
        return {};
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = fw::decodeText(bytes.value()).text.split(lineEnds);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString languageInText(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QStringList fields = QString(line).remove(QLatin1Char('"')).split(QLatin1Char(','));
        if (fields.size() < 2 || fw::upper(fw::trim(fields[0])) != QLatin1String("LANGUAGE"))
            continue;
        const QString value = fw::upper(fw::trim(fields[1]));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString lang_checkForDefaultCourse(const fw::FolderItem &settingsFile) { return languageInText(ReadLines(settingsFile)); }

fw::FolderItem lang_scriptFile(const QString &language)
{
    QString name = fw::trim(language);
    if (name.isEmpty() && courseLanguage())
        name = fw::trim(courseLanguage()());
    if (!plainLanguageName(name))
        return {};
    const fw::FolderItem folder = resources();
    if (!folder.isFolder())
        return {};
    const fw::FolderItem candidate = folder.child(name + QStringLiteral(".xml"));
    return candidate.isFile() ? candidate : fw::FolderItem();
}

QString translatedTextIn(const QByteArray &xml, const QString &window, const QString &control,
                         const QString &defaultText, const QString &appKey)
{
    const QString result = fw::trim(defaultText);
    const std::optional<fw::xml::Document> doc = parse(xml);
    if (!doc)
        return result;
    const fw::xml::NodePtr app = application(*doc, appKey);
    if (!app)
        return result;
    for (const fw::xml::NodePtr &w : app->elements()) {
        if (!sameName(w->attribute(QStringLiteral("Name")), window))
            continue;
        for (const fw::xml::NodePtr &c : w->elements())
            if (sameName(c->attribute(QStringLiteral("Name")), control))
                return fw::trim(c->attribute(QStringLiteral("Text")));
    }
    return result;
}

QString windowTextIn(const QByteArray &xml, const QString &window, const QString &defaultText, const QString &attribute,
                     const QString &appKey)
{
    const QString result = fw::trim(defaultText);
    const std::optional<fw::xml::Document> doc = parse(xml);
    if (!doc)
        return result;
    const fw::xml::NodePtr app = application(*doc, appKey);
    if (!app)
        return result;
    for (const fw::xml::NodePtr &w : app->elements())
        if (sameName(w->attribute(QStringLiteral("Name")), window) && w->hasAttribute(attribute))
            return fw::trim(w->attribute(attribute));
    return result;
}

QString lang_GetTranslatedText(const QString &window, const QString &control, const QString &defaultText,
                               const QString &language, const QString &appKey)
{
    const QByteArray bytes = fileBytes(language);
    if (bytes.isEmpty())
        return fw::trim(defaultText);
    return translatedTextIn(bytes, window, control, defaultText, appKey);
}

QString lang_GetWindowText(const QString &window, const QString &defaultText, const QString &attribute,
                           const QString &language, const QString &appKey)
{
    const QByteArray bytes = fileBytes(language);
    if (bytes.isEmpty())
        return fw::trim(defaultText);
    return windowTextIn(bytes, window, defaultText, attribute, appKey);
}

int calc_ControlWidth(int width, int currentLength, int newLength)
{
    if (currentLength <= 0)
        return width;
    const long long perChar = width / currentLength;
    const long long w = (long long)newLength * perChar + 4;
    return int(std::clamp<long long>(w, 0, 32000));
}

} // namespace gradebook::modLanguage
