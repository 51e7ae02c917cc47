// The demographic survey's questions: reading the selected ones from "Demographics.xml", the
// voter lists rebuilt from each question's own poll, saving them into the file (and what a
// failed save leaves), the viewer's text and the comma form of the lists.
#include "instructor/questions/modDemographic.h"

#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"
#include "framework/xml/Dom.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs the survey against a real file in a temporary folder and a made-up set of polls. Reading
// turns the selected elements into entries of Demographic, questionAsked ties an entry to the poll
// at a given position, and the voter lists are then rebuilt from that poll and written back onto
// the entry's element. A question must be asked before it has anything to fetch or save. In this
// sample the first element is not selected, so entry numbers lag element numbers by one:
// Demographic[0] is element(1) and Demographic[2] is element(3).
const QByteArray kFile = R"(<?xml version="1.0"?>
<QuestionList AutoAdvance=" 01:30 ">
  <Q Title="Hidden" Descrip="x" A="1" Selected="False" A_Votes="r9"/>
  <Q Title=" Year &amp;lt; 3 &amp;amp; up " Descrip=" Which%3F{/n}Pick one " A=" First " B="Second" C=" " A_Votes=" r1,r2 " C_Votes="r3,, r4" SavePoll="True" Selected=" true "/>
  <Q Title="Major" A="Arts" B="Science" SavePoll=" " Selected="TRUE"/>
  <Other Title="Gender" A="F" B="M" SavePoll="False" Selected="tRuE"/>
</QuestionList>
)";

// GoogleTest builds a new fixture for each test, so the folder, the polls, the messages and the
// counter start empty every time. The constructor connects demo to these members, and a test
// steers it by changing them.
struct modDemographicTest : ::testing::Test
{
    fw::testing::TempDir dir;
    modDemographic demo;
    QStringList messages;
    std::map<std::uintptr_t, modDemographic::PollAnswers> polls; // identity -> answers
    int lists = 0;

    modDemographicTest()
    {
        demo.services.courseFolder = [this] { return fw::FolderItem(dir.path()); };
        demo.services.message = [this](const QString &text) { messages << text; };
        demo.services.specialCharacters = QStringLiteral("?,<,>");
        // The identity is the position plus 100, so poll 3 has identity 103. Keeping the two
        // numbers apart makes a test fail if a position is ever used where an identity belongs.
        demo.services.pollAt = [](int index) { return std::uintptr_t(index + 100); };
        // No value means that the poll is no longer in the session, which differs from a poll that
        // is there without votes.
        demo.services.answersOf = [this](std::uintptr_t id) -> std::optional<modDemographic::PollAnswers> {
            const auto it = polls.find(id);
            if (it == polls.end())
                return std::nullopt;
            return it->second;
        };
        demo.services.listChanged = [this] { ++lists; };
    }
    void write(const QByteArray &bytes) const { dir.write(QStringLiteral("Demographics.xml"), bytes); }
    // Parses the file again on each call, so the checks see what is on disk and not what demo
    // holds in memory. The index counts elements from 0, selected or not.
    fw::xml::NodePtr element(int index) const
    {
        auto doc = fw::xml::Document::parse(dir.read(QStringLiteral("Demographics.xml")));
        return doc ? doc->root()->elementAt(index) : nullptr;
    }
    // Poll position p answered as given ("r1=A").
    void answered(int position, const QStringList &votes, bool anonymous = false)
    {
        modDemographic::PollAnswers a;
        a.anonymous = anonymous;
        // Cut at the first "=": "r1=A" gives voter "r1" with answer "A", and "r4=" gives "r4" with
        // an empty answer.
        for (const QString &v : votes)
            a.votes.emplace_back(v.section(u'=', 0, 0), v.section(u'=', 1));
        // Assigning replaces the answers already held for this position, so a test can change a
        // poll between two calls.
        polls[std::uintptr_t(position + 100)] = a;
    }
};

TEST_F(modDemographicTest, ReadsTheSelectedQuestionsInFileOrder)
{
    write(kFile);
    demo.readQuestionList();
    // Three of the four elements: " true ", "TRUE" and "tRuE" all count as selected, so blanks and
    // case do not matter. Neither does the element's name, as the one called Other is taken too.
    ASSERT_EQ(demo.Demographic.size(), 3u);
    // Decoding goes in two steps. The XML parser turns "&amp;amp;lt;" into "&amp;lt;", then the
    // reader turns that into "<". A single ampersand comes out doubled, as "&&", and a change to
    // the decoding has to keep that.
    const clsDemographic &year = demo.Demographic[0];
    // The title's entities as the editor wrote them (once more escaped by XML) are decoded.
    EXPECT_EQ(year.qTitle, QStringLiteral("Year < 3 && up"));
    // The percent code is decoded here, but the line break marker stays as it is until
    // questionText builds the viewer's text.
    EXPECT_EQ(year.Question, QStringLiteral("Which?{/n}Pick one"));
    EXPECT_EQ(year.A, QStringLiteral("First"));
    EXPECT_EQ(year.C, QString());
    EXPECT_EQ(year.A_Votes, (QStringList{"r1", "r2"}));
    // The attribute is trimmed as a whole and then split at the commas. Empty and padded parts
    // inside it survive: "r3,, r4" gives three entries, while the outer blanks of " r1,r2 " are
    // gone.
    EXPECT_EQ(year.C_Votes, (QStringList{"r3", "", " r4"}));
    EXPECT_TRUE(year.B_Votes.isEmpty());
    EXPECT_TRUE(year.blnHasVotes);
    EXPECT_TRUE(year.blnSavePoll);
    // -1 marks a question that has not been asked since the list was read.
    EXPECT_EQ(year.qIndex, -1);
    EXPECT_FALSE(demo.Demographic[1].blnHasVotes);
    EXPECT_FALSE(demo.Demographic[1].blnSavePoll); // blank
    EXPECT_TRUE(demo.Demographic[2].blnSavePoll);  // "False" is text too
    EXPECT_EQ(demo.strTimer, QStringLiteral("01:30"));
    EXPECT_EQ(lists, 1);
    EXPECT_TRUE(messages.isEmpty());
}

// The good file is read first so that there is a list to empty and a timer to keep. Each bad text
// must then give exactly one message.
TEST_F(modDemographicTest, RefusesFilesThatAreNotPlainWellFormedXml)
{
    write(kFile);
    demo.readQuestionList();
    // The second text is well formed and declares no entity, yet it is refused as well: a DOCTYPE
    // alone is enough.
    for (const QByteArray &bad :
         {QByteArray("<QuestionList><Q Title=\"x\" Selected=\"True\">"),
          QByteArray("<!DOCTYPE QuestionList><QuestionList><Q Title=\"x\" Selected=\"True\"/></QuestionList>"),
          QByteArray("<!DOCTYPE q [<!ENTITY e \"boom\">]><QuestionList><Q Title=\"&e;\" Selected=\"True\"/></QuestionList>")}) {
        write(bad);
        messages.clear();
        demo.readQuestionList();
        EXPECT_EQ(messages, QStringList{QLatin1String(modDemographic::InvalidFileMessage)});
        EXPECT_TRUE(demo.Demographic.empty());
        EXPECT_EQ(demo.strTimer, QStringLiteral("01:30")); // kept
    }
    // No file: an empty list and nothing said.
    QFile::remove(dir.file(QStringLiteral("Demographics.xml")));
    messages.clear();
    demo.readQuestionList();
    EXPECT_TRUE(demo.Demographic.empty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(modDemographicTest, VoterListsComeFromEachQuestionsOwnPoll)
{
    write(kFile);
    demo.readQuestionList();
    EXPECT_FALSE(demo.getResultsFromPoll()); // nothing asked

    demo.questionAsked(0, 3);
    demo.questionAsked(2, 5);
    // Only single letters count, in either case: "c" goes to the C list, while "AB" and the empty
    // answer reach none of the lists checked below.
    answered(3, {"r1=A", "#web1=c", "r2=C", "r3=AB", "r4="});
    answered(5, {"r5=B"});
    EXPECT_TRUE(demo.getResultsFromPoll());
    // The lists are replaced, not extended: "r2" stood under A in the file and is now found under
    // C only.
    EXPECT_EQ(demo.Demographic[0].A_Votes, QStringList{"r1"});
    EXPECT_EQ(demo.Demographic[0].C_Votes, (QStringList{"#web1", "r2"}));
    EXPECT_TRUE(demo.Demographic[0].B_Votes.isEmpty());
    EXPECT_EQ(demo.Demographic[2].B_Votes, QStringList{"r5"});
    EXPECT_TRUE(demo.getResultsFromPoll()); // again: nothing doubled
    EXPECT_EQ(demo.Demographic[0].C_Votes.size(), 2);

    // Its poll left the session: the lists stay as they were, nobody else's voters come in.
    polls.erase(103);
    // Position 4 has identity 104, which no question was asked under. Its voter "r8" must
    // therefore not turn up in the first question, whose own poll 103 is gone.
    answered(4, {"r8=E"});
    demo.getResultsFromPoll();
    EXPECT_EQ(demo.Demographic[0].C_Votes, (QStringList{"#web1", "r2"}));
    EXPECT_TRUE(demo.Demographic[0].E_Votes.isEmpty());

    // An anonymous poll: who answered is not kept, and the teacher is told.
    answered(5, {"r5=A"}, true);
    demo.getResultsFromPoll();
    EXPECT_EQ(demo.Demographic[2].B_Votes, QStringList{"r5"});
    EXPECT_EQ(messages, QStringList{QLatin1String(modDemographic::AnonymousMessage)});
}

TEST_F(modDemographicTest, SaveWritesThePendingListsOnTheirSelectedElementsOnly)
{
    write(kFile);
    demo.readQuestionList();
    // -1 stands for no question at all.
    EXPECT_EQ(demo.SaveResults(-1), modDemographic::SaveOutcome::Nothing);
    EXPECT_EQ(demo.SaveResults(0), modDemographic::SaveOutcome::Nothing); // none pending

    // getResultsFromPoll is not called in this test: SaveResults fetches the votes from the poll
    // itself before it writes.
    demo.questionAsked(0, 1);
    answered(1, {"r1=B", "r2=B", "r3=E"});
    EXPECT_EQ(demo.SaveResults(0), modDemographic::SaveOutcome::Saved);
    const fw::xml::NodePtr year = element(1);
    // The file had "r1,r2" under A. Nobody chose A in the new poll, so the old voters must not
    // remain there.
    EXPECT_EQ(year->attribute(QStringLiteral("A_Votes")), QString());
    EXPECT_EQ(year->attribute(QStringLiteral("B_Votes")), QStringLiteral("r1,r2"));
    EXPECT_EQ(year->attribute(QStringLiteral("E_Votes")), QStringLiteral("r3"));
    // The description keeps its percent code and outer blanks. A save must not write the decoded,
    // trimmed text held in memory back to the file.
    EXPECT_EQ(year->attribute(QStringLiteral("Descrip")), QStringLiteral(" Which%3F{/n}Pick one "));
    EXPECT_EQ(element(0)->attribute(QStringLiteral("A_Votes")), QStringLiteral("r9")); // unselected: untouched
    // This question is selected but was never asked, so it gains no vote attributes.
    EXPECT_FALSE(element(2)->hasAttribute(QStringLiteral("A_Votes")));
    // Read back: nothing pending any more.
    EXPECT_EQ(demo.Demographic[0].B_Votes, (QStringList{"r1", "r2"}));
    EXPECT_EQ(demo.Demographic[0].qIndex, -1);
}

TEST_F(modDemographicTest, AFailedSaveKeepsTheAnswersForTheNextStop)
{
    write(kFile);
    demo.readQuestionList();
    demo.questionAsked(2, 0); // "Gender", the fourth element
    answered(0, {"r1=A"});
    {
        // The fault ends with this block, so the later saves in this test can write again.
        fw::ScopedIoFault fault(fw::FolderItem(dir.file(QStringLiteral("Demographics.xml"))), fw::IoFault::Write);
        EXPECT_EQ(demo.SaveResults(2), modDemographic::SaveOutcome::Failed);
    }
    EXPECT_EQ(messages.size(), 1);
    // The entry stays pending, which is why the last save below succeeds without a second call to
    // questionAsked.
    EXPECT_TRUE(demo.Demographic[2].pending());
    EXPECT_EQ(element(3)->attribute(QStringLiteral("A_Votes")), QString());

    // A file that no longer parses is not written over.
    const QByteArray broken = "<QuestionList><Q Selected=\"True\"";
    write(broken);
    EXPECT_EQ(demo.SaveResults(2), modDemographic::SaveOutcome::Failed);
    EXPECT_EQ(dir.read(QStringLiteral("Demographics.xml")), broken);

    // Next time it works.
    write(kFile);
    EXPECT_EQ(demo.SaveResults(2), modDemographic::SaveOutcome::Saved);
    EXPECT_EQ(element(3)->attribute(QStringLiteral("A_Votes")), QStringLiteral("r1"));
}

TEST_F(modDemographicTest, ReloadingTheListSavesAnswersStillWaiting)
{
    write(kFile);
    demo.readQuestionList();
    demo.questionAsked(0, 2);
    answered(2, {"r7=D"});
    // Unlike readQuestionList, this first saves what is pending and then reads. In the other order
    // the reload would replace the entry and lose its link to the poll.
    demo.getQuestionList();
    // The question has no text for answer D, yet a vote for D is stored all the same.
    EXPECT_EQ(element(1)->attribute(QStringLiteral("D_Votes")), QStringLiteral("r7"));
    EXPECT_EQ(demo.Demographic[0].D_Votes, QStringList{"r7"});
}

TEST(modDemographicText, CommaFormAndViewerText)
{
    // An empty entry at the start leaves no comma, but one in the middle or at the end does.
    // Nothing is quoted, so "a,b" followed by "c" cannot be told from three entries.
    const std::pair<QStringList, const char *> csv[] = {
        {{}, ""},
        {{" a "}, "a"},
        {{"", "b", "c"}, "b,c"},
        {{"a", "", "c"}, "a,,c"},
        {{"a", "b", " "}, "a,b,"},
        {{"a,b", "c"}, "a,b,c"},
    };
    for (const auto &[in, out] : csv)
        EXPECT_EQ(modDemographic::stringArrayToCsv(in), QLatin1String(out)) << in.join(u'|').toStdString();

    clsDemographic q;
    q.Question = QStringLiteral(" Two{/N}lines{/n}here ");
    q.A = QStringLiteral(" Yes\t");
    q.B = QStringLiteral("No");
    q.C = QStringLiteral("Maybe");
    // Both spellings of the marker become a carriage return. The question keeps its outer blanks,
    // while the answers are trimmed.
    EXPECT_EQ(modDemographic::questionText(q), QStringLiteral(" Two\rlines\rhere \r\rA) \tYes\rB) \tNo\rC) \tMaybe\r"));
    q.A.clear();
    q.C = QStringLiteral("  ");
    q.D = QStringLiteral("D");
    // Blank answers are left out without relettering the rest, so B and D keep their letters.
    EXPECT_EQ(modDemographic::questionText(q), QStringLiteral(" Two\rlines\rhere \r\rB) \tNo\rD) \tD\r"));
    q = clsDemographic();
    q.Question = QStringLiteral("Q");
    q.E = QStringLiteral("Last");
    // The line for E is the only one that does not end in a carriage return.
    EXPECT_EQ(modDemographic::questionText(q), QStringLiteral("Q\r\rE) \tLast"));
    q.E.clear();
    EXPECT_EQ(modDemographic::questionText(q), QStringLiteral("Q\r\r"));
    modDemographic demo;
    demo.Demographic.resize(7);
    // The index counts from 0 and the text from 1, so 2 shows as 3.
    EXPECT_EQ(demo.counterText(2), QStringLiteral("3 of 7"));
}

} // namespace

namespace {

// A file of 10,000 questions is read whole, and a save writes the last one's lists in place.
TEST_F(modDemographicTest, TenThousandQuestions)
{
    QByteArray xml = "<QuestionList AutoAdvance=\"False\">";
    for (int i = 0; i < 10000; ++i)
        xml += "<Q Title=\"Q" + QByteArray::number(i) + "\" A=\"a\" SavePoll=\"True\" Selected=\"True\"/>";
    xml += "</QuestionList>";
    write(xml);
    demo.readQuestionList();
    ASSERT_EQ(demo.Demographic.size(), 10000u);
    // All elements are selected here, so entry and element numbers agree, unlike in the sample
    // above.
    demo.questionAsked(9999, 0);
    answered(0, {"r1=A"});
    EXPECT_EQ(demo.SaveResults(9999), modDemographic::SaveOutcome::Saved);
    EXPECT_EQ(element(9999)->attribute(QStringLiteral("A_Votes")), QStringLiteral("r1"));
    EXPECT_EQ(demo.Demographic[9999].A_Votes, QStringList{"r1"});
}

} // namespace
