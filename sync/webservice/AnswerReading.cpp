/*
 * Turns answer text into what the callers work with: Base64 to and from UTF-8 text, an element's
 * own text, and a parsed document. Only parseOrThrow reports failure, by throwing; the others just
 * return a value.
 */
#include "sync/webservice/AnswerReading.h"

#include "framework/net/Encoding.h"

namespace pontivo::answers {

QString b64(const QString &text)
{
    return QString::fromLatin1(fw::net::base64Encode(text.toUtf8(), 76));
}

QString unb64(const QString &text)
{
    return QString::fromUtf8(fw::net::base64Decode(text.toLatin1()));
}

// Checks the characters only, not length or padding. An empty text passes, as there is nothing in
// it to refuse.
bool looksBase64(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/' || u == '=' || u == '\r' || u == '\n' || u == ' ' || u == '\t';
        if (!ok)
            return false;
    }
    return true;
}

QString textOf(const fw::xml::Node &element)
{
    QString out;
    for (const fw::xml::NodePtr &c : element.children())
        if (c->kind() == fw::xml::Node::Kind::Text)
            out += c->value();
    return out;
}

fw::xml::Document parseOrThrow(const QString &text, const QString &message)
{
    auto doc = fw::xml::Document::parse(text.toUtf8());
    if (!doc || !doc->root())
        throw NotExpected{message};
    return std::move(*doc);
}

} // namespace pontivo::answers
