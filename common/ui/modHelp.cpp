/*
 * Turns a help topic into a page and opens it. getHelpMapping() reads the index and
 * helpMappingIn() picks a file name from it; helpPage() then applies the profile's name rule and
 * the folder check before showHelp() launches the page or explains the failure. An empty string or
 * a null item signals failure from one stage to the next. The profile and the resources override
 * are function-local statics, so a change affects later requests across the program, and the index
 * is read anew for each request.
 */
#include "common/ui/modHelp.h"

#include "common/ui/DialogUtils.h"
#include "framework/rt/Launch.h"
#include "framework/io/Places.h"
#include "framework/xml/Dom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace modHelp {

namespace {
fw::FolderItem &resourcesOverride()
{
    static fw::FolderItem f;
    return f;
}

HelpProfile &currentProfile()
{
    // With an empty function here, helpFolder() falls back to the folder under the install root
    // until setProfile() supplies another.
    static HelpProfile p = HelpProfile::instructor({});
    return p;
}

fw::FolderItem resourcesFolder()
{
    if (!resourcesOverride().isNull())
        return resourcesOverride();
    return fw::places::resourcesFolder();
}

fw::FolderItem helpFolder()
{
    return currentProfile().helpFolder ? currentProfile().helpFolder()
                                       : fw::places::installRoot().child(QStringLiteral("Vottle help"));
}

bool isHtmlName(const QString &name)
{
    return fw::FolderItem::isPlainName(name)
        && (name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
            || name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive));
}

// The page as a path inside the folder, or "" when it would lie outside.
QString pageInside(const fw::FolderItem &folder, const QString &fileName)
{
    if (fileName.isEmpty() || QDir::isAbsolutePath(fileName))
        return {};
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    if (root.isEmpty())
        return {};
    // cleanPath() resolves ".." in the text: with root /opt/help, "../x.html" becomes /opt/x.html
    // and fails the prefix test. The slash in that test also keeps out a sibling such as
    // /opt/help2.
    const QString candidate = QDir::cleanPath(root + QLatin1Char('/') + fileName);
    if (!candidate.startsWith(root + QLatin1Char('/')))
        return {};
    // Links are followed: the page they reach must be inside the folder as well.
    const QString real = QFileInfo(candidate).canonicalFilePath();
    // canonicalFilePath() returns an empty string for a path that does not exist, so a missing
    // page is refused here too.
    if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        return {};
    return candidate;
}
} // namespace

HelpProfile HelpProfile::instructor(std::function<fw::FolderItem()> helpFolder)
{
    HelpProfile p;
    p.helpFolder = std::move(helpFolder);
    return p;
}

HelpProfile HelpProfile::gradebook(std::function<fw::FolderItem()> helpFolder)
{
    HelpProfile p;
    p.helpFolder = std::move(helpFolder);
    p.messageWhenNothingOpens = false;
    p.plainHtmlPagesOnly = true;
    return p;
}

void setProfile(const HelpProfile &profile) { currentProfile() = profile; }
const HelpProfile &profile() { return currentProfile(); }

void setResourcesFolder(const fw::FolderItem &folder) { resourcesOverride() = folder; }

QString helpMappingIn(const QByteArray &index, const QString &topic)
{
    // A broken index, or one that brings a DTD, counts as none.
    if (index.contains("<!DOCTYPE"))
        return {};
    const std::optional<fw::xml::Document> doc = fw::xml::Document::parse(index);
    if (!doc || !doc->root())
        return {};
    const QString wanted = topic.trimmed().toUpper();
    QString result;
    for (const fw::xml::NodePtr &e : doc->root()->elements()) {
        if (e->attribute(QStringLiteral("Name")).trimmed().toUpper() == wanted) {
            result = e->attribute(QStringLiteral("HelpFile")).trimmed();
            break;
        }
    }
    // The result is empty both when no entry matches and when the first match has a blank
    // HelpFile; a later entry of the same name is not tried.
    if (result.trimmed().isEmpty())
        result = QStringLiteral("Index.html");
    return result;
}

QString getHelpMapping(const QString &topic)
{
    const fw::FolderItem resources = resourcesFolder();
    // No folder, no index file and an unreadable file all give "", which stops the request; only a
    // readable index can lead to Index.html.
    if (!resources.isFolder())
        return {};
    const fw::FolderItem index = resources.child(QStringLiteral("Help_Master.xml"));
    if (!index.isFile())
        return {};
    QFile file(index.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return helpMappingIn(file.readAll(), topic);
}

fw::FolderItem helpPage(const QString &topic)
{
    const QString fileName = getHelpMapping(topic.trimmed());
    if (fileName.isEmpty())
        return {};
    const fw::FolderItem folder = helpFolder();
    if (folder.isNull() || !folder.isFolder())
        return {};
    // The name rule comes before any lookup, so "page.pdf" ends here for a profile that demands
    // plain pages.
    if (currentProfile().plainHtmlPagesOnly && !isHtmlName(fileName))
        return {};
    // A plain name is matched without regard to case; a relative path must stay inside.
    fw::FolderItem page;
    if (fw::FolderItem::isPlainName(fileName))
        page = folder.child(fileName);
    // Names found by child() pass through the same check, because a link in the folder can lead
    // out of it.
    const QString inside = pageInside(folder, page.isNull() ? fileName : page.name());
    if (inside.isEmpty())
        return {};
    page = fw::FolderItem(inside);
    if (!page.isFile())
        return {};
    return page;
}

void showHelp(const QString &topic)
{
    const fw::FolderItem page = helpPage(topic);
    if (!page.isNull()) {
        if (!fw::launchDocument(page) && currentProfile().messageWhenNothingOpens)
            DialogUtils::MsgBox(QStringLiteral("The help page could not be opened: no program on this computer opens web "
                                               "pages (a web browser and \"xdg-open\" are needed).\n\nThe page is ")
                                + page.path());
        return;
    }
    // Without the message flag the request ends silently here, as it does above when the launch
    // fails.
    if (!currentProfile().messageWhenNothingOpens)
        return;
    // A help request never ends in silence: say what is missing and where it belongs.
    const fw::FolderItem folder = helpFolder();
    DialogUtils::MsgBox(QStringLiteral("No help page is available for this topic.\n\nThe help pages belong in the folder "
                                       "\"Vottle help\" beside the program")
                        + (folder.isNull() ? QString() : QStringLiteral(" (") + folder.path() + QLatin1Char(')'))
                        + QStringLiteral(", with their index \"Help_Master.xml\" in \"Resources\"."));
}

} // namespace modHelp
