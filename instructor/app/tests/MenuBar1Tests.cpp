#include "ShellTestSupport.h"

#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "framework/rt/Launch.h"
#include "instructor/app/CourseChooser.h"
#include "instructor/app/MenuBar1.h"

#include <gtest/gtest.h>

using namespace fw::ui;

TEST(MenuBar1, EditThenHelpWithTheirItems)
{
    MenuBar1 &bar = MenuBar1::instance();
    ASSERT_EQ(bar.count(), 2);
    struct Row { QString name, caption, shortcut; };
    auto rows = [](MenuItem *m) {
        std::vector<Row> out;
        for (int i = 0; i < m->count(); ++i)
            out.push_back({m->item(i)->name(), m->item(i)->caption(), m->item(i)->shortcut()});
        return out;
    };
    MenuItem *edit = bar.menu(0);
    EXPECT_EQ(edit->name(), "EditMenu");
    EXPECT_EQ(edit->caption(), "&Edit");
    const std::vector<Row> editRows = {
        {"EditUndo", "&Undo", "Cmd+Z"},  {"UntitledMenu1", "-", ""},   {"EditCut", "Cu&t", "Cmd+X"},
        {"EditCopy", "&Copy", "Cmd+C"},  {"EditPaste", "&Paste", "Cmd+V"}, {"EditClear", "&Delete", ""},
        {"UntitledMenu0", "-", ""},      {"EditSelectAll", "Select &All", "Cmd+A"},
        {"FileQuit", "Quit", "Cmd+Q"},
    };
    MenuItem *help = bar.menu(1);
    EXPECT_EQ(help->name(), "mnuHelp");
    EXPECT_EQ(help->caption(), "Help");
    const std::vector<Row> helpRows = {
        {"mnuVottleHelp", "Vottle Help", "Cmd+?"}, {"UntitledSeparator", "-", ""},
        {"HelpQuickStartGuide", "Quick Start Guide", ""}, {"HelpUserGuide", "User Guide", ""},
        {"HelpOnlineSupport", "Online Support", ""}, {"UntitledSeparator0", "-", ""},
        {"mnuPackageInfo", "About Vottle", ""},
    };
    for (auto [menu, expected] : {std::pair{edit, editRows}, std::pair{help, helpRows}}) {
        const auto got = rows(menu);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, expected[i].name);
            EXPECT_EQ(got[i].caption, expected[i].caption);
            EXPECT_EQ(got[i].shortcut, expected[i].shortcut) << got[i].name.toStdString();
        }
    }
    EXPECT_EQ(bar.find("FileQuit")->kind(), MenuItem::Kind::Quit);
    EXPECT_TRUE(bar.find("UntitledMenu0")->isSeparator());
}

TEST(MenuBar1, HelpItemsAreHandledByTheFrontWindow)
{
    ShellEnv env;
    env.dir.write("UserGuide.pdf", "%PDF");
    env.app->thisPackageInfo = "  Vottle 1.0 ";
    QStringList topics, opened;
    env.app->services.showHelp = [&](const QString &t) { topics << t; };
    auto previous = fw::setOpenUrlHook([&](const QUrl &u) {
        opened << u.fileName();
        return true;
    });
    MenuBar1 &bar = MenuBar1::instance();

    // The window behind a chosen course: no "About" item, its own help topic.
    auto course = Window::create<winCourseOpen>("Physics", QStringList{});
    course->show();
    bar.enableMenuItems();
    EXPECT_FALSE(bar.find("mnuPackageInfo")->enabled());
    EXPECT_TRUE(bar.find("HelpQuickStartGuide")->enabled());
    {
        ScriptedAnswers answers;
        EXPECT_FALSE(bar.choose("mnuPackageInfo"));
        EXPECT_TRUE(answers.shown().empty());
    }
    EXPECT_TRUE(bar.choose("mnuVottleHelp"));
    EXPECT_TRUE(bar.choose("HelpUserGuide"));
    course->close();
    fw::setOpenUrlHook(previous);

    EXPECT_EQ(topics, (QStringList{"winCourseOpen"}));
    EXPECT_EQ(opened, QStringList{"UserGuide.pdf"});
}
