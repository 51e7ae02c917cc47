/*
 * Collects the matching pictures of one folder and then moves them to another, giving up quietly
 * when the course folder, the source or the target is unavailable.
 */
#include "instructor/ui/PicMover.h"

#include "framework/io/FolderItem.h"
#include "instructor/app/App.h"

namespace PicMover {

void RelocateJPGs()
{
    const fw::FolderItem root = App::instance().RootFolder;
    if (root.isNull())
        return;
    const fw::FolderItem sessionData = root.child(QStringLiteral("SessionData"));
    const fw::FolderItem images = root.child(QStringLiteral("Images"));
    if (!sessionData.isFolder())
        return;
    if (!images.exists() && !images.createFolder())
        return;
    // Gathered first and moved afterwards, so the folder does not change while it is being listed.
    QList<fw::FolderItem> found;
    for (const fw::FolderItem &item : sessionData.items()) {
        const QString name = item.name();
        // "l12.JPG" qualifies, "pic1.jpg" does not.
        if (name.startsWith(QLatin1Char('L'), Qt::CaseInsensitive)
            && name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) && item.isFile())
            found << item;
    }
    // A picture that cannot be moved stays in "SessionData", whole, for the next relocation.
    for (const fw::FolderItem &item : found)
        (void)item.moveTo(images);
}

} // namespace PicMover
