/*
 * Holds the protocol code to exact bytes and texts in both directions: the commands built for a
 * base, and the votes, status and statistics read from its reports. Reports are written as
 * hexadecimal text or filled byte by byte, then decoded and compared field by field, including
 * reports that are cut short or claim more than they hold. One test feeds the decoders from the
 * simulator's encoder, so the two sides check each other. The remote-ID rules are tested here as
 * well.
 */
#include "instructor/device/BaseProtocol.h"
#include "instructor/device/InstructorRemoteID.h"
#include "plugins/vottlehid/sim/BaseStationModel.h"

#include <gtest/gtest.h>

using namespace BaseProtocol;

namespace {

// "01 10 21 41" -> 64 bytes, zero after the given ones.
QByteArray hex(const char *text, int size = 64)
{
    QByteArray r = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    // Pads a short report with zeros, but would also cut one longer than the size.
    r.resize(size, '\0');
    return r;
}

// The leading bytes of a report up to its last non-zero one, as "01 10 21 41".
QString head(const QByteArray &r)
{
    // Trailing zeros vanish from the result, so an expected text cannot show a zero at its end; an
    // all-zero report gives an empty text.
    int last = int(r.size()) - 1;
    while (last >= 0 && r[last] == 0)
        --last;
    return logForm(r.left(last + 1), true);
}

} // namespace

TEST(BaseCommands, EveryCommandIsByteExact)
{
    // The rows also fix the padding rules. A display line is 16 characters and one more space, so
    // the 20 letters end at P (50). A welcome text is eight codes filled up with 80, which is why
    // the digit zero is 8A and not 80, and ten letters end at h (92).
    struct Case {
        const char *name;
        QByteArray report;
        const char *expected;
    } cases[] = {
        {"frequency A A", frequencyCommand(frequencyIndex("A"), frequencyIndex("A")), "01 10 21 41"},
        {"frequency b d", frequencyCommand(frequencyIndex("b"), frequencyIndex("d")), "01 10 22 44"},
        {"frequency empty", frequencyCommand(frequencyIndex(""), frequencyIndex("")), "01 10 E0"},
        {"instructor newer", instructorRemoteCommand(0x12ABCD, false), "01 1E 12 AB CD"},
        {"instructor older", instructorRemoteCommand(0x12ABCD, true), "01 17 06 12 AB CD"},
        {"instructor cleared", instructorRemoteCommand(0, false), "01 1E"},
        {"line 2", displayLineCommand("ABCDEFG", 2), "01 14 41 42 43 44 45 46 47 20 20 20 20 20 20 20 20 20 20"},
        {"line 1 long", displayLineCommand("ABCDEFGHIJKLMNOPQRST", 1),
         "01 13 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 20"},
        {"line empty", displayLineCommand("", 1), "01 13 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
        {"welcome hi2", welcomeCommand("hi2"), "01 29 92 93 82 80 80 80 80 80"},
        {"welcome space", welcomeCommand("A B"), "01 29 8B 00 8C 80 80 80 80 80"},
        {"welcome zero", welcomeCommand("0"), "01 29 8A 80 80 80 80 80 80 80"},
        {"welcome empty", welcomeCommand(""), "01 29 80 80 80 80 80 80 80 80"},
        {"welcome long", welcomeCommand("abcdefghij"), "01 29 8B 8C 8D 8E 8F 90 91 92"},
        {"multiple choice", answerModeCommand(ModeMultipleChoice), "01 19 66 0A 01"},
        {"numeric", answerModeCommand(ModeNumeric), "01 19 67 0A 01"},
        {"alphanumeric", answerModeCommand(ModeAlphaNumeric), "01 19 68 0A 01"},
        {"quiz", answerModeCommand(ModeQuiz, 12, 0x63), "01 19 6A 0C 63"},
        {"vote request", voteRequestCommand(0x105), "01 17 01 05 04"},
        {"clear votes", command(CmdVoteStore, SubClearVotes), "01 17 03"},
        {"statistics", command(CmdVoteStore, SubStatistics), "01 17 04"},
        {"first opening", command(CmdVoteStore, SubFirstOpening), "01 17 05"},
        {"start voting", startVotingCommand(), "01 11"},
        {"stop", command(CmdStopPolling), "01 12"},
        {"login", command(CmdLogin), "01 16"},
        {"status", command(CmdStatus), "01 15"},
        {"in use B C", frequencyInUseCommand("B", "C"), "01 2A 22 43 05"},
        {"in use b c (upper-cased)", frequencyInUseCommand(" b", "c "), "01 2A 22 43 05"},
        {"in use empty", frequencyInUseCommand("", ""), "01 2A E0 00 05"},
        {"follow-up 67", followUpCommand(67), "01 2D"},
        {"follow-up 68", followUpCommand(68), "01 31"},
        {"follow-up unknown", followUpCommand(-1), "01 31"},
    };
    for (const Case &c : cases) {
        // Checked apart from the bytes because head() drops the zeros that fill the report.
        EXPECT_EQ(c.report.size(), 64) << c.name;
        EXPECT_EQ(head(c.report), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(BaseCommands, LogFormIsThreeDigitDecimal)
{
    const QString form = logForm(hex("01 17 03"));
    EXPECT_TRUE(form.startsWith("001 023 003 000"));
    // 64 numbers of three digits and the 63 spaces between them: 192 + 63 = 255.
    EXPECT_EQ(form.size(), 255);
    // Includes bytes of 80 and above, which would come out negative if read as signed characters.
    const QByteArray edges = QByteArray::fromHex("000AFF807F09");
    EXPECT_EQ(logForm(edges), "000 010 255 128 127 009");
    EXPECT_EQ(logForm(edges, true), "00 0A FF 80 7F 09");
    EXPECT_EQ(logForm(QByteArray(), true), "");
}

TEST(AnswerEncoding, KeypadDigitsAndDecimalPoint)
{
    EXPECT_EQ(ConvertWeirdHexToInt(" b "), "9");
    // These stand for no key and add nothing to an answer; the digit 1 fills the unused places of
    // a short number.
    for (const char *empty : {"1", "0", "F", "", "22"})
        EXPECT_EQ(ConvertWeirdHexToInt(empty), "") << empty;
    EXPECT_EQ(ConvertWeirdHexToInt("C"), "E");
    EXPECT_EQ(ConvertWeirdHexToInt("d"), "-");
    // Each hexadecimal digit is two above the key it stands for, so 2 is key 0 and B is key 9; C,
    // D and E are the three keys after them.
    const QString digits = "23456789ABCDE", keys = "0123456789E-^";
    for (int i = 0; i < digits.size(); ++i)
        EXPECT_EQ(ConvertWeirdHexToInt(digits.mid(i, 1)), keys.mid(i, 1)) << i;
    EXPECT_EQ(ConvertWeirdHexToInt("G"), "");
    // A result from 1 to 8 names the digit that the point goes in front of. The large results lie
    // outside that range and mean no point.
    EXPECT_EQ(FindDecimalPointPosition("f"), 599);
    EXPECT_EQ(FindDecimalPointPosition("9"), 2999);
    EXPECT_EQ(FindDecimalPointPosition("3F"), 1999);
    EXPECT_EQ(FindDecimalPointPosition("1A"), 4);
    EXPECT_EQ(FindDecimalPointPosition("E"), 8);

    // In the first row 34 56 gives 1234, the 11 bytes give nothing, and 2F puts the point before
    // the third digit: 12.34. In the third row the position is 8 but there are only two digits, so
    // no point is written.
    struct Case { const char *bytes; const char *text; } cases[] = {
        {"34 56 11 11 2F", "12.34"}, {"34 56 11 11 0F", "1234"}, {"34 11 11 11 0E", "12"},
        {"34 56 11 11 8F", ".1234"}, {"AB CD E2 11 0F", "89E-^0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeNumeric(hex(c.bytes), 0, 4, 4), c.text) << c.bytes;
}

TEST(AnswerEncoding, CharacterCodes)
{
    // The last byte that is not zero is a sequence byte and never text, so 0A 0B 00 reads as H
    // alone. A set high bit puts a point before the character: A4 is 24, the digit 2, with a
    // point. The newer flag decides whether 80 counts as a character.
    struct Case { const char *bytes; bool newer; const char *text; } cases[] = {
        {"0A 0B 0C 05 00", false, "HIJ"},   {"23 A4 25 07 00", false, "1.23"},
        {"0A 1D 80 05 00", false, "H"},     {"0A 0B 00", false, "H"},
        {"0A 1D 80 05 00", true, "H .>"},   {"1E 1F 2C 2D 2E 21 05 00", false, "+-=_^E"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeAlphaNumeric(hex(c.bytes), 0, 20, c.newer), c.text) << c.bytes;
    // Never past the report: a run that reaches byte 63 stops there.
    QByteArray full(64, char(0x05));
    // Bytes 40 to 63 are 24 bytes, and the last of them is taken as the sequence byte, which
    // leaves 23 characters.
    EXPECT_EQ(decodeAlphaNumeric(full, 40, 200, false).size(), 23);
    // Reads back the codes of the welcome command, starting after the two header bytes.
    EXPECT_EQ(decodeDisplayCodes(hex("02 30 8B 8C 81 8A 80 80")).trimmed(), "AB10");
}

TEST(AnswerEncoding, RemoteKeyPressesRoundTrip)
{
    for (const char *text : {"12.34", "0", "-5", "98765432", ".5", "E^"}) {
        std::uint8_t digits[4], point;
        // The encoder must accept the text first, since the bytes it fills are used right below.
        ASSERT_TRUE(basesim::encode::numeric(text, digits, &point)) << text;
        QByteArray r(64, '\0');
        for (int i = 0; i < 4; ++i)
            r[i] = char(digits[i]);
        // Same layout as in the numeric rows above: four digit bytes, then the point byte.
        r[4] = char(point);
        EXPECT_EQ(decodeNumeric(r, 0, 4, 4), text);
    }
    for (const char *text : {"HELLO", "1.23", "A B", "E=MC2", "X_Y+Z-", "3.14159"}) {
        QByteArray codes;
        ASSERT_TRUE(basesim::encode::alphaNumeric(text, &codes)) << text;
        // Neither of the two may show up in the decoded text, with or without the newer flag.
        codes.append(char(0x20)).append(char(0x07)); // pad, then a sequence byte
        EXPECT_EQ(decodeAlphaNumeric(codes, 0, int(codes.size()), false), text);
        EXPECT_EQ(decodeAlphaNumeric(codes, 0, int(codes.size()), true), text);
    }
}

TEST(NewerReports, RecordsOfEachKind)
{
    // Byte 3 is the offset at which the records end. Here 9 leaves room for one five-byte record
    // from offset 4: marker 81 for A, three bytes of remote and one more byte.
    NewerReport r = decodeNewerReport(hex("02 30 00 09 81 12 34 56 00"));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].remote, 0x123456);
    EXPECT_EQ(r.records[0].text, "A");

    // The text field is eight bytes, 23 24 25 05 and four zeros. Its last non-zero byte, 05, is
    // not text, and the record's own sequence is the 07 after the field.
    r = decodeNewerReport(hex("02 30 00 11 88 12 34 56 23 24 25 05 00 00 00 00 07"));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].text, "123");
    EXPECT_EQ(r.records[0].sequence, 7);

    r = decodeNewerReport(hex("02 30 00 0E 87 12 34 56 34 56 11 11 2F 09"));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].text, "12.34");
    EXPECT_EQ(r.records[0].instructorByte, 0x56);
    EXPECT_EQ(r.records[0].sequence, 9);

    // 90 and 00 at offsets 4 and 5 start no record, so they are counted as skipped and reading
    // resumes at the 82 at offset 6.
    r = decodeNewerReport(hex("02 30 00 0B 90 00 82 00 00 01 00"));
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0].offset, 6);
    EXPECT_EQ(r.records[0].text, "B");
    EXPECT_EQ(r.skippedBytes, 2);

    // An end offset of 4 means no records, even though bytes that look like one follow.
    EXPECT_TRUE(decodeNewerReport(hex("02 30 00 04 81 12 34 56")).records.empty());
    EXPECT_FALSE(decodeNewerReport(hex("02 31 00 09 81 12 34 56")).isVoteReport);
}

TEST(NewerReports, NothingIsReadPastTheReport)
{
    // End offset 200 and a long-text record starting at byte 50 (it would end at 71).
    QByteArray r = hex("02 30 00 C8");
    r[50] = char(0x8B);
    r[51] = 1;
    const NewerReport d = decodeNewerReport(r);
    EXPECT_TRUE(d.truncated);
    EXPECT_TRUE(d.records.empty());
    // A report shorter than 64 bytes reads as if padded with zeros.
    const NewerReport shortOne = decodeNewerReport(QByteArray::fromHex("0230003f8112345600"));
    // The end offset 3F is 63, far past the nine bytes given, yet the one record that is there is
    // still read.
    EXPECT_TRUE(shortOne.truncated);
    ASSERT_EQ(shortOne.records.size(), 1u);
}

TEST(MiddleReports, SlotsAreDecodedOnTheirOwn)
{
    // Slot A has its kind at byte 1, the answer at byte 2 and the remote in bytes 3 to 5.
    QByteArray r = hex("02 13 81 12 34 56 05");
    MiddleSlot a = decodeMiddleSlot(r, 0, false);
    EXPECT_EQ(a.kind, MiddleSlot::MultipleChoice);
    EXPECT_EQ(a.remote, 0x123456);
    EXPECT_EQ(a.text, "A");
    EXPECT_EQ(a.lastNonZero, 5);
    // Slot B has its kind at byte 33, which is zero here.
    EXPECT_EQ(decodeMiddleSlot(r, 1, false).kind, MiddleSlot::None);
    // 0x18 counts as multiple choice only on a base that is not an older one.
    r = hex("02 18 82 12 34 56 05");
    EXPECT_EQ(decodeMiddleSlot(r, 0, false).kind, MiddleSlot::MultipleChoice);
    EXPECT_EQ(decodeMiddleSlot(r, 0, true).kind, MiddleSlot::None);
    // Slot B's text may not run past byte 63.
    QByteArray b(64, char(0x05));
    b[32] = 0x02;
    b[33] = 0x1B;
    // The text of slot B starts at byte 38, so 26 bytes remain up to byte 63; less the sequence
    // byte, that is 25.
    EXPECT_EQ(decodeMiddleSlot(b, 1, false).text.size(), 25);
    r = hex("02 1A 00 12 34 56 34 66 11 11 2F 07");
    a = decodeMiddleSlot(r, 0, false);
    EXPECT_EQ(a.text, "12.44");
    // The second answer byte, chosen to differ from the 56 that ends the remote.
    EXPECT_EQ(a.instructorByte, 0x66);
}

TEST(OlderReports, EntriesChecksumAndBounds)
{
    // Bytes 4 and 5 are the sequence numbers, byte 6 the entry count, and entries of four bytes
    // follow from byte 7. 61 gives code 1.
    QByteArray r = hex("02 18 00 00 03 04 02 61 12 34 56 63 00 00 00");
    // The checksum sits in the last byte, so it can only be set once the others are in place.
    r[63] = char(oldChecksum(r));
    OldReport o = decodeOldReport(r);
    EXPECT_TRUE(o.isVoteReport);
    EXPECT_TRUE(o.checksumOk);
    EXPECT_EQ(o.fromSequence, 3);
    EXPECT_EQ(o.nextSequence, 4);
    ASSERT_EQ(o.entries.size(), 2u);
    EXPECT_EQ(o.entries[0].code, 1);
    EXPECT_EQ(o.entries[0].remote, 0x123456);
    r[63] = char(r[63] ^ 1);
    EXPECT_FALSE(decodeOldReport(r).checksumOk);
    r[6] = char(200); // an entry count that does not fit
    // Bytes 7 to 62 are 56 bytes, room for 14 entries of four; the checksum byte is not read as an
    // entry.
    EXPECT_EQ(decodeOldReport(r).entries.size(), 14u);
    EXPECT_TRUE(decodeOldReport(hex("02 17")).isRequestAnswer);
}

TEST(StatusAndStatistics, Records)
{
    // Firmware and usbmicro come from the same two bytes, one in decimal and one in hexadecimal,
    // which only shows from 0A up. The frequencies are 21 less 33, so 0, and 42 less 65, so 1.
    StatusRecord s = decodeStatus(hex("01 15 01 07 21 42 00 00 00 00"));
    EXPECT_EQ(s.firmware, "1.7");
    EXPECT_EQ(s.usbmicro, "1.7");
    EXPECT_EQ(s.rfmicro, "21.42");
    EXPECT_EQ(s.rfmicrostatistics, "0.0.0.0");
    EXPECT_EQ(s.frequency1, 0);
    EXPECT_EQ(s.frequency2, 1);
    s = decodeStatus(hex("01 15 0A 10"));
    EXPECT_EQ(s.firmware, "10.16");
    EXPECT_EQ(s.usbmicro, "A.10");
    s = decodeStatus(QByteArray());
    EXPECT_EQ(s.firmware, "0.0");
    // A missing byte reads as zero, and 0 less 33 is -33; callers can meet a negative index.
    EXPECT_EQ(s.frequency1, -33);

    // Counters have their high byte first: 01 2C is 300 messages. The recorded count is not in the
    // report but is passed in.
    QByteArray r = hex("02 18 00 00 01 2C 00 03 00 00 00 00 00 05 00 00 00 00 00 0C");
    StatisticsRecord st = decodeStatistics(r);
    EXPECT_EQ(statisticsText(st, 7),
              "Question Statistics: Messages=300: Xsum Err=3 : FullBuff Err=0: Ack=5 : ToCPU=12 Recorded= 7");
    EXPECT_EQ(st.generation, 87);
    // Each row sets one or two bytes in a copy of the record above, which gives 87 unmarked. In
    // the last row 16 in byte 2 wins over the 4 in byte 26.
    struct Case { int at; int value; int at2; int value2; int generation; } cases[] = {
        {2, 0x16, 2, 0x16, 0}, {26, 3, 27, 3, 0}, {26, 4, 26, 4, 50}, {26, 4, 2, 0x16, 0},
    };
    for (const Case &c : cases) {
        QByteArray v = r;
        v[c.at] = char(c.value);
        v[c.at2] = char(c.value2);
        EXPECT_EQ(decodeStatistics(v).generation, c.generation) << c.at << " " << c.at2;
    }
}

TEST(InstructorRemoteID, Rules)
{
    using namespace DaviderChecksum::instructor;
    // Only the first six digits count, taken as three bytes and combined by exclusive or: 12 with
    // AB is B9, and B9 with CD is 74.
    for (const char *id : {"12ABCD", "#12ABCD", " 12abcd ", "12ABCD74"})
        EXPECT_EQ(checkDigits(id), "74") << id;
    EXPECT_EQ(checkDigits("5"), "05");
    EXPECT_EQ(checkDigits("0A0B01"), "00");
    EXPECT_TRUE(isValidRemoteID("#12ABCD74"));
    EXPECT_TRUE(isValidRemoteID("12abcd74"));
    // Letters that are not hexadecimal count as zero, so a valid ID is not necessarily a
    // hexadecimal one.
    EXPECT_TRUE(isValidRemoteID("ZZZZZZ00"));
    // Validation does not trim, drops a single # only, and wants exactly eight characters after
    // it.
    for (const char *id : {"12ABCD75", " 12ABCD74", "##12ABCD74", "123456789012"})
        EXPECT_FALSE(isValidRemoteID(id)) << id;
    EXPECT_EQ(normalisedRemoteID(QString(" #12abcd74 ")), "#12abcd74");
    EXPECT_EQ(normalisedRemoteID(QString("#")), "");
    // The last eight characters are kept; shorter texts are filled with zeros on the left, and
    // letter case is left alone.
    EXPECT_EQ(normalisedRemoteID(QString("123456789012")), "#56789012");
    EXPECT_EQ(normalisedRemoteID(QString("abc")), "#00000abc");
    EXPECT_EQ(normalisedRemoteID(std::int32_t(0x12ABCD)), "#12ABCD74");
    EXPECT_EQ(normalisedRemoteID(std::int32_t(5)), "#00000505");
    EXPECT_EQ(numericRemoteID("12ABCD74"), 1223629);
    EXPECT_EQ(numericRemoteID("#12ABCD74"), 1223629);
    // Without check digits the text is padded to 0012ABCD and its last two digits are taken for
    // the check: 0012AB is 4779.
    EXPECT_EQ(numericRemoteID("12ABCD"), 4779);
    EXPECT_EQ(numericRemoteID(""), 0);
    EXPECT_EQ(valHex("12AB"), 4779);
    EXPECT_EQ(valHex("G1"), 0);
}

TEST(BaseStatistics, OlderMarkersAreNoVotes)
{
    // An older base's statistics record marked only by bytes 26 and 27.
    QByteArray r(64, '\0');
    r[0] = 0x02;
    r[1] = 0x18;
    r[26] = 3;
    r[27] = 3;
    EXPECT_EQ(decodeStatistics(r).generation, 0);
    EXPECT_FALSE(isVoteReport(r, 0));
    // Byte 26 alone does not make it a statistics record, so the same report now counts as votes.
    r[27] = 0;
    EXPECT_TRUE(isVoteReport(r, 0));
}

TEST(AnswerEncoding, DecimalPointOfTheByteAgreesWithItsText)
{
    QByteArray r(64, '\0');
    const char digits[] = {0x34, 0x56, 0x78, char(0x9A)}; // "12345678"
    for (int i = 0; i < 4; ++i)
        r[i] = digits[i];
    // Runs through every value of the point byte. All eight digits are filled so that each
    // position from 1 to 8 falls inside the text: 2F gives position 3 and 12.345678.
    for (int b = 0; b < 256; ++b) {
        r[4] = char(b);
        const int p = FindDecimalPointPosition(hexText(b));
        QString expected = QStringLiteral("12345678");
        if (p >= 1 && p <= 8)
            expected.insert(p - 1, QLatin1Char('.'));
        EXPECT_EQ(decodeNumeric(r, 0, 4, 4), expected) << b;
    }
}
