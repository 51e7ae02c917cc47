#include "sync/helpers/TextHelpers.h"

#include "framework/core/Text.h"
#include "framework/crypto/Digest.h"

namespace pontivo {

namespace modHTML {

QString HtmlEncode(const QString &text)
{
    QString s = fw::replaceAll(text, QStringLiteral("&"), QStringLiteral("&amp;"));
    s = fw::replaceAll(s, QStringLiteral("\""), QStringLiteral("&quot;"));
    s = fw::replaceAll(s, QStringLiteral("<"), QStringLiteral("&lt;"));
    return fw::replaceAll(s, QStringLiteral(">"), QStringLiteral("&gt;"));
}

QString HtmlDecode(const QString &text)
{
    static const char *const steps[][2] = {
        {"&amp;", "&&"}, {"&Amp;", "&&"}, {"amp;", "&&"}, {"&quot;", "\""}, {"&Quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"},
    };
    QString s = text;
    for (const auto &step : steps)
        s = fw::replaceAll(s, QString::fromLatin1(step[0]), QString::fromLatin1(step[1]));
    return s;
}

QString convertHTMLtoXMl_Encoding(const QString &text)
{
    // HTML 4's Latin-1 entities, U+00A0 to U+00FF in code-point order.
    static const char *const latin1 =
        "nbsp,iexcl,cent,pound,curren,yen,brvbar,sect,uml,copy,ordf,laquo,not,shy,reg,macr,deg,plusmn,sup2,sup3,"
        "acute,micro,para,middot,cedil,sup1,ordm,raquo,frac14,frac12,frac34,iquest,Agrave,Aacute,Acirc,Atilde,"
        "Auml,Aring,AElig,Ccedil,Egrave,Eacute,Ecirc,Euml,Igrave,Iacute,Icirc,Iuml,ETH,Ntilde,Ograve,Oacute,"
        "Ocirc,Otilde,Ouml,times,Oslash,Ugrave,Uacute,Ucirc,Uuml,Yacute,THORN,szlig,agrave,aacute,acirc,atilde,"
        "auml,aring,aelig,ccedil,egrave,eacute,ecirc,euml,igrave,iacute,icirc,iuml,eth,ntilde,ograve,oacute,"
        "ocirc,otilde,ouml,divide,oslash,ugrave,uacute,ucirc,uuml,yacute,thorn,yuml";
    static const QList<QPair<QString, QString>> table = [] {
        QList<QPair<QString, QString>> t{{"&quot;", "&#34;"}, {"&amp;", "&#38;"}, {"&amp;", "&#38;"}, {"&lt;", "&#60;"}, {"&gt;", "&#62;"}};
        int code = 160;
        for (const QString &name : QString::fromLatin1(latin1).split(u','))
            t.append({u'&' + name + u';', QStringLiteral("&#%1;").arg(code++)});
        return t;
    }();
    QString s = text.trimmed();
    for (const auto &[name, number] : table)
        s = fw::replaceAllExact(s, name, number);
    return s.trimmed();
}

} // namespace modHTML

namespace HandleCSV {

QStringList SplitCSVLine(const QString &line)
{
    QString s = line;
    s.remove(u'#');
    s.remove(u'"');
    return s.split(u',');
}

} // namespace HandleCSV

namespace modGeneralSecurity {

QString encodeToSha1(const QString &text)
{
    return fw::crypto::toHexLower(fw::crypto::sha1(text.toUtf8()));
}

} // namespace modGeneralSecurity

} // namespace pontivo
