#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fw::ui;

TEST(Graphics, StateStaysBetweenCallsAndMeasuresFollowTheFont)
{
    Picture p(200, 100);
    Graphics &g = p.graphics();
    g.setTextSize(12);
    const double line = g.textHeight();
    EXPECT_GT(line, 10);
    EXPECT_EQ(g.stringHeight("", 100), line);
    EXPECT_EQ(g.stringHeight("one\rtwo", 0), 2 * line);
    const double w = g.stringWidth("Hello world");
    g.setBold(true);
    EXPECT_GT(g.stringWidth("Hello world"), w);
    EXPECT_TRUE(p.graphics().bold());
    // Wrapping at a narrow width gives more lines.
    g.setBold(false);
    EXPECT_GE(g.stringHeight("alpha beta gamma delta", w / 2), 2 * line);
}

TEST(Graphics, FillsAndMaskMakeTransparency)
{
    Picture p(10, 10);
    p.graphics().setForeColor(QColor(255, 0, 0));
    p.graphics().fillRect(0, 0, 10, 10);
    EXPECT_EQ(p.pixel(5, 5), QColor(255, 0, 0));
    Picture m = p.mask();
    m.graphics().setForeColor(Qt::white);
    m.graphics().fillRect(0, 0, 5, 10);
    const QImage c = p.composed();
    EXPECT_EQ(qAlpha(c.pixel(2, 5)), 0);
    EXPECT_EQ(qAlpha(c.pixel(7, 5)), 255);
}

TEST(Picture, NamedResourcesAreLoadedOnceAndShared)
{
    fw::testing::TempDir dir;
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    img.save(dir.file("Delete.png"));
    Picture::setResourcesFolder(dir.path());
    Picture a = Picture::named("delete.png");
    Picture b = Picture::named("DELETE.PNG");
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(Picture::named("missing.png").isNull());
    Picture::setResourcesFolder(QString());
}

TEST(Picture, NamedTakesOnlyFilesOfTheResourcesFolder)
{
    fw::testing::TempDir dir;
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    img.save(dir.file("outside.png"));
    dir.write("Resources/readme.txt", "x");
    Picture::setResourcesFolder(dir.file("Resources"));
    EXPECT_TRUE(Picture::named("../outside.png").isNull());
    EXPECT_TRUE(Picture::named("readme.txt").isNull());
    Picture::setResourcesFolder(QString());
}

TEST(Picture, SavesJpeg)
{
    fw::testing::TempDir dir;
    Picture p(20, 10);
    p.graphics().setForeColor(Qt::black);
    p.graphics().fillRect(0, 0, 10, 10);
    ASSERT_TRUE(p.saveAsJPEG(dir.file("x.jpg")));
    Picture back = Picture::open(dir.file("x.jpg"));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.width(), 20);
    EXPECT_LT(back.pixel(2, 5).red(), 40);
    EXPECT_GT(back.pixel(17, 5).red(), 215);
    // A question's picture is course data: the user's alone (no group or other bits).
    ASSERT_TRUE(p.saveAsPNG(dir.file("x.png")));
    for (const char *name : {"x.jpg", "x.png"})
        EXPECT_EQ(QFileInfo(dir.file(name)).permissions() & 0x0077, 0) << name;
}

TEST(Canvas, PaintsThroughItsEventIntoAPicture)
{
    Window w;
    auto *c = w.add<Canvas>("cvs", 0, 0, 30, 20);
    int paints = 0;
    c->Paint = [&](Graphics &g) {
        ++paints;
        g.setForeColor(Qt::green);
        g.fillRect(0, 0, 10, g.height());
    };
    Picture shot = c->render();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(shot.pixel(5, 10), QColor(Qt::green));
    EXPECT_EQ(qAlpha(shot.composed().pixel(20, 10)), 0);
}

TEST(Graphics, FontsTheSystemsWindowsNameFallToTheirNearestSubstitute)
{
    const QFont trebuchet = fw::ui::Graphics::makeFont(QStringLiteral("Trebuchet MS"), 13, false);
    if (QFontDatabase::hasFamily(QStringLiteral("Nimbus Sans")) && !QFontDatabase::hasFamily(QStringLiteral("Trebuchet MS"))) {
        EXPECT_TRUE(QFontInfo(trebuchet).family().startsWith(QStringLiteral("Nimbus Sans")));
    }
    const QFont geneva = fw::ui::Graphics::makeFont(QStringLiteral("Geneva"), 9, true);
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")) && !QFontDatabase::hasFamily(QStringLiteral("Geneva"))) {
        EXPECT_TRUE(QFontInfo(geneva).family().startsWith(QStringLiteral("DejaVu Sans")));
    }
}
