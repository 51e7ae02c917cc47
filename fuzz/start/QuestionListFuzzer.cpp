// The question-list test of the session start's offer: any bytes give an answer, and reading
// a file only to the character after its first line break decides as reading it whole does.
#include "framework/io/FolderItem.h"
#include "instructor/ui/modGraphics.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = dir.filePath(QStringLiteral("candidate.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    const fw::FolderItem item(path);
    const QByteArray head = modGraphics::questionListHead(item);
    if (!bytes.startsWith(head))
        std::abort();
    if (modGraphics::isQuestionListFile(item) != modGraphics::isQuestionListText(bytes))
        std::abort();
    return 0;
}
