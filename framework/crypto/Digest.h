// Digests, message authentication and secure random bytes (OpenSSL libcrypto).
#pragma once

#include <QByteArray>
#include <QString>

namespace fw::crypto {

QByteArray sha1(const QByteArray &bytes);            // 20 bytes
QByteArray sha256(const QByteArray &bytes);          // 32 bytes
QByteArray hmacSha1(const QByteArray &key, const QByteArray &message);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
// Two lower-case hexadecimal digits per byte, no separators.
QString toHexLower(const QByteArray &bytes);
// Bytes from the system's secure random source. Throws std::runtime_error when it fails
// (a caller must never go on with predictable bytes).
QByteArray secureRandomBytes(int count);

} // namespace fw::crypto
