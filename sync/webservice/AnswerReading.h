// How the course-system code reads the answers it gets: Base64 as the systems send it, XML
// documents, an element's own text, and the one exception that a step throws when an answer
// is not what it expects (caught at the top of each operation, never past it).
#pragma once

#include "framework/xml/Dom.h"

#include <QString>

namespace pontivo::answers {

struct NotExpected
{
    QString message;
};

QString b64(const QString &text);
QString unb64(const QString &text);
// Base64 text as the course systems send it: nothing but the alphabet, padding and line ends.
bool looksBase64(const QString &text);
// The text nodes directly in the element, joined.
QString textOf(const fw::xml::Node &element);
// The document, or NotExpected with the message when it does not read.
fw::xml::Document parseOrThrow(const QString &text, const QString &message);

} // namespace pontivo::answers
