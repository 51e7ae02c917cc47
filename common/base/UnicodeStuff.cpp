#include "common/base/UnicodeStuff.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

namespace UnicodeStuff {

QString unicodeStringData(const fw::FolderItem &file)
{
    return unicodeStringData(file, nullptr);
}

QString unicodeStringData(const fw::FolderItem &file, bool *droppedOddByte)
{
    if (droppedOddByte)
        *droppedOddByte = false;
    if (file.isNull() || !file.isFile())
        return QString();
    const fw::IoResult<QByteArray> read = fw::readBytes(file);
    if (!read.ok())
        return QString();
    qsizetype markLength = 0;
    const fw::TextEncoding encoding = fw::detectByteOrderMark(read.value(), &markLength);
    QByteArrayView rest = QByteArrayView(read.value()).sliced(markLength);
    // An odd last byte of UTF-16 text is dropped, not read as a broken character.
    if ((encoding == fw::TextEncoding::Utf16LE || encoding == fw::TextEncoding::Utf16BE) && rest.size() % 2 != 0) {
        rest.chop(1);
        if (droppedOddByte)
            *droppedOddByte = true;
    }
    return fw::decodeText(rest, encoding);
}

QString readLineWithoutZeros(fw::TextInputStream &stream)
{
    return fw::removeNuls(stream.readLine());
}

QString truncateZeros(const QString &text)
{
    return fw::removeNuls(text);
}

QByteArray fixUTF16Endianness(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (qsizetype i = 0; i + 1 < out.size(); i += 2)
        std::swap(out[i], out[i + 1]);
    return out;
}

} // namespace UnicodeStuff
