#include "Fixture.h"

#include "common/base/LogFileUtils.h"
#include "framework/core/Clock.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "instructor/ui/FadeWindow.h"
#include "instructor/ui/UIDeclares.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <cstring>

using namespace fw::ui;

using WindowServicesTest = InstructorUiTest;

TEST_F(WindowServicesTest, MakeFloatBits)
{
    auto w = Window::create<Window>();
    UIDeclares::MakeFloat(*w, true);
    EXPECT_EQ(UIDeclares::attributes(*w), UIDeclares::kNoActivatesAttribute);
    EXPECT_TRUE(w->widget()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(w->widget()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Not floating any more does not give the focus back: the bit is never cleared.
    UIDeclares::MakeFloat(*w, false);
    EXPECT_EQ(UIDeclares::attributes(*w), UIDeclares::kNoActivatesAttribute);
}

TEST_F(WindowServicesTest, MakeFloatFailureIsLoggedNotShown)
{
    std::vector<QString> logged;
    LogFileUtils::setObserver([&](const QString &kind, const QString &text, bool) {
        if (kind == "Errors")
            logged.push_back(text);
    });
    UIDeclares::setMakeFloatStatusForTests(-5603);
    ScriptedAnswers answers;
    auto a = Window::create<Window>();
    auto b = Window::create<Window>();
    UIDeclares::MakeFloat(*a, true);
    UIDeclares::MakeFloat(*b, true);
    UIDeclares::setMakeFloatStatusForTests(0);
    LogFileUtils::setObserver(nullptr);
    EXPECT_TRUE(answers.shown().empty());
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "SetNoActivates err=-5603");
    EXPECT_EQ(UIDeclares::attributes(*a), 0u);
}

TEST_F(WindowServicesTest, LevelsKeptInOrder)
{
    auto question = Window::create<Window>();
    auto bar = Window::create<Window>();
    auto plain = Window::create<Window>();
    UIDeclares::SetLevel(*question, 52);
    UIDeclares::SetLevel(*bar, 51);
    EXPECT_TRUE(bar->widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(plain->widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const std::vector<Window *> order = UIDeclares::levelOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order.front(), bar.get());
    EXPECT_EQ(order.back(), question.get()); // raised last: in front
    UIDeclares::SetLevel(*question, 0);
    EXPECT_FALSE(question->widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(UIDeclares::levelOrder().size(), 1u);
}

TEST_F(WindowServicesTest, SmoothMovementEndsExactlyAtTheTarget)
{
    UIDeclares::setAnimationDuration(60);
    auto w = Window::create<Window>(FrameKind::Document, 300, 200);
    w->setBounds(10, 20, 300, 200);
    w->show();
    UIDeclares::SmoothMovement(*w, 333, 444, 157, 91);
    EXPECT_EQ(w->top(), 333);
    EXPECT_EQ(w->left(), 444);
    EXPECT_EQ(w->width(), 157);
    EXPECT_EQ(w->height(), 91);
    UIDeclares::SmoothMovement(*w, 333, 444, 157, 91); // to where it is already
    EXPECT_EQ(w->left(), 444);
}

// The steps run the events: a window closed there, one that deletes itself once closed, is
// gone before the movement ends. The movement stops at once and says so; nothing of the window
// is touched afterwards (its memory is scrubbed when it goes, so a later touch fails loudly).
TEST_F(WindowServicesTest, SmoothMovementStopsAtAWindowDeletedDuringItsSteps)
{
    struct ScrubbedWindow : Window {
        using Window::Window;
        static void operator delete(void *p, std::size_t size)
        {
            std::memset(p, 0xA5, size);
            ::operator delete(p);
        }
    };
    UIDeclares::setAnimationDuration(60);
    auto *w = Window::createReleased<ScrubbedWindow>(FrameKind::Document, 300, 200);
    w->setBounds(10, 20, 300, 200);
    w->show();
    QPointer<Window> alive(w);
    QMetaObject::invokeMethod(qApp, [w] { w->close(); }, Qt::QueuedConnection);
    EXPECT_FALSE(UIDeclares::SmoothMovement(*w, 333, 444, 157, 91));
    EXPECT_TRUE(alive.isNull());
    UIDeclares::setAnimationDuration(120);
}

TEST_F(WindowServicesTest, PostKeyboardEventReachesTheFocusedWidget)
{
    auto w = Window::create<Window>();
    auto *field = w->add<TextField>("txt", 10, 10, 100, 22);
    w->show();
    w->activate();
    field->setFocus();
    QApplication::processEvents();
    if (!QApplication::focusWidget())
        GTEST_SKIP() << "no keyboard focus on this platform";
    struct Spy : QObject {
        std::vector<std::pair<QEvent::Type, int>> keys;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
                keys.emplace_back(e->type(), static_cast<QKeyEvent *>(e)->key());
            return false;
        }
    } spy;
    QApplication::focusWidget()->installEventFilter(&spy);
    UIDeclares::PostKeyboardEvent(0, 124, true);
    UIDeclares::PostKeyboardEvent(0, 124, false);
    ASSERT_EQ(spy.keys.size(), 2u);
    EXPECT_EQ(spy.keys[0], std::make_pair(QEvent::KeyPress, int(Qt::Key_Right)));
    EXPECT_EQ(spy.keys[1], std::make_pair(QEvent::KeyRelease, int(Qt::Key_Right)));
}

// ---- FadeWindow ---------------------------------------------------------------------------

namespace {

class TestFade : public FadeWindow {
public:
    explicit TestFade(bool visible = true, bool registers = false)
        : FadeWindow(FrameKind::GlobalFloating, 180, 120, visible), registers_(registers)
    {
    }
    void requestUIUpdates() override
    {
        if (registers_)
            uiTimer().addToUpdateList(this);
    }
    bool wantMore = false;
    int updates = 0;
    int opened = 0;

protected:
    void onOpen() override { ++opened; }
    bool UIUpdate() override
    {
        ++updates;
        return wantMore;
    }

private:
    bool registers_;
};

struct FadeWindowTest : InstructorUiTest {
    void SetUp() override
    {
        InstructorUiTest::SetUp();
        FadeWindow::resetClassState();
        UIDeclares::setAnimationDuration(0);
    }
    void TearDown() override
    {
        FadeWindow::resetClassState();
        UIDeclares::setAnimationDuration(120);
        InstructorUiTest::TearDown();
    }
};

} // namespace

TEST_F(FadeWindowTest, OpensFloatingUnlessHidden)
{
    auto shown = Window::create<TestFade>();
    EXPECT_TRUE(shown->visible());
    EXPECT_EQ(UIDeclares::level(*shown), 51);
    EXPECT_EQ(UIDeclares::attributes(*shown) & UIDeclares::kNoActivatesAttribute, UIDeclares::kNoActivatesAttribute);
    EXPECT_EQ(shown->opened, 1);

    auto hidden = Window::create<TestFade>(false, true);
    EXPECT_FALSE(hidden->visible());
    EXPECT_EQ(UIDeclares::level(*hidden), 0);
    EXPECT_FALSE(hidden->uiTimer().contains(hidden.get()));
    EXPECT_FLOAT_EQ(hidden->alpha, 1.0f);
}

TEST_F(FadeWindowTest, AlphaSteps)
{
    auto w = Window::create<TestFade>();
    w->alpha = 0.2f;
    EXPECT_TRUE(w->NeedsUpdate());
    EXPECT_NEAR(w->alpha, 0.28f, 1e-6);

    w->alpha = 1.0f;
    w->setDesirredAlpha(0.2f);
    w->NeedsUpdate();
    EXPECT_NEAR(w->alpha, 0.95f, 1e-6);

    w->setDesirredAlpha(1.0f);
    w->alpha = 0.97f;
    w->NeedsUpdate();
    EXPECT_EQ(w->alpha, 1.0f);
    w->setDesirredAlpha(0.97f);
    w->NeedsUpdate();
    EXPECT_EQ(w->alpha, 0.97f);

    // Arrived: only UIUpdate keeps the ticks coming.
    EXPECT_FALSE(w->NeedsUpdate());
    w->wantMore = true;
    EXPECT_TRUE(w->NeedsUpdate());
}

TEST_F(FadeWindowTest, FadeUpEndsOpaqueOnTheVirtualClock)
{
    fw::ScopedVirtualClock clock;
    app->state().blnShowingCommandBar = true;
    auto w = std::make_unique<TestFade>(true, true);
    w->fadeUp = true;
    w->open();
    EXPECT_EQ(w->alpha, 0.0f);
    EXPECT_TRUE(w->uiTimer().contains(w.get()));
    clock.advance(5);
    EXPECT_NEAR(w->alpha, 0.08f, 1e-6);
    clock.advance(200);
    EXPECT_EQ(w->alpha, 1.0f);
    EXPECT_DOUBLE_EQ(w->widget()->windowOpacity(), 1.0);
    EXPECT_FALSE(w->uiTimer().isRunning());
    // 0.08 a tick: the 13th tick arrives at 1.0, the 14th finds nothing to do and stops.
    EXPECT_EQ(w->updates, 14);

    // Leaving a window with fadeOut fades every window to 0.2.
    w->fadeOut = true;
    w->mouseExit();
    clock.advance(500);
    EXPECT_EQ(w->alpha, 0.2f);
    w->mouseEnter();
    clock.advance(500);
    EXPECT_EQ(w->alpha, 1.0f);
    w->close();
    EXPECT_FALSE(w->uiTimer().contains(w.get()));
}

TEST_F(FadeWindowTest, FadeOutOffLeavesAlphaAlone)
{
    auto w = Window::create<TestFade>();
    w->mouseExit();
    EXPECT_DOUBLE_EQ(FadeWindow::desiredAlpha(), 1.0);
}

TEST_F(FadeWindowTest, CloseBoxAndDrag)
{
    auto w = Window::create<TestFade>();
    w->setBounds(100, 100, 180, 120);
    EXPECT_TRUE(w->triggersCloseBox(169, 6));
    EXPECT_TRUE(w->triggersCloseBox(174, 11));
    EXPECT_FALSE(w->triggersCloseBox(175, 6));
    EXPECT_FALSE(w->triggersCloseBox(169, 12));
    EXPECT_TRUE(w->containsPoint(10, 10, 6, 6, 10, 15));
    EXPECT_FALSE(w->containsPoint(10, 10, 6, 6, 16, 12));

    EXPECT_TRUE(w->mouseDown(180, 50)); // the right edge still starts a drag
    EXPECT_FALSE(w->mouseDown(181, 50));
    EXPECT_TRUE(w->mouseDown(20, 30));
    w->mouseDrag(50, 40);
    EXPECT_EQ(w->left(), 130);
    EXPECT_EQ(w->top(), 110);

    w->closeBoxType = -1; // the results chart: the corner starts a drag
    EXPECT_TRUE(w->mouseDown(170, 8));
    EXPECT_TRUE(w->visible());
    w->closeBoxType = 1;
    EXPECT_TRUE(w->mouseDown(170, 8));
    EXPECT_TRUE(w->isClosed());
}

TEST_F(FadeWindowTest, MinimiseRestoresWidthAndPanels)
{
    auto w = Window::create<TestFade>();
    w->setBounds(100, 100, 180, 120);
    w->minBoxType = 2;
    auto *shownPanel = w->add<Canvas>("PagePanel2", 0, 0, 10, 10);
    auto *hiddenPanel = w->add<Canvas>("PagePanel2", 0, 20, 10, 10);
    hiddenPanel->setVisible(false);
    bool polling = true;
    FadeWindow::setPollRunning([&] { return polling; });
    EXPECT_FALSE(w->mouseDown(170, 108)); // refused while a poll runs
    EXPECT_FALSE(w->isMinimised());
    polling = false;
    EXPECT_TRUE(w->mouseDown(170, 108));
    EXPECT_TRUE(w->isMinimised());
    EXPECT_EQ(w->width(), 15);
    EXPECT_FALSE(shownPanel->visible());
    w->toggleMinimise();
    EXPECT_EQ(w->width(), 180);
    EXPECT_TRUE(shownPanel->visible());
    EXPECT_FALSE(hiddenPanel->visible());
    FadeWindow::setPollRunning({});
}

TEST_F(FadeWindowTest, BorderGroupsAndScreenBounds)
{
    auto w = Window::create<TestFade>();
    auto *a = w->add<Canvas>("a", 10, 10, 20, 20);
    auto *b = w->add<Canvas>("b", 50, 5, 10, 40);
    w->addBorder(a);
    w->addBorder(b);
    w->addBorder(a, -5);
    w->addBorder(b, -5);
    w->addBorder(a);
    const auto &groups = w->borders();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].group, -1);
    EXPECT_EQ(groups[1].group, -2);
    EXPECT_EQ(groups[2].group, -5);
    EXPECT_EQ(groups[3].group, -6);
    EXPECT_EQ(*groups[2].left, 10);
    EXPECT_EQ(*groups[2].top, 5);
    EXPECT_EQ(*groups[2].width, 50);
    EXPECT_EQ(*groups[2].height, 40);

    screens({{0, 0, 1440, 900, 0, 22, 1440, 878}, {1440, 0, 1024, 768, 1440, 0, 1024, 768}});
    w->setBounds(-50, 300, 180, 120);
    FadeWindow::clampToScreenBounds(*w);
    EXPECT_EQ(w->left(), 0);
    w->setBounds(2400, -10, 180, 120);
    FadeWindow::clampToScreenBounds(*w);
    EXPECT_EQ(w->left(), 2464 - 180);
    EXPECT_EQ(w->top(), 0);
}

TEST_F(FadeWindowTest, PaintsTheFace)
{
    auto w = Window::create<TestFade>();
    const QImage img = w->widget()->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(90, 60)), QColor(237, 237, 237));
}
