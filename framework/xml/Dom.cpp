#include "framework/xml/Dom.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace fw::xml {

NodePtr Node::element(const QString &name)
{
    NodePtr n(new Node(Kind::Element));
    n->m_name = name;
    return n;
}

NodePtr Node::text(const QString &value)
{
    NodePtr n(new Node(Kind::Text));
    n->m_value = value;
    return n;
}

NodePtr Node::comment(const QString &value)
{
    NodePtr n(new Node(Kind::Comment));
    n->m_value = value;
    return n;
}

bool Node::hasAttribute(const QString &name) const
{
    return std::any_of(m_attributes.begin(), m_attributes.end(), [&](const auto &a) { return a.first == name; });
}

QString Node::attribute(const QString &name, const QString &missing) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return a.second;
    return missing;
}

void Node::setAttribute(const QString &name, const QString &value)
{
    for (auto &a : m_attributes) {
        if (a.first == name) {
            a.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

bool Node::removeAttribute(const QString &name)
{
    return m_attributes.removeIf([&](const auto &a) { return a.first == name; }) > 0;
}

std::vector<NodePtr> Node::elements() const
{
    std::vector<NodePtr> out;
    for (const auto &c : m_children)
        if (c->isElement())
            out.push_back(c);
    return out;
}

NodePtr Node::elementAt(qsizetype index) const
{
    for (const auto &c : m_children)
        if (c->isElement() && index-- == 0)
            return c;
    return nullptr;
}

qsizetype Node::elementCount() const
{
    return std::count_if(m_children.begin(), m_children.end(), [](const auto &c) { return c->isElement(); });
}

NodePtr Node::firstElement(const QString &name) const
{
    for (const auto &c : m_children)
        if (c->isElement() && c->m_name == name)
            return c;
    return nullptr;
}

NodePtr Node::appendChild(NodePtr child)
{
    m_children.push_back(child);
    return child;
}

bool Node::replaceChild(const NodePtr &old, NodePtr replacement)
{
    auto it = std::find(m_children.begin(), m_children.end(), old);
    if (it == m_children.end())
        return false;
    *it = std::move(replacement);
    return true;
}

bool Node::removeChild(const NodePtr &child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    return true;
}

namespace {

// Asked by the reader for every entity that no declaration names (only under a DOCTYPE with
// an outside subset does the reader ask instead of failing); it answers nothing and notes
// the name, so the parser refuses such an entity in an attribute value as it does in text.
class UndeclaredEntities : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        if (first.isNull())
            first = name;
        return QString();
    }
    QString first;
};

// XML 1.0's NameStartChar and NameChar (fifth edition).
bool isNameStartChar(char32_t c)
{
    return c == U':' || (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Whether a text holds only whole characters: a decoder (UTF-7's, for one) may hand on half
// of a surrogate pair, which no XML character is and which UTF-8 cannot write back.
bool wholeCharacters(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// The same for the texts of the reader's current token that the document keeps (the
// attributes, read once by the caller, for a start tag).
bool wholeCharacters(const QXmlStreamReader &reader, const QXmlStreamAttributes &attributes)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartElement:
        return std::all_of(attributes.begin(), attributes.end(), [](const auto &a) { return wholeCharacters(a.value()); });
    case QXmlStreamReader::Characters:
    case QXmlStreamReader::Comment:
        return wholeCharacters(reader.text());
    case QXmlStreamReader::ProcessingInstruction:
        return wholeCharacters(reader.processingInstructionData());
    default:
        return true;
    }
}

// Whether a document read as UTF-8 stops inside a character. The reader waits for the rest
// of the character and, at the end of the bytes, drops what it holds without a word, so a
// document cut there would read as if the bytes were not there.
bool endsInsideUtf8Character(const QByteArray &bytes, QStringView declaredEncoding)
{
    if (!declaredEncoding.isEmpty() && declaredEncoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        return false;
    if (bytes.size() >= 2
        && (bytes[0] == 0 || bytes[1] == 0 || uchar(bytes[0]) == 0xFE || uchar(bytes[0]) == 0xFF))
        return false; // UTF-16 or UTF-32, by the first bytes
    qsizetype i = bytes.size();
    int continuation = 0;
    while (i > 0 && continuation < 4 && (uchar(bytes[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0)
        return false;
    const uchar lead = uchar(bytes[i - 1]);
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > 1 && continuation < length - 1;
}

QString invalidCharacterMessage()
{
    return QStringLiteral("Invalid XML character.");
}

// The reader checks element names but lets an attribute name (or a processing instruction's
// target, or the document type's name) through with characters no XML name may hold, such
// as a raw control character.
bool isXmlName(QStringView name)
{
    if (name.isEmpty() || !wholeCharacters(name))
        return false;
    bool first = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c)) { // a whole pair, as wholeCharacters said
            ++i;
            c = QChar::surrogateToUcs4(c, name[i].unicode());
        }
        if (!(first ? isNameStartChar(c) : isNameChar(c)))
            return false;
        first = false;
    }
    return true;
}

// Whether the reader's current token may read otherwise when namespaces are processed: a
// start tag with a prefix in its name or in an attribute's, or a default namespace
// declaration; and, to be safe, anything but a start tag, an end tag, text or a comment (a
// DTD may give attributes defaults that declare namespaces).
bool needsChecker(const QXmlStreamReader &reader, const QXmlStreamAttributes &attributes)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartDocument:
    case QXmlStreamReader::EndDocument:
    case QXmlStreamReader::EndElement:
    case QXmlStreamReader::Characters:
    case QXmlStreamReader::Comment:
        return false;
    case QXmlStreamReader::StartElement:
        return reader.qualifiedName().contains(u':') || std::any_of(attributes.begin(), attributes.end(), [](const auto &a) {
                   return a.qualifiedName().contains(u':') || a.qualifiedName() == QLatin1String("xmlns");
               });
    default:
        return true;
    }
}

// The names of a document's elements and attributes, each text kept once: a document
// repeats a few names many times, and the nodes that bear one share its text.
class Names
{
public:
    QString operator()(QStringView name)
    {
        for (const QString &known : m_names)
            if (known == name)
                return known;
        QString text = name.toString();
        if (m_names.size() < 32)
            m_names.push_back(text);
        return text;
    }

private:
    std::vector<QString> m_names;
};

// The reader's own words for a name it refuses.
QString invalidNameMessage()
{
    return QStringLiteral("Invalid XML name.");
}

} // namespace

std::optional<Document> Document::parse(const QByteArray &bytes, QString *error)
{
    // Two readers over the same bytes, token by token: `reader` leaves namespace declarations
    // among the attributes, in document order, so they are kept like any other attribute;
    // `checker` processes namespaces, so a prefix that nothing declares is still refused.
    // Until a document first speaks of namespaces (a prefix, an "xmlns" attribute, or
    // anything but elements, text and comments) the two read alike, so the checker starts
    // there, reads up to the same token, and then goes on in step.
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    UndeclaredEntities undeclared;
    reader.setEntityResolver(&undeclared);
    std::optional<QXmlStreamReader> checker;
    qint64 tokens = 0;
    std::vector<NodePtr> stack;
    NodePtr root;
    Names names;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        ++tokens;
        const QXmlStreamAttributes attributes =
            token == QXmlStreamReader::StartElement ? reader.attributes() : QXmlStreamAttributes();
        if (checker) {
            checker->readNext();
        } else if (!reader.hasError() && needsChecker(reader, attributes)) {
            checker.emplace(bytes);
            for (qint64 i = 0; i < tokens && !checker->hasError(); ++i)
                checker->readNext();
        }
        if (!reader.hasError() && checker && checker->hasError())
            reader.raiseError(checker->errorString());
        if (!reader.hasError() && !undeclared.first.isNull())
            reader.raiseError(QStringLiteral("unknown entity &%1;").arg(undeclared.first));
        if (reader.hasError())
            break;
        if (!wholeCharacters(reader, attributes)) {
            reader.raiseError(invalidCharacterMessage());
            break;
        }
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (std::any_of(attributes.begin(), attributes.end(), [](const auto &a) { return !isXmlName(a.qualifiedName()); })) {
                reader.raiseError(invalidNameMessage());
                break;
            }
            NodePtr e = Node::element(names(reader.qualifiedName()));
            // The reader refuses an attribute given twice; only defaults from the DTD go
            // through setAttribute, as one may be declared more than once.
            e->m_attributes.reserve(attributes.size());
            for (const auto &a : attributes) {
                if (a.isDefault())
                    e->setAttribute(names(a.qualifiedName()), a.value().toString());
                else
                    e->m_attributes.append({names(a.qualifiedName()), a.value().toString()});
            }
            if (stack.empty()) {
                if (root) {
                    reader.raiseError(QStringLiteral("more than one root element"));
                    break;
                }
                root = e;
            } else {
                stack.back()->appendChild(e);
            }
            stack.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Literal white space is layout; white space written as character references
            // or CDATA is not reported as white space and is kept.
            if (!stack.empty() && !reader.isWhitespace())
                stack.back()->appendChild(Node::text(reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            if (!stack.empty())
                stack.back()->appendChild(Node::comment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!isXmlName(reader.processingInstructionTarget()))
                reader.raiseError(invalidNameMessage());
            break;
        case QXmlStreamReader::DTD:
            if (!isXmlName(reader.dtdName()))
                reader.raiseError(invalidNameMessage());
            else if (!reader.entityDeclarations().isEmpty())
                reader.raiseError(QStringLiteral("entity declarations are not accepted"));
            break;
        case QXmlStreamReader::EntityReference:
            reader.raiseError(QStringLiteral("unknown entity &%1;").arg(reader.name()));
            break;
        default:
            break;
        }
    }
    if (!reader.hasError() && endsInsideUtf8Character(bytes, reader.documentEncoding()))
        reader.raiseError(invalidCharacterMessage());
    if (!reader.hasError() && !root)
        reader.raiseError(QStringLiteral("no root element"));
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("line %1, column %2: %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString());
        return std::nullopt;
    }
    return Document(root);
}

namespace {

QString escape(const QString &text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += attribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
        case '\r': out += attribute ? QLatin1String("&#13;") : QLatin1String("&#13;"); break;
        case '\n': out += attribute ? QLatin1String("&#10;") : QLatin1String("\n"); break;
        case '\t': out += attribute ? QLatin1String("&#9;") : QLatin1String("\t"); break;
        default: out += c;
        }
    }
    return out;
}

// As XML counts white space (blank, tab, CR, LF); an empty text is not.
bool isWhiteSpace(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    });
}

void write(const Node &node, QString &out, int depth, bool inline_)
{
    const QString indent = inline_ ? QString() : QString(depth * 2, u' ');
    const QString end = inline_ ? QString() : QStringLiteral("\r\n");
    switch (node.kind()) {
    case Node::Kind::Text:
        // A text of white space alone would read back as layout and be lost: its characters
        // go out as references.
        if (isWhiteSpace(node.value())) {
            for (QChar c : node.value())
                out += QStringLiteral("&#%1;").arg(c.unicode());
            return;
        }
        out += escape(node.value(), false);
        return;
    case Node::Kind::Comment:
        out += indent + QStringLiteral("<!--") + node.value() + QStringLiteral("-->") + end;
        return;
    case Node::Kind::Element:
        break;
    }
    out += indent + u'<' + node.name();
    for (const auto &[name, value] : node.attributes())
        out += u' ' + name + QStringLiteral("=\"") + escape(value, true) + u'"';
    if (node.children().empty()) {
        out += QStringLiteral(" />") + end;
        return;
    }
    out += u'>';
    const bool mixed = inline_ || std::any_of(node.children().begin(), node.children().end(),
                                              [](const auto &c) { return c->kind() == Node::Kind::Text; });
    if (!mixed)
        out += QStringLiteral("\r\n");
    for (const auto &c : node.children())
        write(*c, out, depth + 1, mixed);
    out += (mixed ? QString() : indent) + QStringLiteral("</") + node.name() + u'>' + end;
}

} // namespace

QByteArray Document::toBytes() const
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    if (m_root)
        write(*m_root, out, 0, false);
    return out.toUtf8();
}

} // namespace fw::xml
