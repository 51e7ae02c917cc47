#pragma once
// A fuzz target's scratch folder, kept in memory (/dev/shm) where the system has one: the
// code under test writes its files safely (fsync, then a rename), which on a disk costs
// milliseconds for every input and in memory next to nothing. A target keeps one folder for
// the whole run and empties it before each input, so that nothing keyed by a folder's path
// (such as the once-per-folder cleaning of safe writes) grows from input to input.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace fuzzing {

class ScratchFolder : public QTemporaryDir
{
public:
    ScratchFolder() : QTemporaryDir(parentFolder() + QStringLiteral("/fuzz-XXXXXX")) {}

    // Removes everything inside the folder; the folder itself stays.
    void clear() const
    {
        QDir folder(path());
        for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                folder.remove(entry.fileName());
        }
    }

private:
    static QString parentFolder()
    {
        const QFileInfo memory(QStringLiteral("/dev/shm"));
        return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    }
};

} // namespace fuzzing
