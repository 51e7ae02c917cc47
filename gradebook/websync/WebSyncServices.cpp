/*
 * Fetches a page through the caller's own function when one is set, else through PageFetch with
 * caFile and the body limit.
 */
#include "gradebook/websync/WebSyncServices.h"

#include "common/net/PageFetch.h"

namespace gradebook {

QByteArray WebSyncServices::get(const QString &address, qint64 maxBytes) const
{
    if (fetch)
        return fetch(address, maxBytes);
    PageFetch::Options options;
    options.caFile = caFile;
    options.maxBodyBytes = maxBytes;
    return PageFetch::GetHTMLFromURL(address, 1, options);
}

} // namespace gradebook
