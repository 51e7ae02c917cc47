#include "instructor/start/StartDeviceServices.h"

#include "instructor/web/WebClient.h"

#include "framework/ui/Controls.h"
#include "instructor/app/App.h"
#include "instructor/start/winWelcome.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/modGraphics.h"

#include <QGuiApplication>

bool StartDeviceServices::lostBaseAlert(AlertKind kind, bool overCommandBar)
{
    fw::ui::Window *parent = overCommandBar ? CommandBarLink::existingCommandBar() : winWelcome::existing();
    if (!overCommandBar && !parent)
        parent = CommandBarLink::existingCommandBar();
    if (kind == AlertKind::SelfPaced) {
        DialogUtils::ShowMessage(
            QStringLiteral("Lost connection to base!"), QStringLiteral("Vottle"), parent,
            QStringLiteral("This self-paced polling session has ended and any current session data has already been "
                           "saved. \r\rIf you wish to continue collecting data, you must start a new self-paced polling "
                           "session and your class results will be spread across multiple sessions."),
            QString());
        return false;
    }
    return DialogUtils::ShowMessageResult(
               QStringLiteral("Lost connection to base!"), QStringLiteral("Vottle"), parent,
               QStringLiteral("Please check your connection and click 'Retry', or click 'Quit' to end your Vottle "
                              "session.\r\rAny current session data has already been saved."),
               QStringLiteral("Quit"), QStringLiteral("Retry"), 0, QString(), QString())
           == 1;
}

void StartDeviceServices::notice(const QString &message, const QString &explanation)
{
    DialogUtils::ShowMessage(message, QStringLiteral("Vottle"), nullptr, explanation, QString());
}

void StartDeviceServices::quit(int code)
{
    if (App::instance().services.quit)
        App::instance().services.quit(code);
}

void StartDeviceServices::setBusyPointer(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void StartDeviceServices::lookingForBase(bool shown)
{
    App &app = App::instance();
    if (shown == bool(m_looking))
        return;
    if (shown) {
        m_looking = fw::ui::Window::create<winLookingForBase>();
        modGraphics::MoveToCenter(*m_looking);
        m_looking->show();
        m_labelBefore = app.StaticTextPointer;
        app.StaticTextPointer = m_looking->lblText;
    } else {
        if (app.StaticTextPointer == m_looking->lblText)
            app.StaticTextPointer = m_labelBefore;
        m_labelBefore = nullptr;
        m_looking.reset();
    }
}

QString StartDeviceServices::progressLabel()
{
    fw::ui::Label *label = App::instance().StaticTextPointer;
    return label ? label->text() : QString();
}

void StartDeviceServices::setProgressLabel(const QString &text)
{
    if (fw::ui::Label *label = App::instance().StaticTextPointer)
        label->setText(text);
}

void StartDeviceServices::sendSatelliteVotes(const QString &question, const QString &session, const QString &votes)
{
    // The votes are queued into this station's own session as well, which keeps them.
    (void)modGeneralFunctions::WsSendSatelliteVotes(question, session, votes);
}
