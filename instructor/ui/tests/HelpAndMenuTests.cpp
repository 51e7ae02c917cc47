/*
 * Tests the help pages and the menu bar of the welcome screen. The help part writes a small index
 * and some pages to disk, asks for topics and records which file would be opened, then sends the
 * installed index through the same calls. The menu part walks the one shared MenuBarWelcomeScreen
 * to check its structure, then activates a window with handlers of its own to see commands reach
 * it. That bar is shared between tests, and so is the state of its items.
 */
#include "Fixture.h"

#include "framework/rt/Launch.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "instructor/ui/MenuBarWelcomeScreen.h"
#include "common/ui/modHelp.h"

#include <QDir>
#include <QFile>
#include <QUrl>

using namespace fw::ui;

namespace {

// Holds an index with an entry for each awkward case, the pages it refers to, and a list of the
// files that would have been opened.
struct HelpTest : InstructorUiTest {
    fw::testing::TempDir dir;
    std::vector<QString> opened;

    void SetUp() override
    {
        InstructorUiTest::SetUp();
        modHelp::setResourcesFolder(fw::FolderItem(dir.file("Resources")));
        app->helpFolder = fw::FolderItem(dir.file("Vottle help"));
        // The two welcome entries differ just in case and outer blanks, so they name the same
        // topic and their order decides. The index says welcome.html while the file is
        // Welcome.html, so finding it takes a search that ignores case.
        dir.write("Resources/Help_Master.xml",
                  "<?xml version=\"1.0\"?>\n<Help>\n"
                  "  <Topic Name=\" frmWelcome \" HelpFile=\" welcome.html \"/>\n"
                  "  <Topic Name=\"FRMWELCOME\" HelpFile=\"second.html\"/>\n"
                  "  <Topic Name=\"Blank\" HelpFile=\"   \"/>\n"
                  "  <Topic Name=\"Escape\" HelpFile=\"../secret.html\"/>\n"
                  "  <Topic Name=\"Absolute\" HelpFile=\"/etc/passwd\"/>\n"
                  "  <Topic Name=\"Linked\" HelpFile=\"link.html\"/>\n"
                  "  <Topic Name=\"Sub\" HelpFile=\"pages/sub.html\"/>\n"
                  "  <Entry HelpFile=\"noname.html\"/>\n"
                  "</Help>\n");
        dir.write("Vottle help/Welcome.html", "<p>welcome</p>");
        dir.write("Vottle help/Index.html", "<p>index</p>");
        dir.write("Vottle help/pages/sub.html", "<p>sub</p>");
        // This page outside the help folder really exists. If it did not, its topics could fail
        // merely because the file is missing, and the folder rule would go untested.
        dir.write("secret.html", "secret");
        // The link lies inside the help folder but leads out of it, so looking at the path's text
        // alone would not be enough to refuse it.
        QFile::link(dir.file("secret.html"), dir.file("Vottle help/link.html"));
        fw::setOpenUrlHook([this](const QUrl &url) {
            // Stored as a local path, so the blank in the folder's name stays a blank and does not
            // appear as %20.
            opened.push_back(url.toLocalFile());
            return true;
        });
    }
    void TearDown() override
    {
        fw::setOpenUrlHook({});
        modHelp::setResourcesFolder({});
        InstructorUiTest::TearDown();
    }
};

} // namespace

// The mapping reads just the index and does not look for the page: noname.html and new.html are
// returned although no such files exist.
TEST_F(HelpTest, Mapping)
{
    EXPECT_EQ(modHelp::getHelpMapping("  frmwelcome "), "welcome.html"); // the first entry wins
    EXPECT_EQ(modHelp::getHelpMapping("Blank"), "Index.html");
    EXPECT_EQ(modHelp::getHelpMapping("unknown"), "Index.html");
    EXPECT_EQ(modHelp::getHelpMapping(""), "noname.html"); // an entry without a name has the empty name

    // Edited while running: the next request reads it anew.
    dir.write("Resources/Help_Master.xml", "<Help><T Name=\"frmWelcome\" HelpFile=\"new.html\"/></Help>");
    EXPECT_EQ(modHelp::getHelpMapping("frmWelcome"), "new.html");
    // An index cut off in the middle gives "", unlike an unknown topic, which gives Index.html. So
    // a broken index can be told from a missing entry.
    dir.write("Resources/Help_Master.xml", "<Help><T Name=\"frmWelcome\"");
    EXPECT_EQ(modHelp::getHelpMapping("frmWelcome"), "");
    QFile::remove(dir.file("Resources/Help_Master.xml"));
    EXPECT_EQ(modHelp::getHelpMapping("frmWelcome"), "");
}

TEST_F(HelpTest, OpensOnlyPagesInsideTheHelpFolder)
{
    // No answers are queued; this object records the messages that showHelp brings up, and they
    // are counted at the end.
    ScriptedAnswers answers;
    modHelp::showHelp(" frmWelcome ");
    modHelp::showHelp("Unknown");
    modHelp::showHelp("Sub");
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QDir(dir.file("Vottle help")).filePath("Welcome.html")); // case-blind name
    EXPECT_TRUE(opened[1].endsWith("/Vottle help/Index.html"));
    EXPECT_TRUE(opened[2].endsWith("/Vottle help/pages/sub.html"));

    // Emptied so that the checks below see just what is opened from here on.
    opened.clear();
    for (const char *topic : {"Escape", "Absolute", "Linked"})
        modHelp::showHelp(topic);
    EXPECT_TRUE(opened.empty());

    // No index: nothing opens, not even the default page. No help folder: nothing either.
    QFile::remove(dir.file("Resources/Help_Master.xml"));
    modHelp::showHelp("frmWelcome");
    // A well-formed index without entries maps the topic to Index.html, so it is the missing help
    // folder that stops this request.
    dir.write("Resources/Help_Master.xml", "<Help/>");
    app->helpFolder = fw::FolderItem(dir.file("missing"));
    modHelp::showHelp("frmWelcome");
    EXPECT_TRUE(opened.empty());
    // None of them is silent: each says that no page is available.
    ASSERT_EQ(answers.shown().size(), 5u);
    for (const auto &shown : answers.shown())
        EXPECT_TRUE(shown.message.startsWith("No help page is available for this topic.")) << shown.message.toStdString();
}

TEST_F(HelpTest, TheShippedIndexHasAPageForEveryTopic)
{
    // The program's own index and pages, as the build puts them beside the program.
    modHelp::setResourcesFolder(fw::FolderItem(QStringLiteral(VOTTLE_INSTALL_ROOT "/Resources")));
    // Replaces the temporary folder from SetUp. The install root is a macro that must expand to a
    // string literal, as it is joined to the text beside it at compile time.
    app->helpFolder = fw::FolderItem(QStringLiteral(VOTTLE_INSTALL_ROOT "/Vottle help"));
    ScriptedAnswers answers;
    // This list is kept by hand, so a new topic is covered only once it is added here.
    for (const char *topic : {"frmWelcome", "winDebugOptions", "frmAssign", "registration", "demographics",
                              "QuestionOnTheFly", "AnswerKeyEditor", "SPPResults", "SPPSettings", "Question_List_Editor",
                              "winCreateFolder", "frmInstructorRegistration", "frmPrefs_General", "frmPrefs_Vottlego",
                              "frmPrefs_RE", "frmPrefs_QP", "frmPrefs_Scoring", "frmPrefs_Results",
                              "frmPrefs_BaseDisplay", "frmPrefs_Demographics", "BaseStation"}) {
        // Goes past the index to the file on disk. A topic that falls back to Index.html passes as
        // well, provided that page is there; the loop after this one is stricter.
        const fw::FolderItem page = modHelp::helpPage(topic);
        EXPECT_TRUE(page.isFile()) << topic;
    }
    for (const char *built : {"winDebugOptions", "winCreateFolder", "frmWelcome"}) // the built windows have their own
        EXPECT_NE(modHelp::getHelpMapping(built), "Index.html") << built;
    modHelp::showHelp("frmWelcome");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(answers.shown().empty());

    // No program opens the page: that is said too.
    fw::setOpenUrlHook([](const QUrl &) { return false; });
    modHelp::showHelp("frmWelcome");
    // The single message belongs to the request just made; the earlier one opened its page and
    // stayed silent.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].message.startsWith("The help page could not be opened"));
    EXPECT_TRUE(answers.shown()[0].message.endsWith("/Vottle help/start-window.html"));
}

using MenuBarTest = InstructorUiTest;

TEST_F(MenuBarTest, MenusItemsAndShortcuts)
{
    MenuBarWelcomeScreen &bar = MenuBarWelcomeScreen::instance();
    // Each call returns the same object, so an item disabled through it in one test stays changed
    // for the next.
    EXPECT_EQ(&bar, &MenuBarWelcomeScreen::instance());
    QStringList menus;
    for (int i = 0; i < bar.count(); ++i)
        menus << bar.menu(i)->text();
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "Session", "Question", "Course", "Self-Paced Polling", "Help"}));
    // The caption keeps the & that marks the access letter, while text() gives the name without
    // it.
    EXPECT_EQ(bar.menu(5)->caption(), "Self-&Paced Polling");

    int items = 0, separators = 0;
    QStringList names;
    for (int i = 0; i < bar.count(); ++i)
        for (int j = 0; j < bar.menu(i)->count(); ++j) {
            MenuItem *it = bar.menu(i)->item(j);
            ++items;
            separators += it->isSeparator();
            names << it->name();
            EXPECT_TRUE(it->autoEnable);
            if (it->isSeparator()) {
                EXPECT_TRUE(it->shortcut().isEmpty());
            }
        }
    // Without the 4 separators and Quit this leaves 19, the number of commands that StartWindow
    // registers below. A new menu item changes this count.
    EXPECT_EQ(items, 24);
    EXPECT_EQ(separators, 4);
    // removeDuplicates returns how many entries it took out, so 0 shows that the names are unique,
    // which find relies on when it looks up an item by name.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_EQ(bar.find("FileQuit")->kind(), MenuItem::Kind::Quit);
    EXPECT_EQ(bar.find("FileQuit")->shortcut(), "Cmd+Q");
    EXPECT_EQ(bar.find("HelpVottleHelp")->shortcut(), "Cmd+Shift+?");
    EXPECT_EQ(bar.find("SelfPacedTestingOpenAnswerKey")->parent()->name(), "SelfPacedPollingMenu");
    EXPECT_EQ(bar.menu(4)->item(3)->name(), "UntitledSeparator");
}

namespace {
// A window with a handler for each command the tests choose or expect to be enabled. The handlers
// do nothing except the one for help, which counts its calls.
class StartWindow : public Window, public MenuHandlers {
public:
    StartWindow()
    {
        for (const char *n :
             {"CourseChangeCourse", "CourseChooseCourse", "CourseNewCourse", "CourseOpenRoster", "EditMySettings",
              "FileOpenScorva", "HelpCustomerSupport", "HelpDownloads", "HelpUserGuide", "HelpVideoTutorials",
              "QuestionNewQuestionList", "QuestionOpenQuestionList", "SelfPacedPollingStartSelfPacedPoll",
              "SelfPacedTestingNewAnswerKey", "SelfPacedTestingOpenAnswerKey", "SessionLoanDaviders",
              "SessionResumeSession", "SessionStartSession"})
            onMenu(n, [] { return true; });
        onMenu("HelpVottleHelp", [this] {
            ++help;
            return true;
        });
    }
    int help = 0;
    // When true, the three self-paced items are switched off. A change takes effect at the bar's
    // next enableMenuItems call.
    bool baseless = false;
    // Sets the items in both directions, so the same call that disables them also enables them
    // again once baseless is false.
    void EnableMenuItems(MenuBar &bar) override
    {
        for (const char *n : {"SelfPacedPollingStartSelfPacedPoll", "SelfPacedTestingNewAnswerKey",
                              "SelfPacedTestingOpenAnswerKey"})
            bar.find(n)->setEnabled(!baseless);
    }
};
} // namespace

TEST_F(MenuBarTest, RoutingQuitAndEnabling)
{
    MenuBarWelcomeScreen &bar = MenuBarWelcomeScreen::instance();
    auto w = Window::create<StartWindow>();
    w->show();
    // Commands go to the active window, so it has to be shown and active before one is chosen.
    w->activate();
    EXPECT_TRUE(bar.choose("HelpVottleHelp"));
    EXPECT_EQ(w->help, 1);
    // The separator has no handler, and dispatch reports that with false.
    EXPECT_FALSE(bar.dispatch("UntitledSeparator0"));

    int quits = 0;
    // Catches Quit so that the test can go on running. The action refers to the local quits and is
    // therefore cleared before this function ends.
    MenuBar::setQuitAction([&] { ++quits; });
    bar.choose("FileQuit");
    EXPECT_EQ(quits, 1);
    MenuBar::setQuitAction({});

    w->baseless = true;
    bar.enableMenuItems();
    EXPECT_FALSE(bar.find("SelfPacedTestingNewAnswerKey")->enabled());
    // Items outside the self-paced group stay enabled while those are off.
    for (const char *n : {"SessionStartSession", "CourseOpenRoster", "HelpVottleHelp", "FileOpenScorva"})
        EXPECT_TRUE(bar.find(n)->enabled()) << n;
    w->baseless = false;
    bar.enableMenuItems();
    EXPECT_TRUE(bar.find("SelfPacedTestingNewAnswerKey")->enabled());
    w->close();
}
