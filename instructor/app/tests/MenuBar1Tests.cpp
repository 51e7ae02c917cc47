/*
 * Pins the exact contents of the instructor menu bar: two top-level menus, and for each the name,
 * caption and shortcut of its items in order. Each menu is flattened into rows and compared with a
 * literal table, then two items are looked up by name to check what kind they are. A change to an
 * item's text, order or shortcut must be repeated in these tables.
 */
#include "ShellTestSupport.h"

#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "framework/rt/Launch.h"
#include "instructor/app/MenuBar1.h"

#include <gtest/gtest.h>

using namespace fw::ui;

TEST(MenuBar1, EditThenHelpWithTheirItems)
{
    MenuBar1 &bar = MenuBar1::instance();
    // Fatal on failure, because menu(0) and menu(1) are dereferenced below.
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
    // The sizes are asserted before the inner loop because it indexes both vectors by got's size;
    // an extra item would otherwise read past the end of the expected rows.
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

