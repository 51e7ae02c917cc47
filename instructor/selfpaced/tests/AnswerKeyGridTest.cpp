// The answer key editor's grid model: the key filter, cells, count, moves, checks and files.
#include "instructor/selfpaced/AnswerKeyGrid.h"

#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using instructor::AnswerKeyGrid;

// Writes each row as question|answer|points, so one comparison checks contents and order together.
// An empty cell leaves nothing between its bars, as in "1||2".
QString cellsOf(const AnswerKeyGrid &g)
{
    QStringList out;
    for (const auto &r : g.rows)
        out << r.question + "|" + r.answer + "|" + r.points;
    return out.join(' ');
}

TEST(AnswerKeyGrid, TheKeyFilterKeepsPunctuationOutAndLetsTextThrough)
{
    // Longer strings are judged too: a forbidden character counts even with blanks or letters
    // beside it. The empty string in the next list passes.
    for (const char *key : {";", "\"", "!", ",", "~", " : ", "\"ab"})
        EXPECT_TRUE(AnswerKeyGrid::isForbidden(QString::fromUtf8(key))) << key;
    for (const char *key : {"a", "7", " ", "ab", "-", "+", "^", "_", ".", "È", ""})
        EXPECT_FALSE(AnswerKeyGrid::isForbidden(QString::fromUtf8(key))) << key;
    // Forbidden characters are dropped one by one and the rest is kept, so the semicolon, comma,
    // quote and both brackets vanish here.
    EXPECT_EQ(AnswerKeyGrid::withoutForbidden("a;b,\"c(d)"), "abcd");
}

TEST(AnswerKeyGrid, CellsStoreFilteredTextAndPointsAboveOneHundredComeBack)
{
    AnswerKeyGrid g;
    // Three rows of two points each, numbered from 1, with empty answers.
    g.newKey(3, 2);
    EXPECT_EQ(cellsOf(g), "1||2 2||2 3||2");
    EXPECT_EQ(g.setCell(1, AnswerKeyGrid::AnswerColumn, "a;b"), "");
    EXPECT_EQ(g.Version.Answers[1].AnswerText, "ab");
    // lastvalue is the text a refused entry falls back to. 100 is still accepted; 100.5 returns
    // the message, and both the row and the key go back to 12.
    g.lastvalue = "12";
    EXPECT_EQ(g.setCell(1, AnswerKeyGrid::PointsColumn, "100"), "");
    EXPECT_EQ(g.Version.Answers[1].AnswerPoints, 100);
    EXPECT_EQ(g.setCell(1, AnswerKeyGrid::PointsColumn, "100.5"), AnswerKeyGrid::kPointsTooHigh);
    EXPECT_EQ(g.rows[1].points, "12");
    EXPECT_EQ(g.Version.Answers[1].AnswerPoints, 12);
    EXPECT_EQ(g.setCell(1, AnswerKeyGrid::PointsColumn, "x"), ""); // shown, not stored
    EXPECT_EQ(g.Version.Answers[1].AnswerPoints, 12);
}

TEST(AnswerKeyGrid, CountAndMovesKeepTheGridAndTheKeyPaired)
{
    AnswerKeyGrid g;
    g.newKey(3, 0);
    for (int r = 0; r < 3; ++r)
        g.setCell(r, AnswerKeyGrid::AnswerColumn, QString(QChar('A' + r)));
    int selected = 0;
    // A move past either end returns false. A successful one carries the selection along with the
    // row, here from 2 to 1.
    EXPECT_FALSE(g.moveUp(selected));
    selected = 2;
    EXPECT_FALSE(g.moveDown(selected));
    EXPECT_TRUE(g.moveUp(selected));
    EXPECT_EQ(selected, 1);
    // The answers changed places but the question numbers did not: numbers belong to positions.
    // Points of 0 show as an empty cell.
    EXPECT_EQ(cellsOf(g), "1|A| 2|C| 3|B|");

    g.countText = "99";
    g.countUp(5); // the field's 99 rows are made, none beyond
    EXPECT_EQ(g.rows.size(), 99u);
    EXPECT_EQ(g.countText, "99");
    g.countText = "2"; // typed lower: the rows beyond go, also from the key
    // The step counts from the typed 2, not from the 99 rows present, and so ends at one row.
    g.countDown(5);
    EXPECT_EQ(cellsOf(g), "1|A|");
    EXPECT_EQ(g.countText, "1");
    // One row is the lowest count, so a further step down changes nothing.
    g.countDown(5);
    EXPECT_EQ(g.rows.size(), 1u);
    g.countUp(5);
    EXPECT_EQ(cellsOf(g), "1|A| 2||5");
    EXPECT_EQ(g.Version.Answers.size(), 2u);
    EXPECT_EQ(g.Version.Answers[1].AnswerPoints, 5);
}

TEST(AnswerKeyGrid, SavingChecksTheGridWritesItsRowsAndAFailedWriteKeepsTheFile)
{
    fw::testing::TempDir dir;
    AnswerKeyGrid g;
    g.newKey(0, 0);
    EXPECT_EQ(g.verify(), AnswerKeyGrid::kEmptyKey);
    g.newKey(3, 1);
    g.setCell(0, AnswerKeyGrid::AnswerColumn, "A");
    g.setCell(1, AnswerKeyGrid::AnswerColumn, "  ");
    // The second answer is only blanks and the third is still empty; a key in this state counts as
    // incomplete.
    EXPECT_EQ(g.verify(), AnswerKeyGrid::kIncompleteKey);
    g.setCell(1, AnswerKeyGrid::AnswerColumn, "b c");
    g.setCell(2, AnswerKeyGrid::AnswerColumn, "C");
    g.setCell(2, AnswerKeyGrid::PointsColumn, "1.5");
    g.countText = "2";
    g.matchCountToRows(1); // the third row leaves the grid: it is not written
    EXPECT_EQ(g.verify(), "");

    g.keyfile = fw::FolderItem(dir.write("key.spp", "old"));
    {
        // The fault lasts for this block only, so the second write goes through and replaces the
        // old bytes.
        fw::ScopedIoFault fault(*g.keyfile, fw::IoFault::Write);
        EXPECT_FALSE(g.write());
    }
    EXPECT_EQ(dir.read("key.spp"), "old");
    ASSERT_TRUE(g.write());
    EXPECT_EQ(dir.read("key.spp"), "\"AKCSV\"\n1,A,1\n2,b c,1\n");

    // Read back as the editor reads: the same rows, and the file is kept as the one to save.
    AnswerKeyGrid again;
    QString message;
    ASSERT_TRUE(again.load(*g.keyfile, &message));
    EXPECT_EQ(cellsOf(again), "1|A|1 2|b c|1");
    EXPECT_EQ(again.countText, "2");
    // An empty file is refused without a message, while a wrong first line gives kInvalidFile.
    for (const auto &[bytes, expected] : std::vector<std::pair<QByteArray, QString>>{
             {"", ""}, {"QLCSV\n1,A\n", AnswerKeyGrid::kInvalidFile}}) {
        AnswerKeyGrid bad;
        bad.newKey(10, 0);
        EXPECT_FALSE(bad.load(fw::FolderItem(dir.write("bad.spp", bytes)), &message));
        EXPECT_EQ(message, expected);
        EXPECT_EQ(bad.rows.size(), 10u) << "a refused file leaves the grid as it was";
        EXPECT_FALSE(bad.keyfile.has_value());
    }
    EXPECT_FALSE(again.load(fw::FolderItem(dir.path()), &message));
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
