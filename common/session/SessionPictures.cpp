// The question pictures of a session: result charts ("C") and screen captures ("Q") in the
// course's "Images" folder.
#include "common/session/LectureCore.h"

#include "framework/io/FileData.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>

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

void LectureCore::setPollPic(const QString &kind, int index, const QImage &picture)
{
    const fw::FolderItem file = pollPicFile(kind, index);
    if (file.isNull())
        return;
    if (picture.isNull()) {
        // A picture that cannot be removed stays as it was.
        if (file.exists())
            (void)file.remove();
        return;
    }
    setPollPicBytes(kind, index, pollPicBytes(picture));
}

void LectureCore::setPollPicBytes(const QString &kind, int index, const QByteArray &bytes)
{
    const fw::FolderItem file = pollPicFile(kind, index);
    if (file.isNull())
        return;
    // First way: the new picture replaces the old file in one step, so that a failed save
    // leaves the old picture in place.
    fw::IoStatus status = bytes.isEmpty()
                              ? fw::IoStatus::failure(-1, QStringLiteral("cannot encode the picture"))
                              : fw::writeBytes(file, bytes);
    if (!status.ok()) {
        m_context->error(QStringLiteral("Error number ") + QString::number(status.code())
                         + QStringLiteral(" when saving file at path ") + file.absolutePath());
    }
    if (file.exists() && file.length() > 0)
        return;

    // Second way, when there is no usable file: clear the leftovers, write the picture in the
    // system's temporary folder and move it into place.
    cleanUpQuickTimesMess(file);
    if (bytes.isEmpty())
        return;
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/picture-XXXXXX.jpg"));
    temporary.setAutoRemove(false);
    if (!temporary.open())
        return;
    const bool written = temporary.write(bytes) == bytes.size() && temporary.flush();
    temporary.close();
    const fw::FolderItem temporaryItem(temporary.fileName());
    // A picture that does not reach its place was logged above: the screen capture's caller
    // tells the teacher when no file is there (hasPollPic), and a chart only pictures votes
    // that the session file keeps. The temporary copy in the system's folder is a leftover.
    if (written)
        (void)temporaryItem.moveTo(file, fw::FolderItem::Existing::Replace);
    if (temporaryItem.exists())
        (void)temporaryItem.remove();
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
