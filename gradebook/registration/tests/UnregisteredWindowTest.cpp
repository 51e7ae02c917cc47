// The unregistered IDs window: its two lists, marking by hand and by search, the deletion of
// the marked remotes' votes, the search dialog's checks and filter, and both exports.
#include "gradebook/registration/tests/RegistrationTestSupport.h"
#include "gradebook/registration/winAdvancedFind.h"
#include "gradebook/registration/winUnregistered.h"

#include "common/ui/winProgress.h"

#include "framework/io/IoFault.h"

using namespace fw::ui;
using gradebook::winAdvancedFind;
using gradebook::winUnregistered;
using regtest::remote;

namespace {

// Exercises winUnregistered together with its search dialog and its exports, over a small course
// of two sessions. The window keeps its rows in step with rID and sID, and the marks are read by
// row, so the expected lists follow the row order. Marks set by click, button or search are what
// the deletion works on; it removes votes from the session files and then lists what is left. The
// fixture supplies the outside parts: a save dialog that answers from saveTo, callbacks in place
// of the search and the pause, and the abort flag.
class UnregisteredWindowTest : public regtest::RegistrationTest
{
protected:
    UnregisteredWindowTest()
    {
        roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")},
                        {QStringLiteral("S2"), QStringLiteral("Bob Kay, Jr")},
                        {QStringLiteral("S3"), QStringLiteral("Cy")}};
        // winProgress gets the address of a flag inside this fixture's context, so the destructor
        // has to unbind it. Otherwise the next test would be left with a pointer to a destroyed
        // object.
        winProgress::bindAbortFlag(&context.abortProcess);
        // Stands in for the file dialog: it notes the extension, suggested name and title of each
        // request, then answers with saveTo.
        context.ui.saveFileDialog = [this](const QString &ext, const QString &, const QString &suggested, const QString &title,
                                           const QString &) -> std::optional<fw::FolderItem> {
            asked << ext + QLatin1Char('|') + suggested + QLatin1Char('|') + title;
            // An empty saveTo plays a user who cancels the dialog.
            if (saveTo.isEmpty())
                return std::nullopt;
            return fw::FolderItem(saveTo);
        };
    }
    ~UnregisteredWindowTest() override { winProgress::bindAbortFlag(nullptr); }

    // Remote 1 voted in two sessions, remotes 2 and 3 in one; S1 has remote 9.
    void course()
    {
        writeRemotes("\"#00000909\",\"S1\"\r\n");
        // Remote 9 votes as well but is registered to S1, so it must stay out of the list of
        // unregistered remotes.
        addVotes(QStringLiteral("04"), {remote(1), remote(2), remote(9)});
        addVotes(QStringLiteral("05"), {remote(1), remote(3)});
        sessions.loadSessions();
    }
    std::unique_ptr<winUnregistered> open()
    {
        auto w = Window::create<winUnregistered>(services);
        w->show();
        return w;
    }
    static QStringList column(ListBox &list, int c)
    {
        QStringList out;
        for (int r = 0; r < list.listCount(); ++r)
            out << list.cell(r, c);
        return out;
    }
    // One entry per row, in the order of rID: with three remotes, {false, true, false} means that
    // only the second is marked.
    static QList<bool> marks(winUnregistered &w)
    {
        QList<bool> out;
        for (int r = 0; r < w.lstRemotes->listCount(); ++r)
            out << w.marked(r);
        return out;
    }
    QStringList asked;
    QString saveTo;
};

TEST_F(UnregisteredWindowTest, ListsTheUnregisteredRemotesWithTheirPointsAndTheStudentsWithoutARemote)
{
    course();
    auto w = open();
    EXPECT_EQ(w->rID, (QStringList{remote(1), remote(2), remote(3)}));
    // Each remote has one point for each session it voted in: two for remote 1, one for the
    // others.
    EXPECT_EQ(column(*w->lstRemotes, 1), (QStringList{QStringLiteral("2.00"), QStringLiteral("1.00"), QStringLiteral("1.00")}));
    // The average divides by all sessions, not just those attended: 2 / 2 = 1.00 for remote 1 and
    // 1 / 2 = 0.50 for remotes 2 and 3.
    EXPECT_EQ(column(*w->lstRemotes, 2), (QStringList{QStringLiteral("1.00"), QStringLiteral("0.50"), QStringLiteral("0.50")}));
    EXPECT_EQ(w->sID, (QStringList{QStringLiteral("S2"), QStringLiteral("S3")}));
    // "Bob Kay, Jr" splits into last name "Kay, Jr" and first name "Bob". A single word such as
    // "Cy" fills both columns.
    EXPECT_EQ(column(*w->lstStudents, 0), (QStringList{QStringLiteral("Kay, Jr"), QStringLiteral("Cy")}));
    EXPECT_EQ(column(*w->lstStudents, 1), (QStringList{QStringLiteral("Bob"), QStringLiteral("Cy")}));
    EXPECT_EQ(marks(*w), (QList<bool>{false, false, false}));

    w->TabPanel1->setValue(1);
    EXPECT_EQ(w->title(), QStringLiteral("View and Export Unregisterd Student(s)"));
    w->TabPanel1->setValue(0);
    EXPECT_EQ(w->title(), QStringLiteral("View and Select Unregistered Vottle(s) to be deleted"));
    // Changing tabs sets the title but must leave the remotes listed.
    EXPECT_EQ(w->rID.size(), 3);
}

TEST_F(UnregisteredWindowTest, WithoutSessionsTheRosterIsListed)
{
    // Neither votes nor registrations exist here, so each roster student counts as having no
    // remote.
    auto w = open();
    EXPECT_TRUE(w->rID.isEmpty());
    EXPECT_EQ(w->sID, (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
}

TEST_F(UnregisteredWindowTest, ClicksPastTheBoxToggleAndTheButtonsMarkAll)
{
    course();
    auto w = open();
    // The third argument decides: at 16 the click is not handled and marks nothing, at 17 it
    // toggles the row. The pair of calls fixes that border exactly.
    EXPECT_FALSE(w->lstRemotes_CellClick(1, 2, 16, 5));
    EXPECT_EQ(marks(*w), (QList<bool>{false, false, false}));
    EXPECT_TRUE(w->lstRemotes_CellClick(1, 2, 17, 5));
    EXPECT_EQ(marks(*w), (QList<bool>{false, true, false}));
    // A click that toggles a mark also selects its row.
    EXPECT_EQ(w->lstRemotes->listIndex(), 1);
    EXPECT_TRUE(w->lstRemotes_CellClick(1, 0, 40, 5));
    EXPECT_EQ(marks(*w), (QList<bool>{false, false, false}));
    w->cmdSelectAll->push();
    EXPECT_EQ(marks(*w), (QList<bool>{true, true, true}));
    w->cmdSelectNone->push();
    EXPECT_EQ(marks(*w), (QList<bool>{false, false, false}));
}

TEST_F(UnregisteredWindowTest, SearchMarksTheMatchesAndCancelKeepsTheMarksButNotTheTyping)
{
    course();
    auto w = open();
    struct Step {
        QString remote, minTotal;
        enum { Search, Cancel, CloseBox } end;
        QList<bool> marks;
    };
    // The steps share one window and run in order, each building on the typing and marks of the
    // one before. Step two types a minimum total of 2 and cancels, so the marks stay. Step three
    // types nothing and uses the close box, which searches with that 2 still in the field: only
    // remote 1, with 2.00 points, is marked, and the earlier mark on remote 2 goes.
    const Step steps[] = {
        {QStringLiteral("202"), QString(), Step::Search, {false, true, false}}, // zeros and check digits left off
        {QString(), QStringLiteral("2"), Step::Cancel, {false, true, false}},
        {QString(), QString(), Step::CloseBox, {true, false, false}}, // the cancelled typing stayed
        {QString(), QStringLiteral(""), Step::Search, {true, true, true}},
    };
    for (const Step &s : steps) {
        w->runSearch = [&](winAdvancedFind &d) {
            d.show();
            d.txtQuery[6]->setText(s.remote);
            // A null string leaves the field as the last step left it, while an empty one clears
            // it. The last step relies on this: with no condition left, all rows match.
            if (!s.minTotal.isNull())
                d.txtQuery[4]->setText(s.minTotal);
            if (s.end == Step::Search)
                d.cmdSearch->push();
            else if (s.end == Step::Cancel)
                d.cmdCancel->push();
            else
                d.close();
        };
        w->cmdAdvanced->push();
        EXPECT_EQ(marks(*w), s.marks);
        // The flag is static and outlives the dialog, so it must be back to false or the next
        // search would start from a stale value.
        EXPECT_FALSE(winAdvancedFind::blnAdvanceClose);
        EXPECT_EQ(w->winAdv, nullptr);
    }
}

TEST_F(UnregisteredWindowTest, SearchRefusesABadRemoteAndReversedRanges)
{
    ScriptedAnswers answers;
    // Four searches are tried below; the first three are refused and take one OK each.
    for (int i = 0; i < 3; ++i)
        answers.then(QStringLiteral("OK"));
    auto query = std::make_shared<fw::Dictionary>();
    auto d = Window::create<winAdvancedFind>(query);
    d->show();
    // The blanks around the ID are trimmed before the check, as the quoted '123456' in the message
    // shows.
    d->txtQuery[6]->setText(QStringLiteral(" 123456 "));
    d->cmdSearch->push();
    // Twelve digits pass the remote check here, so the second search goes on to the ranges. Both
    // are wrong at that point, a start of 50 without an end typed and 9 to 1, and the average is
    // reported first.
    d->txtQuery[6]->setText(QStringLiteral("abcdefabcdef"));
    d->txtQuery[1]->setText(QStringLiteral("50"));
    d->txtQuery[4]->setText(QStringLiteral("9"));
    d->txtQuery[5]->setText(QStringLiteral("1"));
    d->cmdSearch->push();
    // "50" and "50.0" compare as equal numbers, which a range allows. Only the total, 9 to 1, is
    // still refused.
    d->txtQuery[2]->setText(QStringLiteral("50.0"));
    d->cmdSearch->push();
    d->txtQuery[5]->setText(QStringLiteral("9"));
    d->cmdSearch->push();
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_TRUE(answers.shown()[0].message.contains(QStringLiteral("'123456' is not a valid clicker id.")));
    EXPECT_EQ(answers.shown()[1].message, QStringLiteral("Start of points average range cannot be greater than end range"));
    EXPECT_EQ(answers.shown()[2].message, QStringLiteral("Start of points total range cannot be greater than end range"));
    // An accepted search hides the dialog but doesn't destroy it, so Clear can still be pushed
    // below and empties the shared query.
    EXPECT_FALSE(d->visible());
    EXPECT_EQ(query->value(QStringLiteral("minaverage")).toText(), QStringLiteral("50"));
    d->cmdClear->push();
    EXPECT_EQ(query->value(QStringLiteral("Remote")).toText(), QString());
}

TEST_F(UnregisteredWindowTest, SearchFieldsFilterTheirKeys)
{
    QStringList topics;
    auto d = Window::create<winAdvancedFind>(nullptr, [&topics](const QString &t) { topics << t; });
    // Field 0 already holds a decimal point, so a second one is swallowed there, while the empty
    // field 1 accepts its first.
    d->txtQuery[0]->setText(QStringLiteral("1.5"));
    const struct {
        int field;
        QString key;
        bool swallowed;
    } cases[] = {{0, QStringLiteral("7"), false}, {0, QStringLiteral("."), true}, {1, QStringLiteral("."), false},
                 {0, QStringLiteral("a"), true},  {6, QStringLiteral("a"), false}, {6, QStringLiteral("G"), true},
                 {7, QStringLiteral("."), true},  {7, QStringLiteral(" "), true},  {3, QString(QChar(8)), false},
                 {6, QString(QChar(9)), false},   {2, QString(QChar(200)), true}};
    for (const auto &c : cases)
        EXPECT_EQ(d->txtQuery_KeyDown(c.field, c.key), c.swallowed) << c.field << ' ' << c.key.toStdString();
    // The whole run of keys reports the topic just once.
    EXPECT_EQ(topics, QStringList{QStringLiteral("Unregistered_Search")});
    EXPECT_EQ(d->txtQuery[0]->limitText(), 5);
    EXPECT_EQ(d->txtQuery[7]->limitText(), 12);
}

TEST_F(UnregisteredWindowTest, DeleteLogsRemovesTheMarkedRemotesVotesEverywhere)
{
    course();
    ScriptedAnswers answers;
    // In order: OK for the message that nothing is marked, No to the first confirmation and Yes to
    // the second.
    answers.then(QStringLiteral("OK")).then(QStringLiteral("No")).then(QStringLiteral("Yes"));
    auto w = open();
    w->cmdDeleteLogs->push();
    EXPECT_EQ(answers.shown()[0].message, QStringLiteral("No remote ID(s) selected"));
    w->setMarked(0, true);
    w->setMarked(2, true);
    w->cmdDeleteLogs->push();
    // Declining keeps the marks, so the next push works on the same two remotes.
    EXPECT_EQ(marks(*w), (QList<bool>{true, false, true}));
    QStringList tasks;
    // Runs once for each remote while the deletion is under way. That is the only time to see that
    // Exit is disabled and that the window refuses to close.
    w->pause = [&](int) {
        tasks << w->deleting()->lblTask->text();
        EXPECT_FALSE(w->cmdExit->enabled());
        EXPECT_FALSE(w->close());
    };
    w->cmdDeleteLogs->push();
    EXPECT_EQ(tasks, (QStringList{QStringLiteral("Deleting ") + remote(1), QStringLiteral("Deleting ") + remote(3)}));
    EXPECT_EQ(w->rID, QStringList{remote(2)});
    // The remote left keeps its points; the session that lost all its votes leaves the average.
    EXPECT_EQ(column(*w->lstRemotes, 1), QStringList{QStringLiteral("1.00")});
    // Session "05" held only remotes 1 and 3, so one session is left and remote 2 goes from 1 / 2
    // = 0.50 to 1 / 1 = 1.00.
    EXPECT_EQ(column(*w->lstRemotes, 2), QStringList{QStringLiteral("1.00")});
    EXPECT_EQ(sessions.sessionCount(false), 1);
    EXPECT_EQ(marks(*w), QList<bool>{false});
    EXPECT_TRUE(w->cmdExit->enabled());
    // The sessions are redrawn once for the whole deletion, not once for each remote.
    EXPECT_EQ(fills, 1);
    // From the files: a fresh load no longer sees the two remotes.
    sessions.forceReload();
    EXPECT_FALSE(sessions.participants.contains(remote(1)));
    EXPECT_FALSE(sessions.participants.contains(remote(3)));
    EXPECT_EQ(answers.shown().size(), 3u);
}

TEST_F(UnregisteredWindowTest, ACancelledDeletionSaysHowFarItGot)
{
    course();
    ScriptedAnswers answers;
    answers.then(QStringLiteral("Yes")).then(QStringLiteral("OK"));
    auto w = open();
    w->cmdSelectAll->push();
    // The flag is raised during the first remote's pause. That remote is still finished and the
    // loop stops before the next, which gives 1 of 3.
    w->pause = [this](int) { context.abortProcess = true; };
    w->cmdDeleteLogs->push();
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].explanation, QStringLiteral("The votes of 1 of the 3 selected remote(s) were deleted."));
    EXPECT_EQ(w->rID, (QStringList{remote(2), remote(3)}));
}

TEST_F(UnregisteredWindowTest, ExportsWriteTheListsAndSayWhenTheyCannot)
{
    course();
    auto w = open();
    const QString file = dir.path() + QStringLiteral("/out.csv");
    saveTo = file;
    // Reads the file afresh on each call. A file that can't be read gives empty bytes, which then
    // fail the comparison.
    const auto bytes = [&file] {
        auto r = fw::readBytes(fw::FolderItem(file));
        return r ? r.value() : QByteArray();
    };
    w->cmdExport[0]->push();
    // The comma in "Kay, Jr" forces quotes in the comma form. The tab form below writes the same
    // name without them.
    EXPECT_EQ(bytes(), QByteArray("Student ID,Last Name,First Name\r\nS2,\"Kay, Jr\",Bob\r\nS3,Cy,Cy\r\n"));
    w->cmdExport[1]->push();
    EXPECT_EQ(bytes(), QByteArray("Student ID\tLast Name\tFirst Name\r\nS2\tKay, Jr\tBob\r\nS3\tCy\tCy\r\n"));
    w->cmdExportRemotes->push();
    EXPECT_EQ(bytes(), QByteArray("Unregistered Vottle remotes:\r\n#00000101\r\n#00000202\r\n#00000303\r\n"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("csv|Unregistered Student List.csv|Save file location:"),
                                  QStringLiteral("txt|Unregistered Student List.txt|Save file location:"),
                                  QStringLiteral("csv|Unregistered_remotes.csv|Save file location:")}));
    EXPECT_EQ(messages.size(), 3);
    EXPECT_EQ(messages.last(), QStringLiteral("Exported Sucessfully '") + file + QStringLiteral("'"));

    // Emptied so that the checks below see only messages from the exports that follow.
    messages.clear();
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    {
        // The fault lasts for this block only and hits the write to the chosen file.
        fw::ScopedIoFault fault(fw::FolderItem(file), fw::IoFault::Write);
        w->cmdExport[0]->push();
    }
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, QStringLiteral("Permission Denied."));
    EXPECT_TRUE(messages.isEmpty());
    // The failed export must leave the earlier file whole: it still holds the remotes list, not a
    // part of the student list.
    EXPECT_EQ(bytes(), QByteArray("Unregistered Vottle remotes:\r\n#00000101\r\n#00000202\r\n#00000303\r\n"));
    // With no path chosen the export ends quietly, with neither a success message nor an error.
    saveTo.clear();
    w->cmdExportRemotes->push();
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
