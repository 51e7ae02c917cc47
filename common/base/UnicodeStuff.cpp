#include "common/base/UnicodeStuff.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

namespace UnicodeStuff {

QString unicodeStringData(const fw::FolderItem &file)
{
    if (file.isNull() || !file.isFile())
        return QString();
    const fw::IoResult<QByteArray> read = fw::readBytes(file);
    if (!read.ok())
        return QString();
    const QByteArray &bytes = read.value();
    if (bytes.isEmpty())
        return QString();
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            QByteArrayView rest = QByteArrayView(bytes).sliced(2);
            if (rest.size() % 2 != 0)
                rest.chop(1);
            return fw::decodeText(rest, b0 == 0xFF ? fw::TextEncoding::Utf16LE
                                                   : fw::TextEncoding::Utf16BE);
        }
        if (b0 == 0xEF && b1 == 0xBB && bytes.size() >= 3
            && static_cast<unsigned char>(bytes[2]) == 0xBF)
            return fw::decodeUtf8(QByteArrayView(bytes).sliced(3));
    }
    return fw::decodeUtf8(bytes);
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
