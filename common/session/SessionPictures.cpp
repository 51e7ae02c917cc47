// The question pictures of a session: result charts ("C") and screen captures ("Q") in the
// course's "Images" folder.
#include "common/session/LectureCore.h"

#include "framework/io/FileData.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>

#include <cerrno>

namespace session {

QByteArray LectureCore::pollPicBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG"))
        return {};
    return bytes;
}

fw::FolderItem LectureCore::pollPicFile(const QString &kind, int index)
{
    if (index < 0)
        index = pollIndex;
    const QString name = lectureID() + QStringLiteral("_") + kind + QString::number(qint64(index) + 1)
                         + QStringLiteral(".jpg");
    return lecturePicsFolder(*m_context).child(name);
}

QImage LectureCore::pollPic(const QString &kind, int index)
{
    const fw::FolderItem file = pollPicFile(kind, index);
    if (file.isNull() || !file.isFile())
        return {};
    const auto bytes = fw::readBytes(file);
    if (!bytes)
        return {};
    QImage picture;
    if (!picture.loadFromData(bytes.value()))
        return {};
    return picture;
}

fw::IoStatus LectureCore::setPollPic(const QString &kind, int index, const QImage &picture)
{
    const fw::FolderItem file = pollPicFile(kind, index);
    if (file.isNull())
        return fw::IoStatus::failure(EINVAL, QStringLiteral("No picture file: no course folder"));
    if (picture.isNull()) {
        // A picture that cannot be removed stays as it was.
        if (file.exists())
            return file.remove();
        return {};
    }
    return writePollPic(file, pollPicBytes(picture));
}

fw::IoStatus LectureCore::writePollPic(const fw::FolderItem &file, const QByteArray &bytes)
{
    // First way: the new picture replaces the old file in one step, so that a failed save
    // leaves the old picture in place.
    const fw::IoStatus status = bytes.isEmpty()
                                    ? fw::IoStatus::failure(-1, QStringLiteral("Cannot encode the picture ") + file.path())
                                    : fw::writeBytes(file, bytes);
    if (status.ok())
        return status;
    // The log's line; the caller tells the teacher what was not written.
    m_context->error(QStringLiteral("Error number ") + QString::number(status.code())
                     + QStringLiteral(" when saving file at path ") + file.absolutePath());
    // An older picture left in place is not this one.
    if (file.exists() && file.length() > 0)
        return status;

    // Second way, when there is no usable file: clear the leftovers, write the picture in the
    // system's temporary folder and move it into place.
    cleanUpQuickTimesMess(file);
    if (bytes.isEmpty())
        return status;
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/picture-XXXXXX.jpg"));
    temporary.setAutoRemove(false);
    if (!temporary.open())
        return status;
    const bool written = temporary.write(bytes) == bytes.size() && temporary.flush();
    temporary.close();
    const fw::FolderItem temporaryItem(temporary.fileName());
    // The temporary copy in the system's folder is a leftover either way.
    const bool moved = written && temporaryItem.moveTo(file, fw::FolderItem::Existing::Replace).ok();
    if (temporaryItem.exists())
        (void)temporaryItem.remove();
    return moved && file.length() > 0 ? fw::IoStatus::success() : status;
}

void LectureCore::cleanUpQuickTimesMess(const fw::FolderItem &file)
{
    if (file.isNull() || file.parent().isNull())
        return;
    // Leftovers of a picture that could not be written: the move that follows replaces the
    // file all the same, and a sibling that stays is never read.
    if (file.exists())
        (void)file.remove();
    const fw::FolderItem sibling = file.parent().child(file.name() + QChar(19));
    if (!sibling.isNull() && sibling.exists())
        (void)sibling.remove();
}

} // namespace session
