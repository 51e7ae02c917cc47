// The session window over a stored session: its controls found by name and index, the page
// re-scoring as the teacher ticks, Cancel putting every byte back, Set and Close writing and
// reloading, a failed write keeping the window, Delete Session, the two viewers (one each,
// following the page, closed by every exit) and the help pop-up.
#include "gradebook/session_window/frmSessionDetail.h"
#include "gradebook/sidewindows/ModGeneral.h"

#include "common/session/tests/SessionTestSupport.h"

#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Screen.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>

using gradebook::Lecture;
using namespace gradebook::sessionwindow;
namespace ModGeneral = gradebook::ModGeneral;

namespace {

class SessionWindowTest : public sessiontest::CourseFixture
{
protected:
    SessionWindowTest()
    {
        settings.insert(QStringLiteral("PerformanceCorrectChoice"), QStringLiteral("2"));
        settings.insert(QStringLiteral("CourseName"), QStringLiteral("Biology 101"));
        writeSessionFile(QStringLiteral("L1301151031.csv"),
                         sessiontest::sessionFile({"Q1|MC", "Q2|AN"},
                                                  {"Response A, , ,1,, , , , ,0,, , , , ,",
                                                   "Response B, , ,1,, , , , ,0,, , , , ,",
                                                   "Response PARIS, , ,0,, , , , ,1,, , , , ,",
                                                   "Response ROME, , ,0,, , , , ,1,, , , , ,",
                                                   "1A2B3C, , , A, 2, 1, 1, A, 1, PARIS, 0, 1, 1, PARIS, 1",
                                                   "4D5E6F, , , B, 0, 1, 1, B, 1, ROME, 0, 1, 1, ROME, 1"},
                                                  {"A", "PARIS"}));
        lecture = std::make_unique<Lecture>(context, QStringLiteral("L1301151031"));
        services.reload = [this](Lecture &) { ++reloads; };
        services.showHelp = [this](const QString &topic) { helpTopics.append(topic); };
        services.confirmRemove = [this](const QString &) { return answerYes; };
        fw::ui::ModalHook::install([this](fw::ui::ModalRun &run) {
            dialogs.append(run.message);
            run.pressReturn();
        });
    }
    ~SessionWindowTest() override
    {
        fw::ui::ModalHook::uninstall();
        if (auto *v = winHistogram::current())
            v->close();
        if (auto *v = winScreenShot::current())
            v->close();
    }
    std::unique_ptr<frmSessionDetail> open()
    {
        ModGeneral::blnSetScoresDisplayed = true;
        return fw::ui::Window::create<frmSessionDetail>(*lecture, services);
    }
    QByteArray file() { return readSessionFile(QStringLiteral("L1301151031.csv")); }
    void picture(const char *kind, int question, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(images().child(QStringLiteral("L1301151031_%1%2.jpg").arg(QLatin1String(kind)).arg(question))
                                   .path()));
    }

    std::unique_ptr<Lecture> lecture;
    SessionWindowServices services;
    int reloads = 0;
    bool answerYes = false;
    QStringList helpTopics;
    QStringList dialogs;
};

TEST_F(SessionWindowTest, ControlsAreFoundByNameAndIndexAndOpenAsLaidOut)
{
    auto w = open();
    EXPECT_EQ(w->title(), QStringLiteral("Session Summary"));
    EXPECT_EQ(w->width(), 663);
    EXPECT_EQ(w->height(), 560);
    EXPECT_FALSE(w->resizable());
    EXPECT_FALSE(w->zoomBox());
    EXPECT_TRUE(w->minimizeBox());

    struct Lookup
    {
        const char *name;
        std::vector<int> found, missing;
    };
    const std::vector<Lookup> lookups = {
        {"Chk", {0, 1, 2, 3, 4}, {5}},
        {"txtPoints", {0, 1, 2, 3, 4}, {5}},
        {"lblChoice", {0, 4}, {5}},
        {"lblCount", {0, 4}, {5}},
        {"lblPercent", {0, 4}, {5}},
        {"rctSection", {0, 2}, {1}},
        {"lblSectionHead", {2}, {0, 1}},
        {"lblHead", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, {19}},
        {"cvsBorder", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11}},
        {"lblLetter", {0, 1, 2, 3, 4, 5}, {6}},
        {"clkClose", {0, 1, 2}, {3}},
    };
    EXPECT_EQ(w->Chk(-1), nullptr);
    EXPECT_EQ(w->txtPoints(-1), nullptr);
    for (const Lookup &l : lookups) {
        for (int i : l.found)
            EXPECT_NE(w->control(QString::fromUtf8(l.name), i), nullptr) << l.name << " " << i;
        for (int i : l.missing)
            EXPECT_EQ(w->control(QString::fromUtf8(l.name), i), nullptr) << l.name << " " << i;
    }
    for (const char *name : {"clkView", "clkPrevious", "clkNext", "PagePanel1", "Canvas1", "StaticText1", "chkDeleted",
                             "cmdHistogram", "Rectangle2", "RoundRectangle1", "txtFig", "UpDown", "vScroll", "cmbVersion"})
        EXPECT_NE(w->control(QString::fromUtf8(name)), nullptr) << name;

    EXPECT_EQ(w->TabPanel1->value(), 0);
    EXPECT_FALSE(w->lblNoAnswerMessage->visible());
    EXPECT_FALSE(w->lblAnonymousPolling->visible());
    EXPECT_FALSE(w->lblWait->visible());
    EXPECT_FALSE(w->pwlWait->visible());
    EXPECT_FALSE(w->rectGrid->enabled());
    EXPECT_EQ(w->rectGrid->height(), 208);
    EXPECT_FALSE(w->chkUseMax->value());
    EXPECT_EQ(w->clkNext->left(), w->clkPrevious->left() + w->clkPrevious->width() + 10);
    EXPECT_EQ(w->txtSessionName->widget()->focusPolicy(), Qt::ClickFocus); // never a tab stop
    EXPECT_EQ(w->txtMinResponse->mask(), QStringLiteral("999"));
    EXPECT_EQ(w->txtFig->mask(), QStringLiteral("99"));
    // Neither bottom button answers Return or Escape.
    EXPECT_FALSE(w->handleKey(QStringLiteral("\r")));
    EXPECT_FALSE(w->handleKey(QStringLiteral("\x1b")));
    EXPECT_FALSE(w->isClosed());

    // Header and the first question.
    EXPECT_EQ(w->lblClass->text(), QStringLiteral("Biology 101"));
    EXPECT_EQ(w->lblStudents->text(), QStringLiteral("2"));
    EXPECT_EQ(w->lblNumQuestions->text(), QStringLiteral("2"));
    EXPECT_EQ(w->lblQuestion->text(), QStringLiteral("1 of 2"));
    EXPECT_EQ(w->lblChoice(0)->text(), QStringLiteral("A"));
    EXPECT_TRUE(w->Chk(0)->value());
    EXPECT_EQ(w->lblCount(0)->text(), QStringLiteral("1"));
    EXPECT_FALSE(w->cmdFirst->enabled());
    EXPECT_TRUE(w->cmdNext->enabled());
    EXPECT_FALSE(w->clkPrevious->visible());

    // The help commands.
    w->Canvas22_MouseDown(1, 1);
    EXPECT_TRUE(w->handleMenu(QStringLiteral("mnuRef")));
    EXPECT_TRUE(w->handleKey(QString(QChar(0xF704)))); // F1
    EXPECT_EQ(helpTopics, QStringList(3, QStringLiteral("frmSessionDetail")));
}

// The response grid's headings show whole in their boxes: on their line, or wrapped within
// their height.
TEST_F(SessionWindowTest, TheGridHeadingsShowWhole)
{
    auto w = open();
    int headings = 0;
    for (fw::ui::Control *c : w->controls()) {
        auto *label = dynamic_cast<fw::ui::Label *>(c);
        if (!label || label->container() != w->Rectangle4 || label->text().isEmpty())
            continue;
        ++headings;
        const QFontMetrics metrics(label->widget()->font());
        const QRect needed = label->multiline()
                                 ? metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text())
                                 : QRect(0, 0, metrics.horizontalAdvance(label->text()), metrics.height());
        EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
        EXPECT_LE(needed.height(), label->height()) << label->text().toStdString();
    }
    EXPECT_GE(headings, 4); // "Student Responses", "Points", "Vote Count:", "% of Votes"
}

TEST_F(SessionWindowTest, TickingRescoresAndCancelPutsEveryByteBack)
{
    auto w = open();
    const QString before = lecture->sessionText();
    const QString average = w->lblAverage->text();
    // Ticking B takes the single answer from A: both students' scores change.
    w->Chk(1)->push();
    EXPECT_EQ(lecture->poll(0)->qCorrectAnswer(), QStringLiteral("B"));
    EXPECT_TRUE(w->Chk(1)->value());
    EXPECT_FALSE(w->Chk(0)->value());
    EXPECT_EQ(w->txtPoints(1)->text(), QStringLiteral("2"));
    w->txtPoints(1)->setText(QStringLiteral("5"));
    w->txtPoints(1)->LostFocus();
    EXPECT_NE(w->lblAverage->text(), average);
    EXPECT_EQ(w->lblTotalPoints->text(), QStringLiteral("5"));

    // Every other kind of edit, on the second question and the session.
    w->cmdNext_MouseDown(1, 1);
    EXPECT_EQ(w->qIndex, 1);
    EXPECT_EQ(w->lblQuestionType->text(), QStringLiteral("Type: Alpha Numeric"));
    w->txtAnswer->setText(QStringLiteral("ROME"));
    w->txtAnswer->LostFocus();
    EXPECT_EQ(lecture->poll(1)->qCorrectAnswer(), QStringLiteral("ROME"));
    w->UpDown->pushDown();
    w->txtQuestion->setText(QStringLiteral("Capital?"));
    w->txtQuestion->LostFocus();
    w->txtSessionName->setText(QStringLiteral("Renamed"));
    w->txtSessionName->LostFocus();
    w->chkUseMax->push();
    w->cmdDQ->push();
    EXPECT_EQ(w->cmdDQ->caption(), QStringLiteral("Undelete Question"));
    EXPECT_EQ(w->lblAnonymousPolling->text(), QStringLiteral("* Question Deleted"));
    ASSERT_EQ(dialogs.size(), 1); // the participation message
    EXPECT_TRUE(dialogs[0].startsWith(QStringLiteral("Deleting a Question")));
    EXPECT_NE(lecture->sessionText(), before);

    w->cmdCancel->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(lecture->sessionText(), before);
    EXPECT_FALSE(ModGeneral::blnSetScoresDisplayed);
}

TEST_F(SessionWindowTest, SetAndCloseWritesTheFileAndReloads)
{
    // The program's reload replaces the session object the window was opened on.
    services.reload = [this](Lecture &) {
        ++reloads;
        lecture.reset();
    };
    auto w = open();
    w->show();
    w->activate();
    w->Chk(1)->push();
    w->txtPoints(1)->setFocus();
    w->txtPoints(1)->setText(QStringLiteral("5"));
    w->cmdSetAndClose->push(); // commits the field being edited
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(w->iIndex(), 1);
    EXPECT_EQ(reloads, 1);
    // Nothing of the closed window reaches for the old session: a last repaint, a key.
    fw::ui::doEvents(10);
    (void)w->Canvas2->render();
    (void)w->Canvas1->render();
    EXPECT_FALSE(w->txtAnswer_KeyDown(QStringLiteral("A")));
    Lecture reread(context, QStringLiteral("L1301151031"));
    EXPECT_EQ(reread.poll(0)->qCorrectAnswer(), QStringLiteral("B"));
    EXPECT_EQ(reread.poll(0)->responsePoints.number(QStringLiteral("B")), 5);
    EXPECT_EQ(reread.averageScore(), 2.5);
    w.reset();
}

// Points typed on the rows of an alphanumeric question after its figures change are written,
// come back when the window opens again, and the file a figure change writes is the file that
// reading it writes again (no count for a grouping the question no longer has).
TEST_F(SessionWindowTest, PointsTypedOnRegroupedRowsAreWrittenAndComeBack)
{
    writeSessionFile(QStringLiteral("L1301151031.csv"),
                     sessiontest::sessionFile({"Capital|AN|1"},
                                              {"Response PARIS, , ,0,3, , , , ,", "Response LUTECE, , ,0,1, , , , ,",
                                               "1A2B3C, , , PARIS, 3, 1, 1, PARIS, 1",
                                               "2B3C4D, , , LUTECE, 1, 1, 1, LUTECE, 1",
                                               "3C4D5E, , , ROME, 0, 1, 1, ROME, 1"},
                                              {"PARIS|LUTECE"}));
    services.reload = [this](Lecture &) {
        ++reloads;
        lecture = std::make_unique<Lecture>(context, QStringLiteral("L1301151031"));
    };
    lecture = std::make_unique<Lecture>(context, QStringLiteral("L1301151031"));
    const auto rows = [](frmSessionDetail &w) {
        QStringList shown;
        for (int i = 0; i < 3; ++i)
            shown.append(w.lblChoice(i)->text() + QLatin1Char('=') + w.txtPoints(i)->text());
        return shown.join(QLatin1Char(' '));
    };
    const auto typePoints = [](frmSessionDetail &w, int row, const char *points) {
        w.txtPoints(row)->setText(QString::fromLatin1(points));
        w.txtPoints(row)->LostFocus();
    };
    // The figures raised by the arrows, then by typing.
    const auto raiseToThree = [](frmSessionDetail &w) {
        w.UpDown->pushUp();
        w.txtFig->setText(QStringLiteral("3"));
        w.txtFig->LostFocus();
    };
    const auto responseLines = [this] {
        QStringList lines;
        for (const QString &line : QString::fromUtf8(file()).split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("Response ")))
                lines.append(line);
        return lines;
    };
    const auto setAndCloseAndReopen = [&](std::unique_ptr<frmSessionDetail> &w) {
        const int before = reloads;
        w->cmdSetAndClose->push();
        ASSERT_TRUE(w->isClosed());
        ASSERT_EQ(reloads, before + 1);
        w = open();
    };

    // Cancel after a regrouping leaves the session as it was opened, byte for byte.
    auto w = open();
    const QString opened = lecture->sessionText();
    EXPECT_EQ(rows(*w), QStringLiteral("L=1 P=3 R=0"));
    raiseToThree(*w);
    typePoints(*w, 1, "5");
    w->cmdCancel->push();
    ASSERT_TRUE(w->isClosed());
    EXPECT_EQ(lecture->sessionText(), opened);

    w = open();
    raiseToThree(*w);
    EXPECT_EQ(rows(*w), QStringLiteral("LUT=1 PAR=3 ROM=0"));
    typePoints(*w, 1, "5");
    typePoints(*w, 2, "2");
    EXPECT_EQ(rows(*w), QStringLiteral("LUT=1 PAR=5 ROM=2"));
    EXPECT_EQ(w->lblTotalPoints->text(), QStringLiteral("5"));
    setAndCloseAndReopen(w);
    EXPECT_EQ(w->txtFig->text(), QStringLiteral("3"));
    EXPECT_EQ(rows(*w), QStringLiteral("LUT=1 PAR=5 ROM=2"));
    EXPECT_EQ(responseLines(),
              (QStringList{"Response PARIS, , ,0,3., , , , ,", "Response LUTECE, , ,0,1., , , , ,",
                           "Response PAR, , ,1,5., , , , ,", "Response LUT, , ,1,1., , , , ,",
                           "Response ROM, , ,1,2., , , , ,"}));
    // The scores still compare whole answers: PARIS earns its own 3, not the 5 of PAR.
    EXPECT_EQ(lecture->poll(0)->scoreFromPoints(QStringLiteral("#001A2B31")), 3);
    const QByteArray written = file();
    setAndCloseAndReopen(w); // nothing changed: the same bytes
    EXPECT_EQ(file(), written);

    // The figures lowered again: the counts go back to the first letters; the points of the
    // groups by three stay (the rows of the first letters show them) with no count of their own.
    w->txtFig->setText(QStringLiteral("1"));
    w->txtFig->LostFocus();
    EXPECT_EQ(rows(*w), QStringLiteral("L=1 P=5 R=2"));
    setAndCloseAndReopen(w);
    EXPECT_EQ(rows(*w), QStringLiteral("L=1 P=5 R=2"));
    EXPECT_EQ(responseLines(),
              (QStringList{"Response PARIS, , ,0,3., , , , ,", "Response LUTECE, , ,0,1., , , , ,",
                           "Response P, , ,1,5., , , , ,", "Response L, , ,1,1., , , , ,",
                           "Response R, , ,1,2., , , , ,", "Response PAR, , ,0,5., , , , ,",
                           "Response LUT, , ,0,1., , , , ,", "Response ROM, , ,0,2., , , , ,"}));
    const QByteArray lowered = file();
    setAndCloseAndReopen(w);
    EXPECT_EQ(file(), lowered);
    w->cmdCancel->push();
}

TEST_F(SessionWindowTest, RefusedSettingsAndFailedWritesKeepTheWindowOpen)
{
    const QByteArray before = file();
    auto w = open();
    // A minimum above the active questions is refused on the settings tab.
    w->txtMinResponse->setText(QStringLiteral("5"));
    w->cmdSetAndClose->push();
    EXPECT_FALSE(w->isClosed());
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].startsWith(QStringLiteral("Minimum number of required responses")));
    EXPECT_EQ(w->TabPanel1->value(), 1);
    EXPECT_TRUE(w->cmdSetAndClose->enabled());
    EXPECT_EQ(w->txtMinResponse->text(), QStringLiteral("1"));

    w->Chk(1)->push();
    {
        fw::ScopedIoFault fault(sessionData().child(QStringLiteral("L1301151031.csv")), fw::IoFault::Write);
        w->cmdSetAndClose->push();
        EXPECT_FALSE(w->isClosed());
    }
    {
        // Delete Session writes the "x" copy first: when that fails, the session stays.
        fw::ScopedIoFault fault(sessionData().child(QStringLiteral("xL1301151031.csv")), fw::IoFault::Write);
        answerYes = true;
        w->cmdDeleteSession->push();
        EXPECT_FALSE(w->isClosed());
    }
    EXPECT_EQ(file(), before);
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(w->lblWait->visible());
    EXPECT_TRUE(w->cmdSetAndClose->enabled());
    EXPECT_EQ(lecture->poll(0)->qCorrectAnswer(), QStringLiteral("B")); // the edits stay
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Error saving lecture data")));
    // Once the file can be written, the same press saves.
    w->cmdSetAndClose->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(reloads, 1);
}

TEST_F(SessionWindowTest, DeleteSession)
{
    // Declined: the window stays; its close box then reloads instead of cancelling.
    auto w = open();
    w->Chk(1)->push();
    w->cmdDeleteSession->push();
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(w->iIndex(), 2);
    w->close();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(lecture->poll(0)->qCorrectAnswer(), QStringLiteral("B")); // no cancel steps

    // Confirmed: the file goes under the "x" name.
    lecture = std::make_unique<Lecture>(context, QStringLiteral("L1301151031"));
    answerYes = true;
    auto again = open();
    again->cmdDeleteSession->push();
    EXPECT_TRUE(again->isClosed());
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(sessionData().child(QStringLiteral("L1301151031.csv")).exists());
    EXPECT_TRUE(sessionData().child(QStringLiteral("xL1301151031.csv")).exists());
}

TEST_F(SessionWindowTest, ChartViewerIsOneAndFollowsThePage)
{
    picture("C", 1, 500, 200);
    picture("C", 2, 300, 1000);
    auto w = open();
    w->cmdHist->push();
    winHistogram *viewer = winHistogram::current();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(ModGeneral::blnHistogramDisplayed);
    EXPECT_EQ(viewer->width(), 570);
    EXPECT_EQ(viewer->height(), 270);
    w->cmdHist->push();
    EXPECT_EQ(winHistogram::current(), viewer);

    // The next question's taller chart keeps the lower viewer, and all of it can be scrolled
    // into view.
    w->cmdNext_MouseDown(1, 1);
    EXPECT_EQ(winHistogram::current(), viewer);
    EXPECT_EQ(viewer->picBuffer().height(), 1000);
    EXPECT_EQ(viewer->height(), 270);
    EXPECT_EQ(viewer->width(), 370);
    const int range = 1000 - viewer->cvChart->height();
    EXPECT_EQ(viewer->vScroll->maximum(), range);
    EXPECT_FALSE(viewer->cvChart_MouseWheel(0, 0, 0, -3)); // at the top, turning up
    EXPECT_EQ(viewer->vScroll->value(), 0);
    viewer->cvChart_MouseWheel(0, 0, 0, 5000);
    EXPECT_EQ(viewer->vScroll->value(), range);

    // Escape closes it and clears the flag; the next View Chart opens a new one at its size.
    viewer->handleKey(QStringLiteral("\x1b"));
    EXPECT_EQ(winHistogram::current(), nullptr);
    EXPECT_FALSE(ModGeneral::blnHistogramDisplayed);
    w->cmdFirst_MouseDown(1, 1);
    EXPECT_EQ(winHistogram::current(), nullptr);
    // A picture file that is no picture gives no chart: an empty viewer of the design size.
    ASSERT_TRUE(fw::writeBytes(images().child(QStringLiteral("L1301151031_C1.jpg")), "\xFF\xD8 not a picture").ok());
    w->cmdHist->push();
    ASSERT_NE(winHistogram::current(), nullptr);
    EXPECT_EQ(winHistogram::current()->width(), winHistogram::kDesignWidth);
    EXPECT_EQ(winHistogram::current()->height(), winHistogram::kDesignHeight);
    EXPECT_EQ(winHistogram::current()->vScroll->maximum(), 0);

    w->cmdCancel->push();
    EXPECT_EQ(winHistogram::current(), nullptr);
    EXPECT_FALSE(ModGeneral::blnHistogramDisplayed);
}

TEST_F(SessionWindowTest, ScreenCaptureViewerFollowsTheArrows)
{
    bool showing = false;
    winScreenShot::bindShowingFlag(&showing);
    picture("Q", 1, 1024, 768);
    auto w = open();
    w->cmdDQ->push(); // a deleted question's capture is stamped
    w->CmdScreenShot->push();
    winScreenShot *viewer = winScreenShot::current();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(showing);
    EXPECT_TRUE(viewer->QuestionDeleted);
    EXPECT_EQ(viewer->title(), QStringLiteral("Q1"));
    EXPECT_EQ(w->PagePanel1->value(), 1);
    w->CmdScreenShot->push();
    EXPECT_EQ(winScreenShot::current(), viewer);
    // The stamp is red over the picture's centre.
    const QImage drawn = viewer->Canvas1->render().image();
    int red = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            red += qRed(drawn.pixel(x, y)) > 150 && qGreen(drawn.pixel(x, y)) < 100;
    EXPECT_GT(red, 200);

    // A question without a capture leaves the viewer as it was.
    w->cmdNext_MouseDown(1, 1);
    EXPECT_EQ(winScreenShot::current(), viewer);
    EXPECT_EQ(viewer->title(), QStringLiteral("Q1"));

    // Closed by the session window's exit.
    w->close();
    EXPECT_EQ(winScreenShot::current(), nullptr);
    EXPECT_FALSE(showing);
    winScreenShot::bindShowingFlag(nullptr);
}

TEST_F(SessionWindowTest, HelpPopUpShowsTheLabelsTextEveryTime)
{
    const QString shortText = QStringLiteral("Help");
    const fw::ui::Picture small = winHelp::renderText(shortText);
    const QFontMetricsF metrics(fw::ui::Graphics::makeFont(QStringLiteral("Trebuchet MS"), 14, false));
    EXPECT_EQ(small.width(), int(metrics.horizontalAdvance(shortText) + 20));
    EXPECT_EQ(winHelp::renderText(QString(200, QLatin1Char('w')) + QStringLiteral(" end")).width(), 420);

    auto w = open();
    const QString text = frmSessionDetail::sectionHelpText();
    EXPECT_EQ(text.count(QLatin1Char('\r')), 9);
    EXPECT_TRUE(text.endsWith(QLatin1Char('\r')));
    for (int i = 0; i < 2; ++i) {
        w->StaticText1_MouseEnter();
        ASSERT_TRUE(w->helpWindow);
        EXPECT_EQ(w->helpWindow->image.width(), 420);
        EXPECT_TRUE(w->StaticText1->helpTag().isEmpty());
    }
    QPointer<winHelp> shown = w->helpWindow;
    w->StaticText1_MouseExit();
    EXPECT_FALSE(w->helpWindow);
    EXPECT_TRUE(!shown || shown->isClosed());
}

} // namespace
