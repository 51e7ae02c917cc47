#include "syncadmin/app/winWelcome.h"

#include "syncadmin/app/App.h"
#include "syncadmin/app/mnuLogin.h"
#include "syncadmin/app/winDetails.h"
#include "syncadmin/app/winDetails_D2L.h"

#include "common/ui/DialogUtils.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"

#include <QPainter>
#include <QPolygonF>

namespace pontivoadmin {

using namespace fw::ui;

namespace {

const QColor kHeading(0x00, 0x60, 0xB8);

struct Row
{
    const char *text;
    const char *tag;
};
const Row kRows[] = {
    {"Select your LMS...", ""},
    {"Blackboard Learn", "BB91"},
    {"Canvas", "Canvas"},
    {"Desire2Learn", "D2L"},
    {"Moodle", "Moodle"},
    {"Sakai", "Sakai"},
    {"WebCT CE (Bb Enterprise)", "WebCtVista"},
    {"WebCT Vista (Bb Enterprise)", "WebCtVista"},
};

} // namespace

void drawLogo(Canvas &canvas)
{
    canvas.Paint = [&canvas](Graphics &g) {
        g.paint([&canvas](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r(4, 4, canvas.width() - 8, canvas.height() - 8);
            p.setPen(Qt::NoPen);
            p.setBrush(kHeading);
            p.drawRoundedRect(r, 18, 18);
            p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // two arrows round a circle: synchronising
            const QRectF ring = r.adjusted(24, 26, -24, -26);
            p.setBrush(Qt::NoBrush);
            p.drawArc(ring, 30 * 16, 140 * 16);
            p.drawArc(ring, 210 * 16, 140 * 16);
        });
    };
}

void drawWarning(Canvas &canvas)
{
    canvas.Paint = [&canvas](Graphics &g) {
        g.paint([&canvas](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            const double w = canvas.width(), h = canvas.height();
            QPolygonF tri;
            tri << QPointF(w / 2, 2) << QPointF(w - 2, h - 2) << QPointF(2, h - 2);
            p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.5));
            p.setBrush(QColor(0xFF, 0xCC, 0x00));
            p.drawPolygon(tri);
            p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(w / 2, h * 0.35), QPointF(w / 2, h * 0.65));
            p.drawPoint(QPointF(w / 2, h * 0.8));
        });
    };
}

winWelcome::winWelcome(App &app) : Window(FrameKind::Document, 500, 380), m_app(app)
{
    setTitle(QStringLiteral(" PontivoAdmin"));
    setResizable(false);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 460, 29);
    StaticText1->setText(QStringLiteral("Welcome to PontivoAdmin"));
    StaticText1->setTextSize(14);
    StaticText1->setTextColor(kHeading);
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 47, 120, 124);
    drawLogo(*Canvas1);
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 163, 57, 317, 114);
    StaticText2->setMultiline(true);
    StaticText2->setText(QStringLiteral("This admin tool configures Pontivo to allow instructors to easily synchronize Vottle "
                                        "with your LMS.\r\rCompleting all the steps in this setup wizard will generate files "
                                        "that you will then distribute to your institution's instructors.\r"));
    StaticText3 = add<Label>(QStringLiteral("StaticText3"), 20, 190, 460, 20);
    StaticText3->setText(QStringLiteral("To get started, please indicate the LMS your institution is using."));
    popCMSType = add<PopupMenuControl>(QStringLiteral("popCMSType"), 20, 218, 460, 20);
    ppHelp = add<PagePanel>(QStringLiteral("ppHelp"), 28, 246, 452, 87);
    ppHelp->setPanelCount(6);

    const char *notes[] = {
        "Make sure you have installed the Pontivo Building Block to your Blackboard server before continuing.",
        "You are not required to install a Powerlink for Blackboard Enterprise (WebCT), but you may need to work around "
        "some LDAP authentication needs. Consult the documentation for additonal information and instructions.",
        "Make sure you have installed the Pontivo plug-in to your Moodle server before continuing.",
        "Make sure you have installed the Pontivo Contrib Tool to your Sakai server before continuing.",
        "Reminder: In order to deploy Vottle options as an external tool link you will need an XML file, which will be "
        "provided by Vottle. Please refer to the user manual for details or contact support with questions.",
    };
    const int heights[] = {50, 78, 50, 50, 73};
    Label **labels[] = {&StaticText5, &StaticText6, &StaticText7, &StaticText8, &StaticText9};
    for (int i = 0; i < 5; ++i) {
        auto *icon = add<Canvas>(QStringLiteral("Canvas%1").arg(i + 3), 42, i == 4 ? 256 : 255, 35, 34);
        drawWarning(*icon);
        icon->setContainer(ppHelp, i);
        Label *note = add<Label>(QStringLiteral("StaticText%1").arg(i + 5), 107, 255, 367, heights[i]);
        note->setMultiline(true);
        note->setText(QString::fromUtf8(notes[i]));
        note->setContainer(ppHelp, i);
        *labels[i] = note;
    }

    cmdNext = add<PushButton>(QStringLiteral("cmdNext"), 308, 340, 80, 20);
    cmdNext->setCaption(QStringLiteral("Next >"));
    cmdNext->setDefault(true);
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 400, 340, 80, 20);
    cmdExit->setCaption(QStringLiteral("Exit"));

    popCMSType->Change = [this] { popCMSType_Change(); };
    cmdNext->Action = [this] { cmdNext_Action(); };
    cmdExit->Action = [this] { cmdExit_Action(); };
    attachMenuBar(*this, 500, 380);
}

int winWelcome::notePage(const QString &tag)
{
    const QString t = fw::upper(fw::trim(tag));
    if (t == u"BB91")
        return 0;
    if (t == u"WEBCTVISTA")
        return 1;
    if (t == u"MOODLE")
        return 2;
    if (t == u"SAKAI")
        return 3;
    if (t == u"CANVAS")
        return 4;
    return 5;
}

void winWelcome::Open()
{
    for (const Row &r : kRows) {
        popCMSType->addRow(QString::fromUtf8(r.text));
        popCMSType->setRowTag(popCMSType->listCount() - 1, QString::fromUtf8(r.tag));
    }
    popCMSType->setListIndex(0);
    ppHelp->setValue(5);
    modGraphics::MoveToCenter(*this);
}

void winWelcome::popCMSType_Change()
{
    const int i = popCMSType->listIndex();
    ppHelp->setValue(notePage(i >= 0 ? popCMSType->rowTag(i) : QString()));
}

void winWelcome::cmdNext_Action()
{
    const int i = popCMSType->listIndex();
    if (i <= 0) {
        DialogUtils::ShowMessage(QStringLiteral("LMS not selected"), QString(), this,
                                 QStringLiteral("Please select your LMS and then try again."));
        return;
    }
    ModGeneralDeclarations &S = m_app.state();
    m_app.settings().bDontUseSSO = false;
    S.gCmsType = popCMSType->rowTag(i);
    S.gCmsDescription = fw::trim(popCMSType->list(i));
    if (CourseSystems::isFamily(S.gCmsType, CourseSystems::Family::D2L))
        (void)m_app.d2lPage();
    else
        (void)m_app.detailsPage();
    close();
}

void winWelcome::cmdExit_Action() { m_app.quit(0); }

} // namespace pontivoadmin
