// The other web-enabled courses window against the simulated service: the open course is
// left out, Disable withdraws the ticked courses in list order and names those refused, and a
// list the service could not give leaves the window empty but usable.
#include "instructor/app/tests/ShellTestSupport.h"

#include "framework/crypto/SecretStore.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/ModalHook.h"
#include "instructor/web/WebClient.h"
#include "instructor/webwindows/frmInstructorRegistration.h"
#include "instructor/webwindows/winInstructorCourses.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <gtest/gtest.h>

using namespace fw::ui;
namespace mg = modGeneralFunctions;
using websim::WebPollingSim;

namespace {

// Each test gets a simulated service and a client signed in as the host teacher, whose saved
// account lets the course window fetch its list while it is being created.
struct OtherCoursesWindowTest : ::testing::Test {
    OtherCoursesWindowTest() : sim(testserver::sharedTestCa().ca, websim::Store::sample(0)) {}
    void SetUp() override
    {
        env = std::make_unique<ShellEnv>();
        ASSERT_TRUE(sim.start());
        // The setup goes into the same folder that the client's configuration is given below,
        // which is how the client finds the simulator.
        ASSERT_FALSE(sim.writeSetup(env->dir.path()).isEmpty());
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(env->dir.path()), web::ConfigProfile::instructor(), &store),
                                                 mg::WebClientContext{}, testserver::sharedTestCa().caFile);
        mg::setClient(client.get());
        ASSERT_TRUE(client->config().SaveInstructorDetails(WebPollingSim::hostTeacherEmail(), QStringLiteral("host-pass-2"), true));
    }
    void TearDown() override
    {
        // The global client is unset first, since the object behind it is destroyed with the
        // fixture after this method.
        mg::setClient(nullptr);
        // One test writes this global by hand; emptied here, it cannot reach the next test.
        mg::strInstructorCourseInformation.clear();
        env.reset();
    }
    // Picks the course withdrawals out of the simulator's call log, in the order they arrived;
    // each entry starts with the operation's name and also holds the course name.
    QStringList deletes() const
    {
        QStringList out;
        for (const QString &c : sim.calls())
            if (c.startsWith(QStringLiteral("DelCourseSrvMAC")))
                out << c;
        return out;
    }

    std::unique_ptr<ShellEnv> env;
    WebPollingSim sim;
    fw::crypto::MemorySecretStore store;
    // Declared after the store because members are destroyed in reverse order: the client goes
    // before the store its configuration points to.
    std::unique_ptr<mg::WebClient> client;
};

TEST_F(OtherCoursesWindowTest, TickedCoursesAreDisabledInOrderAndRefusalsNamed)
{
    // Points at the service's own record, so the test can change the account behind the window's
    // back.
    websim::Account *host = sim.store().account(WebPollingSim::hostTeacherEmail());
    // Differs from the open course in case and outer spaces alone. With the two sample courses and
    // Seminar the account holds four; the two that match the open course drop out and two rows
    // remain.
    host->courses.append({QStringLiteral("  physics 101 & LAB "), QStringLiteral("02139"), QStringLiteral("Institut Polytechnique & Arts")});
    host->courses.append({QStringLiteral("Seminar"), QStringLiteral("02139"), QStringLiteral("Institut Polytechnique & Arts")});
    env->app->strCurrentCourseName = QStringLiteral(" Physics 101 & Lab ");
    auto w = Window::create<winInstructorCourses>();
    EXPECT_EQ(w->lstCourses->heading(0), QStringLiteral("Web-Enabled Course List"));
    EXPECT_EQ(w->lstCourses->columnType(0), ListBox::CellType::CheckBox);
    ASSERT_EQ(w->lstCourses->listCount(), 2); // the open course, in any case and spacing, left out
    EXPECT_EQ(w->lstCourses->list(0), QStringLiteral("Astronomy \"Night\""));
    EXPECT_EQ(w->lstCourses->list(1), QStringLiteral("Seminar"));

    // Highlighted but not ticked: the message, nothing sent, the window stays.
    ScriptedAnswers answers;
    answers.then(ScriptedAnswers::Return);
    // Selecting a row leaves its check box alone, and Disable goes by the check boxes.
    w->lstCourses->setListIndex(0);
    sim.clearRequests();
    w->cmdDisable->push();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, QStringLiteral("Please select a course to be deleted and then try again"));
    EXPECT_TRUE(deletes().isEmpty());
    EXPECT_FALSE(w->isClosed());

    // Both ticked; the service no longer knows the first: both are sent, in list order, and
    // the one refused is named.
    w->lstCourses->setCellCheck(0, 0, true);
    w->lstCourses->setCellCheck(1, 0, true);
    // Removed after the window has filled its list, so the row is still there to tick but the
    // service refuses to withdraw it.
    host->courses.removeAt(1); // Astronomy "Night"
    answers.then(ScriptedAnswers::Return);
    w->cmdDisable->push();
    const QStringList sent = deletes();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("Astronomy \"Night\"")));
    EXPECT_TRUE(sent[1].contains(QStringLiteral("Seminar")));
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].message,
              QStringLiteral("These courses could not be disabled on the Vottle GO server: Astronomy \"Night\"."));
    // A refusal does not keep the window open, unlike a press with nothing ticked.
    EXPECT_TRUE(w->isClosed());
    // Four courses, less the one removed by hand and Seminar withdrawn by the window, leave the
    // two spellings of the open course.
    ASSERT_EQ(host->courses.size(), 2);
    EXPECT_EQ(host->courses[1].name, QStringLiteral("  physics 101 & LAB "));
}

TEST_F(OtherCoursesWindowTest, AnUnreadableListLeavesTheWindowUsable)
{
    ScriptedAnswers answers;
    // The fault is set before the window exists because the list is fetched during creation.
    for (const char *fault : {"badbody", "soapfault", "status:500", "payload:<R Status=\"FAIL\"/>"}) {
        sim.command(QStringLiteral("fault FetchCourseDetailsMAC=") + QLatin1String(fault));
        auto w = Window::create<winInstructorCourses>();
        EXPECT_EQ(w->lstCourses->listCount(), 0);
        answers.then(ScriptedAnswers::Return);
        w->cmdDisable->push(); // nothing ticked: told so
        w->cmdCancel->push();
        EXPECT_TRUE(w->isClosed());
    }
    // Four faults and four messages: each comes from Disable with nothing ticked, so the failed
    // fetch itself shows none.
    EXPECT_EQ(answers.shown().size(), 4u);
    EXPECT_EQ(answers.unanswered(), 0);
}

TEST_F(OtherCoursesWindowTest, ManageCoursesOpensItOnlyWithAnotherCourse)
{
    ScriptedAnswers answers;
    env->app->strCurrentCourseName = QStringLiteral("Physics 101 & Lab");
    {
        auto w = Window::create<frmInstructorRegistration>();
        // Only the open course on the account: said so, nothing opened.
        mg::strInstructorCourseInformation = QStringLiteral("<I><H><C CourseName=\" PHYSICS 101 &amp; Lab \"/></H></I>");
        answers.then(ScriptedAnswers::Return);
        w->cmdEdit_Action();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, QStringLiteral("No other courses enabled for Vottle GO."));

        // This text only decides whether there is another course to manage. The window that opens
        // fetches its own list, so it shows Astronomy and not the "Other" named here.
        mg::strInstructorCourseInformation = QStringLiteral("<I><H><C CourseName=\"Physics 101 &amp; Lab\"/><C CourseName=\"Other\"/></H></I>");
        // Runs inside cmdEdit_Action while the window is modal; Escape ends it so that the call
        // can return. A failed ASSERT leaves the lambda, not the test.
        answers.then([](ModalRun &run) {
            auto *courses = qobject_cast<winInstructorCourses *>(run.window);
            ASSERT_TRUE(courses);
            EXPECT_EQ(courses->lstCourses->list(0), QStringLiteral("Astronomy \"Night\""));
            run.pressEscape();
        });
        w->cmdEdit_Action();
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[1].className, QStringLiteral("winInstructorCourses"));
    }
    EXPECT_EQ(answers.unanswered(), 0);
}

} // namespace
