// The heads a browser (or anything else on this computer) sends to the login's callback
// server: any bytes. A head is incomplete, too large, broken, or a request whose path and
// query are the target's two parts; the "state" and the values read by name never throw.
#include "framework/net/LoopbackHttpServer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using fw::net::LoopbackRequest;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const int limit : {64, fw::net::LoopbackHttpServer::maxHeadBytes}) {
        LoopbackRequest request;
        const LoopbackRequest::Head head = LoopbackRequest::read(bytes, &request, limit);
        if (head == LoopbackRequest::Head::Incomplete)
            check(bytes.size() <= limit);
        if (head != LoopbackRequest::Head::Request)
            continue;
        check(request.target.startsWith('/'));
        check(!request.method.isEmpty() && !request.method.contains(' ') && !request.target.contains(' '));
        check(!request.target.contains('\n') && !request.method.contains('\n'));
        check(request.query.isEmpty() ? !request.target.contains('?') || request.target.endsWith('?')
                                      : request.target == request.path + '?' + request.query);
        (void)request.queryValue(QStringLiteral("state"));
        (void)request.queryValue(QStringLiteral("x_a"));
        (void)request.queryValue(QStringLiteral("x_b"));
    }
    return 0;
}
