#include "syncadmin/app/winMessage.h"

#include "syncadmin/app/App.h"
#include "syncadmin/app/mnuLogin.h"

#include "framework/core/Text.h"
#include "framework/rt/Launch.h"

namespace pontivoadmin {

using namespace fw::ui;

winMessage::winMessage(App &app) : Window(FrameKind::Document, 500, 380), m_app(app)
{
    setTitle(QStringLiteral("PontivoAdmin"));
    setResizable(false);
    setCloseBox(true);
    setMinimizeBox(false);
    setZoomBox(false);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 350, 20);
    StaticText1->setText(QStringLiteral("LMS authentication successful"));
    StaticText1->setTextSize(14);
    StaticText1->setTextColor(QColor(0x00, 0x60, 0xB8));
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 20, 46, 460, 197);
    StaticText2->setMultiline(true);
    StaticText2->setText(distributionText(m_app.programFolder().path()));
    StaticText3 = add<LinkLabel>(QStringLiteral("StaticText3"), 20, 262, 460, 20);
    StaticText3->setText(m_app.hooks().supportUrl);
    StaticText3->setTextColor(QColor(0x00, 0x00, 0xFF));
    StaticText3->setUnderline(true);
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 400, 340, 80, 20);
    cmdExit->setCaption(QStringLiteral("Exit"));

    StaticText3->MouseEnter = [this] { StaticText3->setMouseCursor(MouseCursor::Finger); };
    StaticText3->MouseExit = [this] { StaticText3->setMouseCursor(MouseCursor::Arrow); };
    StaticText3->MouseDown = [this](int, int) { return StaticText3_MouseDown(); };
    cmdExit->Action = [this] { cmdExit_Action(); };
    attachMenuBar(*this, 500, 380);
}

QString winMessage::distributionText(const QString &programFolder)
{
    // "Pontivo.xml" now holds the institution's shared keys and tokens: it goes to the staff
    // who set up the instructors' computers, never to a public place.
    return QStringLiteral(
               "Distribute the following three files to your instructors to allow them to integrate Vottle with your LMS:\r"
               "\r"
               "   Pontivo\r"
               "   Config.xml\r"
               "   Pontivo.xml\r"
               "\r"
               "On this computer they are in %1. Place them in the same folder as the instructor's Vottle and Scorva "
               "programs (not in its Resources folder).\r"
               "\r"
               "\"Pontivo.xml\" holds your institution's shared key: give it to staff only, never post it publicly.\r"
               "For additional documentation and support, go to:")
        .arg(programFolder);
}

void winMessage::Open() { modGraphics::MoveToCenter(*this); }

bool winMessage::StaticText3_MouseDown()
{
    fw::openUrl(fw::trim(StaticText3->text()));
    return false;
}

void winMessage::cmdExit_Action() { m_app.quit(0); }

} // namespace pontivoadmin
