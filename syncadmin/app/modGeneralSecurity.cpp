/*
 * Makes key text in three steps, each function working on the result of the one before: random
 * bytes, Base64, then slash removal and lower-casing.
 */
#include "syncadmin/app/modGeneralSecurity.h"

#include "framework/crypto/Digest.h"
#include "framework/net/Encoding.h"

namespace pontivoadmin::modGeneralSecurity {

QByteArray NewUUID() { return fw::crypto::secureRandomBytes(36); }

QString NewBase64UUID() { return QString::fromLatin1(fw::net::base64Encode(NewUUID(), 76)); }

QString NewFileSafeUUID() { return NewBase64UUID().remove(QLatin1Char('/')).toLower(); }

} // namespace pontivoadmin::modGeneralSecurity
