// The student details dialog: the list of a student's remotes, Add through the prompt with
// its checks, Remove, and Save's summary, confirmation and write.
#include "gradebook/registration/tests/RegistrationTestSupport.h"
#include "gradebook/registration/frmStudent.h"

using namespace fw::ui;
using gradebook::frmStudent;
using gradebook::winDaviderAlert;
using regtest::remote;

namespace {

// Follows a student's remotes from the file into the list, through Add and Remove, and back to the
// file on Save. Edits live only in the window's list until Save is confirmed, so the tests compare
// rows() for the edit and remotesBytes() and fills for what was applied. The ID prompt never waits
// for a user: open() installs a callback that types the text held in the fixture and closes the
// prompt. Registrations must be written before open(), and answers queued before the push that
// asks for them.
class StudentDialogTest : public regtest::RegistrationTest
{
protected:
    StudentDialogTest()
    {
        roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")}, {QStringLiteral("S2"), QStringLiteral("Bob Kay")}};
    }
    std::unique_ptr<frmStudent> open(const QString &student)
    {
        auto w = Window::create<frmStudent>(services, student);
        // The callback reads typed and promptByBox when the prompt runs, not when it is installed,
        // so a test can change both after opening. It holds the fixture's this pointer, so the
        // window must not outlive the fixture.
        w->runPrompt = [this](winDaviderAlert &prompt) {
            prompt.txtDaviderId->setText(typed);
            if (promptByBox)
                prompt.close();
            else
                prompt.cmdOk->push();
        };
        w->show();
        return w;
    }
    void add(frmStudent &w, const QString &text)
    {
        // Must be set before the push, because the prompt opens and closes inside it.
        typed = text;
        w.cmdAdd->push();
    }
    static QStringList rows(frmStudent &w)
    {
        QStringList r;
        for (int i = 0; i < w.lstDaviders->listCount(); ++i)
            r << w.lstDaviders->list(i);
        return r;
    }
    QString typed;
    // When true, the prompt is closed without its OK button although the text has been typed, to
    // show that the typing is dropped.
    bool promptByBox = false;
};

TEST_F(StudentDialogTest, ListShowsEachRemoteInDisplayFormSortedByTheStoredText)
{
    writeRemotes("\"123456789\",\"S1\"\r\n\"ABCD\",\"S1\"\r\n\"#1A2B3C4D\",\"S1\"\r\n\"1a2b3c4e\",\"S1\"\r\n"
                 "\"#webanswer001\",\"S1\"\r\n");
    auto w = open(QStringLiteral("S1"));
    EXPECT_EQ(w->lblStudentName->text(), QStringLiteral("Lee, Ann"));
    // The table keeps handheld IDs normalised, so their stored text sorts by its "#" form.
    QStringList expected;
    for (const QString &r : table.remotesForStudent(QStringLiteral("S1")))
        expected << r;
    // Sorting comes before the conversion to display form, since that form drops the "#" and could
    // put the rows in another order.
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) { return fw::compare(a, b) < 0; });
    for (QString &e : expected)
        e = frmStudent::displayForm(e);
    EXPECT_EQ(rows(*w), expected);
    EXPECT_TRUE(rows(*w).contains(QStringLiteral("webanswer001")));

    // Short IDs are padded to eight digits and "123456789" is cut to its last eight. Letter case
    // is kept, and "#webanswer001" loses only its "#".
    const struct {
        const char *stored, *shown;
    } forms[] = {{"#1A2B3C4D", "1A2B3C4D"}, {"ABCD", "0000ABCD"}, {"123456789", "23456789"},
                 {"1a2b3c4d", "1a2b3c4d"}, {"#webanswer001", "webanswer001"}};
    for (const auto &f : forms)
        EXPECT_EQ(frmStudent::displayForm(QString::fromLatin1(f.stored)), QString::fromLatin1(f.shown)) << f.stored;
}

TEST_F(StudentDialogTest, AddSettlesTheIdOrSaysWhyNot)
{
    ScriptedAnswers answers;
    // Five IDs are added below: two are accepted in silence and three are refused, each refusal
    // taking one OK.
    for (int i = 0; i < 3; ++i)
        answers.then(QStringLiteral("OK"));
    auto w = open(QStringLiteral("S1"));
    // Lower case and a leading "ID" both settle to "#1482CB5D". In this ID the last byte is the
    // XOR of the first three, 14 ^ 82 ^ CB = 5D, so the same digits ending in 5E are refused.
    // Seven digits are refused as well, and twelve get a message of their own.
    add(*w, QStringLiteral("1482cb5d"));
    add(*w, QStringLiteral("ID1482CB5D"));
    add(*w, QStringLiteral("1482CB5"));
    add(*w, QStringLiteral("abcdefabcdef"));
    add(*w, QStringLiteral("1482CB5E"));
    // The same ID added twice is listed twice. Added rows carry the "#", unlike rows loaded from
    // the table.
    EXPECT_EQ(rows(*w), (QStringList{QStringLiteral("#1482CB5D"), QStringLiteral("#1482CB5D")}));
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].explanation, QStringLiteral("'1482CB5' is not a valid clicker ID."));
    EXPECT_EQ(answers.shown()[1].explanation, QStringLiteral("Please enter a valid Vottle remote ID."));
    EXPECT_EQ(answers.shown()[2].explanation, QStringLiteral("'1482CB5E' is not a valid clicker ID."));
    EXPECT_TRUE(w->detailsModified());
}

TEST_F(StudentDialogTest, APromptClosedByItsCloseBoxAddsNothing)
{
    ScriptedAnswers answers;
    auto w = open(QStringLiteral("S1"));
    promptByBox = true;
    add(*w, QStringLiteral("1482CB5D"));
    EXPECT_TRUE(rows(*w).isEmpty());
    EXPECT_FALSE(w->detailsModified());
    EXPECT_EQ(answers.shown().size(), 0u);
}

TEST_F(StudentDialogTest, SaveWithoutChangesSaysSoAndStaysOpen)
{
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    auto w = open(QStringLiteral("S1"));
    w->cmdSave->push();
    // Differs from a remote removed and added back, where the list was edited but comes out the
    // same: that Save closes the window.
    EXPECT_FALSE(w->isClosed());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].explanation, QStringLiteral("No changes were made"));
}

TEST_F(StudentDialogTest, ReplacingTheOnlyRemoteAsksAndWrites)
{
    writeRemotes("\"#00000101\",\"S1\"\r\n");
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK")); // remove? (OK removes)
    QString summary;
    // The second question is Save's summary. Its text is copied while the dialog is up, then OK is
    // pressed to let the save go on.
    answers.then([&summary](ModalRun &run) {
        summary = run.message;
        run.press(QStringLiteral("OK"));
    });
    auto w = open(QStringLiteral("S1"));
    w->lstDaviders->setListIndex(0);
    w->cmdRemove->push();
    // Types the ID without its "#", as "00000202".
    add(*w, remote(2).mid(1));
    w->cmdSave->push();
    // The remote to assign is named with its "#" and the one to unregister in display form,
    // because each is taken as it stands in the list.
    EXPECT_TRUE(summary.contains(QStringLiteral("    assign #00000202\n        and\n    unregister 00000101")));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000202\",\"S1\"\r\n"));
    EXPECT_EQ(fills, 1);
}

TEST_F(StudentDialogTest, ARemoteRemovedAndAddedBackStaysRegistered)
{
    writeRemotes("\"#00000101\",\"S1\"\r\n\"#00000202\",\"S1\"\r\n");
    const QByteArray before = remotesBytes();
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    auto w = open(QStringLiteral("S1"));
    // Row 0 is 00000101, the lower of the two in the sort by stored text.
    w->lstDaviders->setListIndex(0);
    w->cmdRemove->push();
    add(*w, QStringLiteral("00000101"));
    // The remote added back goes to the end and the list isn't sorted again, so the "#" form comes
    // second.
    EXPECT_EQ(rows(*w), (QStringList{QStringLiteral("00000202"), QStringLiteral("#00000101")}));
    w->cmdSave->push();
    // Nothing to assign or unregister: the window closes without a summary or a write.
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(remotesBytes(), before);
}

TEST_F(StudentDialogTest, ReassigningAnotherStudentsRemoteMovesIt)
{
    writeRemotes("\"#00000101\",\"S2\"\r\n");
    ScriptedAnswers answers;
    QString question;
    // Asked during Add, before anything is saved. The OK queued after it answers the summary at
    // Save.
    answers.then([&question](ModalRun &run) {
        question = run.message;
        run.press(QStringLiteral("OK"));
    });
    answers.then(QStringLiteral("OK"));
    auto w = open(QStringLiteral("S1"));
    add(*w, QStringLiteral("00000101"));
    EXPECT_TRUE(question.contains(QStringLiteral("#00000101 is already assigned to S2")));
    EXPECT_TRUE(question.contains(QStringLiteral("Reassign this clicker (and all associated scores) to S1?")));
    w->cmdSave->push();
    // One line, not two: the registration moves from S2 to S1 rather than being added beside the
    // old one.
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S1\"\r\n"));
}

TEST_F(StudentDialogTest, DecliningTheSummaryKeepsTheTableAndTheEditedList)
{
    writeRemotes("\"#00000101\",\"S1\"\r\n");
    const QByteArray before = remotesBytes();
    ScriptedAnswers answers;
    answers.then(QStringLiteral("Cancel"));
    auto w = open(QStringLiteral("S1"));
    add(*w, remote(2));
    w->cmdSave->push();
    EXPECT_FALSE(w->isClosed());
    // The old remote and the added one are both still listed, so the teacher can go on editing
    // after Cancel.
    EXPECT_EQ(rows(*w).size(), 2);
    EXPECT_EQ(remotesBytes(), before);
    EXPECT_EQ(fills, 0);
}

TEST_F(StudentDialogTest, RemoveNeedsASelectedRowAndWorksThoughItsButtonIsDisabled)
{
    writeRemotes("\"#00000101\",\"S1\"\r\n");
    ScriptedAnswers answers;
    // The first OK closes the message that nothing is selected, the second confirms the removal.
    answers.then(QStringLiteral("OK")).then(QStringLiteral("OK"));
    auto w = open(QStringLiteral("S1"));
    EXPECT_FALSE(w->clkRemove->enabled());
    w->cmdRemove->push();
    EXPECT_EQ(answers.shown()[0].message, QStringLiteral("Vottle remote id not selected"));
    w->lstDaviders->setListIndex(0);
    w->cmdRemove->push();
    EXPECT_TRUE(rows(*w).isEmpty());
    // Removing a row also clears the selection, so another Remove needs a new choice.
    EXPECT_EQ(w->lstDaviders->listIndex(), -1);
}

} // namespace
