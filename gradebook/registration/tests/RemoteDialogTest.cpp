// The remote details dialog: its popup of roster students, the Save checks, the second-remote
// question, Remove, and what each way of closing applies.
#include "gradebook/registration/tests/RegistrationTestSupport.h"
#include "gradebook/registration/frmRemote.h"

using namespace fw::ui;
using gradebook::frmRemote;
using regtest::remote;

namespace {

// Drives frmRemote through its own controls and checks what each way of closing leaves behind: the
// registration file, the participants of the loaded sessions, the count in fills and the messages
// shown. The usual path is to open a window on a remote's tag, choose a student by row tag, push a
// button and read that state. Votes have to be added and loaded before the push that is meant to
// move or delete them. Scripted answers are queued before the push too, since the dialog asks its
// questions while the push is still running.
class RemoteDialogTest : public regtest::RegistrationTest
{
protected:
    RemoteDialogTest()
    {
        // Cy has a single word for a name, which covers the case without a space: the popup shows
        // that word as both last and first name.
        roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")},
                        {QStringLiteral("S2"), QStringLiteral("Bob Kay")},
                        {QStringLiteral("S3"), QStringLiteral("Cy")}};
    }
    std::unique_ptr<frmRemote> open(const QString &tag) { return Window::create<frmRemote>(services, tag); }
    // Matches on the row tag, not on the visible text, so tests don't depend on how names are laid
    // out. A student who isn't listed leaves the selection as it was.
    void choose(frmRemote &w, const QString &student)
    {
        for (int i = 0; i < w.cmbPop->listCount(); ++i) {
            if (w.cmbPop->rowTag(i) == student)
                w.cmbPop->setListIndex(i);
        }
    }
};

TEST_F(RemoteDialogTest, PopupListsTheRosterSortedAndKeepsTheRemoteNormalised)
{
    roster.names.insert(QStringLiteral("A,9"), QStringLiteral("Dee"));
    struct Case {
        QString tag, shown, original;
    };
    // The label keeps the digits as given, while originalRemote is padded to eight: "#ABCD" shows
    // "ABCD" and is kept as "#0000ABCD". A lone "#" leaves both empty, and twelve digits are
    // neither padded nor changed in case.
    const Case cases[] = {
        {QStringLiteral("#ABCD"), QStringLiteral("ABCD"), QStringLiteral("#0000ABCD")},
        {QStringLiteral("#"), QString(), QString()},
        {QStringLiteral("#abcdefabcdef"), QStringLiteral("abcdefabcdef"), QStringLiteral("#abcdefabcdef")},
    };
    for (const Case &c : cases) {
        auto w = open(c.tag);
        EXPECT_EQ(w->lblDaviderId->text(), c.shown) << c.tag.toStdString();
        EXPECT_EQ(w->originalRemote, c.original) << c.tag.toStdString();
        // No roster ID equals the remote in these cases, so nothing may be preselected.
        EXPECT_EQ(w->cmbPop->listIndex(), -1);
        EXPECT_TRUE(w->originalStudent.isEmpty());
    }
    auto w = open(QStringLiteral("#00000101"));
    QStringList rows, tags;
    for (int i = 0; i < w->cmbPop->listCount(); ++i) {
        rows << w->cmbPop->list(i);
        tags << w->cmbPop->rowTag(i);
    }
    // Rows sort by their text, last name first. The order of the student IDs would have given Dee,
    // Lee, Kay, Cy instead.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Cy, Cy, S3"), QStringLiteral("Dee, Dee, A,9"),
                                 QStringLiteral("Kay, Bob, S2"), QStringLiteral("Lee, Ann, S1")}));
    // The row shows the whole ID "A,9", but its tag is only "9", the part after the last comma.
    EXPECT_EQ(tags, (QStringList{QStringLiteral("S3"), QStringLiteral("9"), QStringLiteral("S2"), QStringLiteral("S1")}));
}

TEST_F(RemoteDialogTest, SaveChecksTheStudentAndTheRemoteBeforeClosing)
{
    ScriptedAnswers answers;
    // One OK for each refused Save: the first push has no student, the second has one and so gets
    // as far as the remote check.
    answers.then(QStringLiteral("OK")).then(QStringLiteral("OK"));
    auto w = open(QStringLiteral("#12345678"));
    w->show();
    w->cmdSave->push();
    choose(*w, QStringLiteral("S1"));
    w->cmdSave->push();
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(regtest::shownText(answers.shown()[0]),
              QStringLiteral("Scorva|Invalid StudentID.|Please select a student form the drop down and then try again."));
    EXPECT_TRUE(answers.shown()[1].message.contains(QStringLiteral("'#12345678' is not a valid Remote ID")));
    // A refusal must leave the window open for another try, with no result set and no redraw.
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(w->result, 0);
    EXPECT_EQ(fills, 0);
}

TEST_F(RemoteDialogTest, SaveRegistersTheRemoteEvenForALastNameWithAComma)
{
    roster.names.insert(QStringLiteral("S4"), QStringLiteral("Eve Smith, Jr"));
    // The remote needs a loaded vote, or the check that S4 takes its place among the participants
    // would have nothing to replace.
    addVotes(QStringLiteral("04"), {remote(1)});
    sessions.loadSessions();
    ScriptedAnswers answers;
    auto w = open(remote(1));
    w->show();
    choose(*w, QStringLiteral("S4"));
    w->cmdSave->push();
    EXPECT_TRUE(w->isClosed());
    // A first remote for a student is saved without any question.
    EXPECT_EQ(answers.shown().size(), 0u);
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S4\"\r\n"));
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(sessions.participants.contains(remote(1)));
    EXPECT_TRUE(sessions.participants.contains(QStringLiteral("S4")));
}

TEST_F(RemoteDialogTest, ASecondRemoteIsAddedOnlyAfterOK)
{
    writeRemotes("\"#00000202\",\"S1\"\r\n");
    // Cancel has to come first: it leaves the file as written above, so the OK round starts from
    // one registration. The other way round, the Cancel round would find two.
    for (const bool ok : {false, true}) {
        ScriptedAnswers answers;
        answers.then(ok ? QStringLiteral("OK") : QStringLiteral("Cancel"));
        auto w = open(remote(1));
        w->show();
        choose(*w, QStringLiteral("S1"));
        w->cmdSave->push();
        EXPECT_TRUE(w->isClosed());
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.shown()[0].message.contains(QStringLiteral("S1 is already registered with remote #00000202")));
        EXPECT_EQ(remotesBytes(), ok ? QByteArray("\"#00000202\",\"S1\"\r\n\"#00000101\",\"S1\"\r\n")
                                     : QByteArray("\"#00000202\",\"S1\"\r\n"));
        // fills isn't reset between the rounds, so 1 after the second round also confirms that
        // Cancel added nothing.
        EXPECT_EQ(fills, ok ? 1 : 0);
    }
}

TEST_F(RemoteDialogTest, RemoveDeletesTheVotesOnlyAfterYes)
{
    // Remote 2 is there to show that only the window's own remote loses its votes.
    addVotes(QStringLiteral("04"), {remote(1), remote(2)});
    sessions.loadSessions();
    ScriptedAnswers answers;
    answers.then(QStringLiteral("No")).then(QStringLiteral("Yes"));
    auto w = open(remote(1));
    w->show();
    w->cmdRemove->push();
    // No keeps the window open, which is why the second push can use the same one.
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(answers.shown()[0].message, QStringLiteral("Confirm Delete."));
    w->cmdRemove->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_TRUE(w->clickedRemoveRemote());
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(sessions.participants.contains(remote(1)));
    EXPECT_TRUE(sessions.participants.contains(remote(2)));
    // Remove deals with votes only, so no registration file comes into being.
    EXPECT_FALSE(remotesFile().exists());
}

TEST_F(RemoteDialogTest, CancelAndAnyOtherCloseApplyNothing)
{
    addVotes(QStringLiteral("04"), {remote(1)});
    sessions.loadSessions();
    auto a = open(remote(1));
    a->show();
    // A student is chosen in both windows so that there is something that could wrongly be
    // applied.
    choose(*a, QStringLiteral("S1"));
    a->cmdCancel->push();
    auto b = open(remote(1));
    b->show();
    choose(*b, QStringLiteral("S1"));
    b->close();
    EXPECT_TRUE(a->isClosed());
    EXPECT_TRUE(b->isClosed());
    EXPECT_EQ(fills, 0);
    EXPECT_FALSE(remotesFile().exists());
}

TEST_F(RemoteDialogTest, KeepingThePreselectedStudentWritesNothingButRedraws)
{
    // A roster entry whose ID is the remote's own tag makes the window open with that row
    // selected. Save then finds the choice equal to originalStudent and writes no file, yet still
    // counts one fill.
    roster.names.insert(QStringLiteral("#00000101"), QStringLiteral("Odd Row"));
    auto w = open(QStringLiteral("#00000101"));
    w->show();
    EXPECT_EQ(w->originalStudent, QStringLiteral("#00000101"));
    w->cmdSave->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(remotesFile().exists());
}

TEST_F(RemoteDialogTest, RemoteFieldTakesHexDigitsAndEditingKeysOnly)
{
    auto w = open(remote(1));
    const struct {
        QString key;
        // True means the key is kept from the field. The control characters 8, 28 and 127 pass
        // although they aren't hex digits.
        bool swallowed;
    } cases[] = {{QStringLiteral("G"), true}, {QStringLiteral("-"), true}, {QStringLiteral("a"), false},
                 {QStringLiteral("9"), false}, {QString(QChar(8)), false}, {QString(QChar(127)), false},
                 {QString(QChar(28)), false}};
    for (const auto &c : cases)
        EXPECT_EQ(w->txtDavider_KeyDown(c.key), c.swallowed) << c.key.toStdString();
}

} // namespace
