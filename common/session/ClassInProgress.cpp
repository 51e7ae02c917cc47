/*
 * Represents an open session by a named mutex whose name is computed from folder and ID, so that
 * holder and asker need share nothing else.
 */
#include "common/session/ClassInProgress.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace session {

QString ClassInProgress::markName(const fw::FolderItem &sessionData, const QString &id)
{
    // canonicalFilePath() resolves links but is empty for a folder that does not exist; the
    // absolute path then stands in.
    QString folder = QFileInfo(sessionData.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = sessionData.absolutePath();
    const QByteArray digest =
        QCryptographicHash::hash((folder + QLatin1Char('/') + id.toUpper()).toUtf8(), QCryptographicHash::Sha256);
    // 32 hex digits keep 128 bits of the digest.
    return QStringLiteral("class-") + QString::fromLatin1(digest.toHex().left(32));
}

ClassInProgress::ClassInProgress(const fw::FolderItem &sessionData, const QString &id)
    : m_mark(markName(sessionData, id))
{
    (void)m_mark.tryEnter();
}

bool ClassInProgress::isOpenElsewhere(const fw::FolderItem &sessionData, const QString &id)
{
    if (sessionData.isNull() || id.isEmpty())
        return false;
    fw::NamedMutex probe(markName(sessionData, id));
    // Entering proves that nobody held the mark, so it is given back at once.
    if (probe.tryEnter()) {
        probe.leave();
        return false;
    }
    // A mark that cannot be asked at all (no runtime folder) says nothing of a class.
    return probe.status().ok();
}

} // namespace session
