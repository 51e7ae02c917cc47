// SOAP answers: any bytes read as one of the outcomes, never anything else; and the
// middleware's unwrapping of a result never throws.
#include "framework/net/SoapCall.h"
#include "sync/webservice/ModWebService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const fw::net::SoapResult r = fw::net::readSoapAnswer(QStringLiteral("GetCourseListMAC"), bytes);
    if (r.outcome != fw::net::SoapResult::Outcome::Value && !r.value.isEmpty())
        std::abort(); // a value only with a result
    pontivo::ModWebService::GetResult(QString::fromUtf8(bytes));
    return 0;
}
