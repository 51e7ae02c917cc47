// The response grid window: placement from the settings, cells drawn on their colours,
// the legend and paging controls following the grid, and the showing flag.
#include "instructor/resultwindows/ResponseGridWindow.h"

#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"

#include <QDir>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using instructor::results::frmGrid;
using instructor::results::GridCanvas;

class GridWindow : public ::testing::Test
{
protected:
    GridWindow() { fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1280, 800, 0, 25, 1280, 775}}); }
    ~GridWindow() override { fw::ui::setScreensOverride(std::nullopt); }

    std::unique_ptr<frmGrid> open()
    {
        instructor::results::ResponseGrid::Services s;
        s.setting = [this](const QString &key, const QString &fallback) { return settings.value(key, fallback); };
        s.voteType = [this] { return type; };
        s.pollRunning = [] { return true; };
        return fw::ui::Window::create<frmGrid>(
            s, [this](const QString &key, const QString &fallback) { return settings.value(key, fallback); },
            [this](bool showing) { showingGrid = showing; }, false,
            [this](const QString &key, int value) { saved[key] = value; });
    }

    QHash<QString, QString> settings{{"ShowGrid", "True"}};
    QString type = "Multiple";
    bool showingGrid = false;
    QHash<QString, int> saved;
};

TEST_F(GridWindow, PlacementAndFlag)
{
    auto w = open();
    EXPECT_EQ(w->title(), QStringLiteral("Response Grid"));
    EXPECT_EQ(w->left(), 1280 - 742 - 40);
    EXPECT_EQ(w->top(), 775 - 336 - 40);
    EXPECT_TRUE(showingGrid);
    EXPECT_TRUE(saved.isEmpty()); // the placement at opening stores nothing
    w->close();
    EXPECT_FALSE(showingGrid);

    settings["GridLeft"] = "5000";
    auto right = open();
    EXPECT_EQ(right->left(), 1280 - 742);
    EXPECT_EQ(saved.value("GridLeft"), 1280 - 742); // the correction is stored at once
    settings["GridLeft"] = "-3";
    auto centred = open();
    EXPECT_EQ(centred->left(), (1280 - 742) / 2);
}

TEST_F(GridWindow, CellsLegendAndPaging)
{
    auto w = open();
    w->recordVote("A", "#1");
    w->recordVote(2, "#2");
    const fw::ui::Picture cells = w->lstVotes->render();
    EXPECT_EQ(cells.pixel(3, 3), QColor(36, 152, 218));
    EXPECT_EQ(cells.pixel(702 / 5 + 3, 3), QColor(195, 56, 105));
    EXPECT_TRUE(w->swatches[0]->visible());
    EXPECT_FALSE(w->btnNext->visible());

    for (int k = 3; k <= 51; ++k)
        w->recordVote("C", QStringLiteral("#%1").arg(k));
    EXPECT_TRUE(w->btnNext->visible());
    EXPECT_TRUE(w->txtPage->visible());
    w->btnNext->push();
    EXPECT_TRUE(w->btnPrevious->visible());
    EXPECT_EQ(w->txtPage->text(), QStringLiteral("2 of 2"));

    const QByteArray folder = qgetenv("RESULT_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        w->btnPrevious->push();
        EXPECT_TRUE(w->widget()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("response-grid.png")));
    }

    type = "Alpha";
    w->clearVotes();
    EXPECT_EQ(w->grid.page, 0);
    w->recordVote("42", "#1");
    EXPECT_FALSE(w->swatches[0]->visible());
}

} // namespace
