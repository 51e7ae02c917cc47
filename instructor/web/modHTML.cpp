#include "instructor/web/modHTML.h"

#include "framework/core/Text.h"

namespace modHTML {

QString decode_SpecialChars(const QString &text, const QString &characterSet)
{
    QString out = text;
    for (const QString &character : characterSet.split(QLatin1Char(','))) {
        if (character.isEmpty())
            continue;
        const char32_t code = character.toUcs4().value(0);
        const QString escape = QLatin1Char('%') + QString::number(uint(code), 16).toUpper();
        out = fw::replaceAll(out, escape, character);
    }
    return out;
}

QString HtmlDecode(const QString &text)
{
    QString out = text;
    out = fw::replaceAll(out, QStringLiteral("&amp;"), QStringLiteral("&&"));
    out = fw::replaceAll(out, QStringLiteral("amp;"), QStringLiteral("&&"));
    out = fw::replaceAll(out, QStringLiteral("&quot;"), QStringLiteral("\""));
    out = fw::replaceAll(out, QStringLiteral("&lt;"), QStringLiteral("<"));
    out = fw::replaceAll(out, QStringLiteral("&gt;"), QStringLiteral(">"));
    out = fw::replaceAll(out, QStringLiteral("&apos;"), QStringLiteral("'"));
    return out;
}

} // namespace modHTML
