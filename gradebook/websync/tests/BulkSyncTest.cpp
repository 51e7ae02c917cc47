// The bulk web registration sync: its batches, its run against a loopback HTTPS service with
// the manual match window answered, its counts and endings, and Cancel's restore.
#include "gradebook/websync/tests/WebSyncTestSupport.h"
#include "gradebook/websync/BulkSync.h"
#include "gradebook/websync/winConfirm.h"
#include "gradebook/websync/winNewWebSync.h"

using namespace fw::ui;
using gradebook::winConfirm;
using gradebook::winNewWebSync;
using namespace websynctest;

namespace {

// Of the 28 entries, "S1" and the blank one are no remotes and are skipped; the other 26 fill
// batches of 10, 10 and 6.
TEST(BulkBatchesTest, TenToABatchInParticipantOrder)
{
    QStringList participants{QStringLiteral("S1"), QStringLiteral("  ")};
    // The numbers are written in hex without padding, so 1 gives "#1" and 25 gives "#19".
    // createGroups drops the "#" and pads to eight digits, which makes the 21st remote 00000015,
    // the first of the third batch. The 12-character ID is only trimmed and put in upper case.
    for (int i = 1; i <= 25; ++i)
        participants << QStringLiteral("#%1").arg(i, 0, 16);
    participants << QStringLiteral(" #abcdefabcdef ");
    const QStringList batches = gradebook::BulkSync::createGroups(participants);
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches.at(0).split(QLatin1Char(',')).size(), 10);
    EXPECT_TRUE(batches.at(0).startsWith(QStringLiteral("00000001,00000002,")));
    EXPECT_EQ(batches.at(2), QStringLiteral("00000015,00000016,00000017,00000018,00000019,ABCDEFABCDEF"));
    EXPECT_TRUE(gradebook::BulkSync::createGroups({QStringLiteral("S1")}).isEmpty());
    // 6.3 is the lowest version with bulk. 7.0 has it although its minor number is below 3, so the
    // minor number counts only within major version 6.
    const struct {
        int major, minor;
        bool bulk;
    } versions[] = {{7, 0, true}, {6, 3, true}, {6, 2, false}, {5, 9, false}, {10, 1, true}};
    for (const auto &v : versions)
        EXPECT_EQ(gradebook::BulkSync::versionHasBulk(v.major, v.minor), v.bulk) << v.major << '.' << v.minor;
}

class BulkSyncTest : public WebSyncTest
{
protected:
    // Three remotes fit in one batch, so each run here asks for a single address, the one in
    // batch.
    BulkSyncTest()
    {
        addVotes(QStringLiteral("04"), {remote(1), remote(2), remote(3)});
        sessions.loadSessions();
    }
    // Pushes Start and returns once the worker has ended or is suspended. The second case is
    // needed because Cancel Sync in the match window leaves the worker suspended, and a wait for
    // its end alone would run out. The callback is copied into runConfirm because the window
    // outlives this call's parameter.
    std::unique_ptr<winNewWebSync> run(std::function<void(winConfirm &)> confirm = {})
    {
        auto w = Window::create<winNewWebSync>(web);
        w->show();
        if (confirm)
            w->runConfirm = [this, confirm](winConfirm &c) {
                ++confirms;
                confirm(c);
            };
        w->cmdStart->push();
        EXPECT_TRUE(waitFor([&] { return !w->Thread1.isRunning() || w->Thread1.state() == fw::Thread::State::Suspended; }));
        return w;
    }
    // The last row with the prefix wins; with no such row the selection stays as it was.
    static void select(ListBox &list, const QString &startsWith)
    {
        for (int r = 0; r < list.listCount(); ++r) {
            if (list.list(r).startsWith(startsWith))
                list.setListIndex(r);
        }
    }
    const QString batch = QStringLiteral("/getRegisteredBulk.aspx?c=00000101,00000202,00000303");
    int confirms = 0;
};

TEST_F(BulkSyncTest, RegistersIdMatchesAndTheTeachersMatchesThenSavesOnDone)
{
    // Records are parted by "|" and fields by commas. "s3" and "#S2" still match S3 and S2 by
    // student ID, the empty and the short record are passed over, and the page after the last "|"
    // is no record. Ann Zed shares only a first name with Ann Lee (S1), which is enough here to
    // ask the teacher, though not in the one-by-one sync.
    answer(batch, "0,00000101,Cy,Moss,s3|0,00000202,Ann,Zed,Q9||short,record\r\n|0,00000303,No,Body,#S2|<!DOCTYPE html>");
    QStringList rosterRows;
    auto w = run([&](winConfirm &c) {
        for (int r = 0; r < c.lstRoster->listCount(); ++r)
            rosterRows << c.lstRoster->list(r);
        c.lstWebReg->setListIndex(0);
        select(*c.lstRoster, QStringLiteral("Lee"));
        c.BevelButton1->push();
    });
    EXPECT_EQ(requested(), QStringList{batch});
    EXPECT_EQ(rosterRows, QStringList{QStringLiteral("Lee, Ann (S1)")});
    EXPECT_EQ(table.studentForRemote(remote(1)), QStringLiteral("S3"));
    EXPECT_EQ(table.studentForRemote(remote(2)), QStringLiteral("S1"));
    EXPECT_EQ(table.studentForRemote(remote(3)), QStringLiteral("S2"));
    // iStudentsSyncd holds only the two ID matches; the label below also counts the teacher's
    // match and shows 3.
    EXPECT_EQ(w->iStudentsSyncd, 2);
    EXPECT_EQ(w->lblDetail->text(), QStringLiteral("Web synchronization complete."));
    EXPECT_EQ(w->lblRecordsUpdated->text(), QStringLiteral("3"));
    EXPECT_TRUE(w->cmdDone->visible());
    EXPECT_EQ(w->cmdDone->left(), w->cmdExit->left());
    // The table is already changed in memory, but the file is written only by Done.
    EXPECT_FALSE(remotesFile().exists());
    w->cmdDone->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S3\"\r\n\"#00000202\",\"S1\"\r\n\"#00000303\",\"S2\"\r\n"));
    EXPECT_EQ(fills, 1);
}

// With no ID match iStudentsSyncd stays 0, so Done cannot depend on that count alone, or the
// teacher's match could not be saved.
TEST_F(BulkSyncTest, ARunMatchedWhollyByHandStillOffersDone)
{
    answer(batch, "0,00000202,Ann,Zed,Q9");
    auto w = run([&](winConfirm &c) {
        c.lstWebReg->setListIndex(0);
        c.lstRoster->setListIndex(0);
        c.BevelButton1->push();
    });
    EXPECT_EQ(w->iStudentsSyncd, 0);
    EXPECT_TRUE(w->cmdDone->visible());
    EXPECT_EQ(table.studentForRemote(remote(2)), QStringLiteral("S1"));
}

// The third record also has candidates but opens no window, so confirms stays at 2. With nothing
// registered there is nothing to save, and Done stays hidden.
TEST_F(BulkSyncTest, IgnoreAndIgnoreAllAreCounted)
{
    answer(batch, "0,00000101,Ann,Moss,Q1|0,00000202,Ann,Zed,Q9|0,00000303,Bob,Lee,Q8");
    int turn = 0;
    auto w = run([&](winConfirm &c) {
        if (turn++ == 0)
            c.BevelButton2->push(); // Ignore: the record's scan ends
        else
            c.PushButton2->push(); // Ignore All
    });
    // Record 1: Ann (S1) ignored; record 2: Ann (S1) then Ignore All; record 3: Bob (S2) and
    // Lee (S1) counted without a window.
    EXPECT_EQ(confirms, 2);
    EXPECT_EQ(w->iStudentsIgnored, 3);
    EXPECT_EQ(w->lblDetail->text(), QStringLiteral("No matching students found in web registrations"));
    EXPECT_FALSE(w->cmdDone->visible());
}

TEST_F(BulkSyncTest, FailedBatchesAreSaid)
{
    answer(batch, "down", 503);
    auto w = run();
    EXPECT_EQ(w->lblDetail->text(), QStringLiteral("Web synchronization failed."));
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("Error: Recieved HTTPS status 503"));
    // One batch makes two requests because a failed one is tried once more.
    EXPECT_EQ(requested().size(), 2);
    web.versionMinor = 0;
    web.versionMajor = 6;
    // The earlier requests are cleared so that the empty list below proves the version check came
    // before any sending.
    server.clearRequests();
    auto old = run();
    EXPECT_EQ(old->lblStatus->text(), QStringLiteral("Error: This version (6.0) cannot download registrations in bulk; 6.3 or later can"));
    EXPECT_TRUE(requested().isEmpty());
    // At 6.3 the version check passes, which leaves the missing host as the only reason to fail.
    web.versionMinor = 3;
    web.registrationHost.clear();
    auto unset = run();
    EXPECT_EQ(unset->lblStatus->text(), QStringLiteral("Error: No registration host is set"));
    EXPECT_TRUE(requested().isEmpty());
}

TEST_F(BulkSyncTest, CancelSyncStopsTheWorkerAndCancelPutsTheTableBack)
{
    // This pair is in the table before the run starts, so Cancel must bring it back while it drops
    // what the run added.
    table.updateRemote(remote(9), QStringLiteral("S2"));
    answer(batch, "0,00000101,Cy,Moss,S3|0,00000202,Ann,Zed,Q9|0,00000303,No,Body,S2");
    bool stopped = false;
    auto w = run([&](winConfirm &c) {
        stopped = true;
        c.cmdCancel->push();
    });
    EXPECT_TRUE(stopped);
    // The worker stops at record 2: record 1 is registered by its ID, and record 3, which would
    // match S2, is never reached.
    EXPECT_EQ(w->Thread1.state(), fw::Thread::State::Suspended);
    EXPECT_EQ(table.studentForRemote(remote(1)), QStringLiteral("S3"));
    EXPECT_TRUE(table.studentForRemote(remote(3)).isEmpty());
    w->cmdExit->push();
    // Closing must also end the suspended worker, not leave it waiting.
    EXPECT_TRUE(waitFor([&] { return !w->Thread1.isRunning(); }));
    EXPECT_TRUE(w->isClosed());
    EXPECT_TRUE(table.studentForRemote(remote(1)).isEmpty());
    EXPECT_EQ(table.studentForRemote(remote(9)), QStringLiteral("S2"));
    EXPECT_FALSE(remotesBytes().contains("00000101"));
}

} // namespace
