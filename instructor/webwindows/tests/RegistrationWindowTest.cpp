// The account window against the simulated service: it opens with the saved account's
// details, Lookup lists the schools decoded once, and Submit registers the course.
#include "instructor/app/tests/ShellTestSupport.h"

#include "framework/crypto/SecretStore.h"
#include "framework/ui/Controls.h"
#include "common/ui/DialogUtils.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/RadioButton.h"
#include "instructor/web/WebClient.h"
#include "instructor/webwindows/frmInstructorRegistration.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace fw::ui;
namespace mg = modGeneralFunctions;
using websim::WebPollingSim;

namespace {

struct RegistrationWindowTest : ::testing::Test {
    RegistrationWindowTest() : sim(testserver::sharedTestCa().ca, websim::Store::sample(0)) {}
    void SetUp() override
    {
        env = std::make_unique<ShellEnv>();
        ASSERT_TRUE(sim.start());
        ASSERT_FALSE(sim.writeSetup(env->dir.path()).isEmpty());
        (void)0;
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(env->dir.path()), web::ConfigProfile::instructor(), &store),
                                                 mg::WebClientContext{}, testserver::sharedTestCa().caFile);
        client->context().showMessage = [](const QString &m, const QString &e) { DialogUtils::ShowMessage(m, QStringLiteral("Vottle"), nullptr, e); };
        mg::setClient(client.get());
        config = env->dir.file("Config.csv");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"EnableWebVoting\",\"FALSE\"\r\n");
    }
    void TearDown() override
    {
        mg::setClient(nullptr);
        env.reset();
    }

    std::unique_ptr<ShellEnv> env;
    WebPollingSim sim;
    fw::crypto::MemorySecretStore store;
    std::unique_ptr<mg::WebClient> client;
    QString config;
};

TEST_F(RegistrationWindowTest, ANewTeacherLooksUpTheSchoolAndRegisters)
{
    env->app->strCurrentCourseName = QStringLiteral("Bio & Lab");
    auto w = Window::create<frmInstructorRegistration>();
    w->ConfigFile = fw::FolderItem(config);
    EXPECT_TRUE(w->txtEmailID->text().isEmpty()); // nothing saved yet: no request
    EXPECT_FALSE(w->cmdEdit->enabled());

    ScriptedAnswers answers;
    answers.then("OK"); // "Invalid Institution ZIP/Postal Code"
    w->txtZipCode->setText(QStringLiteral("99999"));
    w->cmdGetUniv->push();
    EXPECT_EQ(w->cmbUnivName->listCount(), 0);
    w->txtZipCode->setText(QStringLiteral("02139"));
    w->cmdGetUniv->push();
    ASSERT_EQ(w->cmbUnivName->listCount(), 2);
    EXPECT_EQ(w->cmbUnivName->list(0), QStringLiteral("Institut Polytechnique & Arts"));
    EXPECT_EQ(w->cmbUnivName->list(1), QStringLiteral("St. Mary's \"Old\" College"));
    w->cmbUnivName->setListIndex(0);

    w->txtFirstName->setText(QStringLiteral("Pat"));
    w->txtLastName->setText(QStringLiteral("Newcomer"));
    w->txtEmailID->setText(QStringLiteral("New.Teacher@Example.edu"));
    w->txtConfirmEmail->setText(QStringLiteral("new.teacher@example.edu"));
    w->txtPwd->setText(QStringLiteral("Secret-1"));
    w->txtConfirmPwd->setText(QStringLiteral("secret-1")); // case differs: refused
    w->rdbAllowed->setValue(true);
    answers.then("OK");
    w->cmdSyncData->push();
    EXPECT_EQ(answers.shown().back().explanation, QStringLiteral("Your password confirmation does not match; Please check your password"));
    w->txtConfirmPwd->setText(QStringLiteral("Secret-1"));
    answers.then("OK"); // "Sync with Server Successful"
    w->cmdSyncData->push();
    EXPECT_EQ(answers.shown().back().message, QStringLiteral("Sync with Server Successful"));
    EXPECT_EQ(env->dir.read("Config.csv"), QByteArray("\"EnableWebVoting\",\"True\"\r\n"));
    const websim::Account *a = sim.store().account(QStringLiteral("new.teacher@example.edu"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->courses.value(0).name, QStringLiteral("Bio & Lab"));
    EXPECT_EQ(a->courses.value(0).univName, QStringLiteral("Institut Polytechnique & Arts"));

    // Opened again: the saved account fills the window from the service.
    auto again = Window::create<frmInstructorRegistration>();
    EXPECT_EQ(again->txtEmailID->text(), QStringLiteral("new.teacher@example.edu"));
    EXPECT_EQ(again->txtConfirmEmail->text(), QStringLiteral("new.teacher@example.edu"));
    EXPECT_EQ(again->txtLastName->text(), QStringLiteral("Newcomer"));
    EXPECT_EQ(again->txtZipCode->text(), QStringLiteral("02139"));
    EXPECT_EQ(again->cmbUnivName->text(), QStringLiteral("Institut Polytechnique & Arts"));
    EXPECT_TRUE(again->cmdEdit->enabled());
    EXPECT_EQ(answers.unanswered(), 0);
}

} // namespace
