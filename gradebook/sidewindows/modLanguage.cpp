/*
 * Finds the XML file for a language, reads it into lists of windows and controls grouped by
 * application, and answers text lookups, giving the caller's default when nothing matches. A
 * lookup by language runs from lang_scriptFile, which turns a name into a file, through the
 * LanguageFile constructor, which parses the bytes once, to application, which picks the list to
 * scan. Names are trimmed and upper-cased both when stored and when asked for, so the two sides
 * must change together. The resources folder and the course-language callback are process-wide
 * state, replaced by the two setters.
 */
#include "gradebook/sidewindows/modLanguage.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/Places.h"
#include "framework/io/TextCodec.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>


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
    // A null override means the program's own folder, so setResourcesFolder({}) restores the
    // default.
    return resourcesOverride().isNull() ? fw::places::resourcesFolder() : resourcesOverride();
}

// Keeps name + ".xml" a direct child of the resources folder: "../secret" fails on its leading
// dot, "/etc/passwd" on its slash.
bool plainLanguageName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

void setResourcesFolder(const fw::FolderItem &folder) { resourcesOverride() = folder; }
void setCourseLanguage(std::function<QString()> setting) { courseLanguage() = std::move(setting); }

QStringList ReadLines(const fw::FolderItem &file)
{
    // A null item, a non-file and a failed read all give the same empty list as an empty file.
    if (file.isNull() || !file.isFile())
        return {};
    const fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes)
        return {};
    // "\r\n" must stand first in the alternation; otherwise each such line end would split twice
    // and add an empty line.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = fw::decodeText(bytes.value()).text.split(lineEnds);
    // Text that ends in a line break splits with an empty last piece: "a\nb\n" gives "a", "b", "".
    // Just that one piece is dropped, so earlier blank lines stay.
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
    // The callback is tested first because calling an empty std::function throws. Its result still
    // has to pass the plain-name test below.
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

LanguageFile::LanguageFile(const QByteArray &xml, const QStringList &appKeys)
{
    QStringList wanted;
    // A blank key stands for xmlAppName. application() maps keys the same way and must keep doing
    // so, or stored entries would not be found.
    for (const QString &key : appKeys)
        wanted << fw::upper(fw::trim(fw::trim(key).isEmpty() ? xmlAppName : key));
    QXmlStreamReader reader(xml);
    int depth = 0;
    // Points into apps_, whose map nodes stay put on insertion. The window pointer refers to a
    // vector element that push_back may move, so it is set again after each one.
    std::vector<Window> *app = nullptr; // the application being read, when it is one we keep
    Window *window = nullptr;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return; // refused: no texts
        case QXmlStreamReader::StartElement:
            // The root is depth 1, applications 2, windows 3 and controls 4. Element names are not
            // checked; position and the Name attribute decide.
            ++depth;
            if (depth == 2) {
                const QString key = fw::upper(fw::trim(reader.attributes().value(QStringLiteral("Name")).toString()));
                // Only the first application element of a name counts.
                app = wanted.contains(key) && !apps_.contains(key) ? &apps_[key] : nullptr;
            } else if (depth == 3 && app) {
                app->push_back({fw::upper(fw::trim(reader.attributes().value(QStringLiteral("Name")).toString())),
                                reader.attributes(), {}});
                window = &app->back();
            } else if (depth == 4 && app && window) {
                const QXmlStreamAttributes a = reader.attributes();
                window->controls.emplace_back(fw::upper(fw::trim(a.value(QStringLiteral("Name")).toString())),
                                              fw::trim(a.value(QStringLiteral("Text")).toString()));
            }
            break;
        case QXmlStreamReader::EndElement:
            // The depth still counts the element being closed, so the decrement has to follow
            // these tests.
            if (depth == 2)
                app = nullptr;
            else if (depth == 3)
                window = nullptr;
            --depth;
            break;
        default: break;
        }
    }
    // An error also ends the loop. Entries read before it stay in apps_, but with ok_ false
    // application() hides them.
    if (reader.hasError())
        return;
    ok_ = true;
}

LanguageFile LanguageFile::forLanguage(const QString &language, const QStringList &appKeys)
{
    const fw::FolderItem file = lang_scriptFile(language);
    if (file.isNull())
        return LanguageFile();
    const fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    return bytes ? LanguageFile(bytes.value(), appKeys) : LanguageFile();
}

const std::vector<LanguageFile::Window> *LanguageFile::application(const QString &appKey) const
{
    if (!ok_)
        return nullptr;
    const auto it = apps_.find(fw::upper(fw::trim(fw::trim(appKey).isEmpty() ? xmlAppName : appKey)));
    // The pointer refers into this object and is good only while the object lives.
    return it == apps_.end() ? nullptr : &it->second;
}

// Windows of the same name are searched in file order, so a control missing from the first can
// come from a later one. A control found without a Text attribute gives an empty string, not the
// default.
QString LanguageFile::translatedText(const QString &window, const QString &control, const QString &defaultText,
                                     const QString &appKey) const
{
    if (const std::vector<Window> *app = application(appKey)) {
        const QString w = fw::upper(fw::trim(window)), c = fw::upper(fw::trim(control));
        for (const Window &win : *app)
            if (win.name == w)
                for (const auto &[name, text] : win.controls)
                    if (name == c)
                        return text;
    }
    return fw::trim(defaultText);
}

// A window without the attribute is passed over in favour of a later one of the same name. Unlike
// window names, the attribute name is matched with regard to case.
QString LanguageFile::windowText(const QString &window, const QString &defaultText, const QString &attribute,
                                 const QString &appKey) const
{
    if (const std::vector<Window> *app = application(appKey)) {
        const QString w = fw::upper(fw::trim(window));
        for (const Window &win : *app)
            if (win.name == w && win.attributes.hasAttribute(attribute))
                return fw::trim(win.attributes.value(attribute).toString());
    }
    return fw::trim(defaultText);
}

QString translatedTextIn(const QByteArray &xml, const QString &window, const QString &control,
                         const QString &defaultText, const QString &appKey)
{
    return LanguageFile(xml, {appKey}).translatedText(window, control, defaultText, appKey);
}

QString windowTextIn(const QByteArray &xml, const QString &window, const QString &defaultText, const QString &attribute,
                     const QString &appKey)
{
    return LanguageFile(xml, {appKey}).windowText(window, defaultText, attribute, appKey);
}

QString lang_GetTranslatedText(const QString &window, const QString &control, const QString &defaultText,
                               const QString &language, const QString &appKey)
{
    return LanguageFile::forLanguage(language, {appKey}).translatedText(window, control, defaultText, appKey);
}

QString lang_GetWindowText(const QString &window, const QString &defaultText, const QString &attribute,
                           const QString &language, const QString &appKey)
{
    return LanguageFile::forLanguage(language, {appKey}).windowText(window, defaultText, attribute, appKey);
}

int calc_ControlWidth(int width, int currentLength, int newLength)
{
    if (currentLength <= 0)
        return width;
    // The division is done in whole numbers: 100 / 7 gives 14, so a new length of 9 gives 9 x 14 +
    // 4 = 130.
    const long long perChar = width / currentLength;
    const long long w = (long long)newLength * perChar + 4;
    // The wide product is limited before it is narrowed to int; a negative new length ends at 0.
    return int(std::clamp<long long>(w, 0, 32000));
}

} // namespace gradebook::modLanguage
