#include "gradebook/course/PicMover.h"

#include "framework/core/Text.h"
#include "framework/io/FolderItem.h"

#include <QList>

namespace PicMover {

void RelocateJPGs(const fw::FolderItem &courseFolder)
{
    const fw::FolderItem sessionData = courseFolder.child(QStringLiteral("SessionData"));
    if (sessionData.isNull() || !sessionData.isFolder())
        return;
    const fw::FolderItem images = courseFolder.child(QStringLiteral("Images"));
    if (!images.exists())
        (void)images.createFolder();
    QList<fw::FolderItem> pictures;
    for (const fw::FolderItem &item : sessionData.items()) {
        const QString name = item.name();
        if (fw::startsWith(name, QStringLiteral("L")) && fw::endsWith(name, QStringLiteral(".jpg")))
            pictures.append(item);
    }
    for (const fw::FolderItem &picture : pictures) {
        // child() matches without regard to case: a twin under another case counts as taken.
        if (images.child(picture.name()).exists())
            continue;
        (void)picture.moveTo(images);
    }
}

} // namespace PicMover
