// The instructor program's remote-ID rules. The shared module (common/roster) serves the
// gradebook, which also takes 12-character web IDs; the instructor program never does, and
// treats a lone "#" as no ID. These are its variants, in their own namespace so that both
// can live in one program.
#pragma once

#include <QString>
#include <cstdint>

namespace DaviderChecksum::instructor {

QString checkDigits(const QString &id);
bool isValidRemoteID(const QString &id);
QString normalisedRemoteID(const QString &id);
QString normalisedRemoteID(std::int32_t number);
std::int32_t numericRemoteID(const QString &id);
// Leading hexadecimal digits; 0 when none. Values past 31 bits are clamped.
std::int32_t valHex(const QString &text);

} // namespace DaviderChecksum::instructor
