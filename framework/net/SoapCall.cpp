/*
 * Turns a method call into a SOAP POST and sorts the answer into one of the SoapResult outcomes.
 * invokeSoap() is the whole path: toRequest() wraps envelope() in an HTTP request, the client
 * sends it, and readSoapAnswer() parses the body into a small element tree and picks the fault or
 * the value from it. The reader knows nothing of HTTP, so invokeSoap() weighs the status against
 * what was parsed and attaches the response last. describe() needs that attached response for its
 * Malformed and Transport wording.
 */
#include "framework/net/SoapCall.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace fw::net {

namespace {

// Compared exactly with the answer's namespace, so a SOAP 1.2 envelope, which has another one,
// counts as Malformed.
const QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
// The envelope is level 1, so an element at level 257 ends the reading. This also bounds the
// recursion when the tree is destroyed, since each Element owns its children.
constexpr int maxDepth = 256;

// One element of the answer's body: its names, the text of its first child node (when that
// is text) and its child elements.
struct Element
{
    QString localName;
    QString ns;
    QString firstText;
    // Closes firstText: set when a child element starts, or when a comment or processing
    // instruction follows some text. For "ab<x/>cd" firstText stays "ab".
    bool firstChildSeen = false;
    std::vector<std::unique_ptr<Element>> children;

    // Looks at direct children only; the first match wins, and neither letter case nor namespace
    // counts. The pointer belongs to the tree and dies with it.
    const Element *child(const QString &local) const
    {
        for (const auto &c : children)
            if (c->localName.compare(local, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    }
};

// The reason travels in faultString, but describe() words a Malformed result from the HTTP status
// alone.
SoapResult malformed(const QString &why)
{
    SoapResult r;
    r.outcome = SoapResult::Outcome::Malformed;
    r.faultString = why;
    return r;
}

} // namespace

QByteArray SoapCall::envelope() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    if (typedEnvelope) {
        const QString xsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
        const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
        w.writeStartDocument();
        // Namespaces written before a start element are declared on that element, here the
        // Envelope. "xsd" must be declared by hand because it is used only inside an attribute
        // value ("xsd:string"), where the writer does not look for prefixes.
        w.writeNamespace(envelopeNs, QStringLiteral("SOAP"));
        w.writeNamespace(xsd, QStringLiteral("xsd"));
        w.writeNamespace(xsi, QStringLiteral("xsi"));
        w.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"), QStringLiteral("ENC"));
        w.writeNamespace(QStringLiteral("http://soapinterop.org/xsd"), QStringLiteral("si"));
        w.writeStartElement(envelopeNs, QStringLiteral("Envelope"));
        w.writeStartElement(envelopeNs, QStringLiteral("Body"));
        // Written with their prefixes as given, so that the method's namespace is bound to
        // "ns1" on the method element itself.
        w.writeStartElement(QStringLiteral("ns1:") + method);
        w.writeAttribute(QStringLiteral("xmlns:ns1"), methodNamespace);
        for (const auto &[name, value] : parameters) {
            w.writeStartElement(QStringLiteral("ns1:") + name);
            w.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("xsd:string"));
            w.writeCharacters(value);
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }
    w.writeStartDocument();
    w.writeNamespace(envelopeNs, QStringLiteral("soap"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeStartElement(envelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(envelopeNs, QStringLiteral("Body"));
    w.writeStartElement(method);
    // Has to follow the method's start tag at once, while that tag can still take declarations.
    // The parameters carry no prefix, so they inherit this namespace.
    w.writeDefaultNamespace(methodNamespace);
    for (const auto &[name, value] : parameters)
        w.writeTextElement(name, value);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

HttpRequest SoapCall::toRequest() const
{
    HttpRequest r;
    r.method = "POST";
    r.url = url.trimmed();
    r.hasBody = true;
    r.body = envelope();
    r.setHeader("Content-Type", "text/xml; charset=utf-8");
    // An action that is set but empty still sends the header, as a bare pair of quotes.
    if (soapAction)
        r.setHeader("SOAPAction", '"' + *soapAction + '"');
    for (const auto &[name, value] : extraHeaders)
        r.setHeader(name, value);
    r.carriesCredential = carriesCredential;
    r.http10 = http10;
    r.connectTimeoutSeconds = std::max(1, timeoutSeconds);
    r.stallTimeoutSeconds = std::max(1, timeoutSeconds);
    // No redirect is followed: after a 303 the client goes on with GET, which would lose the
    // envelope.
    r.maxRedirects = 0;
    // A negative limit becomes 0, which lets no body byte through rather than lifting the limit.
    r.maxBodyBytes = std::max<qint64>(0, maxBodyBytes);
    return r;
}

QString SoapResult::describe() const
{
    switch (outcome) {
    case Outcome::Value: return {};
    case Outcome::NoResult: return QStringLiteral("The service's answer holds no result.");
    case Outcome::Fault:
        return faultString.trimmed().isEmpty() ? QStringLiteral("The service answered with a fault.")
                                                : faultString.trimmed();
    case Outcome::Malformed:
        return response.status >= 400 ? QStringLiteral("The service answered with HTTP status %1.").arg(response.status)
                                      : QStringLiteral("The service's answer could not be read.");
    // Leaves the switch for the last line, which prefers the client's own error text.
    case Outcome::Transport: break;
    }
    return response.errorText.isEmpty() ? QStringLiteral("No answer from the service.") : response.errorText;
}

SoapResult readSoapAnswer(const QString &method, const QByteArray &body)
{
    QXmlStreamReader reader(body);
    // The body's element tree; the envelope and the body themselves are checked on the way.
    std::vector<Element *> stack;
    Element bodyRoot;
    int depth = 0;
    bool sawEnvelope = false;
    bool inBody = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        switch (token) {
        // Entities are declared in a document type, so stopping here means that none declared by
        // the answer is ever expanded.
        case QXmlStreamReader::DTD:
            return malformed(QStringLiteral("document type declaration refused"));
        case QXmlStreamReader::StartElement: {
            if (++depth > maxDepth)
                return malformed(QStringLiteral("nested too deeply"));
            const QString local = reader.name().toString();
            const QString ns = reader.namespaceUri().toString();
            if (depth == 1) {
                if (local != QLatin1String("Envelope") || ns != envelopeNs)
                    return malformed(QStringLiteral("not a SOAP envelope"));
                sawEnvelope = true;
            } else if (depth == 2) {
                // Other children of the envelope, such as a Header, leave inBody false: their
                // content counts towards the depth but is not stored.
                inBody = local == QLatin1String("Body") && ns == envelopeNs;
                if (inBody)
                    stack.push_back(&bodyRoot);
            } else if (inBody) {
                Element *parent = stack.back();
                parent->firstChildSeen = true;
                auto e = std::make_unique<Element>();
                e->localName = local;
                e->ns = ns;
                // The raw pointer is taken before the move. Each Element has its own heap block,
                // so pointers on the stack stay valid while the children vectors grow.
                Element *raw = e.get();
                parent->children.push_back(std::move(e));
                stack.push_back(raw);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // depth is still that of the closing element here and is lowered last. The stack keeps
            // bodyRoot at its bottom until the Body itself closes at depth 2.
            if (depth >= 3 && inBody && stack.size() > 1)
                stack.pop_back();
            if (depth == 2) {
                inBody = false;
                stack.clear();
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text may come in several pieces, hence the appending. Text directly inside the Body
            // (depth 2) is passed over.
            if (inBody && depth >= 3 && !stack.empty()) {
                Element *e = stack.back();
                if (!e->firstChildSeen)
                    e->firstText += reader.text();
            }
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            // A comment before any text does not count, so "<!--c-->7" still gives "7", while
            // "7<!--c-->8" gives "7".
            if (inBody && depth >= 3 && !stack.empty() && !stack.back()->firstText.isEmpty())
                stack.back()->firstChildSeen = true;
            break;
        default: break;
        }
    }
    // Broken or cut-off XML ends the loop as an error, so the partly built tree must not be used
    // before this check.
    if (reader.hasError())
        return malformed(reader.errorString());
    if (!sawEnvelope)
        return malformed(QStringLiteral("not a SOAP envelope"));

    SoapResult result;
    if (bodyRoot.children.empty()) {
        result.outcome = SoapResult::Outcome::NoResult;
        return result;
    }
    const Element *first = bodyRoot.children.front().get();
    // The namespace is checked too, so a service's own element called "Fault" is read as an
    // ordinary response.
    if (first->localName == QLatin1String("Fault") && first->ns == envelopeNs) {
        result.outcome = SoapResult::Outcome::Fault;
        if (const Element *code = first->child(QStringLiteral("faultcode")))
            result.faultCode = code->firstText.trimmed();
        if (const Element *text = first->child(QStringLiteral("faultstring")))
            result.faultString = text->firstText.trimmed();
        return result;
    }
    const Element *responseElement = bodyRoot.child(method + QStringLiteral("Response"));
    if (!responseElement)
        responseElement = first;
    // For method "GetMark", <GetMarkResponse><return>7</return></GetMarkResponse> has no
    // GetMarkResult, so its first child gives "7". An empty <GetMarkResponse/> is NoResult, but an
    // empty <GetMarkResult/> inside it is a Value with no text.
    const Element *resultElement = responseElement->child(method + QStringLiteral("Result"));
    if (!resultElement && !responseElement->children.empty())
        resultElement = responseElement->children.front().get();
    if (!resultElement) {
        result.outcome = SoapResult::Outcome::NoResult;
        return result;
    }
    result.outcome = SoapResult::Outcome::Value;
    result.value = resultElement->firstText;
    return result;
}

SoapResult invokeSoap(HttpClient &client, const SoapCall &call)
{
    const HttpResponse response = client.sendAndWait(call.toRequest());
    SoapResult result;
    if (!response.completed()) {
        result.outcome = SoapResult::Outcome::Transport;
    } else {
        result = readSoapAnswer(call.method, response.body);
        // A fault may come with any status; anything else but 2xx is no result to use.
        if (result.outcome != SoapResult::Outcome::Fault && !response.succeeded()) {
            // Starts afresh so that no value read from an error answer is left in the result.
            result = SoapResult();
            result.outcome = SoapResult::Outcome::Malformed;
        }
    }
    // Must come last, as both assignments to result above replace the whole object.
    result.response = response;
    return result;
}

} // namespace fw::net
