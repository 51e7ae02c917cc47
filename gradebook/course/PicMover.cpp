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
    // Without the folder a picture would be renamed to "Images": they stay where they are and
    // move at a later open.
    if (!images.isFolder() && !images.createFolder())
        return;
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
        (void)picture.moveTo(images); // one not moved stays in SessionData and moves at a later open
    }
}

} // namespace PicMover
