// The response grid's contents: cells and their colours, the checkerboard of typed polls,
// keys by student, paging, clearing and the overflow state.
#include "instructor/results/ResponseGrid.h"

#include <QHash>

#include <gtest/gtest.h>

using instructor::results::ResponseGrid;

namespace {

const QColor kA(36, 152, 218), kB(195, 56, 105), kC(238, 236, 43), kWhite(255, 255, 255);

class Grid : public ::testing::Test
{
protected:
    // The services read the fixture's members when they are called, so a test can change settings,
    // loans or the running state after the grid is made. Setting names are put in upper case
    // before the lookup; keys in the settings map must therefore be upper case, or the fallback is
    // returned.
    ResponseGrid make()
    {
        ResponseGrid::Services s;
        s.setting = [this](const QString &key, const QString &fallback) { return settings.value(key.toUpper(), fallback); };
        s.studentForRemote = [this](const QString &remote) { return students.value(remote); };
        s.lentTo = [this](const QString &remote) { return loans.value(remote); };
        s.pollRunning = [this] { return running; };
        s.voteType = [this] { return type; };
        return ResponseGrid(s);
    }
    // Reads row by row, so the texts come in cell order. It sees the cells of the page on show,
    // not the votes of other pages.
    static QStringList texts(const ResponseGrid &grid)
    {
        QStringList out;
        for (const auto &row : grid.list)
            for (const auto &cell : row)
                if (!cell.text.isEmpty())
                    out.append(cell.text);
        return out;
    }
    // An unknown text gives an invalid colour, which equals none of the expected ones, so a
    // missing cell fails the comparison.
    static QColor colourOf(const ResponseGrid &grid, const QString &text)
    {
        for (size_t r = 0; r < grid.list.size(); ++r)
            for (int c = 0; c < ResponseGrid::cols; ++c)
                if (grid.list[r][size_t(c)].text == text)
                    return *grid.cellBackground(int(r), c);
        return QColor();
    }

    QHash<QString, QString> settings{{"SHOWGRID", "True"}};
    QHash<QString, QString> students, loans;
    bool running = true;
    QString type = "Multiple";
};

TEST_F(Grid, ColoursByAnswer)
{
    ResponseGrid grid = make();
    EXPECT_EQ(grid.colorForVote("b"), kB);
    for (const char *other : {"L", "AP", "AB", ""})
        EXPECT_EQ(grid.colorForVote(other), kWhite) << other;
    grid.recordVote("A", "#1");
    grid.recordVote("B", "#2");
    grid.recordVote("C", "#1"); // changes answer: same cell, new colour
    EXPECT_EQ(texts(grid), (QStringList{"#1", "#2"}));
    EXPECT_EQ(colourOf(grid, "#1"), kC);
    EXPECT_TRUE(grid.legendVisible);
    // Two votes fill part of one row, so row 1 does not exist and has no background value.
    EXPECT_FALSE(grid.cellBackground(1, 0)); // past the last row
    grid.recordVote(7, "#3");                // no label: not taken
    grid.recordVote(6, "#4");                // "L"
    EXPECT_EQ(colourOf(grid, "#4"), kWhite);
    // The three are "#1", "#2" and "#4": the changed answer of "#1" adds no vote and "#3" was
    // refused.
    EXPECT_EQ(grid.voteCount(), 3);
}

TEST_F(Grid, CheckerboardOfTypedAnswers)
{
    // Blanks and letter case in the vote type do not matter; the poll still counts as a typed one
    // and the legend is hidden.
    type = " numeric ";
    ResponseGrid grid = make();
    // Six equal answers show that the colour comes from the cell's place, not from the answer. A
    // row has five cells, so "#6" stands directly below "#1".
    for (int k = 1; k <= 6; ++k)
        grid.recordVote("42", QStringLiteral("#%1").arg(k));
    EXPECT_FALSE(grid.legendVisible);
    EXPECT_EQ(colourOf(grid, "#1"), kA);
    EXPECT_EQ(colourOf(grid, "#2"), kB); // right-hand neighbour
    EXPECT_EQ(colourOf(grid, "#6"), kB); // below
    // Each changed answer flips the cell to the other colour: the first change takes "#1" from kA
    // to kB, the second takes it back.
    grid.recordVote("43", "#1");
    EXPECT_EQ(colourOf(grid, "#1"), kB);
    grid.recordVote("44", "#1");
    EXPECT_EQ(colourOf(grid, "#1"), kA);
    const QString web = "ABCDEFGHIJKL"; // 12 characters: never the other colour
    grid.recordVote("1", web);
    grid.recordVote("2", web);
    EXPECT_TRUE(grid.ids_show_alternate_color.indexOf(web) < 0);
}

TEST_F(Grid, PagingShowsOnlyThePageOnShow)
{
    ResponseGrid grid = make();
    // Fifty votes fill exactly one page, so the paging controls stay hidden until the 51st. That
    // vote does not turn the page: the first fifty cells stay on show.
    for (int k = 0; k < 50; ++k)
        grid.recordVote("A", QStringLiteral("#%1").arg(k));
    EXPECT_FALSE(grid.nextVisible || grid.previousVisible || grid.pageLabelVisible);
    grid.recordVote("B", "#50");
    EXPECT_EQ(texts(grid).size(), 50);
    EXPECT_TRUE(grid.nextVisible && grid.pageLabelVisible);
    EXPECT_FALSE(grid.previousVisible);

    grid.btnNext_Action();
    EXPECT_EQ(texts(grid), QStringList{"#50"}); // the earlier page's cells are gone
    EXPECT_TRUE(grid.previousVisible);
    EXPECT_FALSE(grid.nextVisible);
    // The page field counts from 0, the text from 1.
    EXPECT_EQ(grid.pageText(), QStringLiteral("2 of 2"));
    grid.btnPrevious_Action();
    // The second press comes when the first page is already on show and must not take the page
    // below 0.
    grid.btnPrevious_Action();
    EXPECT_EQ(grid.page, 0);
    EXPECT_EQ(texts(grid).size(), 50);

    grid.btnNext_Action();
    grid.btnNext_Action(); // page 2
    grid.clearVotes();     // a new poll starts on the first page
    EXPECT_EQ(grid.page, 0);
    grid.recordVote("A", "#new");
    EXPECT_EQ(texts(grid), QStringList{"#new"});
}

TEST_F(Grid, RegistrationAndStudentKeys)
{
    // Remotes "#1" and "#2" belong to one student, and "#3" has both an owner and a loan, so the
    // test can tell which of the two names the cell.
    students = {{"#1", "S1"}, {"#2", "S1"}, {"#3", "S3"}};
    loans = {{"#3", "S9"}};
    settings["ONLYREGISTERED"] = "TRUE";
    ResponseGrid grid = make();
    grid.windowVisible = false;
    grid.recordVote("A", "#9"); // not registered: ignored, visibility untouched
    EXPECT_EQ(grid.voteCount(), 0);
    EXPECT_FALSE(grid.windowVisible);

    settings["ONLYREGISTERED"] = "false";
    // From here votes are keyed by student. The blanks and lower case in the value are accepted as
    // true.
    settings["SHOWGRIDVOTES"] = " true ";
    grid.recordVote("A", "#9"); // no student: no cell, but the window follows "ShowGrid"
    EXPECT_EQ(grid.voteCount(), 0);
    EXPECT_TRUE(grid.windowVisible);
    grid.recordVote("A", "#1");
    grid.recordVote("B", "#2"); // the same student's cell
    grid.recordVote("C", "#3"); // lent: the loan's student
    EXPECT_EQ(texts(grid), (QStringList{"S1", "S9"}));
    // The later vote from "#2" recolours the cell that "#1" opened, as both stand for S1.
    EXPECT_EQ(colourOf(grid, "S1"), kB);

    // The remote "#1" now gets a new cell of its own after the others, although its student
    // already has one.
    running = false; // outside a poll: by remote
    grid.recordVote("A", "#1");
    EXPECT_EQ(texts(grid).last(), QStringLiteral("#1"));
}

TEST_F(Grid, OverflowWhilePolling)
{
    ResponseGrid grid = make();
    // The count is tested before a vote is taken: the 82nd vote arrives with 81 present and is
    // still recorded.
    for (int k = 0; k < 82; ++k)
        grid.recordVote("A", QStringLiteral("#%1").arg(k));
    EXPECT_EQ(grid.voteCount(), 82);
    EXPECT_TRUE(grid.listVisible);
    // This vote is empty and comes from a remote that already has a cell, so the overflow depends
    // on the number of votes present and not on a new one being added.
    grid.recordVote("", "#0"); // any vote of the running poll now overflows
    EXPECT_FALSE(grid.listVisible);
    EXPECT_TRUE(grid.processingVisible);
    // Once the grid has overflowed, a vote from a new remote is dropped.
    grid.recordVote("B", "#99");
    EXPECT_EQ(grid.voteCount(), 82);

    grid.ids_show_alternate_color = {"#1"};
    // Saving ends the overflow state and also forgets the votes and the flipped colours, so the
    // next poll starts from an empty grid.
    grid.resetAfterSave();
    EXPECT_TRUE(grid.listVisible && !grid.processingVisible);
    EXPECT_EQ(grid.voteCount(), 0);
    EXPECT_TRUE(grid.ids_show_alternate_color.isEmpty());
}

} // namespace
