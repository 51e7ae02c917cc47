// The single-sign-on shared key that Generate Key offers: 36 bytes of the system's secure
// random source in Base64 (48 characters, no "="), every "/" removed and lower-cased, so the
// key holds a to z, 0 to 9 and "+" and is at most 48 characters long. The key is an opaque
// text both sides compare; nothing about the computer (network address, clock) goes into it.
#pragma once

#include <QByteArray>
#include <QString>

namespace pontivoadmin::modGeneralSecurity {

QByteArray NewUUID();
QString NewBase64UUID();
QString NewFileSafeUUID();

} // namespace pontivoadmin::modGeneralSecurity
