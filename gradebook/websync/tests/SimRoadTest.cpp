// Both sync roads and the web answering lookup against the simulated web polling service
// (HTTPS, throw-away CA): a student registers online from the console, the teacher syncs.
#include "gradebook/websync/tests/WebSyncTestSupport.h"
#include "gradebook/websync/frmWebSync.h"
#include "gradebook/websync/modNetvottle.h"
#include "gradebook/websync/winNewWebSync.h"

#include "tools/webpolling-sim/RegistrationService.h"

using namespace fw::ui;
using namespace websynctest;

namespace {

// Runs the syncs against the simulator instead of canned replies, so the addresses and record
// formats of both sides must agree.
class SimRoadTest : public WebSyncTest
{
protected:
    SimRoadTest() : sim(ca), registrations(sim)
    {
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor. The start comes before baseUrl is read for the host, which is kept without
        // its scheme.
        EXPECT_TRUE(sim.start());
        web.registrationHost = sim.baseUrl().mid(QStringLiteral("https://").size());
        web.webHost = web.registrationHost;
        addVotes(QStringLiteral("04"), {remote(1), remote(2), QStringLiteral("#abcdefabcdef")});
        sessions.loadSessions();
    }
    // The order of these two matters: members are built in the order declared, and registrations
    // is built on sim.
    websim::WebPollingSim sim;
    websim::RegistrationService registrations;
};

// Remote 1 matches S3 by student ID and is registered without a question. Remote 2 came in as
// Annie Lee under Q7, which shares only the last name with S1, so the run halts in state 2 until
// Accept.
TEST_F(SimRoadTest, RegisteredOnlineThenSyncedOneByOne)
{
    EXPECT_EQ(sim.command(QStringLiteral("register 101 S3 Cy Moss")).value(0), QStringLiteral("registered 00000101 to S3 (Cy Moss)"));
    sim.command(QStringLiteral("register #00000202 Q7 Annie Lee"));
    auto w = Window::create<gradebook::frmWebSync>(web);
    w->show();
    w->cmdContinue->push();
    // Waiting for 2 or more lets an error, state 4, end the wait as well; the next line then tells
    // a question from a failure.
    ASSERT_TRUE(waitFor([&] { return w->viewState >= 2 && !w->tmrFetch.isRunning(); }));
    ASSERT_EQ(w->viewState, 2);
    w->cmdAccept->push();
    ASSERT_TRUE(waitFor([&] { return w->viewState == 3; }));
    // The 12-character ID makes no call here, while the bulk road puts it in its batch with the
    // others.
    EXPECT_EQ(sim.calls(), (QStringList{QStringLiteral("getRegistered(/getRegistered.aspx?c=00000101)"),
                                        QStringLiteral("getRegistered(/getRegistered.aspx?c=00000202)")}));
    w->cmdDone->push();
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S3\"\r\n\"#00000202\",\"S1\"\r\n"));
}

TEST_F(SimRoadTest, RegisteredOnlineThenSyncedInBulk)
{
    sim.command(QStringLiteral("register 101 S3 Cy Moss"));
    auto w = Window::create<gradebook::winNewWebSync>(web);
    w->show();
    w->cmdStart->push();
    ASSERT_TRUE(waitFor([&] { return !w->Thread1.isRunning(); }));
    // One request carries all three remotes, the long ID in upper case; only remote 1 has a
    // registration, so only its line is saved.
    EXPECT_EQ(sim.calls(), QStringList{QStringLiteral("getRegisteredBulk(/getRegisteredBulk.aspx?c=00000101,00000202,ABCDEFABCDEF)")});
    EXPECT_TRUE(w->cmdDone->visible());
    w->cmdDone->push();
    EXPECT_EQ(remotesBytes(), QByteArray("\"#00000101\",\"S3\"\r\n"));
}

// Each fault must surface in lastError with its own text: an HTTP status where one came back, 302
// for a redirect that never settles, and a TCP error code for the huge reply.
TEST_F(SimRoadTest, ScriptedFaultsReachTheSyncAsErrors)
{
    const struct {
        const char *fault;
        QString error;
    } cases[] = {{"getRegistered=status:503", QStringLiteral("Error: Recieved HTTPS status 503")},
                 {"getRegistered=redirectloop", QStringLiteral("Error: Recieved HTTPS status 302")},
                 {"getRegistered=huge", QStringLiteral("Error: Recieved TCP error code 63")}};
    for (const auto &c : cases) {
        // Faults stay set until cleared, so each case starts by dropping the one before.
        sim.clearFaults();
        const auto fault = websim::parseFault(QString::fromLatin1(c.fault));
        ASSERT_TRUE(fault) << c.fault;
        sim.fault(fault->first, fault->second);
        auto w = Window::create<gradebook::frmWebSync>(web);
        w->show();
        w->cmdContinue->push();
        ASSERT_TRUE(waitFor([&] { return w->viewState >= 2 && !w->tmrFetch.isRunning(); })) << c.fault;
        EXPECT_EQ(w->lastError, c.error) << c.fault;
        w->cmdCancel->push();
    }
    // A page where records were expected counts as no registration.
    sim.clearFaults();
    sim.fault(QStringLiteral("getRegistered"), websim::parseFault(QStringLiteral("getRegistered=badbody"))->second);
    sim.command(QStringLiteral("register 101 S3 Cy Moss"));
    auto w = Window::create<gradebook::frmWebSync>(web);
    w->show();
    w->cmdContinue->push();
    // Remote 1 is registered at the service, yet the bad page hides it: the run ends as complete
    // with nobody synced, not as an error.
    ASSERT_TRUE(waitFor([&] { return w->viewState == 3; }));
    EXPECT_EQ(w->peopleSynced, 0);
}

TEST_F(SimRoadTest, WebAnsweringIdsAreLookedUpOverSoapWithBasicAuthentication)
{
    // The credentials are set before writeSetup, which puts them in the settings file that the
    // lookup reads.
    sim.requireBasic(QStringLiteral("svc"), QStringLiteral("pw"));
    sim.command(QStringLiteral("register abcdefabcdef S2 Bob Kay"));
    const QString program = dir.path() + QStringLiteral("/program");
    ASSERT_FALSE(sim.writeSetup(program).isEmpty());
    // The simulator's certificate comes from a throw-away CA, so the lookup has to be given that
    // CA file to verify it.
    const gradebook::modNetvottle::Lookup lookup{fw::FolderItem(program), caFile, 5};
    // The settings file names the service's own credentials.
    QString error;
    const QString payload = gradebook::modNetvottle::GetRegisteredStudent(lookup, QStringLiteral("abcdefabcdef"), error);
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(payload.contains(QStringLiteral("StudentId=\"S2\""))) << payload.toStdString();
    EXPECT_TRUE(gradebook::modNetvottle::GetRegisteredStudent(lookup, QStringLiteral("000000000000"), error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("No registration was found for this ID."));
    // Credentials the service does not take: a refusal, said as the service gave it.
    sim.requireBasic(QStringLiteral("svc"), QStringLiteral("other"));
    EXPECT_TRUE(gradebook::modNetvottle::GetRegisteredStudent(lookup, QStringLiteral("abcdefabcdef"), error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    web.webAnswering = [lookup] { return gradebook::modNetvottle::GetXmlFile(lookup).exists(); };
    web.getRegisteredStudent = [lookup](const QString &id, QString &e) { return gradebook::modNetvottle::GetRegisteredStudent(lookup, id, e); };
    // Back to the password in the settings file, or the window's own lookup would be refused too.
    sim.requireBasic(QStringLiteral("svc"), QStringLiteral("pw"));
    auto w = Window::create<gradebook::frmWebSync>(web);
    w->show();
    w->cmdContinue->push();
    ASSERT_TRUE(waitFor([&] { return w->viewState >= 2 && !w->tmrFetch.isRunning(); }));
    EXPECT_EQ(table.studentForRemote(QStringLiteral("#abcdefabcdef")), QStringLiteral("S2"));
    EXPECT_TRUE(sim.calls().join(QLatin1Char('\n')).contains(QStringLiteral("GetRegisteredForDaviderMAC(pVarDaviderID=abcdefabcdef)")));
}

} // namespace
