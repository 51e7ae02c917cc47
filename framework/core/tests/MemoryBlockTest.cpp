#include "framework/core/MemoryBlock.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

fw::MemoryBlock block(std::initializer_list<int> bytes)
{
    fw::MemoryBlock b(static_cast<qsizetype>(bytes.size()));
    qsizetype i = 0;
    for (int v : bytes)
        b.setByte(i++, static_cast<std::uint8_t>(v));
    return b;
}

TEST(MemoryBlock, NewBytesAreZeroAndSizeChangesKeepTheRest)
{
    fw::MemoryBlock b(4);
    EXPECT_EQ(b.bytes(), QByteArray(4, '\0'));
    b.setByte(3, 0xAB);
    b.setSize(6);
    EXPECT_EQ(b.bytes(), QByteArray::fromHex("000000AB0000"));
    b.setSize(2);
    b.setSize(4); // what was cut does not come back
    EXPECT_EQ(b.bytes(), QByteArray(4, '\0'));
    b.setSize(-5);
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(fw::MemoryBlock(-1).size(), 0);
}

TEST(MemoryBlock, TextFormsDecimalAndHex)
{
    struct Case { fw::MemoryBlock b; const char *decimal, *hex; };
    const Case cases[] = {
        {block({1, 16, 255}), "001 016 255", "01 10 FF"},
        {block({0}), "000", "00"},
        {block({}), "", ""},
        {block({1, 23, 3, 0}), "001 023 003 000", "01 17 03 00"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.b.toText(), c.decimal);
        EXPECT_EQ(c.b.toText(true), c.hex);
    }
    // A 64-byte report logs as 255 characters.
    EXPECT_EQ(fw::MemoryBlock(64).toText().size(), 255);
}

TEST(MemoryBlock, NumbersInBothByteOrders)
{
    fw::MemoryBlock b(8);
    EXPECT_TRUE(b.littleEndian());
    b.setUInt32(0, 0x01020304);
    EXPECT_EQ(b.toText(true), "04 03 02 01 00 00 00 00");
    EXPECT_EQ(b.uint32(0, false), 0x04030201u);
    b.setLittleEndian(false);
    b.setUInt32(4, 0x01020304);
    EXPECT_EQ(b.toText(true), "04 03 02 01 01 02 03 04");
    EXPECT_EQ(b.uint32(4), 0x01020304u);
    EXPECT_EQ(b.uint16(4), 0x0102);
    EXPECT_EQ(b.uint16(4, true), 0x0201);

    // Signed readings of the same bits.
    fw::MemoryBlock s(4);
    s.setInt16(0, -2);
    EXPECT_EQ(s.toText(true), "FE FF 00 00");
    EXPECT_EQ(s.int16(0), -2);
    EXPECT_EQ(s.uint16(0), 0xFFFE);
    EXPECT_EQ(s.int8(0), -2);
    EXPECT_EQ(s.byte(0), 0xFE);
    s.setInt32(0, -1);
    EXPECT_EQ(s.uint32(0), 0xFFFFFFFFu);
    EXPECT_EQ(s.int32(0), -1);

    fw::MemoryBlock d(16);
    d.setFloat64(0, 3788154000.5);
    EXPECT_EQ(d.float64(0), 3788154000.5);
    d.setFloat64(8, 1.0, false);
    EXPECT_EQ(d.toText(true).right(23), "3F F0 00 00 00 00 00 00");
    d.setInt64(0, -3);
    EXPECT_EQ(d.int64(0), -3);
    d.setFloat32(0, 0.5f);
    EXPECT_EQ(d.float32(0), 0.5f);
}

TEST(MemoryBlock, OutOfRangeReadsGiveZeroAndWritesAreIgnored)
{
    fw::MemoryBlock b = block({1, 2, 3, 4});
    const QByteArray before = b.bytes();
    for (qsizetype offset : {qsizetype(-1), qsizetype(3), qsizetype(4), qsizetype(1) << 40}) {
        EXPECT_EQ(b.uint16(offset), 0) << offset;
        EXPECT_EQ(b.uint32(offset), 0u) << offset;
        EXPECT_FALSE(b.setUInt32(offset, 0xFFFFFFFF)) << offset;
        EXPECT_FALSE(b.setUInt16(offset == 3 ? 4 : offset, 0xFFFF)) << offset;
        EXPECT_EQ(b.stringValue(offset, 2), QByteArray()) << offset;
        EXPECT_FALSE(b.setStringValue(offset, "xy")) << offset;
    }
    EXPECT_EQ(b.byte(4), 0);
    EXPECT_EQ(b.byte(-1), 0);
    EXPECT_FALSE(b.setByte(4, 9));
    EXPECT_EQ(b.uint32(0), 0x04030201u); // exactly at the end is inside
    EXPECT_EQ(b.bytes(), before);
    EXPECT_EQ(b.stringValue(1, -1), QByteArray());
}

TEST(MemoryBlock, StringsAtOffsetsZeroFillAndCopies)
{
    fw::MemoryBlock b(8);
    EXPECT_TRUE(b.setStringValue(2, QByteArray("ab\0c", 4)));
    EXPECT_EQ(b.stringValue(2, 4), QByteArray("ab\0c", 4));
    EXPECT_EQ(b.cString(2), "ab");
    EXPECT_EQ(b.cString(5), "c");
    EXPECT_EQ(b.cString(8), "");
    EXPECT_TRUE(b.setStringValue(8, QByteArray())); // an empty write at the end fits

    fw::MemoryBlock copy = b;
    b.zeroFill();
    EXPECT_EQ(b.size(), 8);
    EXPECT_EQ(b.bytes(), QByteArray(8, '\0'));
    EXPECT_EQ(copy.cString(2), "ab"); // a copy has its own bytes
}

} // namespace
