/*
 * Checks the digest functions against published vectors, the random source for size and variation,
 * and the in-memory secret store through the SecretStore interface.
 */
#include "framework/crypto/Digest.h"
#include "framework/crypto/SecretStore.h"

#include <gtest/gtest.h>

using namespace fw::crypto;

TEST(Digest, KnownVectors)
{
    const struct { QByteArray in; const char *sha1; } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {QByteArray(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toHexLower(sha1(c.in)), QString::fromLatin1(c.sha1));
    // RFC 2202 / RFC 4231 test case 2
    EXPECT_EQ(toHexLower(hmacSha1("Jefe", "what do ya want for nothing?")), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(toHexLower(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Digest, RandomBytesDiffer)
{
    EXPECT_EQ(secureRandomBytes(32).size(), 32);
    // Two independent 32-byte draws match with a chance of 2^-256, so equality would mean a source
    // that repeats itself.
    EXPECT_NE(secureRandomBytes(32), secureRandomBytes(32));
    EXPECT_TRUE(secureRandomBytes(0).isEmpty());
}

TEST(SecretStore, MemoryStoreWithoutServiceSavesNothing)
{
    // Kept under its concrete type because setAvailable() and size() are not part of the
    // SecretStore interface.
    auto store = std::make_shared<MemorySecretStore>();
    SecretStore::setDefault(store);
    auto &s = SecretStore::instance();
    EXPECT_EQ(s.write("svc", "1", "pw"), SecretStore::Outcome::Done);
    EXPECT_EQ(s.read("svc", "1").value_or(""), "pw");
    // Value-initialized to Done, so the NotFound expected below can only come from read() setting
    // it.
    SecretStore::Outcome outcome{};
    EXPECT_FALSE(s.read("svc", "2", &outcome));
    EXPECT_EQ(outcome, SecretStore::Outcome::NotFound);
    store->setAvailable(false);
    EXPECT_EQ(s.write("svc", "3", "pw"), SecretStore::Outcome::NotSaved);
    store->setAvailable(true);
    // Still only item "1": the refused write of "3" left nothing behind.
    EXPECT_EQ(store->size(), 1u);
    EXPECT_EQ(s.remove("svc", "1"), SecretStore::Outcome::Done);
    // The installed store is process-wide, so later tests would otherwise keep using this one.
    SecretStore::setDefault(nullptr);
}
