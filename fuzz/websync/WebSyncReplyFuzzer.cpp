// Any bytes as what the web registration sync reads from outside: a per-remote reply, a
// school list, a bulk reply and a web answering payload (the first byte picks). Each reader
// must give records of five fields or none, and never crash.
#include "gradebook/websync/BulkSync.h"
#include "gradebook/websync/RegistrationReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace gradebook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        for (const QString &line : RegistrationReply::lines(RegistrationReply::formatWebData(text))) {
            if (const auto r = RegistrationReply::record(line); r && r->studentID.contains(QLatin1Char('\t')))
                std::abort();
        }
        break;
    case 1:
        if (const auto list = RegistrationReply::schoolList(text)) {
            // A list line keeps its key: every value's records carry it as their remote.
            for (auto it = list->constBegin(); it != list->constEnd(); ++it) {
                for (const QString &line : RegistrationReply::lines(it.value())) {
                    if (!line.startsWith(QStringLiteral("1\t")))
                        std::abort();
                    (void)RegistrationReply::record(line);
                }
            }
        }
        break;
    case 2:
        for (const QString &record : BulkSync::cleanReply(text).split(QLatin1Char('|'))) {
            const QStringList f = BulkSync::recordFields(record);
            if (!f.isEmpty() && f.size() < 5)
                std::abort();
        }
        (void)BulkSync::createGroups(text.split(QLatin1Char('\n')));
        break;
    default:
        (void)RegistrationReply::fromWebAnswerPayload(QStringLiteral("abcdefabcdef"), text);
        break;
    }
    return 0;
}
