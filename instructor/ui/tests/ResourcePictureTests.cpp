// The program's own pictures, as the built program finds them: "Resources" beside the
// executable in the build tree (copied there by the build).
#include "Fixture.h"

#include "framework/io/Places.h"
#include "framework/ui/Window.h"
#include "common/ui/HelpButton.h"

#include <QImage>
#include <optional>

using namespace fw::ui;

#ifdef VOTTLE_INSTALL_ROOT

namespace {

struct ResourcePictureTest : InstructorUiTest {
    QString savedFolder;
    void SetUp() override
    {
        InstructorUiTest::SetUp();
        savedFolder = Picture::resourcesFolder();
        fw::places::setInstallRoot(fw::FolderItem(QStringLiteral(VOTTLE_INSTALL_ROOT)));
        Picture::setResourcesFolder(QString()); // the program folder's own "Resources"
    }
    void TearDown() override
    {
        fw::places::setInstallRoot({});
        Picture::setResourcesFolder(savedFolder);
        InstructorUiTest::TearDown();
    }
};

} // namespace

TEST_F(ResourcePictureTest, NamedPicturesFitTheirPlaces)
{
    struct Case {
        const char *name;
        int width, height; // the control that shows it: the picture fills it
    };
    const Case cases[] = {
        {"delete.png", 24, 24},                    // the progress window's cancel control
        {"error.png", 49, 46},                     // the self-paced sheets' icon square
        {"Vottle_48.png", 48, 48},                 // the alert windows' icon
        {"PurpleHelpButton.png", 24, 26},          // the course chooser's help button
        {"PurpleHelpButtonPushed.png", 24, 26},
        {"PurpleHelpButtonDisabled.png", 24, 26},
        {"PurpleHelpButtonMask.png", 24, 26},
        {"PurpleHelpButtonDisabledMask.png", 24, 26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = Picture::named(QString::fromLatin1(c.name));
        ASSERT_FALSE(p.isNull()) << "missing from " << qPrintable(Picture::resourcesFolder());
        EXPECT_TRUE(p.width() <= c.width && p.width() >= c.width - 2) << p.width();
        EXPECT_TRUE(p.height() <= c.height && p.height() >= c.height - 2) << p.height();
    }
    // The faces and their masks line up pixel for pixel.
    const Picture mask = Picture::named(QStringLiteral("PurpleHelpButtonMask.png"));
    for (const char *n : {"PurpleHelpButton.png", "PurpleHelpButtonPushed.png", "PurpleHelpButtonDisabled.png",
                          "PurpleHelpButtonDisabledMask.png"}) {
        const Picture p = Picture::named(QString::fromLatin1(n));
        EXPECT_EQ(p.image().size(), mask.image().size()) << n;
    }
}

TEST_F(ResourcePictureTest, HelpButtonIsRoundInEveryState)
{
    auto w = Window::create<Window>();
    auto *b = w->add<HelpButton>("Canvas2", 0, 0, 24, 26);
    b->open();
    // Only the disc takes a click: not a corner.
    EXPECT_FALSE(b->mouseDown(0, 0));
    EXPECT_FALSE(b->mouseDown(23, 0));
    EXPECT_TRUE(b->mouseDown(12, 12));
    b->mouseUp(30, 30);

    // Each face is drawn with clear corners and a solid middle (a mask drawn with its own
    // transparency would leave the corners black).
    auto check = [&](const char *state) {
        SCOPED_TRACE(state);
        const QImage img = b->render().composed();
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(23, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(12, 12)), 255);
        EXPECT_EQ(qAlpha(img.pixel(3, 12)), 255);
        return img.pixel(3, 12);
    };
    const QRgb normal = check("normal");
    b->mouseDown(12, 12);
    const QRgb pushed = check("pushed");
    b->mouseUp(30, 30);
    b->setEnabled(false);
    const QRgb disabled = check("disabled");
    EXPECT_NE(normal, pushed);
    EXPECT_NE(normal, disabled);
    // The disabled face is grey.
    EXPECT_EQ(qRed(disabled), qBlue(disabled));
}

#endif
