// The demographic question pool: reading "Demographics.xml" into the two lists, writing them
// back in the order the survey relies on, the exact bytes, malformed and hostile files, the
// vote lists a survey stored while the lists were held, and failed writes.
#include "instructor/questions/DemographicPool.h"

#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"
#include "framework/xml/Dom.h"

#include <gtest/gtest.h>

namespace {

using namespace DemographicColumns;

QStringList titles(const std::vector<DemographicQuestion> &rows)
{
    QStringList out;
    for (const DemographicQuestion &row : rows)
        out << row.title();
    return out;
}

struct Fixture
{
    fw::testing::TempDir dir;
    fw::FolderItem course{dir.path()};
    fw::FolderItem file = DemographicPool::questionListFile(course);

    void write(const QByteArray &bytes) const { dir.write(QStringLiteral("Demographics.xml"), bytes); }
    QByteArray bytes() const { return dir.read(QStringLiteral("Demographics.xml")); }
};

const QByteArray kMixed = R"(<?xml version="1.0"?>
<QuestionList AutoAdvance=" 02:30 ">
  <Q Title=" Zeta " Descrip="Line one{/n}Line two" A=" Yes " B="No" Selected="False"/>
  <Q Title="Age?" Descrip="How old" A="18" B="19" C="20" A_Votes="111111,222222" B_Votes="" D_Votes="333333" E_Votes="" SavePoll="False" Selected=" true "/>
  <Q Title="alpha" Selected="yes"/>
  <Other Title="Gender" A="F" B="M" Selected="TRUE"/>
  <Q Title="Beta"/>
</QuestionList>
)";

TEST(DemographicPool, IntervalsAndLocation)
{
    const QStringList &texts = DemographicPool::intervalTexts();
    ASSERT_EQ(texts.size(), 24);
    EXPECT_EQ(texts.first(), "00:10");
    EXPECT_EQ(texts[DemographicPool::DefaultIntervalIndex], "00:30");
    EXPECT_EQ(texts[5], "01:00");
    EXPECT_EQ(texts.last(), "04:00");
    EXPECT_EQ(DemographicPool::intervalIndex("03:50"), 22);
    EXPECT_EQ(DemographicPool::intervalIndex("00:15"), -1);
    EXPECT_EQ(DemographicPool::autoAdvanceValue(true, " 01:10 "), "01:10");
    EXPECT_EQ(DemographicPool::autoAdvanceValue(false, "01:10"), "False");
    Fixture f;
    EXPECT_EQ(f.file.path(), f.dir.file("Demographics.xml"));
}

TEST(DemographicPool, ReadsIntoBothListsInFileOrder)
{
    Fixture f;
    f.write(kMixed);
    DemographicPool pool;
    int yields = 0;
    const DemographicPool::ReadResult result = pool.read(f.file, [&] { ++yields; });
    EXPECT_EQ(result.status, DemographicPool::ReadStatus::Read);
    EXPECT_EQ(result.intervalIndex, 14); // "02:30", trimmed
    EXPECT_EQ(yields, 5);
    EXPECT_EQ(titles(pool.selected), QStringList({"Age?", "Gender"}));
    EXPECT_EQ(titles(pool.available), QStringList({"Zeta", "alpha", "Beta"}));
    const DemographicQuestion &age = pool.selected[0];
    EXPECT_EQ(age.cells[iColDescrip], "How old");
    EXPECT_EQ(age.cells[iColC], "20");
    EXPECT_EQ(age.cells[iColA_Votes], "111111,222222");
    EXPECT_EQ(age.cells[iColD_Votes], "333333");
    EXPECT_EQ(age.cells[iColSavePolling], "False");
    EXPECT_EQ(age.cells[9], "");
    EXPECT_EQ(pool.available[0].cells[iColA], "Yes");
    EXPECT_EQ(pool.available[0].cells[iColDescrip], "Line one{/n}Line two");
    EXPECT_NE(pool.selected[0].id, pool.selected[1].id);

    // AutoAdvance that is none of the 24 texts names no entry.
    for (const char *value : {"False", "", "00:15", "2:30"}) {
        f.write(QByteArray("<QuestionList AutoAdvance=\"") + value + "\"/>");
        EXPECT_FALSE(pool.read(f.file).intervalIndex.has_value()) << value;
        EXPECT_TRUE(pool.selected.empty() && pool.available.empty());
    }
}

TEST(DemographicPool, WritesExactBytesSelectedFirst)
{
    Fixture f;
    f.write(kMixed);
    DemographicPool pool;
    ASSERT_EQ(pool.read(f.file).status, DemographicPool::ReadStatus::Read);
    pool.available.resize(1);
    pool.available[0].cells[iColB] = "  No & <maybe> \"so\"  ";
    ASSERT_TRUE(pool.save(f.file, DemographicPool::autoAdvanceValue(true, "02:30")));
    const QByteArray expected =
        R"(<?xml version="1.0" encoding="UTF-8"?><QuestionList AutoAdvance="02:30">)"
        R"(<Q Title="Age?" Descrip="How old" A="18" B="19" C="20" D="" E="" A_Votes="111111,222222" B_Votes="" C_Votes="" D_Votes="333333" E_Votes="" SavePoll="True" Selected="True"/>)"
        R"(<Q Title="Gender" Descrip="" A="F" B="M" C="" D="" E="" A_Votes="" B_Votes="" C_Votes="" D_Votes="" E_Votes="" SavePoll="True" Selected="True"/>)"
        R"(<Q Title="Zeta" Descrip="Line one{/n}Line two" A="Yes" B="No &amp; &lt;maybe&gt; &quot;so&quot;" C="" D="" E="" A_Votes="" B_Votes="" C_Votes="" D_Votes="" E_Votes="" SavePoll="True" Selected="False"/>)"
        R"(</QuestionList>)";
    EXPECT_EQ(f.bytes(), expected);

    // Read back: same lists, and the document has no text nodes.
    DemographicPool again;
    ASSERT_EQ(again.read(f.file).status, DemographicPool::ReadStatus::Read);
    EXPECT_EQ(titles(again.selected), titles(pool.selected));
    EXPECT_EQ(again.available[0].cells[iColB], "No & <maybe> \"so\"");
    EXPECT_EQ(fw::xml::Document::parse(f.bytes())->root()->children().size(), 3u);

    // An empty pool with the box unticked; characters XML cannot hold are left out.
    DemographicPool empty;
    ASSERT_TRUE(empty.save(f.file, DemographicPool::autoAdvanceValue(false, "01:00")));
    EXPECT_EQ(f.bytes(), R"(<?xml version="1.0" encoding="UTF-8"?><QuestionList AutoAdvance="False"/>)");
    DemographicQuestion odd = empty.newRow();
    odd.cells[iColTitle] = QStringLiteral("a\x01|[\n]b");
    empty.selected.push_back(odd);
    ASSERT_TRUE(empty.save(f.file, "False"));
    ASSERT_EQ(empty.read(f.file).status, DemographicPool::ReadStatus::Read);
    EXPECT_EQ(empty.selected[0].title(), "a|[\n]b");
}

TEST(DemographicPool, MissingFileInvalidAndHostileFilesLeaveTheListsAlone)
{
    Fixture f;
    DemographicPool pool;
    pool.selected.push_back(pool.newRow());
    pool.selected[0].cells[iColTitle] = "Kept";
    EXPECT_EQ(pool.read(f.file).status, DemographicPool::ReadStatus::NoFile);
    EXPECT_EQ(titles(pool.selected), QStringList{"Kept"});

    for (const char *bytes : {"", "<QuestionList>", "not xml", "<QuestionList><Q Title='x'></QuestionList>",
                              "<!DOCTYPE QuestionList><QuestionList/>",
                              "<!DOCTYPE QuestionList [<!ENTITY e \"x\">]><QuestionList><Q Title=\"&e;\"/></QuestionList>",
                              "<QuestionList><Q Title=\"&nbsp;\"/></QuestionList>",
                              // half of a surrogate pair, which no save could write back
                              "<?xml version=\"1.0\" encoding=\"UTF-7\"?><QuestionList><Q Title=\"Age +2AA-\"/></QuestionList>"}) {
        f.write(bytes);
        const DemographicPool::ReadResult result = pool.read(f.file);
        EXPECT_EQ(result.status, DemographicPool::ReadStatus::Invalid) << bytes;
        EXPECT_EQ(result.message, "Invalid Demographic file format");
        EXPECT_EQ(titles(pool.selected), QStringList{"Kept"}) << bytes;

        // A save does not replace it unless told to, and then keeps the old one beside it.
        const fw::IoStatus refused = pool.save(f.file, "False");
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.message(), "Invalid Demographic file format");
        EXPECT_EQ(f.bytes(), QByteArray(bytes));
        ASSERT_TRUE(pool.save(f.file, "False", true));
        EXPECT_EQ(f.dir.read("Demographics.xml.bad"), QByteArray(bytes));
        EXPECT_EQ(pool.read(f.file).status, DemographicPool::ReadStatus::Read);
    }

    // Unreadable file: nothing changes, the system's reason is given.
    f.write(kMixed);
    fw::ScopedIoFault unreadable(f.file, fw::IoFault::Read);
    const DemographicPool::ReadResult result = pool.read(f.file);
    EXPECT_EQ(result.status, DemographicPool::ReadStatus::Unreadable);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(titles(pool.selected), QStringList{"Kept"});
}

TEST(DemographicPool, SaveTakesVotesStoredMeanwhileAndFailsCleanly)
{
    Fixture f;
    f.write(kMixed);
    DemographicPool pool;
    ASSERT_EQ(pool.read(f.file).status, DemographicPool::ReadStatus::Read);
    // A new question of the same title carries no votes from the file.
    DemographicQuestion fresh = pool.newRow();
    fresh.cells[iColTitle] = "Gender";
    pool.available.push_back(fresh);

    // A survey stores new answers for the first two elements while the lists are held.
    QByteArray stored = kMixed;
    stored.replace("A_Votes=\"111111,222222\"", "A_Votes=\"111111,222222,444444\"");
    stored.replace("<Other Title=\"Gender\"", "<Other Title=\"Gender\" B_Votes=\"555555\"");
    f.write(stored);
    ASSERT_TRUE(pool.save(f.file, "False"));
    DemographicPool again;
    ASSERT_EQ(again.read(f.file).status, DemographicPool::ReadStatus::Read);
    EXPECT_EQ(again.selected[0].cells[iColA_Votes], "111111,222222,444444");
    EXPECT_EQ(again.selected[1].cells[iColB_Votes], "555555");
    EXPECT_EQ(again.available.back().cells[iColB_Votes], "");

    // A failed write leaves the file as it was and says why.
    const QByteArray before = f.bytes();
    pool.selected.clear();
    {
        fw::ScopedIoFault fault(f.file, fw::IoFault::Write);
        EXPECT_FALSE(pool.save(f.file, "False"));
    }
    EXPECT_EQ(f.bytes(), before);
    {
        f.write("broken");
        fw::ScopedIoFault fault(f.course.child("Demographics.xml.bad"), fw::IoFault::Write);
        EXPECT_FALSE(pool.save(f.file, "False", true));
        EXPECT_EQ(f.bytes(), "broken");
    }
}

TEST(DemographicPool, SortListOrdersTheAvailableByTitleOnly)
{
    DemographicPool pool;
    for (const char *title : {"beta", "Alpha", "alpha", "Beta", "gamma"}) {
        DemographicQuestion row = pool.newRow();
        row.cells[iColTitle] = title;
        pool.available.push_back(row);
        pool.selected.push_back(row);
    }
    pool.SortList();
    EXPECT_EQ(titles(pool.available), QStringList({"Alpha", "alpha", "Beta", "beta", "gamma"}));
    EXPECT_EQ(titles(pool.selected), QStringList({"beta", "Alpha", "alpha", "Beta", "gamma"}));
}

TEST(DemographicPool, ManyQuestions)
{
    Fixture f;
    DemographicPool pool;
    for (int i = 0; i < 5000; ++i) {
        DemographicQuestion row = pool.newRow();
        row.cells[iColTitle] = QStringLiteral("Q%1").arg(i);
        (i % 2 ? pool.available : pool.selected).push_back(row);
    }
    ASSERT_TRUE(pool.save(f.file, "00:10"));
    DemographicPool again;
    const DemographicPool::ReadResult result = again.read(f.file);
    EXPECT_EQ(result.intervalIndex, 0);
    EXPECT_EQ(again.selected.size(), 2500u);
    EXPECT_EQ(again.available.back().title(), "Q4999");
}

} // namespace

namespace {

DemographicPool listed(std::initializer_list<const char *> available, std::initializer_list<const char *> selected)
{
    DemographicPool pool;
    for (auto [names, list] : {std::pair{available, &pool.available}, std::pair{selected, &pool.selected}})
        for (const char *name : names) {
            DemographicQuestion row = pool.newRow();
            row.cells[iColTitle] = name;
            row.cells[iColA] = " yes ";
            row.cells[iColA_Votes] = "1A2B3C4D";
            row.cells[iColSavePolling] = "True";
            row.votesFromFile = true;
            list->push_back(row);
        }
    return pool;
}

TEST(DemographicPool, AddAndRemoveCarryTextsButNoResults)
{
    DemographicPool pool = listed({"zeta", " Mid ", "alpha"}, {"S1", "S2"});
    EXPECT_FALSE(pool.addToSelected({}));
    EXPECT_FALSE(pool.addToSelected({7}));
    ASSERT_TRUE(pool.addToSelected({2, 1}));
    EXPECT_EQ(titles(pool.selected), QStringList({"S1", "S2", "Mid", "alpha"}));
    EXPECT_EQ(titles(pool.available), QStringList({"zeta"}));
    const DemographicQuestion &added = pool.selected[2];
    EXPECT_EQ(added.cells[iColA], "yes");
    EXPECT_EQ(added.cells[iColA_Votes], "");
    EXPECT_EQ(added.cells[iColSavePolling], "");
    EXPECT_FALSE(added.votesFromFile);

    DemographicPool back = listed({"b"}, {" c ", "a"});
    ASSERT_TRUE(back.removeFromSelected({0}));
    EXPECT_EQ(titles(back.available), QStringList({" c ", "b"})); // title as it stands, sorted
    EXPECT_EQ(back.available[0].cells[iColA_Votes], "");
    EXPECT_EQ(titles(back.selected), QStringList({"a"}));
}

TEST(DemographicPool, MovesKeepTheWholeQuestion)
{
    DemographicPool pool = listed({}, {"q0", "q1", "q2", " q3 ", "q4"});
    const DemographicQuestion moving = pool.selected[3];
    int row = 3;
    for (int i = 0; i < 3; ++i)
        row = pool.moveUp(row);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(pool.moveUp(0), 0);
    EXPECT_EQ(titles(pool.selected), QStringList({"q3", "q0", "q1", "q2", "q4"}));
    EXPECT_EQ(pool.selected[0].id, moving.id);
    EXPECT_EQ(pool.selected[0].cells[iColA_Votes], "1A2B3C4D");
    EXPECT_TRUE(pool.selected[0].votesFromFile);
    EXPECT_EQ(pool.moveDown(3), 4);
    EXPECT_EQ(pool.moveDown(4), 4);
    EXPECT_EQ(titles(pool.selected), QStringList({"q3", "q0", "q1", "q4", "q2"}));
    EXPECT_EQ(pool.moveUp(-1), -1);
    EXPECT_EQ(pool.moveDown(5), -1);
}

} // namespace

namespace {

// Delete takes the question out of the file as it stands, found by the title the file gives
// it, even when the window renamed it; a question the file never held writes nothing.
TEST(DemographicPoolDelete, RemovesTheFilesQuestionAlone)
{
    fw::testing::TempDir dir;
    dir.write("Demographics.xml", R"(<QuestionList AutoAdvance="False"><Q Title="Age" Selected="False"/><Q Title="Pets" A_Votes="R2" Selected="True"/></QuestionList>)");
    const fw::FolderItem file(dir.path() + "/Demographics.xml");
    DemographicPool pool;
    ASSERT_EQ(pool.read(file).status, DemographicPool::ReadStatus::Read);
    pool.saveQuestion(0, "Years", "Renamed, not saved", {"a", "", "", "", ""});
    pool.saveQuestion(-1, "New", "Never saved", {"a", "", "", "", ""});
    pool.SortList();
    const QByteArray before = dir.read("Demographics.xml");
    ASSERT_TRUE(pool.deleteAvailable({0}, file).ok()); // "New" (sorted first)
    EXPECT_EQ(dir.read("Demographics.xml"), before);
    ASSERT_TRUE(pool.deleteAvailable({0}, file).ok()); // "Years", once "Age"
    EXPECT_TRUE(pool.available.empty());
    const QByteArray after = dir.read("Demographics.xml");
    EXPECT_FALSE(after.contains("Age"));
    EXPECT_TRUE(after.contains(R"(Title="Pets" Descrip="" A="" B="" C="" D="" E="" A_Votes="R2")"));
    // A file that is no pool is left alone.
    dir.write("Demographics.xml", "<broken");
    pool.available.push_back(pool.newRow());
    pool.available.back().fileTitle = "Pets";
    EXPECT_TRUE(pool.deleteAvailable({0}, file).ok());
    EXPECT_EQ(dir.read("Demographics.xml"), "<broken");
}

} // namespace

namespace {

// Dragging between the lists: the drag text's form, a move by identity that keeps a question
// text holding "|" whole, refused drops, and foreign text that adds but never removes.
TEST(DemographicPoolDrag, TextMovesAndForeignDrops)
{
    DemographicPool pool;
    pool.saveQuestion(-1, "Gender", "Your gender?", {"Female", "Male", "", "", ""});
    pool.saveQuestion(-1, "Pipe", "a|b[\\n]c", {"x", "", "", "", ""});
    pool.SortList();
    std::optional<DemographicPool::Drag> drag = pool.startDrag(false, {0});
    EXPECT_EQ(drag->text, "Gender|Your gender?|Female|Male||||||||||True");
    EXPECT_EQ(drag->text.count('|'), 13);

    // Onto its own list: refused. Onto the other: moved, without results.
    EXPECT_EQ(pool.drop(false, drag->text, drag), DemographicPool::DropResult::Refused);
    EXPECT_EQ(pool.drop(true, drag->text, drag), DemographicPool::DropResult::Moved);
    ASSERT_EQ(pool.selected.size(), 1u);
    EXPECT_EQ(pool.selected[0].cells[DemographicColumns::iColSavePolling], "");
    EXPECT_EQ(pool.available.size(), 1u);

    // A question text with the separators arrives whole.
    drag = pool.startDrag(false, {0});
    EXPECT_EQ(pool.drop(true, drag->text, drag), DemographicPool::DropResult::Moved);
    EXPECT_EQ(pool.selected[1].cells[DemographicColumns::iColDescrip], "a|b[\\n]c");
    EXPECT_EQ(pool.selected[1].cells[DemographicColumns::iColA], "x");

    // A drag that ended outside the lists, then text from elsewhere: rows added, none removed.
    drag = pool.startDrag(true, {0});
    EXPECT_EQ(pool.drop(false, "Zoo|Animals?|Yes|No|||[\\n]Bus|Ride?|Yes|No|||[\\n]short|line", drag),
              DemographicPool::DropResult::Added);
    EXPECT_EQ(pool.selected.size(), 2u);
    ASSERT_EQ(pool.available.size(), 2u);
    EXPECT_EQ(pool.available[0].title(), "Bus");
    EXPECT_EQ(pool.drop(false, "too|few|fields", drag), DemographicPool::DropResult::Nothing);
}

} // namespace
