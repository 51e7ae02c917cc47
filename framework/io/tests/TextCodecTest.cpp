#include "framework/io/TextCodec.h"
#include "framework/io/TextStreams.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

namespace {

QByteArray bytes(const char *s, qsizetype n = -1) { return n < 0 ? QByteArray(s) : QByteArray(s, n); }

QStringList lines(const QByteArray &data)
{
    fw::TextInputStream in = fw::TextInputStream::fromBytes(data);
    QStringList out;
    while (!in.atEnd())
        out << in.readLine();
    EXPECT_EQ(in.readLine(), QString()); // at the end, a read gives ""
    return out;
}

TEST(TextCodec, ByteOrderMarksChooseTheEncodingAndAreRemoved)
{
    struct Case { QByteArray in; fw::TextEncoding enc; QString text; };
    const Case cases[] = {
        {bytes("abc"), fw::TextEncoding::Utf8, "abc"},
        {bytes(""), fw::TextEncoding::Utf8, ""},
        {bytes("\xEF\xBB\xBF" "abc"), fw::TextEncoding::Utf8Bom, "abc"},
        {bytes("\xEF\xBB\xBF"), fw::TextEncoding::Utf8Bom, ""},
        {bytes("\xEF\xBB"), fw::TextEncoding::Utf8, QString(QChar(0xDCEF)) + QChar(0xDCBB)}, // half a mark
        {bytes("\xFF\xFE" "a\0\xE9\0", 6), fw::TextEncoding::Utf16LE, QString::fromUtf8("a\xC3\xA9")},
        {bytes("\xFE\xFF" "\0a\0\xE9", 6), fw::TextEncoding::Utf16BE, QString::fromUtf8("a\xC3\xA9")},
        // A pair of surrogates (U+1F600) in both orders.
        {bytes("\xFF\xFE\x3D\xD8\x00\xDE", 6), fw::TextEncoding::Utf16LE, QString::fromUtf8("\xF0\x9F\x98\x80")},
        {bytes("\xFE\xFF\xD8\x3D\xDE\x00", 6), fw::TextEncoding::Utf16BE, QString::fromUtf8("\xF0\x9F\x98\x80")},
        // A lone surrogate and a dangling byte in UTF-16 become U+FFFD (the escape range
        // stays reserved for raw UTF-8 bytes).
        {bytes("\xFF\xFE\x80\xDC" "a", 5), fw::TextEncoding::Utf16LE, QString(QChar(0xFFFD)) + QChar(0xFFFD)},
        {bytes("\xFF\xFE" "a\0\x00\xD8", 6), fw::TextEncoding::Utf16LE, QString("a") + QChar(0xFFFD)},
        // A high surrogate cut off by the end (one byte of its partner left) is one
        // truncated character: one U+FFFD, as for any truncated sequence.
        {bytes("\xFF\xFE" "a\0\x00\xD8\x00", 7), fw::TextEncoding::Utf16LE, QString("a") + QChar(0xFFFD)},
        {bytes("\xFE\xFF\xD8\x3D\xDE", 5), fw::TextEncoding::Utf16BE, QString(QChar(0xFFFD))},
        // Only a leading mark counts; a later one is text (U+FEFF).
        {bytes("a\xEF\xBB\xBF"), fw::TextEncoding::Utf8, QString("a") + QChar(0xFEFF)},
    };
    for (const Case &c : cases) {
        const fw::DecodedText d = fw::decodeText(c.in);
        EXPECT_EQ(d.encoding, c.enc) << c.in.toHex().constData();
        EXPECT_EQ(d.text, c.text) << c.in.toHex().constData();
    }
}

TEST(TextCodec, LinesEndAtCrLfOrCrLf)
{
    struct Case { QByteArray in; QStringList lines; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\nc\nd", {"a", "b", "c", "d"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},   // LF then CR: two line ends
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {bytes("\xEF\xBB\xBF" "x\r\ny"), {"x", "y"}},
        {bytes("\xFF\xFE" "a\0\r\0\n\0b\0", 10), {"a", "b"}},
        {bytes("\xFE\xFF" "\0a\0\r\0b", 8), {"a", "b"}},
        // UTF-16 without a mark reads as UTF-8 with NULs kept (the callers strip them).
        {bytes("a\0\n\0b\0", 6), {QString("a") + QChar(0), QString(QChar(0)) + "b" + QChar(0)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lines(c.in), c.lines) << c.in.toHex().constData();
}

TEST(TextCodec, ReadAllReturnsTheRest)
{
    fw::TextInputStream in = fw::TextInputStream::fromBytes("one\r\ntwo\nthree");
    EXPECT_EQ(in.readLine(), "one");
    EXPECT_EQ(in.readAll(), "two\nthree");
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.readAll(), "");
}

TEST(TextCodec, InvalidUtf8BytesBecomeEscapesAndComeBack)
{
    struct Case { QByteArray in; QString text; };
    auto esc = [](std::initializer_list<int> bs) {
        QString s;
        for (int b : bs)
            s += QChar(char16_t(0xDC00 + b));
        return s;
    };
    const Case cases[] = {
        {bytes("caf\xE9"), QString("caf") + esc({0xE9})},           // Latin-1
        {bytes("\x80" "a"), esc({0x80}) + "a"},                      // stray continuation
        {bytes("\xC0\x80"), esc({0xC0, 0x80})},                      // overlong NUL
        {bytes("\xE0\x80\xAF"), esc({0xE0, 0x80, 0xAF})},            // overlong
        {bytes("\xED\xA0\x80"), esc({0xED, 0xA0, 0x80})},            // encoded surrogate
        {bytes("\xF4\x90\x80\x80"), esc({0xF4, 0x90, 0x80, 0x80})},  // above U+10FFFF
        {bytes("\xE2\x82" "x"), esc({0xE2, 0x82}) + "x"},            // truncated
        {bytes("\xF0\x9F\x98"), esc({0xF0, 0x9F, 0x98})},            // truncated at the end
        {bytes("\xFE\xFE\xFF"), esc({0xFE, 0xFE, 0xFF})},
        {bytes("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")},
        {bytes("a\0b", 3), QString("a") + QChar(0) + "b"},
        {bytes("\xEF\xBF\xBF"), QString(QChar(0xFFFF))},             // a noncharacter is still well-formed
    };
    for (const Case &c : cases) {
        const QString text = fw::decodeUtf8(c.in);
        EXPECT_EQ(text, c.text) << c.in.toHex().constData();
        EXPECT_EQ(fw::encodeUtf8(text), c.in) << c.in.toHex().constData();
    }
}

TEST(TextCodec, AnyBytesSurviveTheRoundTrip)
{
    QRandomGenerator random(1234);
    for (int round = 0; round < 2000; ++round) {
        QByteArray data(int(random.bounded(64)), Qt::Uninitialized);
        for (char &c : data) {
            // Mostly high bytes, to hit every kind of broken sequence.
            const quint32 r = random.bounded(256);
            c = char(r < 32 ? r : 0x80 | (r & 0x7F));
        }
        ASSERT_EQ(fw::encodeUtf8(fw::decodeUtf8(data)), data) << data.toHex().constData();
    }
}

// Runs of ASCII of every length beside every kind of other unit: each unit is written as
// it would be alone.
TEST(TextCodec, AsciiRunsBesideOtherUnitsEncodeAsTheyDoAlone)
{
    const QString others[] = {QString(QChar(0xE9)), QString(QChar(0x20AC)), QStringLiteral("\U0001F600"),
                              QString(QChar(0xDC80 + 0x7F)), QString(QChar(0xD800)), QString(QChar(0x7F))};
    QRandomGenerator random(99);
    for (int round = 0; round < 500; ++round) {
        QString text;
        QByteArray expected;
        for (int piece = 0; piece < 6; ++piece) {
            const int run = 1 + int(random.bounded(20)); // keeps a lone surrogate lone
            for (int k = 0; k < run; ++k)
                text += QChar(u'a' + k % 26);
            expected += fw::encodeUtf8(text.right(run));
            const QString &other = others[random.bounded(int(std::size(others)))];
            text += other;
            expected += fw::encodeUtf8(QStringView(other));
        }
        ASSERT_EQ(fw::encodeUtf8(text), expected) << round;
    }
}

// Every kind of sequence at every place around the eight-byte runs of ASCII the decoder takes
// in one step: each sequence is read as it is alone.
TEST(TextCodec, AsciiRunsBesideOtherSequencesDecodeAsTheyDoAlone)
{
    const QByteArray others[] = {
        bytes("\xC3\xA9"), bytes("\xE2\x82\xAC"), bytes("\xF0\x9F\x98\x80"), // well formed
        bytes("\x80"), bytes("\xFF"), bytes("\xC0\xAF"),                       // never well formed
        bytes("\xE2\x82"), bytes("\xF0\x9F\x98"),                              // cut short
        bytes("\xED\xA0\x80"),                                                  // a surrogate
        bytes("\x7F"), bytes("\0", 1),
    };
    for (const QByteArray &other : others) {
        const QString alone = fw::decodeUtf8(other);
        for (int before = 0; before <= 17; ++before) {
            for (int after = 0; after <= 17; ++after) {
                const QByteArray head(before, 'a'), tail(after, 'z');
                const QByteArray data = head + other + tail;
                ASSERT_EQ(fw::decodeUtf8(data), QString::fromLatin1(head) + alone + QString::fromLatin1(tail))
                    << data.toHex().constData();
                ASSERT_EQ(fw::encodeUtf8(fw::decodeUtf8(data)), data) << data.toHex().constData();
            }
        }
    }
}

TEST(TextCodec, LoneSurrogatesThatAreNotEscapesAreWrittenAsReplacement)
{
    const QString text = QString("a") + QChar(0xD800) + "b" + QChar(0xDC10);
    EXPECT_EQ(fw::encodeUtf8(text), bytes("a\xEF\xBF\xBD" "b\xEF\xBF\xBD"));
    EXPECT_EQ(fw::encodeText(QString(QChar(0xE9)), fw::TextEncoding::Utf8, true), bytes("\xEF\xBB\xBF\xC3\xA9"));
}

TEST(TextCodec, Utf16EncodingRoundTripsWithMark)
{
    const QString text = QString::fromUtf8("x\xC3\xA9\xF0\x9F\x98\x80\r\n");
    for (auto enc : {fw::TextEncoding::Utf16LE, fw::TextEncoding::Utf16BE}) {
        const fw::DecodedText d = fw::decodeText(fw::encodeText(text, enc, true));
        EXPECT_EQ(d.encoding, enc);
        EXPECT_EQ(d.text, text);
    }
}

} // namespace
