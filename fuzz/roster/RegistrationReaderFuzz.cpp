// "RemoteID.csv" as any bytes: what is read must survive a write and a second read
// unchanged, and every remote must occur once.
#include "common/roster/DaviderChecksum.h"
#include "common/roster/RegistrationFile.h"

#include "framework/core/Text.h"
#include "framework/io/TextCodec.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fw::decodeText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))).text;
    const auto registrations = RegistrationFile::parse(text);

    QSet<QString> remotes;
    for (const auto& r : registrations) {
        const QString key = fw::caseKey(r.remote);
        if (remotes.contains(key))
            std::abort();
        remotes.insert(key);
        if (!DaviderChecksum::isWebID(r.remote) && r.remote != DaviderChecksum::canonicalRemoteID(r.remote))
            std::abort();
    }
    if (RegistrationFile::parse(RegistrationFile::format(registrations)) != registrations)
        std::abort();

    // The instructor program's reading: what it writes reads back the same.
    const RegistrationOptions instructor = RegistrationOptions::instructor(size > 0 && (data[0] & 1));
    const auto own = RegistrationFile::parse(text, instructor);
    const auto again = RegistrationFile::parse(RegistrationFile::format(own, instructor.writeShape), instructor);
    if (again != own)
        std::abort();

    // The ID rules on the same bytes.
    (void)DaviderChecksum::isValidRemoteID(text);
    (void)DaviderChecksum::numericRemoteID(text);
    (void)DaviderChecksum::checkDigits(text);
    return 0;
}
