#include "framework/testing/TempDir.h"
#include "framework/ui/FileDialog.h"
#include "framework/ui/ModalHook.h"

#include <gtest/gtest.h>

using namespace fw::ui;

TEST(OpenFileDialog, AnsweredThroughTheModalHook)
{
    fw::testing::TempDir dir;
    OpenFileDialog d;
    d.initialFolder = fw::FolderItem(dir.path());
    d.promptText = QStringLiteral("Pick one");
    d.suggestedFileName = QStringLiteral("QuestionList.csv");
    d.title = QStringLiteral("Open Question List File:");
    d.filter = {{QStringLiteral("Comma Seperated Values"), QStringLiteral("csv")}};
    EXPECT_EQ(d.filterText(), QStringLiteral("Comma Seperated Values (*.csv)"));

    ScriptedAnswers answers;
    answers.then(QStringLiteral("Open"), QStringLiteral("Week1.csv"))
        .then(ScriptedAnswers::Return, QStringLiteral("/elsewhere/list.csv"))
        .then(QStringLiteral("Cancel"), QStringLiteral("Week1.csv"))
        .then(ScriptedAnswers::Escape);
    EXPECT_EQ(d.showModal().path(), fw::FolderItem(dir.path()).child(QStringLiteral("Week1.csv")).path());
    EXPECT_EQ(d.showModal().path(), QStringLiteral("/elsewhere/list.csv"));
    EXPECT_TRUE(d.showModal().isNull());
    EXPECT_TRUE(d.showModal().isNull());
    EXPECT_TRUE(d.showModal().isNull()); // unanswered: closed without a choice
    ASSERT_EQ(answers.shown().size(), 5u);
    EXPECT_EQ(answers.shown()[0].kind, ModalRun::Kind::FileDialog);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("Open Question List File:"));
    EXPECT_EQ(answers.shown()[0].message, QStringLiteral("Pick one"));
    EXPECT_EQ(answers.shown()[0].explanation, QStringLiteral("QuestionList.csv"));
    EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Open", "Cancel"}));
}

TEST(SaveFileDialog, TakesTheSuggestedNameUnlessAnotherIsTypedAndCancelGivesNone)
{
    fw::testing::TempDir dir;
    SaveFileDialog d;
    d.initialFolder = fw::FolderItem(dir.path());
    d.suggestedFileName = QStringLiteral("UploadFile.csv");
    d.title = QStringLiteral("Save Export File:");
    d.filter = {{QStringLiteral("Comma Seperated Values"), QStringLiteral("csv")}};

    ScriptedAnswers answers;
    answers.then(QStringLiteral("Save"))
        .then(ScriptedAnswers::Return, QStringLiteral("Grades.csv"))
        .then(QStringLiteral("Cancel"), QStringLiteral("Grades.csv"))
        .then(ScriptedAnswers::Escape)
        .then(QStringLiteral("Open")); // not a button of this dialog
    const fw::FolderItem folder(dir.path());
    EXPECT_EQ(d.showModal().path(), folder.child(QStringLiteral("UploadFile.csv")).path());
    EXPECT_EQ(d.showModal().path(), folder.child(QStringLiteral("Grades.csv")).path());
    EXPECT_TRUE(d.showModal().isNull());
    EXPECT_TRUE(d.showModal().isNull());
    EXPECT_TRUE(d.showModal().isNull());
    EXPECT_TRUE(d.showModal().isNull()); // unanswered
    ASSERT_EQ(answers.shown().size(), 6u);
    EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Save", "Cancel"}));
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("Save Export File:"));
    EXPECT_EQ(answers.shown()[0].explanation, QStringLiteral("UploadFile.csv"));
}

TEST(SelectFolderDialog, AnsweredThroughTheModalHook)
{
    fw::testing::TempDir dir;
    SelectFolderDialog d;
    d.initialFolder = fw::FolderItem(dir.path());
    d.title = QStringLiteral("Select Folder");
    d.promptText = QStringLiteral("Select the previous class");
    ScriptedAnswers answers;
    answers.then(QStringLiteral("Choose"), QStringLiteral("Biology")).then(QStringLiteral("Cancel"), QStringLiteral("x"));
    EXPECT_EQ(d.showModal().path(), fw::FolderItem(dir.path()).child(QStringLiteral("Biology")).path());
    EXPECT_TRUE(d.showModal().isNull());
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("Select Folder"));
    EXPECT_EQ(answers.shown()[0].buttons, (QStringList{QStringLiteral("Choose"), QStringLiteral("Cancel")}));
}
