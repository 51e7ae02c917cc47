#include "gradebook/session_window/frmSessionDetail.h"

#include "common/ui/HelpLinks.h"

#include "gradebook/session_window/LabelFitting.h"
#include "gradebook/session_window/QuestionScoring.h"
#include "gradebook/sidewindows/ModGeneral.h"

#include "common/ui/DialogUtils.h"
#include "common/ui/Resources.h"
#include "common/ui/UIUtils.h"
#include "common/ui/modGraphics.h"

#include "framework/core/Date.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace gradebook::sessionwindow {

using namespace fw::ui;

namespace {

const QColor kBackground(0xEE, 0xF0, 0xEB);
const QColor kGrey(0x66, 0x66, 0x66);
constexpr int kPage1 = 0; // "Question Information"
constexpr int kPage2 = 1; // "Session Settings"

// A picture of the program's resources by file name; when the file is missing, a plain one
// drawn here at the size the layout gives it.
Picture resourcePicture(const QString &file, int w, int h)
{
    Picture named = Picture::named(file);
    if (!named.isNull())
        return named;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool off = file.contains(QLatin1String("_off"));
    const QColor ink = off ? QColor(180, 180, 180) : QColor(52, 101, 164);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const auto triangle = [&](double x0, double x1) {
        QPainterPath path;
        path.moveTo(x0, h * 0.15);
        path.lineTo(x1, h * 0.5);
        path.lineTo(x0, h * 0.85);
        path.closeSubpath();
        p.drawPath(path);
    };
    if (file.startsWith(QLatin1String("16x16_beginning"))) {
        p.drawRect(QRectF(w * 0.15, h * 0.15, w * 0.12, h * 0.7));
        triangle(w * 0.85, w * 0.3);
    } else if (file.startsWith(QLatin1String("16x16_back"))) {
        triangle(w * 0.75, w * 0.2);
    } else if (file.startsWith(QLatin1String("16x16_next"))) {
        triangle(w * 0.25, w * 0.8);
    } else if (file.startsWith(QLatin1String("16x16_end"))) {
        triangle(w * 0.15, w * 0.7);
        p.drawRect(QRectF(w * 0.73, h * 0.15, w * 0.12, h * 0.7));
    } else if (file == QLatin1String("checkbox.png")) {
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRoundedRect(QRectF(2.5, 2.5, w - 5, h - 5), 2, 2);
        p.setPen(QPen(QColor(30, 30, 30), 2));
        p.drawLine(QPointF(w * 0.3, h * 0.5), QPointF(w * 0.45, h * 0.7));
        p.drawLine(QPointF(w * 0.45, h * 0.7), QPointF(w * 0.75, h * 0.3));
    } else if (file == QLatin1String("help2_22.png")) {
        p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(h * 2 / 3);
        p.setFont(f);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("?"));
    } else {
        // A caption picture (the logo, the hidden picture buttons): its name as text.
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(std::max(8, h * 2 / 3));
        p.setFont(f);
        QString text = file;
        text.chop(4);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    }
    p.end();
    return Picture(image);
}

} // namespace

QString frmSessionDetail::sectionHelpText()
{
    const QString bullet = QStringLiteral("  \u2022  ");
    const QStringList lines = {
        QStringLiteral("Participation/Attendance Points are used to credit students for attending class and for participating "
                       "in the polling activities. Participation points are not given for answering the question correctly; "
                       "they are awarded by session, not by question."),
        QStringLiteral("Performance Points are awarded to students by question for a specific answer or set of answers. Many "
                       "professors use performance points to reward \u201Ccorrect\u201D answers. Performance points (if any) are "
                       "assigned to each question individually."),
        QStringLiteral("Notes: "),
        bullet + QStringLiteral("Students can earn partial or full credit for performance points, while participation points are "
                                "\u201Call or nothing.\u201D"),
        bullet + QStringLiteral("Scorva automatically assigns default point values but you can change these defaults via "
                                "Settings/Preferences in Vottle."),
        bullet + QStringLiteral("When designating a correct answer via the \u201C" "Correct Answer\u201D drop-down menu, the default "
                                "number of performance points (as set in Settings and Preferences) is assigned to your "
                                "selected answer."),
        bullet + QStringLiteral("You may now delete a question. The question will no longer count towards participation points and "
                                "your scores will be recalculated. You may also \u201Cundelete\u201D the question later and the "
                                "points will be restored."),
        QStringLiteral(" "),
        QStringLiteral("To scroll through the questions, click on \u201CPrevious\u201D or \u201CNext.\u201D Since you may not "
                       "remember the details of each question you asked in lecture, you can select \u201CView Screenshot\u201D "
                       "to see your question. Once you have assigned points values for each question, locate and select Set "
                       "and Close and all points allocations will be saved."),
    };
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\r');
    return text;
}

frmSessionDetail::frmSessionDetail(Lecture &lecture, SessionWindowServices services)
    : Window(FrameKind::Document, kWidth, kHeight), lect(lecture), m_services(std::move(services)),
      m_actions(lecture, exitServices())
{
    // The window reads and changes the session's votes.
    lect.holdVotes();
    // Layout.
    setTitle(QStringLiteral("Session Summary"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setResizable(false);
    setZoomBox(false);
    setMinimizeBox(true);
    setCloseBox(true);
    setBackColor(kBackground);
    setHasBackColor(true);

    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
    _CreateControls4();
    AddMenuHandlers();
}

ExitServices frmSessionDetail::exitServices()
{
    ExitServices exits;
    exits.closeViewers = [this] { closeViewers(); };
    exits.showWait = [this](bool visible) { showWait(visible); };
    exits.updateAll = [this] { updateAll(); };
    exits.confirmRemove = [this](const QString &question) {
        if (m_services.confirmRemove)
            return m_services.confirmRemove(question);
        return ModGeneral::ShowMessageResult(question, QStringLiteral("Confirm Remove"), this, QString(),
                                             QStringLiteral("No"), QStringLiteral("Yes")) == 1;
    };
    return exits;
}

frmSessionDetail::~frmSessionDetail()
{
    if (helpWindow)
        helpWindow->close();
}

// ---- creation ---------------------------------------------------------------------------------------

namespace {

Label *makeLabel(Window &w, const QString &name, int l, int t, int wd, int ht, const QString &text, int index = -1)
{
    auto *c = w.add<Label>(name, l, t, wd, ht, index);
    c->setText(text);
    return c;
}

} // namespace

void frmSessionDetail::_CreateControls0()
{
    pwlWait = add<ProgressWheel>(QStringLiteral("pwlWait"), 926, -44, 32, 26);
    pwlWait->setVisible(false);

    auto *letter = makeLabel(*this, QStringLiteral("lblLetter"), 758, 448, 30, 20, QStringLiteral("E"), 4);
    letter->setBold(true);
    letter->setTextFont(QStringLiteral("Trebuchet MS"));
    letter->setTextSize(15);
    letter->setAlignment(TextAlign::Center);
    lblLetter.add(letter, 4);

    lblSession = makeLabel(*this, QStringLiteral("lblSession"), 161, 60, 88, 20, QStringLiteral("XX/XX/2007"));
    lblSession->setBold(true);

    cvsHeading = add<Canvas>(QStringLiteral("cvsHeading"), 796, -48, 95, 30);
    cvsHeading->setBackdrop(resourcePicture(QStringLiteral("Scorva.png"), 95, 30));
    cvsHeading->setAcceptFocus(false);

    Canvas31 = add<ClickCanvas>(QStringLiteral("Canvas31"), 815, 26, 26, 22);
    Canvas31->hasBorder = true;
    Canvas31->mode = -1;

    lblWait = makeLabel(*this, QStringLiteral("lblWait"), 1106, -48, 128, 32,
                        QStringLiteral("Please wait.\rSaving changes..."));
    lblWait->setVisible(false);
    lblWait->setBold(true);
    lblWait->setMultiline(true);
    lblWait->setTextColor(kGrey);

    Canvas21 = add<HelpButton>(QStringLiteral("Canvas21"), 1004, -48, 24, 26);
    Canvas21->setAcceptFocus(false);
    Canvas21->Action = [this] { Canvas21_Action(); };

    struct Head { int index, l, t, w, h; const char *text; };
    const auto head = [this](const Head &h) {
        auto *c = makeLabel(*this, QStringLiteral("lblHead"), h.l, h.t, h.w, h.h, QString::fromUtf8(h.text), h.index);
        lblHead.add(c, h.index);
        return c;
    };
    head({0, 20, 14, 84, 20, "Course Title:"});
    lblClass = makeLabel(*this, QStringLiteral("lblClass"), 110, 14, 203, 20, QStringLiteral("X2345678901234567890"));
    lblClass->setBold(true);
    head({2, 20, 36, 148, 20, "Number of Students:"});
    lblStudents = makeLabel(*this, QStringLiteral("lblStudents"), 161, 36, 46, 20, QStringLiteral("XXX"));
    lblStudents->setBold(true);
    head({5, 20, 85, 100, 20, "Class Average:"});
    head({4, 20, 60, 94, 20, "Session Date:"});
    lblAverage = makeLabel(*this, QStringLiteral("lblAverage"), 161, 85, 57, 20, QStringLiteral("X"));
    lblAverage->setBold(true);
    head({1, 348, 14, 101, 20, "Session Name:"});

    txtSessionName = add<TextField>(QStringLiteral("txtSessionName"), 462, 10, 167, 23);
    txtSessionName->setText(QStringLiteral("xxx"));
    txtSessionName->setLocks(true, true, true, false);
    txtSessionName->widget()->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    txtSessionName->LostFocus = [this] { txtSessionName_LostFocus(); };
    txtSessionName->KeyDown = [this](const QString &key) { return txtSessionName_KeyDown(key); };

    head({3, 348, 36, 148, 20, "Number of Questions:"});
    lblNumQuestions = makeLabel(*this, QStringLiteral("lblNumQuestions"), 497, 36, 47, 20, QStringLiteral("XXX"));
    lblNumQuestions->setBold(true);
    head({7, 348, 60, 112, 20, "Session Time:"});
    lblTime = makeLabel(*this, QStringLiteral("lblTime"), 497, 60, 73, 20, QStringLiteral("XX:XX"));
    lblTime->setBold(true);
    head({6, 348, 85, 153, 20, "Total Points Available:"});
    lblTotalPoints = makeLabel(*this, QStringLiteral("lblTotalPoints"), 497, 85, 46, 20, QStringLiteral("XXX.XX"));
    lblTotalPoints->setBold(true);

    for (auto [index, l, t] : {std::tuple{1, 1293, -28}, std::tuple{2, 1369, -36}}) {
        auto *c = add<Canvas>(QStringLiteral("cvsBorder"), l, t, 40, 23, index);
        c->setAcceptFocus(false);
        cvsBorder.add(c, index);
    }

    cmdSetAndClose = add<PushButton>(QStringLiteral("cmdSetAndClose"), 395, 521, 118, 20);
    cmdSetAndClose->setCaption(QStringLiteral("Set and Close"));
    cmdSetAndClose->Action = [this] { cmdSetAndClose_Action(); };
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 523, 521, 118, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->Action = [this] { cmdCancel_Action(); };

    RoundRectangle1 = add<RoundRectangle>(QStringLiteral("RoundRectangle1"), 1359, 330, 579, 286);
    RoundRectangle1->setFillColor(QColor(0xEE, 0xF0, 0xEC));
    RoundRectangle1->setBorderColor(Qt::black);
    RoundRectangle1->setBorderWidth(1);
    RoundRectangle1->setOval(16, 16);

    TabPanel1 = add<TabPanel>(QStringLiteral("TabPanel1"), 20, 113, 621, 396);
    TabPanel1->appendPanel(QStringLiteral("Question Information"));
    TabPanel1->appendPanel(QStringLiteral("Session Settings"));
    TabPanel1->setValue(kPage1);
}

void frmSessionDetail::_CreateControls1()
{
    const auto onPage = [this](Control *c, int page) { c->setContainer(TabPanel1, page); };
    const auto head = [this](int index, Control *container, int page, int l, int t, int w, int h, const QString &text) {
        auto *c = makeLabel(*this, QStringLiteral("lblHead"), l, t, w, h, text, index);
        c->setContainer(container, page);
        lblHead.add(c, index);
        return c;
    };

    rectGrid = add<Rectangle>(QStringLiteral("rectGrid"), 45, 260, 389, 61);
    onPage(rectGrid, kPage1);
    rectGrid->setBorderWidth(1);
    rectGrid->setBorderColor(Qt::black);
    rectGrid->setFillColor(QColor(0xEE, 0xF0, 0xEA));
    rectGrid->setEnabled(false);
    rectGrid->MouseWheel = [this](int x, int y, int dx, int dy) { return rectGrid_MouseWheel(x, y, dx, dy); };

    Rectangle4 = add<Rectangle>(QStringLiteral("Rectangle4"), 45, 260, 389, 41);
    Rectangle4->setContainer(rectGrid);
    Rectangle4->setBorderWidth(1);
    Rectangle4->setBorderColor(Qt::black);
    Rectangle4->setFillColor(QColor(0xEE, 0xF0, 0xEA));

    // Wide enough for the bold heading in this font (120 cut it); "Points" starts at 244.
    StaticText3 = makeLabel(*this, QStringLiteral("StaticText3"), 87, 281, 150, 20, QStringLiteral("Student Responses"));
    StaticText3->setContainer(Rectangle4);
    StaticText3->setBold(true);
    for (auto [index, l, t, w, h, text] :
         // Each a little wider than laid out, about the same centre: the laid-out widths cut
        // these bold words in this font.
        {std::tuple{17, 300, 266, 50, 35, "Vote Count:"}, std::tuple{18, 356, 267, 46, 30, "% of Votes"},
          std::tuple{16, 240, 281, 48, 20, "Points"}}) {
        auto *c = head(index, Rectangle4, -1, l, t, w, h, QString::fromUtf8(text));
        c->setBold(true);
        c->setAlignment(TextAlign::Center);
        c->setMultiline(index != 16);
    }
    Canvas32 = add<Canvas>(QStringLiteral("Canvas32"), 57, 282, 19, 18);
    Canvas32->setContainer(Rectangle4);
    Canvas32->setBackdrop(resourcePicture(QStringLiteral("checkbox.png"), 19, 18));
    Canvas32->setAcceptFocus(false);

    lblNoAnswerMessage = makeLabel(*this, QStringLiteral("lblNoAnswerMessage"), 57, 309, 349, 49,
                                   QStringLiteral("No answers received for this question. Click Delete Question to remove "
                                                  "this question from your session."));
    lblNoAnswerMessage->setContainer(rectGrid);
    lblNoAnswerMessage->setVisible(false);
    lblNoAnswerMessage->setMultiline(true);

    head(9, TabPanel1, kPage2, 57, 292, 486, 20,
         QStringLiteral("Minimum number of required responses (to qualify for participation points):"));
    head(8, TabPanel1, kPage2, 58, 259, 118, 20, QStringLiteral("Points awarded:"));
    StaticText2 = makeLabel(*this, QStringLiteral("StaticText2"), 42, 227, 333, 20,
                            QStringLiteral("Participation and attendance points for this session:"));
    onPage(StaticText2, kPage2);

    const auto numberField = [this, &onPage](const QString &name, int l, int t, int w, int h, const QString &mask,
                                             TextAlign align) {
        auto *f = add<TextField>(name, l, t, w, h);
        onPage(f, kPage2);
        f->setText(QStringLiteral("999.99"));
        f->setAlignment(align);
        f->setMask(mask);
        return f;
    };
    txtMinResponse = numberField(QStringLiteral("txtMinResponse"), 543, 291, 54, 21, QStringLiteral("999"), TextAlign::Right);
    txtParticipation =
        numberField(QStringLiteral("txtParticipation"), 172, 259, 54, 20, QStringLiteral("999.99"), TextAlign::Right);

    head(10, TabPanel1, kPage2, 42, 164, 268, 20, QStringLiteral("Total performance points for this session:"));
    lblPerf = makeLabel(*this, QStringLiteral("lblPerf"), 316, 164, 50, 20, QStringLiteral("X"));
    onPage(lblPerf, kPage2);
    chkUseMax = add<CheckBox>(QStringLiteral("chkUseMax"), 58, 196, 110, 20);
    onPage(chkUseMax, kPage2);
    chkUseMax->setCaption(QStringLiteral("Not to exceed"));
    chkUseMax->Action = [this] { chkUseMax_Action(); };
    txtMaxPoints = numberField(QStringLiteral("txtMaxPoints"), 173, 194, 53, 23, QStringLiteral("999.99"), TextAlign::Center);
    txtMaxPoints->setLocks(true, true, true, false);
    head(12, TabPanel1, kPage2, 232, 195, 52, 20, QStringLiteral("points"));

    txtQuestion = add<TextField>(QStringLiteral("txtQuestion"), 173, 159, 261, 23);
    onPage(txtQuestion, kPage1);
    txtQuestion->setText(QStringLiteral("xxx"));
    txtQuestion->setLocks(true, true, true, false);
    txtQuestion->LostFocus = [this] { txtQuestion_LostFocus(); };
    head(13, TabPanel1, kPage1, 45, 159, 101, 20, QStringLiteral("Question Title:"));

    txtAnswer = add<TextField>(QStringLiteral("txtAnswer"), 173, 190, 261, 23);
    onPage(txtAnswer, kPage1);
    txtAnswer->setText(QStringLiteral("x"));
    txtAnswer->setLocks(true, true, true, false);
    txtAnswer->KeyDown = [this](const QString &key) { return txtAnswer_KeyDown(key); };
    txtAnswer->GotFocus = [this] { txtAnswer_GotFocus(); };
    txtAnswer->LostFocus = [this] { txtAnswer_LostFocus(); };
    // Pasted or dropped text meets the typed text's filter.
    txtAnswer->setInsertFilter([this](QChar c) {
        const PollData *poll = m_sessionGone ? nullptr : lect.poll(qIndex);
        return !answerKeyAllowed(poll ? poll->qType : QString(), QString(c));
    });
    head(15, TabPanel1, kPage1, 45, 191, 123, 20, QStringLiteral("Correct Answer(s):"));

    Canvas2 = add<Canvas>(QStringLiteral("Canvas2"), 463, 260, 140, 99);
    onPage(Canvas2, kPage1);
    Canvas2->setAcceptFocus(false);
    Canvas2->Paint = [this](Graphics &g) { Canvas2_Paint(g); };
    Canvas2->MouseDown = [this](int x, int y) { return Canvas2_MouseDown(x, y); };
    Canvas2->MouseUp = [this](int x, int y) { Canvas2_MouseUp(x, y); };

    const auto button = [this, &onPage](const QString &name, int l, int t, int w, int h, const QString &caption) {
        auto *b = add<PushButton>(name, l, t, w, h);
        onPage(b, kPage1);
        b->setCaption(caption);
        return b;
    };
    CmdScreenShot = button(QStringLiteral("CmdScreenShot"), 463, 377, 139, 24, QStringLiteral("View Screenshot"));
    CmdScreenShot->Action = [this] { CmdScreenShot_Action(); };
    cmdHist = button(QStringLiteral("cmdHist"), 463, 409, 140, 24, QStringLiteral("View Chart"));
    cmdHist->Action = [this] { cmdHist_Action(); };
    cmdDQ = button(QStringLiteral("cmdDQ"), 463, 441, 140, 24, QStringLiteral("Delete Question"));
    cmdDQ->Action = [this] { cmdDQ_Action(); };

    const auto arrow = [this, &onPage](const QString &name, int l, const QString &file, const QString &tag,
                                       bool (frmSessionDetail::*down)(int, int)) {
        auto *c = add<Canvas>(name, l, 477, 16, 16);
        onPage(c, kPage1);
        c->setBackdrop(resourcePicture(file, 16, 16));
        c->setAcceptFocus(true);
        c->setHelpTag(tag);
        c->MouseDown = [this, down](int x, int y) { return (this->*down)(x, y); };
        c->MouseEnter = [c] {
            c->setMouseCursor(MouseCursor::Finger);
            c->invalidate();
        };
        c->MouseExit = [c] {
            c->setMouseCursor(MouseCursor::Arrow);
            c->invalidate();
        };
        return c;
    };
    cmdFirst = arrow(QStringLiteral("cmdFirst"), 236, QStringLiteral("16x16_beginning_on.png"),
                     QStringLiteral("First Question"), &frmSessionDetail::cmdFirst_MouseDown);
    cmdPrevious = arrow(QStringLiteral("cmdPrevious"), 258, QStringLiteral("16x16_back_on.png"),
                        QStringLiteral("Previous Question"), &frmSessionDetail::cmdPrevious_MouseDown);
    lblQuestion = makeLabel(*this, QStringLiteral("lblQuestion"), 279, 477, 61, 20, QStringLiteral("1 of 4"));
    onPage(lblQuestion, kPage1);
    lblQuestion->setAlignment(TextAlign::Center);
    cmdNext = arrow(QStringLiteral("cmdNext"), 347, QStringLiteral("16x16_next_on.png"), QStringLiteral("Next Question"),
                    &frmSessionDetail::cmdNext_MouseDown);
    cmdLast = arrow(QStringLiteral("cmdLast"), 370, QStringLiteral("16x16_end_on.png"), QStringLiteral("Last Question"),
                    &frmSessionDetail::cmdLast_MouseDown);

    lblAnonymousPolling = makeLabel(*this, QStringLiteral("lblAnonymousPolling"), 45, 475, 175, 20,
                                    QStringLiteral("* Anonymous Polling"));
    onPage(lblAnonymousPolling, kPage1);
    lblAnonymousPolling->setVisible(false);
    lblAnonymousPolling->setBold(true);
}

void frmSessionDetail::_CreateControls2()
{
    const auto onPage1 = [this](Control *c) { c->setContainer(TabPanel1, kPage1); };

    StaticText5 = makeLabel(*this, QStringLiteral("StaticText5"), 45, 222, 126, 20, QStringLiteral("Significant Figures:"));
    onPage1(StaticText5);
    txtFig = add<TextField>(QStringLiteral("txtFig"), 173, 222, 26, 24);
    onPage1(txtFig);
    txtFig->setText(QStringLiteral("XX"));
    txtFig->setLimitText(2);
    txtFig->setMask(QStringLiteral("99"));
    txtFig->KeyDown = [this](const QString &key) { return txtFig_KeyDown(key); };
    txtFig->LostFocus = [this] { txtFig_LostFocus(); };
    UpDown = add<UpDownArrows>(QStringLiteral("UpDown"), 202, 223, 13, 23);
    onPage1(UpDown);
    UpDown->widget()->setFocusPolicy(Qt::NoFocus);
    for (QWidget *child : UpDown->widget()->findChildren<QWidget *>())
        child->setFocusPolicy(Qt::NoFocus);
    UpDown->Up = [this] { UpDown_Up(); };
    UpDown->Down = [this] { UpDown_Down(); };
    lblQuestionType = makeLabel(*this, QStringLiteral("lblQuestionType"), 463, 160, 169, 20, QStringLiteral("Type: Numeric"));
    onPage1(lblQuestionType);

    static constexpr int kRowTop[kGridRows] = {315, 345, 376, 408, 438};
    static constexpr int kPointsTop[kGridRows] = {314, 344, 375, 407, 439};
    static constexpr int kPercentTop[kGridRows] = {314, 344, 375, 407, 437};
    for (int r = 0; r < kGridRows; ++r) {
        auto *chk = add<CheckBox>(QStringLiteral("Chk"), 54, kRowTop[r], 19, 20, r);
        onPage1(chk);
        Chk.add(chk, r);
        chk->MouseDown = [this, chk](int x, int y) { return Chk_MouseDown(chk->index(), x, y); };
        chk->LostFocus = [this, chk] { Chk_LostFocus(chk->index()); };

        auto *choice = makeLabel(*this, QStringLiteral("lblChoice"), 87, kRowTop[r], 143, 20, QString(QChar('A' + r)), r);
        onPage1(choice);
        lblChoice.add(choice, r);

        auto *points = add<TextField>(QStringLiteral("txtPoints"), 238, kPointsTop[r], 52, 23, r);
        onPage1(points);
        points->setText(QStringLiteral("999.99"));
        points->setAlignment(TextAlign::Center);
        points->setLimitText(6);
        points->setMask(QStringLiteral("999.99"));
        txtPoints.add(points, r);
        points->LostFocus = [this, points] { txtPoints_LostFocus(points->index()); };

        auto *count = makeLabel(*this, QStringLiteral("lblCount"), 308, kRowTop[r], 30, 20, QStringLiteral("10"), r);
        onPage1(count);
        count->setAlignment(TextAlign::Center);
        lblCount.add(count, r);

        auto *percent = makeLabel(*this, QStringLiteral("lblPercent"), 363, kPercentTop[r], 30, 20, QStringLiteral("100"), r);
        onPage1(percent);
        percent->setAlignment(TextAlign::Center);
        lblPercent.add(percent, r);
    }

    vScroll = add<ScrollBar>(QStringLiteral("vScroll"), 414, 315, 16, 148);
    onPage1(vScroll);
    vScroll->setMinimum(0);
    vScroll->setMaximum(100);
    vScroll->setLineStep(1);
    vScroll->setPageStep(20);
    vScroll->setLiveScroll(false);
    vScroll->ValueChanged = [this] { vScroll_ValueChanged(); };

    // Tab order of the page: title, answers, figures, then each row's box and field, then the
    // buttons and the arrows.
    std::vector<QWidget *> order = {txtQuestion->widget(), txtAnswer->widget(), txtFig->widget()};
    for (int r = 0; r < kGridRows; ++r) {
        order.push_back(Chk(r)->widget());
        order.push_back(txtPoints(r)->widget());
    }
    for (Control *c : std::initializer_list<Control *>{CmdScreenShot, cmdHist, cmdDQ, cmdFirst, cmdPrevious, cmdNext,
                                                        cmdLast, vScroll})
        order.push_back(c->widget());
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmSessionDetail::_CreateControls3()
{
    const auto onPage1 = [this](Control *c) { c->setContainer(TabPanel1, kPage1); };

    cvsBorder_checkBox = add<Canvas>(QStringLiteral("cvsBorder_checkBox"), 555, 194, 40, 23);
    onPage1(cvsBorder_checkBox);
    cvsBorder_checkBox->setVisible(false);
    cvsBorder_checkBox->setAcceptFocus(false);
    cvsBorder_checkBox->Paint = [this](Graphics &g) { cvsBorder_Paint(-1, g); };

    StaticText7 = makeLabel(*this, QStringLiteral("StaticText7"), 282, 214, 155, 13,
                            QStringLiteral("Separate with commas (e.g., A,B,C)"));
    onPage1(StaticText7);
    StaticText7->setTextSize(9);
    StaticText7->setTextColor(kGrey);
    lblVersion = makeLabel(*this, QStringLiteral("lblVersion"), 462, 190, 47, 20, QStringLiteral("Version:"));
    onPage1(lblVersion);
    cmbVersion = add<PopupMenuControl>(QStringLiteral("cmbVersion"), 519, 190, 54, 20);
    onPage1(cmbVersion);
    cmbVersion->Change = [this] { cmbVersion_Change(); };

    Canvas22 = add<Canvas>(QStringLiteral("Canvas22"), 20, 519, 22, 22);
    Canvas22->setBackdrop(resourcePicture(QStringLiteral("help2_22.png"), 22, 22));
    Canvas22->setAcceptFocus(false);
    Canvas22->MouseDown = [this](int x, int y) { return Canvas22_MouseDown(x, y); };
    Canvas22->MouseEnter = [this] {
        Canvas22->setMouseCursor(MouseCursor::Finger);
        Canvas22->invalidate();
    };
    Canvas22->MouseExit = [this] {
        Canvas22->setMouseCursor(MouseCursor::Arrow);
        Canvas22->invalidate();
    };
    cmdDeleteSession = add<PushButton>(QStringLiteral("cmdDeleteSession"), 56, 521, 118, 20);
    cmdDeleteSession->setCaption(QStringLiteral("Delete Session"));
    cmdDeleteSession->Action = [this] { cmdDeleteSession_Action(); };
    QWidget::setTabOrder(TabPanel1->widget(), cmdDeleteSession->widget());
    QWidget::setTabOrder(cmdDeleteSession->widget(), cmdSetAndClose->widget());
    QWidget::setTabOrder(cmdSetAndClose->widget(), cmdCancel->widget());

    const QColor border = Resources::ThemeColour(QString(), QStringLiteral("ControlBorder"));
    Rectangle2 = add<Rectangle>(QStringLiteral("Rectangle2"), 703, -8, 594, 561);
    Rectangle2->setVisible(false);
    Rectangle2->setFillColor(Qt::white);
    Rectangle2->setBorderColor(border); // Rectangle2_Open

    const auto picButton = [this](const QString &name, int l, int t, int w, int h, const QString &picture, bool bordered,
                                  int mode, int index = -1) {
        auto *c = add<ClickCanvas>(name, l, t, w, h, index);
        c->setContainer(Rectangle2);
        c->hasBorder = bordered;
        c->mode = mode;
        c->IconAlign = 1;
        c->setAcceptFocus(false);
        c->setBackdrop(resourcePicture(picture + QStringLiteral(".png"), w, h));
        return c;
    };
    clkPrevious = picButton(QStringLiteral("clkPrevious"), 1129, 425, 82, 12, QStringLiteral("Previous"), false, 0);
    clkPrevious->Action = [this] { clkPrevious_Action(); };
    clkNext = picButton(QStringLiteral("clkNext"), 1230, 427, 47, 12, QStringLiteral("Next1"), false, 0);
    clkNext->Action = [this] { clkNext_Action(); };
    clkView = picButton(QStringLiteral("clkView"), 1170, 449, 107, 30, QStringLiteral("ViewScreenshot"), true, 1);
    clkView->Action = [this] { clkView_Action(); };
    for (auto [index, t, picture] :
         {std::tuple{0, 539, "CancelBig"}, std::tuple{1, 514, "SetAndClose"}, std::tuple{2, 489, "DelSession2"}}) {
        auto *c = picButton(QStringLiteral("clkClose"), 1170, t, 107, 20, QString::fromUtf8(picture), true, 0, index);
        clkClose.add(c, index);
    }
    cmdHistogram = add<BevelButton>(QStringLiteral("cmdHistogram"), 1034, 449, 115, 22);
    cmdHistogram->setContainer(Rectangle2);
    cmdHistogram->setCaption(QStringLiteral("View Histogram"));
    cmdHistogram->widget()->setFocusPolicy(Qt::NoFocus);
    cmdHistogram->Action = [this] { cmdHistogram_Action(); };

    auto *head11 = makeLabel(*this, QStringLiteral("lblHead"), 766, 333, 100, 20, QString(), 11);
    head11->setContainer(Rectangle2);
    head11->setTextFont(QStringLiteral("Trebuchet MS"));
    head11->setTextSize(15);
    lblHead.add(head11, 11);
    int i = 0;
    for (int index : {0, 1, 2, 3, 5}) {
        const int lefts[] = {807, 851, 895, 938, 984};
        auto *c = makeLabel(*this, QStringLiteral("lblLetter"), lefts[i], 14, 30, 20, QString(QChar('A' + i)), index);
        c->setContainer(Rectangle2);
        c->setBold(true);
        c->setAlignment(TextAlign::Center);
        lblLetter.add(c, index);
        ++i;
    }
    const auto border_ = [this](int index, int l, int t, int w, Control *container, bool visible) {
        auto *c = add<Canvas>(QStringLiteral("cvsBorder"), l, t, w, 23, index);
        if (container)
            c->setContainer(container);
        c->setVisible(visible);
        c->setAcceptFocus(false);
        cvsBorder.add(c, index);
    };
    border_(4, 813, 149, 195, Rectangle2, true);
    border_(6, 744, 206, 40, Rectangle2, false);
    Rectangle1 = add<Rectangle>(QStringLiteral("Rectangle1"), 721, 452, 307, 110);
    Rectangle1->setContainer(Rectangle2);
    Rectangle1->setFillColor(Qt::white);
    Rectangle1->setBorderColor(border); // Rectangle1_Open
    border_(7, 853, 477, 38, Rectangle1, true);
    border_(8, 893, 477, 40, Rectangle1, true);
    border_(9, 935, 477, 40, Rectangle1, true);
    border_(10, 977, 477, 40, Rectangle1, true);

    PagePanel1 = add<PagePanel>(QStringLiteral("PagePanel1"), 1246, -57, 546, 303);
    PagePanel1->setPanelCount(2);
    PagePanel1->setValue(0);
    auto *section = add<Rectangle>(QStringLiteral("rctSection"), 1285, 105, 506, 20, 0);
    section->setContainer(PagePanel1, 0);
    section->setBorderWidth(0);
    section->setFillColor(Resources::ThemeColour(QString(), QStringLiteral("LabelText"))); // rctSection_Open
    rctSection.add(section, 0);
    border_(0, 1202, -7, 177, nullptr, true);
    cvsBorder(0)->setContainer(PagePanel1, 0);
}

void frmSessionDetail::_CreateControls4()
{
    auto *sectionHead =
        makeLabel(*this, QStringLiteral("lblSectionHead"), 1302, 174, 312, 20, QStringLiteral("Performance Points (per question)"), 2);
    sectionHead->setContainer(PagePanel1, 0);
    sectionHead->setBold(true);
    sectionHead->setTextColor(Qt::white);
    sectionHead->setTextFont(QStringLiteral("Trebuchet MS"));
    sectionHead->setTextSize(16);
    lblSectionHead.add(sectionHead, 2);

    auto *section = add<Rectangle>(QStringLiteral("rctSection"), 1285, 223, 506, 20, 2);
    section->setContainer(PagePanel1, 0);
    section->setBorderWidth(0);
    section->setFillColor(Resources::ThemeColour(QString(), QStringLiteral("LabelText")));
    rctSection.add(section, 2);

    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 834, -45, 463, 278);
    Canvas1->setContainer(PagePanel1, 1);
    Canvas1->setAcceptFocus(false);
    Canvas1->Paint = [this](Graphics &g) { Canvas1_Paint(g); };
    Canvas1->MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
    Canvas1->MouseUp = [this](int x, int y) { Canvas1_MouseUp(x, y); };

    auto *help = add<LinkLabel>(QStringLiteral("StaticText1"), 1271, -57, 26, 26);
    StaticText1 = help;
    help->setContainer(PagePanel1, 0);
    help->setText(QStringLiteral("?"));
    help->setBold(true);
    help->setAlignment(TextAlign::Center);
    help->setTextFont(QStringLiteral("Times"));
    help->setTextSize(24);
    help->setHelpTag(sectionHelpText());
    help->MouseEnter = [this] { StaticText1_MouseEnter(); };
    help->MouseExit = [this] { StaticText1_MouseExit(); };
    help->setEnabled(false);

    for (auto [index, l, t] : {std::tuple{3, 1071, 595}, std::tuple{5, 1038, 682}}) {
        auto *c = add<Canvas>(QStringLiteral("cvsBorder"), l, t, 40, 23, index);
        c->setAcceptFocus(false);
        cvsBorder.add(c, index);
    }
    chkDeleted = add<CheckBox>(QStringLiteral("chkDeleted"), 926, 660, 20, 20);
    auto *head14 = makeLabel(*this, QStringLiteral("lblHead"), 876, 707, 155, 20, QStringLiteral("&cEEF0EC"), 14);
    head14->setTextFont(QStringLiteral("Trebuchet MS"));
    head14->setTextSize(15);
    lblHead.add(head14, 14);
    StaticText6 = makeLabel(*this, QStringLiteral("StaticText6"), 238, 523, 100, 20, QStringLiteral("ColorCheck"));
    StaticText6->setVisible(false);
    StaticText6->setEnabled(false);
    StaticText6->setTextColor(QColor(0, 0, 255));

    cvsBorder.wire(&Canvas::Paint, this, &frmSessionDetail::cvsBorder_Paint);
}

void frmSessionDetail::AddMenuHandlers()
{
    const QStringList guides{QStringLiteral("mnuOnlineSuport"), QStringLiteral("mnuQuickStartGuide"), QStringLiteral("mnuUserGuide")};
    HelpLinks::handleGuideItems(*this, guides, [this](const QString &keyword) {
        if (m_services.launchDoc)
            m_services.launchDoc(keyword);
    });
    onMenu(QStringLiteral("mnuRef"), [this] {
        Canvas21->push();
        return true;
    });
}

// ---- page values <-> controls -------------------------------------------------------------------

void frmSessionDetail::readPage()
{
    for (int r = 0; r < kGridRows; ++r) {
        GridRow &row = m_page.rows[size_t(r)];
        row.ticked = Chk(r)->value();
        row.points = txtPoints(r)->text();
        row.label = lblChoice(r)->text();
    }
    m_page.scrollValue = vScroll->value();
    m_page.figText = txtFig->text();
    m_page.answerText = txtAnswer->text();
    m_page.versionIndex = cmbVersion->listIndex();
    m_page.titleText = txtQuestion->text();
}

void frmSessionDetail::writePage()
{
    const bool was = m_writing;
    m_writing = true;
    const QuestionPage &p = m_page;
    for (int r = 0; r < kGridRows; ++r) {
        const GridRow &row = p.rows[size_t(r)];
        Chk(r)->setValue(row.ticked);
        Chk(r)->setEnabled(row.checkEnabled);
        Chk(r)->setVisible(row.visible);
        lblChoice(r)->setText(row.label);
        lblChoice(r)->setVisible(row.visible);
        txtPoints(r)->setText(row.points);
        txtPoints(r)->setEnabled(row.pointsEnabled);
        txtPoints(r)->setVisible(row.visible);
        lblCount(r)->setText(row.count);
        lblCount(r)->setVisible(row.visible);
        lblPercent(r)->setText(row.percent);
        lblPercent(r)->setVisible(row.visible);
    }
    lblNoAnswerMessage->setVisible(p.noAnswerMessageVisible);
    vScroll->setMaximum(p.scrollMaximum);
    vScroll->setValue(p.scrollValue);
    vScroll->setEnabled(p.scrollEnabled);
    vScroll->setVisible(p.scrollVisible);
    txtFig->setText(p.figText);
    txtFig->setEnabled(p.figEnabled);
    if (p.figWhite)
        txtFig->setBackColor(Qt::white);
    UpDown->setEnabled(p.upDownEnabled);
    txtAnswer->setText(p.answerText);
    txtAnswer->setEnabled(p.answerEnabled);
    txtAnswer->setLimitText(p.answerLimit);
    lblVersion->setVisible(p.versionVisible);
    cmbVersion->setVisible(p.versionVisible);
    if (p.versionVisible) {
        QStringList rows;
        for (int i = 0; i < cmbVersion->listCount(); ++i)
            rows << cmbVersion->list(i);
        if (rows != p.versions) {
            cmbVersion->deleteAllRows();
            for (const QString &v : p.versions)
                cmbVersion->addRow(v);
        }
        cmbVersion->setListIndex(p.versionIndex);
    }
    cmdFirst->setEnabled(p.firstEnabled);
    cmdPrevious->setEnabled(p.previousEnabled);
    cmdNext->setEnabled(p.nextEnabled);
    cmdLast->setEnabled(p.lastEnabled);
    clkPrevious->setVisible(p.clkPreviousVisible);
    clkNext->setVisible(p.clkNextVisible);
    lblQuestion->setText(p.positionText);
    lblQuestionType->setText(p.typeText);
    StaticText7->setVisible(p.hintVisible);
    txtQuestion->setText(p.titleText);
    txtQuestion->setEnabled(p.titleEnabled);
    lblAnonymousPolling->setVisible(p.markVisible);
    lblAnonymousPolling->setText(p.markText);
    lblAnonymousPolling->setTextColor(QColor(255, 0, 0));
    cmdDQ->setCaption(p.deleteCaption);
    CmdScreenShot->setEnabled(p.screenShotEnabled);
    cmdHist->setEnabled(p.histEnabled);
    if (const PollData *poll = lect.poll(qIndex))
        chkDeleted->setValue(poll->Deleted);
    m_writing = was;
}

void frmSessionDetail::readSettings()
{
    m_settings.nameText = txtSessionName->text();
    m_settings.useMax = chkUseMax->value();
    m_settings.maxPointsText = txtMaxPoints->text();
    m_settings.minResponseText = txtMinResponse->text();
    m_settings.participationText = txtParticipation->text();
}

void frmSessionDetail::writeSettings()
{
    const bool was = m_writing;
    m_writing = true;
    const SessionSettings &s = m_settings;
    lblAverage->setText(s.average);
    lblTotalPoints->setText(s.totalPoints);
    lblStudents->setText(s.students);
    lblNumQuestions->setText(s.questions);
    lblPerf->setText(s.performance);
    txtSessionName->setText(s.nameText);
    chkUseMax->setValue(s.useMax);
    txtMaxPoints->setText(s.maxPointsText);
    txtMaxPoints->setEnabled(s.maxPointsEnabled);
    txtMinResponse->setText(s.minResponseText);
    txtParticipation->setText(s.participationText);
    m_writing = was;
}

QString frmSessionDetail::displayName(bool dateForm)
{
    if (m_services.displayName)
        return m_services.displayName(lect, dateForm);
    return dateForm ? lect.lectureDate().shortDate() : lect.lectureName();
}

SessionNames frmSessionDetail::names() { return SessionNames{m_thisLectureName, displayName(true)}; }

// ---- refreshing -------------------------------------------------------------------------------------

void frmSessionDetail::updateAll()
{
    // Header.
    const QString course = lect.context().setting(QStringLiteral("CourseName")).value_or(QString());
    lblClass->setTextSize(textSizeForWidth(course, lblClass->width(), lblClass->textFont(), lblClass->bold(),
                                           lblClass->italic(), 15, 10));
    lblClass->setText(course);
    const fw::Date date = lect.lectureDate();
    lblTime->setText(date.shortTime());
    lblSession->setText(date.shortDate());
    fillSettings(lect, m_settings, displayName(false));
    writeSettings();
    updateQuestion();
    refresh();
}

void frmSessionDetail::updateQuestion()
{
    readPage();
    if (ModGeneral::blnHistogramDisplayed)
        updateHistogramPic();
    updateQuestionPage(lect, qIndex, m_page);
    writePage();
    Canvas1->invalidate();
    Canvas2->invalidate();
    refresh_Images();
}

void frmSessionDetail::refresh_Images()
{
    const auto set = [](Canvas *c, const QString &stem) {
        c->setBackdrop(resourcePicture(QStringLiteral("16x16_") + stem + (c->enabled() ? QStringLiteral("_on.png")
                                                                                       : QStringLiteral("_off.png")),
                                       16, 16));
        c->invalidate();
    };
    set(cmdFirst, QStringLiteral("beginning"));
    set(cmdPrevious, QStringLiteral("back"));
    set(cmdNext, QStringLiteral("next"));
    set(cmdLast, QStringLiteral("end"));
}

void frmSessionDetail::ref_grid()
{
    readPage();
    refGrid(lect, qIndex, m_page);
    writePage();
}

// ---- opening and the exits ----------------------------------------------------------------------

void frmSessionDetail::Open()
{
    updateAll();
    clkNext->setBounds(clkPrevious->left() + clkPrevious->width() + 10, clkPrevious->top(), clkNext->width(),
                       clkNext->height());
    modGraphics::MoveToCenter(*this);
    if (lect.pollCount() <= 1) {
        cmdFirst->setEnabled(false);
        cmdLast->setEnabled(false);
        refresh_Images();
    }
    m_thisLectureName = fw::trim(txtSessionName->text());
    txtSessionName->setFocus();
    rectGrid->setHeight(208);
    lblNoAnswerMessage->setBounds(56, 310, lblNoAnswerMessage->width(), lblNoAnswerMessage->height());
    m_actions.open();
    Rectangle4->setFillColor(QColor(232, 232, 232));
    rectGrid->setFillColor(QColor(232, 232, 232));
}

void frmSessionDetail::closeViewers()
{
    if (winScreenShot *shot = winScreenShot::current(); shot && winScreenShot::showing())
        shot->close();
    if (winHistogram *chart = winHistogram::current(); chart && ModGeneral::blnHistogramDisplayed)
        chart->close();
    ModGeneral::blnHistogramDisplayed = false;
    ModGeneral::blnSetScoresDisplayed = false;
    if (winHistogram *chart = winHistogram::current())
        chart->close();
    takeFocus();
}

void frmSessionDetail::showWait(bool visible)
{
    lblWait->setVisible(visible);
    pwlWait->setVisible(visible);
    lblWait->refresh();
    pwlWait->refresh();
}

void frmSessionDetail::takeFocus()
{
    Control *focused = focusControl();
    if (!focused)
        return;
    // The field's lost-focus handling runs before anything else happens.
    focused->widget()->clearFocus();
    if (focused->hasFocus())
        focused->LostFocus();
}

void frmSessionDetail::SelfAction(int type)
{
    readPage();
    const bool closes = m_actions.selfAction(SessionActions::Type(type), m_page, qIndex, txtQuestion->text(),
                                             displayName(false));
    if (!closes) {
        cmdSetAndClose->setEnabled(true);
        writePage();
        return;
    }
    if (!m_closing)
        close();
}

void frmSessionDetail::Close()
{
    m_closing = true;
    if (helpWindow)
        helpWindow->close();
    readPage();
    if (m_actions.closing(m_page, qIndex, txtQuestion->text()) == SessionActions::Closing::Reload) {
        // The reload may replace the session object: from here on nothing of this window
        // (a last repaint, a field losing the focus as the window goes) reaches for it.
        m_sessionGone = true;
        m_writing = true;
        if (m_services.reload)
            m_services.reload(lect);
    }
}

bool frmSessionDetail::KeyDown(const QString &key)
{
    // The window handles no key of its own; the help key is the Help menu's "Scorva Help",
    // which the window answers while it is in front (it has no menu bar of its own).
    if (key == QString(QChar(0xF704)))
        return handleMenu(QStringLiteral("mnuRef"));
    return false;
}

void frmSessionDetail::Resized()
{
    for (int i = 6; i <= 10; ++i)
        if (Canvas *c = cvsBorder(i))
            c->invalidate();
}

bool frmSessionDetail::IsValidData()
{
    readPage();
    readSettings();
    QString message;
    // The pending points fields are committed through the page's rows as they stand.
    const bool valid = isValidData(lect, qIndex, m_page, m_settings, txtQuestion->text(), names(), &message);
    if (!valid) {
        DialogUtils::ShowMessage(message, QStringLiteral("Scorva"), this, QString());
        TabPanel1->setValue(kPage2);
        txtMinResponse->setFocus();
        txtMinResponse->setText(m_settings.minResponseText);
        cmdSetAndClose->setEnabled(true);
        refresh();
        return false;
    }
    updateAll();
    return true;
}

void frmSessionDetail::cmdSetAndClose_Action()
{
    cmdSetAndClose->setEnabled(false);
    refresh();
    if (!IsValidData())
        return;
    SelfAction(SessionActions::Save);
}

void frmSessionDetail::cmdCancel_Action() { SelfAction(SessionActions::Cancel); }

void frmSessionDetail::cmdDeleteSession_Action() { SelfAction(SessionActions::Remove); }

void frmSessionDetail::Canvas21_Action()
{
    if (m_services.showHelp)
        m_services.showHelp(QStringLiteral("frmSessionDetail"));
}

bool frmSessionDetail::Canvas22_MouseDown(int x, int y)
{
    (void)x;
    (void)y;
    Canvas21_Action();
    return false;
}

// ---- header and settings ----------------------------------------------------------------------------

void frmSessionDetail::txtSessionName_LostFocus()
{
    if (m_writing)
        return;
    readSettings();
    sessionNameLostFocus(lect, m_settings, names());
    const bool was = m_writing;
    m_writing = true;
    txtSessionName->setText(m_settings.nameText);
    m_writing = was;
}

bool frmSessionDetail::txtSessionName_KeyDown(const QString &key)
{
    if (key == QStringLiteral("\t"))
        chkUseMax->setFocus();
    return false;
}

void frmSessionDetail::chkUseMax_Action()
{
    if (m_writing)
        return;
    readSettings();
    useMaxChanged(lect, m_settings);
    txtMaxPoints->setEnabled(m_settings.maxPointsEnabled);
    if (chkUseMax->value()) {
        txtMaxPoints->setSelStart(0);
        txtMaxPoints->setSelLength(int(txtMaxPoints->text().size()));
        txtMaxPoints->setFocus();
    }
}

// ---- question page ---------------------------------------------------------------------------------

bool frmSessionDetail::cmdFirst_MouseDown(int, int)
{
    qIndex = 0;
    updateQuestion();
    if (winScreenShot::showing())
        clkView->push();
    return false;
}

bool frmSessionDetail::cmdPrevious_MouseDown(int, int)
{
    clkPrevious->push();
    if (winScreenShot::showing())
        clkView->push();
    return false;
}

bool frmSessionDetail::cmdNext_MouseDown(int, int)
{
    clkNext->push();
    if (winScreenShot::showing())
        clkView->push();
    return false;
}

bool frmSessionDetail::cmdLast_MouseDown(int, int)
{
    qIndex = lect.pollCount() - 1;
    updateQuestion();
    if (winScreenShot::showing())
        clkView->push();
    return false;
}

bool frmSessionDetail::rectGrid_MouseWheel(int, int, int, int deltaY)
{
    readPage();
    if (wheelGrid(m_page, deltaY))
        vScroll->setValue(m_page.scrollValue); // its change refills the grid
    return false;
}

void frmSessionDetail::txtQuestion_LostFocus()
{
    if (m_writing)
        return;
    if (commitTitle(lect, qIndex, txtQuestion->text()))
        updateQuestion();
}

void frmSessionDetail::vScroll_ValueChanged()
{
    if (m_writing)
        return;
    ref_grid();
}

void frmSessionDetail::cmbVersion_Change()
{
    if (m_writing)
        return;
    readPage();
    refGridAnswerKeyVersions(lect, qIndex, m_page);
    writePage();
}

// ---- deleting a question and the pictures ----------------------------------------------------------

void frmSessionDetail::cmdDQ_Action()
{
    delete_Action(fw::trim(cmdDQ->caption()).startsWith(QStringLiteral("Delete"), Qt::CaseInsensitive));
}

void frmSessionDetail::delete_Action(bool deleting)
{
    const PollData *poll = lect.poll(qIndex);
    if (!poll || poll->Deleted == deleting)
        return;
    const QString message = deleteQuestion(lect, qIndex, deleting);
    if (PagePanel1->value() == 1)
        Canvas1->invalidate();
    Canvas2->invalidate();
    updateAll();
    if (!message.isEmpty())
        DialogUtils::MsgBox(message, this);
}

void frmSessionDetail::Canvas2_Paint(Graphics &g)
{
    g.setForeColor(Qt::white);
    g.fillRect(0, 0, Canvas2->width(), Canvas2->height());
    if (m_sessionGone || qIndex >= lect.pollCount())
        return;
    const QImage capture = lect.screenCap(qIndex);
    if (capture.isNull())
        return;
    g.drawImage(capture, 0, 0, Canvas2->width(), Canvas2->height());
    if (const PollData *poll = lect.poll(qIndex); poll && poll->Deleted)
        drawDeletedStamp(g, 32, 0.8);
}

void frmSessionDetail::Canvas1_Paint(Graphics &g)
{
    if (m_sessionGone || qIndex >= lect.pollCount())
        return;
    const QImage capture = lect.screenCap(qIndex);
    if (capture.isNull())
        return;
    g.drawImage(capture, 0, 0, capture.width(), capture.height());
    if (const PollData *poll = lect.poll(qIndex); poll && poll->Deleted)
        drawDeletedStamp(g, 72, 0.6);
}

bool frmSessionDetail::Canvas2_MouseDown(int, int) { return clkView->enabled() && clkView->visible(); }
void frmSessionDetail::Canvas2_MouseUp(int, int) { clkView->push(); }
bool frmSessionDetail::Canvas1_MouseDown(int, int) { return true; }
void frmSessionDetail::Canvas1_MouseUp(int, int) { clkView->push(); }

void frmSessionDetail::updateHistogramPic()
{
    const QImage chart = lect.chart(qIndex);
    winHistogram *viewer = winHistogram::instance();
    if (!chart.isNull()) {
        viewer->setPicBuffer(Picture(chart));
        if (chart.height() + 70 < viewer->height())
            viewer->setHeight(chart.height() + 70);
        viewer->setWidth(chart.width() + 70);
    }
    viewer->refresh();
    viewer->show();
    viewer->activate();
}

void frmSessionDetail::cmdHist_Action()
{
    ModGeneral::blnHistogramDisplayed = true;
    updateHistogramPic();
}

void frmSessionDetail::cmdHistogram_Action()
{
    cmdHist_Action();
    takeFocus();
}

void frmSessionDetail::CmdScreenShot_Action() { clkView->push(); }

void frmSessionDetail::clkView_Action()
{
    if (clkView->value) {
        PagePanel1->setValue(1);
        clkView->setBackdrop(resourcePicture(QStringLiteral("HideScreenshot.png"), clkView->width(), clkView->height()));
    } else {
        PagePanel1->setValue(0);
        clkView->setBackdrop(resourcePicture(QStringLiteral("ViewScreenshot.png"), clkView->width(), clkView->height()));
    }
    clkView->invalidate();
    const QImage capture = lect.screenCap(qIndex);
    if (capture.isNull())
        return;
    winScreenShot *viewer = winScreenShot::instance();
    const PollData *poll = lect.poll(qIndex);
    viewer->QuestionDeleted = poll && poll->Deleted;
    viewer->ShowPicture = Picture(capture);
    viewer->setTitle(poll ? poll->Name : QString());
    viewer->Canvas1->invalidate();
    viewer->refresh();
    viewer->show();
    viewer->activate();
}

void frmSessionDetail::clkPrevious_Action()
{
    --qIndex;
    updateQuestion();
}

void frmSessionDetail::clkNext_Action()
{
    takeFocus();
    ++qIndex;
    updateQuestion();
}

// ---- the scoring editor's controls -----------------------------------------------------------------

bool frmSessionDetail::Chk_MouseDown(int index, int, int)
{
    if (m_page.fillingData || m_sessionGone)
        return false;
    readPage();
    const bool redraw = chkMouseDown(lect, qIndex, m_page, index);
    if (redraw) {
        updateQuestion();
        // The click's own toggle then leaves the box showing what was just stored.
        Chk(index)->setValue(!Chk(index)->value());
    } else {
        // The model has toggled the row itself; the click's toggle shows it.
        m_page.rows[size_t(index)].ticked = !m_page.rows[size_t(index)].ticked;
        writePage();
    }
    refresh();
    return false;
}

void frmSessionDetail::Chk_LostFocus(int) { cvsBorder_checkBox->setVisible(false); }

void frmSessionDetail::txtPoints_LostFocus(int index)
{
    if (m_writing)
        return;
    readPage();
    handleCorrectAnswerTextBox(lect, qIndex, m_page, index);
    writePage();
    updateAll();
}

bool frmSessionDetail::txtAnswer_KeyDown(const QString &key)
{
    const PollData *poll = m_sessionGone ? nullptr : lect.poll(qIndex);
    return !answerKeyAllowed(poll ? poll->qType : QString(), key);
}

void frmSessionDetail::txtAnswer_GotFocus()
{
    txtAnswer->setSelStart(0);
    txtAnswer->setSelLength(int(txtAnswer->text().size()));
}

void frmSessionDetail::txtAnswer_LostFocus()
{
    if (m_writing)
        return;
    readPage();
    if (handleTxtAnswerLostFocus(lect, qIndex, m_page))
        updateQuestion();
    else
        writePage();
}

bool frmSessionDetail::txtFig_KeyDown(const QString &key)
{
    PollData *poll = m_sessionGone ? nullptr : lect.poll(qIndex);
    if (!poll)
        return false;
    readPage();
    if (key == QString(QChar(31)))
        figuresDown(*poll, m_page);
    else if (key == QString(QChar(30)))
        figuresUp(*poll, m_page);
    else
        return false;
    const bool was = m_writing;
    m_writing = true;
    txtFig->setText(m_page.figText);
    m_writing = was;
    return false;
}

void frmSessionDetail::txtFig_LostFocus()
{
    PollData *poll = m_sessionGone ? nullptr : lect.poll(qIndex);
    if (m_writing || !poll)
        return;
    readPage();
    figuresLostFocus(*poll, m_page);
    refGrid(lect, qIndex, m_page);
    writePage();
}

void frmSessionDetail::UpDown_Up()
{
    PollData *poll = m_sessionGone ? nullptr : lect.poll(qIndex);
    if (!txtFig->enabled() || !poll)
        return;
    readPage();
    figuresUp(*poll, m_page);
    refGrid(lect, qIndex, m_page);
    writePage();
}

void frmSessionDetail::UpDown_Down()
{
    PollData *poll = m_sessionGone ? nullptr : lect.poll(qIndex);
    if (!txtFig->enabled() || !poll)
        return;
    readPage();
    figuresDown(*poll, m_page);
    refGrid(lect, qIndex, m_page);
    writePage();
}

// ---- help pop-up and frames ---------------------------------------------------------------------------

void frmSessionDetail::StaticText1_MouseEnter()
{
    if (helpWindow) {
        helpWindow->close();
        helpWindow = nullptr;
    }
    if (!StaticText1->helpTag().isEmpty()) {
        helpTags.insert(StaticText1, StaticText1->helpTag());
        StaticText1->setHelpTag(QString());
    }
    const QString text = helpTags.value(StaticText1);
    if (text.isEmpty())
        return;
    auto *popup = Window::createReleased<winHelp>(text);
    helpWindow = popup;
    const QPoint at = pointerPosition();
    popup->setBounds(at.x() - int(popup->width() / 2.0), at.y() + 20, popup->width(), popup->height());
    UIUtils::SetLevel(*popup, 8);
    popup->show();
}

void frmSessionDetail::StaticText1_MouseExit()
{
    if (helpWindow) {
        helpWindow->close();
        helpWindow = nullptr;
    }
}

void frmSessionDetail::cvsBorder_Paint(int index, Graphics &g)
{
    Canvas *c = index < 0 ? cvsBorder_checkBox : cvsBorder(index);
    if (!c)
        return;
    g.setForeColor(Resources::ThemeColour(QString(), QStringLiteral("CheckBoxControlBorder")));
    g.drawRoundRect(0, 0, c->width(), c->height(), 8, 8);
}

} // namespace gradebook::sessionwindow
