// The registration windows and "RemoteID.csv" as it stands on disk: a window opens on the table
// another program saved, and a registration that could not be written is neither shown nor lost
// (the window stays open with the teacher's choice).
#include "gradebook/registration/tests/RegistrationTestSupport.h"
#include "gradebook/registration/RegistrationWindows.h"
#include "gradebook/registration/frmRemote.h"
#include "gradebook/registration/frmStudent.h"

#include "framework/io/IoFault.h"

using namespace fw::ui;
using regtest::remote;

namespace {

class SharedRegistrationsTest : public regtest::RegistrationTest
{
protected:
    SharedRegistrationsTest()
    {
        roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")},
                        {QStringLiteral("S2"), QStringLiteral("Bob Kay")},
                        {QStringLiteral("S3"), QStringLiteral("Cy")}};
    }
    void loadCourse()
    {
        addVotes(QStringLiteral("04"), {remote(1), remote(2)});
        sessions.loadSessions();
    }
    void choose(gradebook::frmRemote &w, const QString &student)
    {
        for (int i = 0; i < w.cmbPop->listCount(); ++i) {
            if (w.cmbPop->rowTag(i) == student)
                w.cmbPop->setListIndex(i);
        }
    }
};

TEST_F(SharedRegistrationsTest, AWindowOpensOnTheTableAnotherProgramSaved)
{
    writeRemotes("\"#00000202\",\"S2\"\r\n");
    loadCourse();
    ASSERT_TRUE(sessions.participants.contains(remote(1)));
    gradebook::RegistrationWindows windows(services);
    windows.showDetails = [](Window &w) { w.show(); };

    windows.openDetails(QStringLiteral("S2"));
    EXPECT_EQ(fills, 0); // nothing new: the sessions stay as loaded

    // The instructor program's roll call registers remote 1 to S1 meanwhile.
    writeRemotes("#00000202,\"S2\"\r\n#00000101,\"S1\"\r\n");
    windows.openDetails(QStringLiteral("S1"));
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(sessions.participants.contains(QStringLiteral("S1")));
    EXPECT_FALSE(sessions.participants.contains(remote(1)));
    auto *w = dynamic_cast<gradebook::frmStudent *>(windows.wRemote());
    ASSERT_TRUE(w);
    ASSERT_EQ(w->lstDaviders->listCount(), 1);
    EXPECT_EQ(w->lstDaviders->list(0), gradebook::frmStudent::displayForm(remote(1)));

    // The class writes its session again, with a remote the gradebook has not met.
    addVotes(QStringLiteral("04"), {remote(1), remote(2), remote(3)});
    windows.openDetails(QStringLiteral("S1"));
    EXPECT_EQ(fills, 2);
    EXPECT_TRUE(sessions.participants.contains(remote(3)));

    // And starts a class of its own, which the gradebook has not listed yet.
    addVotes(QStringLiteral("05"), {remote(4)});
    windows.openDetails(QStringLiteral("S1"));
    EXPECT_EQ(fills, 3);
    EXPECT_EQ(sessions.sessionCount(false), 2);
    EXPECT_TRUE(sessions.participants.contains(remote(4)));
    windows.openDetails(QStringLiteral("S1"));
    EXPECT_EQ(fills, 3);
}

// Save with the disk refusing the write, then with room: the window stays open with the chosen
// student, the grid keeps the remote unregistered, and the second Save writes it.
TEST_F(SharedRegistrationsTest, ARemoteWhoseSaveFailedStaysUnregisteredAndTheWindowOpen)
{
    loadCourse();
    ScriptedAnswers answers;
    auto w = Window::create<gradebook::frmRemote>(services, remote(1));
    w->show();
    choose(*w, QStringLiteral("S1"));
    {
        fw::ScopedIoFault full(remotesFile(), fw::IoFault::Write, ENOSPC);
        w->cmdSave->push();
    }
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(w->cmbPop->rowTag(w->cmbPop->listIndex()), QStringLiteral("S1"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The registrations could not be saved: "))) << messages[0].toStdString();
    EXPECT_FALSE(remotesFile().exists());
    EXPECT_EQ(table.studentForRemote(remote(1)), QString());
    EXPECT_EQ(fills, 0);
    EXPECT_TRUE(sessions.participants.contains(remote(1)));

    w->cmdSave->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S1\"\r\n"));
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(sessions.participants.contains(QStringLiteral("S1")));
}

TEST_F(SharedRegistrationsTest, AStudentsListWhoseSaveFailedStaysAndTheTableIsTheFile)
{
    writeRemotes("\"#00000101\",\"S1\"\r\n");
    loadCourse();
    const QByteArray before = remotesBytes();
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK")).then(QStringLiteral("OK")).then(QStringLiteral("OK"));
    auto w = Window::create<gradebook::frmStudent>(services, QStringLiteral("S1"));
    w->runPrompt = [](gradebook::winDaviderAlert &prompt) {
        prompt.txtDaviderId->setText(remote(2));
        prompt.cmdOk->push();
    };
    w->show();
    w->cmdAdd->push();
    {
        fw::ScopedIoFault full(remotesFile(), fw::IoFault::Write, ENOSPC);
        w->cmdSave->push();
    }
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(w->lstDaviders->listCount(), 2);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(remotesBytes(), before);
    EXPECT_EQ(table.studentForRemote(remote(2)), QString());
    EXPECT_EQ(fills, 0);

    w->cmdSave->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S1\"\r\n\"#00000202\",\"S1\"\r\n"));
}

// The remote the teacher registers has been given to another student by another program since
// the table was read: nothing is written, the teacher is told and sees the file's registration.
TEST_F(SharedRegistrationsTest, ARemoteAnotherProgramRegisteredMeanwhileIsNotWrittenOver)
{
    loadCourse();
    ScriptedAnswers answers;
    auto w = Window::create<gradebook::frmRemote>(services, remote(1));
    w->show();
    choose(*w, QStringLiteral("S1"));
    writeRemotes("#00000101,\"S3\"\r\n");
    w->cmdSave->push();
    EXPECT_FALSE(w->isClosed());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Another program changed ") + remotesFile().path()));
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Please make the change again.")));
    EXPECT_EQ(remotesBytes(), QByteArray("#00000101,\"S3\"\r\n"));
    EXPECT_EQ(table.studentForRemote(remote(1)), QStringLiteral("S3"));
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(sessions.participants.contains(QStringLiteral("S3")));
}

} // namespace
