// A SOAP 1.1 method call over HttpClient.
//
// The request is one POST of an envelope whose body holds the method element, in the
// method's namespace, with one child element per parameter, in the order given, each holding
// its text (XML-escaped). Extra headers (for example "Authorization: Basic ...") go with the
// request as given; a SOAPAction header is sent only when one is set; HTTP/1.0 may be asked
// for. The time-out bounds both the connection and every stall of the answer.
//
// The answer is read as the envelope's body: a SOAP fault (faultcode and faultstring) is a
// Fault whatever the HTTP status; otherwise the response element (the method's name followed
// by "Response", else the body's first element) and in it the result element (the method's
// name followed by "Result", else the response element's first element) give the value: the
// text of the result element's first child node (empty when that is not text or is absent).
// A missing response or result element is NoResult, told apart from an empty value; an
// answer that is not a SOAP envelope is Malformed; no answer at all is Transport.
//
// The call enforces the client's rules (TLS verified, credentials only over https but on
// loopback); a call with a credential in its parameters or headers says so with
// carriesCredential, and an Authorization header counts as one by itself.
#pragma once

#include "framework/net/HttpClient.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace fw::net {

struct SoapCall
{
    QString url;
    QString methodNamespace;
    QString method;
    QList<QPair<QString, QString>> parameters; // sent in this order
    HeaderList extraHeaders;
    std::optional<QByteArray> soapAction;      // none: no SOAPAction header
    bool http10 = false;
    int timeoutSeconds = 30;                   // never below 1: connect and every stall
    // The typed envelope some services want: prefixes "SOAP" (with "xsd", "xsi", "ENC" and
    // "si" declared on the envelope), the method as "ns1:<method>" declaring "ns1", and each
    // parameter as "ns1:<name>" with xsi:type="xsd:string".
    bool typedEnvelope = false;
    qint64 maxBodyBytes = 8 * 1024 * 1024;     // a longer answer is a Transport failure
    bool carriesCredential = false;

    void addParameter(const QString &name, const QString &value) { parameters.append({name, value}); }
    // The request as it goes out.
    HttpRequest toRequest() const;
    // The envelope alone.
    QByteArray envelope() const;
};

struct SoapResult
{
    enum class Outcome {
        Value,     // the result element's value (possibly empty)
        NoResult,  // a SOAP answer without the response or the result element
        Fault,     // a SOAP fault
        Malformed, // an answer that is not a SOAP envelope (an error page, broken XML)
        Transport, // no answer: the connection failed or timed out
    };
    Outcome outcome = Outcome::Transport;
    QString value;        // Value: the result's text
    QString faultCode;    // Fault
    QString faultString;  // Fault
    HttpResponse response; // the exchange (status, headers, body)

    bool ok() const { return outcome == Outcome::Value; }
    // Plain words for a message: the fault's text, the transport's words, or what was wrong.
    QString describe() const;
};

// Reads an answer's bytes for the method (what invoke() does with the body).
SoapResult readSoapAnswer(const QString &method, const QByteArray &body);

// Sends the call and waits for the answer (a fw::Thread parks meanwhile).
SoapResult invokeSoap(HttpClient &client, const SoapCall &call);

} // namespace fw::net
