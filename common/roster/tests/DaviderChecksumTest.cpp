/*
 * Pins down how remote IDs are checked and rewritten, with tables of inputs and expected texts. A
 * handset ID is six hexadecimal digits plus two check digits, which equal the exclusive-or of the
 * three digit pairs; a 12-character web ID has none. The cases separate three treatments:
 * normalising fills and marks an ID but keeps its case and check digits, the canonical form
 * recomputes both, and the numeric form drops the check digits.
 */
#include "common/roster/DaviderChecksum.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(DaviderChecksum, CheckDigits)
{
    // For 0A1B2C the pairs combine as 0A ^ 1B = 11 and 11 ^ 2C = 3D. With "0Z" counted as 0, only
    // 1B ^ 2C = 37 is left.
    const TextCase cases[] = {
        {"0A1B2C", "3D"},
        {"#0A1B2C", "3D"},
        {"0A1B2C3D", "3D"}, // characters after the sixth are ignored
        {"3A1B2C", "0D"},   // leading zero written
        {"", "00"},
        {"12", "12"},       // filled to 000012
        {"  0a1b2c ", "3D"},
        {"zzzzzz", "00"},   // pairs without hexadecimal digits count 0
        {"0Z1B2C", "37"},   // "0Z" reads as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaviderChecksum::checkDigits(QString::fromLatin1(c.input)), QLatin1String(c.expected))
            << c.input;
}

TEST(DaviderChecksum, IsValidRemoteID)
{
    const struct {
        const char* input;
        bool valid;
    } cases[] = {
        {"0A1B2C3D", true},
        {"#0A1B2C3D", true},
        {"0a1b2c3d", true},
        {"0A1B2C3E", false},
        {" 0A1B2C3D", false}, // no trimming
        {"0A1B2C", false},
        {"ABCDEFGHIJKL", true},  // any 12 characters are a web ID
        {"#ABCDEFGHIJKL", true},
        {"AB#CDEF#GHIJKL", true},
        {"zzzzzz00", true},
        {"zzzzzz01", false},
        {"##0A1B2C3D", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaviderChecksum::isValidRemoteID(QString::fromLatin1(c.input)), c.valid) << c.input;
}

TEST(DaviderChecksum, NormalisedRemoteIDTextForm)
{
    // Short texts are filled with zeros on the left to eight characters and nine lose their first.
    // Wrong check digits pass through: 0A1B2C becomes 000A1B2C, not 0A1B2C3D.
    const TextCase cases[] = {
        {"  #0A1B2C3D  ", "#0A1B2C3D"},
        {"A1B2C3D", "#0A1B2C3D"},
        {"0a1b2c3d", "#0a1b2c3d"},
        {"0A1B2C", "#000A1B2C"},
        {"123456789", "#23456789"},
        {"   ", ""},
        {"", ""},
        {"ABCDEFGHIJKL", "#ABCDEFGHIJKL"},
        {"#ABCDEFGHIJKL", "#ABCDEFGHIJKL"},
        {"#ABCDEF#HIJKL", "#ABCDEFHIJKL"}, // 12 after the first "#": further marks go
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaviderChecksum::normalisedRemoteID(QString::fromLatin1(c.input)), QLatin1String(c.expected))
            << c.input;
}

TEST(DaviderChecksum, NormalisedRemoteIDNumberForm)
{
    EXPECT_EQ(DaviderChecksum::normalisedRemoteID(0), QLatin1String("#00000000"));
    EXPECT_EQ(DaviderChecksum::normalisedRemoteID(0x0A1B2C), QLatin1String("#0A1B2C3D"));
    EXPECT_EQ(DaviderChecksum::normalisedRemoteID(0xFFFFFF), QLatin1String("#FFFFFFFF"));
    EXPECT_EQ(DaviderChecksum::normalisedRemoteID(0x3A1B2C), QLatin1String("#3A1B2C0D"));
    // The number form agrees with the text form's check digits across the 24-bit range, and
    // numbers past it keep their own digits.
    for (std::int32_t n = 0; n <= 0xFFFFFF; n += 0x010307) {
        // The digits carry no leading zeros, so the text form must fill them: 0x010307 gives
        // "10307", its check digits are 01 ^ 03 ^ 07 = 05, and "1030705" becomes "#01030705".
        const QString digits = QString::number(n, 16).toUpper();
        EXPECT_EQ(DaviderChecksum::normalisedRemoteID(n),
                  DaviderChecksum::normalisedRemoteID(digits + DaviderChecksum::checkDigits(digits)))
            << n;
    }
    // Seven digits: the first six, 100000, give check digits 10, and the last eight characters of
    // "100000010" remain.
    EXPECT_EQ(DaviderChecksum::normalisedRemoteID(0x1000000), QLatin1String("#00000010"));
}

TEST(DaviderChecksum, NumericRemoteID)
{
    // Filling comes before the check digits are cut off, so "A1B2C3D" gives 0x0A1B2C. A result of
    // 0 does not tell a web ID from empty or unreadable text.
    const struct {
        const char* input;
        std::int32_t expected;
    } cases[] = {
        {"#0A1B2C3D", 0x0A1B2C},
        {"0a1b2c3d", 0x0A1B2C},
        {"0A1B2C3D", 0x0A1B2C},
        {"A1B2C3D", 0x0A1B2C},
        {"ABCDEFGHIJKL", 0},
        // A web ID written with its "#" is still a web ID, not hex "ABCDEF".
        {"#ABCDEFGHIJKL", 0},
        {" #ABCDEFGHIJKL ", 0},
        {"", 0},
        {"junk", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaviderChecksum::numericRemoteID(QString::fromLatin1(c.input)), c.expected) << c.input;
}

TEST(DaviderChecksum, ValHex)
{
    // Reading stops at the first character that is no hexadecimal digit, so "12G4" gives 0x12.
    // Twelve characters, the length of a web ID, give 0, while thirteen F's are held at the
    // largest 32-bit signed value.
    EXPECT_EQ(DaviderChecksum::valHex(QStringLiteral("1aF")), 0x1AF);
    EXPECT_EQ(DaviderChecksum::valHex(QStringLiteral("12G4")), 0x12);
    EXPECT_EQ(DaviderChecksum::valHex(QStringLiteral("G1")), 0);
    EXPECT_EQ(DaviderChecksum::valHex(QStringLiteral("")), 0);
    EXPECT_EQ(DaviderChecksum::valHex(QStringLiteral("0123456789AB")), 0); // 12 characters
    EXPECT_EQ(DaviderChecksum::valHex(QStringLiteral("FFFFFFFFFFFFF")), 0x7FFFFFFF);
}

TEST(DaviderChecksum, CanonicalFormRecomputesCaseAndCheckDigits)
{
    // Empty text becomes the all-zero ID here, whereas normalisedRemoteID() leaves it empty.
    const TextCase cases[] = {
        {"0a1b2c00", "#0A1B2C3D"},
        {"#0a1b2c3d", "#0A1B2C3D"},
        {"A1B2C3D", "#0A1B2C3D"},
        {"3a1b2c99", "#3A1B2C0D"},
        {"", "#00000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaviderChecksum::canonicalRemoteID(QString::fromLatin1(c.input)), QLatin1String(c.expected))
            << c.input;
}

} // namespace
