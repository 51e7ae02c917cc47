// Help items that open a web page or a guide: a desktop that cannot open it is reported in a
// message, with the address or the file to open by hand; one that can says nothing.
#include "common/ui/HelpLinks.h"
#include "framework/rt/Launch.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/ModalHook.h"

#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

struct HelpLinksTest : ::testing::Test {
    bool desktopOpens = false;
    QStringList asked;
    fw::OpenUrlHook previous;
    void SetUp() override
    {
        previous = fw::setOpenUrlHook([this](const QUrl &url) {
            asked << url.toString();
            return desktopOpens;
        });
    }
    void TearDown() override { fw::setOpenUrlHook(previous); }
};

TEST_F(HelpLinksTest, NoBrowserOrViewerIsToldInAMessage)
{
    fw::testing::TempDir dir;
    dir.write("Quick Start Guide.pdf", "%PDF");
    const fw::FolderItem guide(dir.file("Quick Start Guide.pdf"));
    const QString page = QStringLiteral("https://support.example.org/help");
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens);
        desktopOpens = opens;
        asked.clear();
        ScriptedAnswers answers;
        answers.then("OK").then("OK");
        EXPECT_EQ(HelpLinks::openWebPage(page), opens);
        EXPECT_EQ(HelpLinks::openGuide(guide), opens);
        EXPECT_EQ(asked, (QStringList{page, QUrl::fromLocalFile(guide.path()).toString()}));
        if (opens) {
            EXPECT_TRUE(answers.shown().empty());
            continue;
        }
        ASSERT_EQ(answers.shown().size(), 2u);
        const QString web = answers.shown()[0].message + answers.shown()[0].explanation;
        EXPECT_TRUE(web.contains("no web browser could be started")) << qPrintable(web);
        EXPECT_TRUE(web.contains(page));
        const QString viewer = answers.shown()[1].message + answers.shown()[1].explanation;
        EXPECT_TRUE(viewer.contains("could not be opened")) << qPrintable(viewer);
        EXPECT_TRUE(viewer.contains(guide.path()));
    }
}

} // namespace

// Each listed guide item opens its document by keyword; an item not listed stays unhandled,
// so the menu keeps it disabled.
TEST(HelpLinks, GuideItemsOpenTheirDocumentsByKeyword)
{
    struct Handlers : fw::ui::MenuHandlers {
    } window;
    QStringList opened;
    HelpLinks::handleGuideItems(window, {QStringLiteral("mnuUserGuide"), QStringLiteral("mnuOnlineSuport")},
                                [&](const QString &keyword) { opened << keyword; });
    EXPECT_TRUE(window.handleMenu(QStringLiteral("mnuUserGuide")));
    EXPECT_TRUE(window.handleMenu(QStringLiteral("mnuOnlineSuport")));
    EXPECT_FALSE(window.handlesMenu(QStringLiteral("mnuQuickStartGuide")));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("User"), QStringLiteral("Support")}));
}
