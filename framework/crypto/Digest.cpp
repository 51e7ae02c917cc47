/*
 * Computes SHA-1 and SHA-256 digests and HMACs with OpenSSL, and supplies hexadecimal text and
 * random bytes. The public digest and HMAC functions only pick the algorithm; two local helpers
 * make the call and turn a failure into std::runtime_error, so a caller never receives a partial
 * result.
 */
#include "framework/crypto/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace fw::crypto {

namespace {

QByteArray digest(const EVP_MD *md, const QByteArray &bytes)
{
    // Sized for the longest digest OpenSSL supports; the call sets length to the real size, so
    // SHA-1 returns 20 bytes of it.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), out, &length, md, nullptr) != 1)
        throw std::runtime_error("digest failed");
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(length));
}

QByteArray hmac(const EVP_MD *md, const QByteArray &key, const QByteArray &message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(md, key.constData(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(message.constData()), static_cast<size_t>(message.size()),
              out, &length))
        throw std::runtime_error("HMAC failed");
    return QByteArray(reinterpret_cast<const char *>(out), static_cast<qsizetype>(length));
}

} // namespace

QByteArray sha1(const QByteArray &bytes) { return digest(EVP_sha1(), bytes); }
QByteArray sha256(const QByteArray &bytes) { return digest(EVP_sha256(), bytes); }
QByteArray hmacSha1(const QByteArray &key, const QByteArray &message) { return hmac(EVP_sha1(), key, message); }
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message) { return hmac(EVP_sha256(), key, message); }

QString toHexLower(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QByteArray secureRandomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // RAND_bytes reports success only as 1 and may fail with 0 or -1, hence the exact comparison.
    // Throwing here keeps the uninitialized buffer from reaching the caller.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw std::runtime_error("secure random source failed");
    return out;
}

} // namespace fw::crypto
