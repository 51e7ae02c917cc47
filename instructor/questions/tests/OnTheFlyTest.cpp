// The rules of questions typed during a class: type codes, the answer filters, the titles,
// the text the class reads and where the viewer opens.
#include "instructor/questions/OnTheFly.h"

#include <gtest/gtest.h>

namespace {

using namespace OnTheFly;

TEST(OnTheFly, TypeCodesTitlesAndPollKinds)
{
    EXPECT_EQ(kindOf("abc "), Kind::Alphanumeric);
    EXPECT_EQ(kindOf(" 123"), Kind::Numeric);
    for (const char *code : {"", "AE", "xyz"}) {
        EXPECT_EQ(kindOf(code), Kind::MultipleChoice);
        EXPECT_EQ(editorTitle(code), QStringLiteral("Question on the Fly Editor \u2013 Multiple Choice"));
    }
    EXPECT_EQ(editorTitle("123"), QStringLiteral("Question on the Fly Editor \u2013 Numeric"));
    EXPECT_EQ(editorTitle("abc"), QStringLiteral("Question on the Fly Editor \u2013 Alphanumeric"));
    EXPECT_EQ(pollKindOf("ABC")->focusedbutton, "Alpha");
    EXPECT_EQ(pollKindOf(" ae ")->voteType, "Multiple");
    EXPECT_EQ(pollKindOf("123")->voteType, "Numeric");
    EXPECT_FALSE(pollKindOf("Alpha"));
}

TEST(OnTheFly, AnswerKeysAndPastes)
{
    // Multiple choice: A to E in either case and Tab; anything else empties the field.
    for (const char *key : {"a", "C", "e", "\t"})
        EXPECT_EQ(answerKey("AE", key), AnswerKey::Take) << key;
    for (const char *key : {"f", "1", "\x08", "\x1c", "\x1d"})
        EXPECT_EQ(answerKey("AE", key), AnswerKey::RefuseAndEmpty) << int(key[0]);
    // Numeric: "1.5e-3", "2^10" and "1,2,3" type key by key; letters, "/", up, down, blank do not.
    for (const char *text : {"1.5e-3", "2^10", "1,2,3", "+7E"})
        for (const QChar c : QString::fromLatin1(text))
            EXPECT_EQ(answerKey("123", QString(c)), AnswerKey::Take) << text;
    for (const char *key : {"x", "/", "\x1e", "\x1f", " "})
        EXPECT_EQ(answerKey("123", key), AnswerKey::Refuse) << int(key[0]);
    for (const char *key : {"\x08", "\x7f", "\x1c", "\x1d", "\t"})
        EXPECT_FALSE(HandleNumericKeyPress(key));
    EXPECT_EQ(answerKey("ABC", "/"), AnswerKey::Take);
    // Pastes: only a numeric answer that grew by two or more characters is cleaned.
    EXPECT_EQ(cleanPastedAnswer("123", "12a,3b", 0), "12,3");
    EXPECT_EQ(cleanPastedAnswer("123", "x", 0), "x");
    EXPECT_EQ(cleanPastedAnswer("ABC", "12a,3b", 0), "12a,3b");
}

TEST(OnTheFly, TitlesAndDisplayText)
{
    EXPECT_EQ(titleFromQuestion("  ", "  What is 2+2?\rExplain."), QStringLiteral("What is 2+2?  Explain."));
    EXPECT_EQ(titleFromQuestion("", QString(50, 'q')), QString(40, 'q'));
    EXPECT_FALSE(titleFromQuestion("Mine", "Question"));
    EXPECT_FALSE(titleFromQuestion("", "   "));

    EXPECT_EQ(displayTitle("", "What is the capital of Australia, and why?", 0), "What is the capital of Au");
    EXPECT_EQ(displayTitle("", QString(25, ' ') + "late", 0), "Question 1");
    EXPECT_EQ(displayTitle("", QString(25, ' ') + "late", 2), "Question 3");
    EXPECT_EQ(displayTitle(" Kept ", "Question", 0), " Kept ");

    EXPECT_EQ(displayText("Which is larger?", {"3", "", "4", "", ""}), "Which is larger?\r\rA)  3\rC)  4");
    EXPECT_EQ(displayText("How many?", {}), "How many?\r");
    EXPECT_EQ(displayText("Q", {"", " ", "", "", ""}), "Q\r\rB)   ");
}

TEST(OnTheFly, ViewerPlacement)
{
    // First opening on a 1280 by 777 main screen.
    Placement p = placeViewer({}, 1280, 777, 600, 395);
    EXPECT_EQ(p.left, 320);
    EXPECT_EQ(p.top, 171);
    EXPECT_EQ(p.width, 600);
    EXPECT_FALSE(p.leftCorrected || p.topCorrected);
    // Stored edges off the screen are corrected (and so saved); the top edge too.
    struct Case
    {
        int left, top;
        int wantLeft, wantTop;
        bool leftCorrected, topCorrected;
    };
    for (const Case &c : {Case{1200, 100, 680, 100, true, false}, Case{-50, 100, 340, 100, true, false},
                          Case{100, 5000, 100, 382, false, true}, Case{100, -300, 100, 191, false, true}}) {
        p = placeViewer({c.left, c.top, 600, 395}, 1280, 777, 600, 395);
        EXPECT_EQ(p.left, c.wantLeft);
        EXPECT_EQ(p.top, c.wantTop);
        EXPECT_EQ(p.leftCorrected, c.leftCorrected);
        EXPECT_EQ(p.topCorrected, c.topCorrected);
    }
    // The stored size is applied before the edges are checked.
    p = placeViewer({1000, 0, 300, 200}, 1280, 777, 600, 395);
    EXPECT_EQ(p.left, 980);
    EXPECT_EQ(p.width, 300);
}

} // namespace
