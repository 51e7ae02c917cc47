/*
 * Tests two drawn controls, a help button and an icon button, by calling their mouse and push
 * methods directly and by reading pixels from the rendered image. The help button's pictures are
 * generated into a temporary folder that becomes the picture resources folder, so they must be in
 * place before a button is created. That folder setting and the cache of named pictures are shared
 * by the process, so they are put back or emptied after each test.
 */
#include "Fixture.h"

#include "common/ui/ClickCanvas.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Window.h"
#include "common/ui/HelpButton.h"

#include <QImage>

using namespace fw::ui;

namespace {

struct ControlTest : InstructorUiTest {
    fw::testing::TempDir dir;
    QString savedFolder;
    void SetUp() override
    {
        InstructorUiTest::SetUp();
        savedFolder = Picture::resourcesFolder();
        // A 20 x 20 help button: its mask dark in a disc, light in the corners.
        QImage face(20, 20, QImage::Format_ARGB32);
        face.fill(QColor(120, 60, 200));
        QImage mask(20, 20, QImage::Format_RGB32);
        mask.fill(Qt::white);
        // The disc has its centre at (10, 10) and a radius of 8. There the sum is 0, so the mask
        // is dark; at (0, 0) it is 200 and at (1, 1) it is 162, both over 64, so the mask stays
        // white. The test clicks at these very points.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if ((x - 10) * (x - 10) + (y - 10) * (y - 10) < 64)
                    mask.setPixel(x, y, qRgb(0, 0, 0));
        for (const char *n : {"PurpleHelpButton.png", "PurpleHelpButtonPushed.png", "PurpleHelpButtonDisabled.png"})
            face.save(dir.file(n));
        mask.save(dir.file("PurpleHelpButtonMask.png"));
        mask.save(dir.file("PurpleHelpButtonDisabledMask.png"));
        Picture::setResourcesFolder(dir.path());
        // Pictures are cached by name, so one loaded earlier under the same name could be used
        // instead of those just written.
        Picture::clearNamedCache();
    }
    void TearDown() override
    {
        Picture::setResourcesFolder(savedFolder);
        Picture::clearNamedCache();
        InstructorUiTest::TearDown();
    }
};

} // namespace

TEST_F(ControlTest, HelpButtonHitsOnlyItsShape)
{
    auto w = Window::create<Window>();
    // Mouse positions are relative to the button: it stands at (10, 10) in the window, yet (0, 0)
    // below means its own corner.
    auto *b = w->add<HelpButton>("HelpButton1", 10, 10, 20, 20);
    b->open();
    int actions = 0;
    b->Action = [&] { ++actions; };
    EXPECT_TRUE(b->isActivated());
    EXPECT_FALSE(b->mouseDown(0, 0)); // a light corner
    EXPECT_TRUE(b->mouseDown(10, 10));
    EXPECT_TRUE(b->isDown());
    b->mouseDrag(1, 1); // off the shape: drawn up
    EXPECT_FALSE(b->isDown());
    // An action needs the press and the release on the shape. This press began on it but is let go
    // outside, so it counts for nothing.
    b->mouseUp(1, 1);
    EXPECT_EQ(actions, 0);
    b->mouseDown(10, 10);
    b->mouseUp(10, 10);
    EXPECT_EQ(actions, 1);
    // A push acts without any position, and like a click it does nothing while the button is
    // disabled.
    b->push();
    EXPECT_EQ(actions, 2);
    b->setEnabled(false);
    b->push();
    EXPECT_EQ(actions, 2);

    // The user's own MouseDown takes the whole click.
    b->setEnabled(true);
    int userUps = 0;
    // By returning true the handler claims the click. Even the light corner is accepted now, the
    // release goes to UserMouseUp, and the button's own Action is not raised.
    b->UserMouseDown = [](int, int) { return true; };
    b->UserMouseUp = [&](int, int) { ++userUps; };
    EXPECT_TRUE(b->mouseDown(0, 0));
    b->mouseUp(10, 10);
    EXPECT_EQ(userUps, 1);
    EXPECT_EQ(actions, 2);
}

TEST_F(ControlTest, ClickCanvasWithTheInstructorTheme)
{
    auto w = Window::create<Window>();
    auto *c = w->add<ClickCanvas>("cmd", 0, 0, 22, 22);
    w->open();
    EXPECT_EQ(c->normalColor(), QColor(0x5A, 0x5A, 0x58));
    EXPECT_EQ(c->hiliteColor(), QColor(0x6C, 0xC5, 0x4F));
    EXPECT_EQ(c->clickColor(), QColor(0x6C, 0xAA, 0x4F));
    EXPECT_EQ(c->disabledColor(), QColor(0x99, 0x99, 0x99));
    // The class selects another set of colours at once; clearing it brings back the default set,
    // which the pixel checks below rely on.
    c->buttonClass = "Welcome";
    EXPECT_EQ(c->normalColor(), QColor(0xC4, 0xD2, 0x71));
    c->buttonClass.clear();

    // Without an icon only the border is drawn, and Paint is never raised.
    int paints = 0;
    c->Paint = [&](Graphics &) { ++paints; };
    c->hasBorder = true;
    c->render();
    EXPECT_EQ(paints, 0);

    // A 16 x 16 icon in a 22 x 22 button sits at (3, 3); disabled, it takes the disabled colour.
    Picture icon(16, 16);
    // The icon is black, yet it is drawn in the colour of the button's state: it supplies the
    // shape, not the colour.
    icon.graphics().setForeColor(Qt::black);
    icon.graphics().fillRect(0, 0, 16, 16);
    c->setIcon(icon);
    c->hasBorder = false;
    QImage img = c->render().composed();
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(img.pixel(3, 3)).rgb(), QColor(0x5A, 0x5A, 0x58).rgb());
    // The icon covers pixels 3 to 18 in both directions, (22 - 16) / 2 = 3 and 3 + 16 = 19, so 19
    // is the first clear one.
    EXPECT_EQ(qAlpha(img.pixel(19, 19)), 0);
    // The value is switched on as well, so this also shows that being disabled decides the colour.
    c->value = true;
    c->setEnabled(false);
    img = c->render().composed();
    EXPECT_EQ(QColor(img.pixel(10, 10)).rgb(), QColor(0x99, 0x99, 0x99).rgb());
    // One call for each of the two renderings with an icon.
    EXPECT_EQ(paints, 2);

    c->setEnabled(true);
    c->value = false;
    // In mode 0 a push leaves value alone; in mode 1 it switches it on.
    c->mode = 0;
    c->push();
    EXPECT_FALSE(c->value);
    c->mode = 1;
    c->push();
    EXPECT_TRUE(c->value);
}
