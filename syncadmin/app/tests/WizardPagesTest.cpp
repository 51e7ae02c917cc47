// The wizard's pages offscreen: the welcome page's choice, the details page per type and
// options, its keys and its checks before anything is sent, the final page.
#include "WizardFixture.h"

#include "syncadmin/app/modGeneralSecurity.h"

#include "framework/rt/Launch.h"
#include "framework/ui/MenuBar.h"

using namespace pontivoadmin;
using namespace pontivoadmin::testing;
using fw::ui::ScriptedAnswers;

namespace {

class WizardPages : public WizardFixture
{
};

TEST_F(WizardPages, WelcomeRefusesNextWithoutAChoiceAndHandsOnTypeAndDescription)
{
    start();
    ScriptedAnswers answers;
    winWelcome &w = app->welcomePage();
    EXPECT_EQ(w.popCMSType->listCount(), 8);
    EXPECT_EQ(w.ppHelp->value(), 5);
    w.cmdNext->push();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "LMS not selected");
    EXPECT_EQ(answers.shown()[0].title, "");
    EXPECT_EQ(answers.shown()[0].explanation, "Please select your LMS and then try again.");
    EXPECT_EQ(app->openWelcomePage(), &w);

    // Both WebCT rows: one type code, the row's own text; the same note.
    for (const QString &row : {QStringLiteral("WebCT CE (Bb Enterprise)"), QStringLiteral("WebCT Vista (Bb Enterprise)")}) {
        winDetails &d = details(row);
        EXPECT_EQ(app->state().gCmsType, "WebCtVista");
        EXPECT_EQ(app->state().gCmsDescription, row);
        EXPECT_EQ(d.txtCmsDescription->text(), row);
        d.cmdPrevious->push();
        ASSERT_NE(app->openWelcomePage(), nullptr);
        EXPECT_EQ(app->welcomePage().popCMSType->listIndex(), 0);
        EXPECT_EQ(app->welcomePage().ppHelp->value(), 5);
    }
    // Desire2Learn has its own page and no note.
    app->welcomePage().popCMSType->setListIndex(3);
    EXPECT_EQ(app->welcomePage().ppHelp->value(), 5);
    app->welcomePage().cmdNext->push();
    EXPECT_NE(app->openD2LPage(), nullptr);
    EXPECT_EQ(app->openDetailsPage(), nullptr);
    EXPECT_EQ(app->openWelcomePage(), nullptr);
}

TEST_F(WizardPages, DetailsPageFollowsTypeAndOptions)
{
    struct Case
    {
        const char *row;
        const char *config;
        int page;
        bool questionEnabled;
        bool tokenBoxShown;
    } cases[] = {
        {"Moodle", "ActivateSSO=\" moodle , Sakai \"", 0, true, false},
        {"Sakai", "ActivateSSO=\"Moodle\"", 0, false, false},
        {"Blackboard Learn", "", 0, false, false},
        {"Canvas", "ShowUniversalToken=\" true \"", 2, false, true},
        {"Canvas", "ShowUniversalToken=\"yes\"", 2, false, false},
        // Canvas offered single sign-on: "No" still shows the token Finish asks for.
        {"Canvas", "ActivateSSO=\"Canvas\" ShowUniversalToken=\"True\"", 2, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.config);
        writeConfig(QString::fromUtf8(c.config));
        start();
        winDetails &d = details(QString::fromUtf8(c.row));
        EXPECT_EQ(d.ppSSO->value(), c.page);
        EXPECT_TRUE(d.optNO->value());
        EXPECT_EQ(d.optYes->enabled(), c.questionEnabled);
        EXPECT_EQ(d.chkToken->visible(), c.tokenBoxShown);
        EXPECT_FALSE(d.txtWebserviceURL->enabled());
        if (c.questionEnabled) {
            d.txtUsername->setText(QStringLiteral("kept"));
            d.optYes->setValue(true);
            EXPECT_EQ(d.ppSSO->value(), 1);
            d.optNO->setValue(true);
            EXPECT_EQ(d.ppSSO->value(), c.page);
            EXPECT_EQ(d.txtUsername->text(), "kept");
        }
        app.reset();
    }
}

TEST_F(WizardPages, TokenBoxFollowsTheTokenAndKeysAreGeneratedAfresh)
{
    writeConfig(QStringLiteral("ShowUniversalToken=\"True\""));
    start();
    winDetails &d = details(QStringLiteral("Canvas"));
    EXPECT_FALSE(d.chkToken->enabled());
    d.txtAuthenticationToken->setText(QStringLiteral("tok"));
    EXPECT_TRUE(d.chkToken->enabled());
    d.chkToken->setValue(true);
    d.txtAuthenticationToken->setText(QStringLiteral("   "));
    EXPECT_FALSE(d.chkToken->enabled());
    EXPECT_TRUE(d.chkToken->value());

    d.CmdGenerateKey->push();
    const QString first = d.txtSSOKey->text();
    d.CmdGenerateKey->push();
    EXPECT_NE(d.txtSSOKey->text(), first);
    EXPECT_FALSE(first.isEmpty());
}

TEST_F(WizardPages, TabInTheFourOverriddenControlsMovesAsThePageSays)
{
    writeConfig(QStringLiteral("ActivateSSO=\"Moodle\""));
    start();
    winDetails &d = details(QStringLiteral("Moodle"));
    const QString tab(QChar(9));
    EXPECT_TRUE(d.txtPassword->KeyDown(tab));
    EXPECT_EQ(d.focusControl(), d.cmdPrevious);
    EXPECT_TRUE(d.cmdExit->KeyDown(tab));
    EXPECT_EQ(d.focusControl(), d.txtCmsDescription);
    EXPECT_TRUE(d.optYes->KeyDown(tab)); // "No" chosen: the user name
    EXPECT_EQ(d.focusControl(), d.txtUsername);
    d.optYes->setValue(true);
    EXPECT_TRUE(d.optYes->KeyDown(tab));
    EXPECT_EQ(d.focusControl(), d.txtSSOKey);
    EXPECT_TRUE(d.CmdGenerateKey->KeyDown(tab));
    EXPECT_EQ(d.focusControl(), d.cmdPrevious);
    EXPECT_FALSE(d.txtPassword->KeyDown(QStringLiteral("a")));
}

TEST(WizardAddress, NormalisationKeepsHostsAndEndsInOneSlash)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"   ", "   "},
        {"https://lms.edu", "https://lms.edu/"},
        {"https://lms.edu/ ", "https://lms.edu/ "},          // trailing blank: no "//" (used trimmed)
        {" https://lms.edu/", " https://lms.edu/"},          // ends in "/": as typed
        {"https://lms.edu/portal", "https://lms.edu/"},
        {"https://lms.edu/PORTAL", "https://lms.edu/"},
        {"https://lms.edu/x/portal/", "https://lms.edu/x/"},
        {"https://portal.lms.edu/", "https://portal.lms.edu/"}, // "portal/" in the host stays
        {"https://myportal/", "https://myportal/"},
        {"https://lms.edu/portal/x", "https://lms.edu/portal/x/"},
        {"https://lms.edu:8443/bb", "https://lms.edu:8443/bb/"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(normaliseCmsUrl(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(WizardPages, AddressIsTidiedOnLeavingItButNotForWebCt)
{
    start();
    winDetails &d = details(QStringLiteral("Moodle"));
    d.txtCMSURL->setText(QStringLiteral("https://lms.edu/portal"));
    d.txtCMSURL->LostFocus();
    EXPECT_EQ(d.txtCMSURL->text(), "https://lms.edu/");
    d.cmdPrevious->push();
    winDetails &w = details(QStringLiteral("WebCT CE (Bb Enterprise)"));
    w.txtCMSURL->setText(QStringLiteral("https://lms.edu/portal"));
    w.txtCMSURL->LostFocus();
    EXPECT_EQ(w.txtCMSURL->text(), "https://lms.edu/portal");
}

TEST_F(WizardPages, FinishNamesTheFirstBlankOrBadFieldAndSendsNothing)
{
    struct Case
    {
        const char *row;
        bool sso;
        const char *description, *url, *key, *token, *user, *password;
        const char *message;
    } cases[] = {
        {"Moodle", false, " ", "", "", "", "", "", "LMS description cannot be blank."},
        {"Moodle", false, "D", " ", "", "", "", "", "LMS URL cannot be blank."},
        {"Moodle", false, "D", " https://x/", "", "", "", "", "Invalid LMS URL."},
        {"Moodle", false, "D", "ftp://x/", "", "", "", "", "Invalid LMS URL."},
        {"Moodle", true, "D", "HtTpS://x/", " ", "", "", "", "SSO Key cannot be blank."},
        {"Canvas", false, "D", "https://x/", "", " ", "", "", "Authentication token cannot be blank."},
        {"Sakai", false, "D", "https://x/", "", "", "", "p", "Username cannot be blank."},
        {"Sakai", false, "D", "https://x/", "", "", "u", "", "Password cannot be blank."},
    };
    writeConfig(QStringLiteral("ActivateSSO=\"Moodle\""));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        start();
        winDetails &d = details(QString::fromUtf8(c.row));
        d.txtCmsDescription->setText(QString::fromUtf8(c.description));
        d.txtCMSURL->setText(QString::fromUtf8(c.url));
        if (c.sso)
            d.optYes->setValue(true);
        d.txtSSOKey->setText(QString::fromUtf8(c.key));
        d.txtAuthenticationToken->setText(QString::fromUtf8(c.token));
        d.txtUsername->setText(QString::fromUtf8(c.user));
        d.txtPassword->setText(QString::fromUtf8(c.password));
        ScriptedAnswers answers;
        d.cmdVerify->push();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(answers.shown()[0].title, "Pontivo");
        EXPECT_EQ(sim.requests().size(), 0);
        EXPECT_FALSE(program.read(QStringLiteral("Pontivo.xml")).size() > 0);
        app.reset();
    }
}

TEST_F(WizardPages, FinalPageOpensTheSupportPageAndExitQuits)
{
    start();
    winMessage &m = app->messagePage();
    EXPECT_EQ(m.StaticText1->text(), "LMS authentication successful");
    // The files as this installation has them, and where they are here.
    for (const char *line : {"   Pontivo\r", "   Config.xml\r", "   Pontivo.xml\r"})
        EXPECT_TRUE(m.StaticText2->text().contains(QString::fromLatin1(line))) << line;
    EXPECT_TRUE(m.StaticText2->text().contains(QStringLiteral("On this computer they are in ") + program.path() + u'.'));
    EXPECT_FALSE(m.StaticText2->text().contains(QStringLiteral(".app")));
    EXPECT_TRUE(m.StaticText2->text().contains("shared key"));
    QStringList opened;
    const auto old = fw::setOpenUrlHook([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    EXPECT_FALSE(m.StaticText3_MouseDown());
    fw::setOpenUrlHook(old);
    EXPECT_EQ(opened, QStringList{app->hooks().supportUrl});
    EXPECT_NE(app->openMessagePage(), nullptr);
    m.cmdExit->push();
    EXPECT_EQ(quits, QList<int>{0});
    // Its close box leaves no page open: the wizard ends too.
    app->welcomePage().close();
    m.close();
    EXPECT_EQ(quits, (QList<int>{0, 0}));
}

TEST_F(WizardPages, ExitOnAnyPageQuitsWithoutWriting)
{
    start();
    app->welcomePage().cmdExit->push();
    details(QStringLiteral("Moodle")).cmdExit->push();
    EXPECT_EQ(quits, (QList<int>{0, 0}));
    EXPECT_TRUE(registry().isEmpty());
}

TEST_F(WizardPages, ASecondWizardSaysSoAndEnds)
{
    start();
    App::Hooks h;
    h.programFolder = fw::FolderItem(program.path());
    QList<int> secondQuits;
    h.quit = [&secondQuits](int code) { secondQuits << code; };
    ScriptedAnswers answers;
    {
        App second(std::move(h));
        EXPECT_FALSE(second.Event_Open());
        EXPECT_EQ(second.openWelcomePage(), nullptr);
    }
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message,
              "PontivoAdmin is already running.  Only one instance of PontivoAdmin can run at a time.");
    EXPECT_EQ(secondQuits, QList<int>{0});
    EXPECT_NE(app->openWelcomePage(), nullptr);
}

TEST(WizardKey, SharedKeysAreOpaqueLowerCaseTextsOfAtMost48Characters)
{
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString key = modGeneralSecurity::NewFileSafeUUID();
        ASSERT_LE(key.size(), 48);
        ASSERT_GE(key.size(), 36); // a few "/" at most
        for (QChar c : key)
            ASSERT_TRUE((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+') << key.toStdString();
        seen.insert(key);
        const QString b64 = modGeneralSecurity::NewBase64UUID();
        ASSERT_EQ(b64.size(), 48);
        ASSERT_FALSE(b64.contains(u'='));
    }
    EXPECT_EQ(seen.size(), 2000);
    EXPECT_EQ(modGeneralSecurity::NewUUID().size(), 36);
}

} // namespace
