/*
 * Checks the application's key filters and the warning about a question list's possible points. A
 * filter returns true to swallow a key and false to let it through to the field. The points tests
 * first use maxPointsOf on plain data, then FigureMaxPoints, which compares that total with the
 * course settings. Files and help windows are replaced by services that return or record test
 * data.
 */
#include "ShellTestSupport.h"

#include "common/base/Preferences.h"
#include "framework/ui/ModalHook.h"

#include <gtest/gtest.h>

// Letters with accents, digits, spaces, control characters and the empty string pass both filters,
// while the listed punctuation is swallowed. The underscore is the one row where they differ:
// HandleKeyPress lets it through.
TEST(KeyFilters, Table)
{
    ShellEnv env;
    struct Case { QString key; bool alnumSpace; bool handleKeyPress; };
    const Case cases[] = {
        {"a", false, false}, {"Z", false, false}, {"7", false, false}, {" ", false, false},
        {"é", false, false}, {QString(QChar(200)), false, false}, // "È" is a letter, not F1
        {"-", true, true},   {",", true, true},   {".", true, true},   {"\"", true, true},
        {"_", true, false},  {"'", true, true},   {"?", true, true},   {"{", true, true},
        {"]", true, true},   {"\\", true, true},  {"`", true, true},   {"~", true, true},
        {":", true, true},   {";", true, true},   {"|", true, true},   {"@", true, true},
        {QString(QChar(13)), false, false}, {QString(QChar(9)), false, false}, {QString(QChar(8)), false, false},
        {QString(QChar(28)), false, false}, {QString(QChar(127)), false, false}, {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(env.app->HandleKeyPressAlphaNumericAndSpace(c.key), c.alnumSpace) << c.key.toStdString();
        EXPECT_EQ(env.app->HandleKeyPress(c.key), c.handleKeyPress) << c.key.toStdString();
    }
}

// Both filters open the same topic and swallow the key, so F1 leaves no character in the field.
TEST(KeyFilters, HelpKeyOpensTheHelpTopicAndIsSwallowed)
{
    ShellEnv env;
    QStringList topics;
    env.app->services.showHelp = [&](const QString &t) { topics << t; };
    EXPECT_TRUE(env.app->HandleKeyPress(App::keyF1()));
    EXPECT_TRUE(env.app->HandleKeyPressAlphaNumericAndSpace(App::keyF1()));
    EXPECT_FALSE(env.app->HandleKeyPress(QString(QChar(200))));
    EXPECT_EQ(topics, (QStringList{"winCreateFolder", "winCreateFolder"}));
}

// A question adds its highest points to the total, and never less than 0. Multiple choice gives
// its points as texts, typed answers as numbers.
TEST(FigureMaxPoints, EachQuestionCountsItsBestAnswer)
{
    auto mc = [](QStringList points) { return QuestionPointsInfo{"multiple", points, {}}; };
    auto typed = [](std::vector<double> points) { return QuestionPointsInfo{"NUMERIC", {}, points}; };
    // The empty text and "x" are not numbers and add nothing, which leaves 3 as the best.
    EXPECT_EQ(App::maxPointsOf({mc({"1", "2", "", "x", "3"})}), 3);
    EXPECT_EQ(App::maxPointsOf({mc({"", "", "", "", ""})}), 0);
    // The best answer is -1, but the question counts 0 and so cannot lower the total.
    EXPECT_EQ(App::maxPointsOf({mc({"-2", "-1", "", "", ""})}), 0);
    EXPECT_EQ(App::maxPointsOf({typed({2.5, 4})}), 4);
    EXPECT_EQ(App::maxPointsOf({typed({})}), 0);
    // 3 from the first question and 4 from the second.
    EXPECT_EQ(App::maxPointsOf({mc({"1", "2", "", "x", "3"}), typed({2.5, 4})}), 7);
    EXPECT_EQ(App::maxPointsOf({}), 0);
}

// The warning needs both the "max" point rule and a total above PerformanceMaxPoints, here 10.
TEST(FigureMaxPoints, WarnsOnlyWhenTheListExceedsTheSessionCap)
{
    ShellEnv env;
    // The rule is written " max " with spaces and in lower case, and still has to be recognised.
    env.app->RootFolder = env.course("Physics", "\"SessionPoints\",\" max \"\r\n\"PerformanceMaxPoints\",10\r\n");
    std::vector<QuestionPointsInfo> list;
    // The loader ignores the file it is given and returns list, held by reference, so each case
    // only has to assign new questions.
    env.app->services.loadQuestionList = [&](const fw::FolderItem &) { return list; };
    const QString warning = "The maximum points possible in this question list are more than the maximum "
                            "points possible in this session.";

    struct Case { std::vector<double> points; bool warn; };
    // A total equal to the cap of 10 is allowed, 10.5 is too much, and a question without answers
    // totals 0.
    for (const Case &c : {Case{{10}, false}, Case{{10.5}, true}, Case{{}, false}}) {
        list = {QuestionPointsInfo{"NUMERIC", {}, c.points}};
        fw::ui::ScriptedAnswers answers;
        answers.then("OK");
        env.app->FigureMaxPoints(fw::FolderItem(env.dir.file("list.qlcsv")));
        EXPECT_EQ(answers.shown().size(), c.warn ? 1u : 0u);
        if (c.warn) {
            EXPECT_EQ(answers.shown()[0].message, warning);
        }
    }

    // Any other point rule: no message whatever the total.
    Preferences::PrefsSetValue("SessionPoints", "Sum");
    // 99 is far above the cap, so only the changed rule can keep the message away.
    list = {QuestionPointsInfo{"NUMERIC", {}, {99}}};
    fw::ui::ScriptedAnswers answers;
    env.app->FigureMaxPoints(fw::FolderItem(env.dir.file("list.qlcsv")));
    EXPECT_TRUE(answers.shown().empty());
}
