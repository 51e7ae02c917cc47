#include "framework/core/Utf8.h"

#include <QStringDecoder>

namespace fw {

QString fromUtf8(QByteArrayView utf8)
{
    // QString::fromUtf8 drops a mark only at the very start; only then is the decoder that
    // keeps it needed.
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

} // namespace fw
