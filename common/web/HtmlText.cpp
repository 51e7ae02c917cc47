/*
 * Converts text between plain, entity and percent form and strips characters from names. Stripping
 * and percent decoding both work from one character list, split at its commas, while the entity
 * functions are fixed chains of replacements. A later step sees the output of the earlier ones, so
 * the order of the steps is part of the result.
 */
#include "common/web/HtmlText.h"

#include "framework/core/Text.h"

namespace web {

const QString &invalidCharacterSet()
{
    static const QString set = QStringLiteral("`,~,!,@,#,$,^,&,*,(,),+,=,{,},[,],|,\\,:,;,\",',<,>,?,/");
    return set;
}

} // namespace web

namespace modGeneralFunctions {

QString HtmlEncode(const QString &text)
{
    // Were this step last, the "&lt;" made for "<" would turn into "&amp;lt;".
    QString out = fw::replaceAll(text, QStringLiteral("&"), QStringLiteral("&amp;"));
    out = fw::replaceAll(out, QStringLiteral("\""), QStringLiteral("&quot;"));
    out = fw::replaceAll(out, QStringLiteral("<"), QStringLiteral("&lt;"));
    return fw::replaceAll(out, QStringLiteral(">"), QStringLiteral("&gt;"));
}

QString HtmlDecode(const QString &text)
{
    QString out = fw::replaceAll(text, QStringLiteral("&amp;"), QStringLiteral("&"));
    out = fw::replaceAll(out, QStringLiteral("&quot;"), QStringLiteral("\""));
    out = fw::replaceAll(out, QStringLiteral("&lt;"), QStringLiteral("<"));
    return fw::replaceAll(out, QStringLiteral("&gt;"), QStringLiteral(">"));
}

bool global_handleSpecialChars(QString &text)
{
    bool changed = false;
    // The comma separates the entries and so cannot be one, hence the extra step after the loop.
    // "A&B, C" becomes "AB C".
    const QStringList set = web::invalidCharacterSet().split(QLatin1Char(','));
    for (const QString &c : set) {
        if (text.contains(c)) {
            text.remove(c);
            changed = true;
        }
    }
    if (text.contains(QLatin1Char(','))) {
        text.remove(QLatin1Char(','));
        changed = true;
    }
    return changed;
}

} // namespace modGeneralFunctions

namespace modHTML {

QString HtmlDecode(const QString &text)
{
    // The whole entity goes before the bare "amp;"; the other way round "&amp;" would end as
    // "&&&".
    QString out = fw::replaceAll(text, QStringLiteral("&amp;"), QStringLiteral("&&"));
    out = fw::replaceAll(out, QStringLiteral("amp;"), QStringLiteral("&&"));
    out = fw::replaceAll(out, QStringLiteral("&quot;"), QStringLiteral("\""));
    out = fw::replaceAll(out, QStringLiteral("&lt;"), QStringLiteral("<"));
    out = fw::replaceAll(out, QStringLiteral("&gt;"), QStringLiteral(">"));
    return fw::replaceAll(out, QStringLiteral("&apos;"), QStringLiteral("'"));
}

QString decode_SpecialChars(const QString &text)
{
    QString out = text;
    for (const QString &c : web::invalidCharacterSet().split(QLatin1Char(','))) {
        // Two hexadecimal digits, padded with 0: "&" has the code 38, which gives "%26".
        const QString code = QStringLiteral("%%1").arg(c.at(0).unicode(), 2, 16, QLatin1Char('0')).toUpper();
        out = fw::replaceAll(out, code, c);
    }
    return out;
}

} // namespace modHTML
