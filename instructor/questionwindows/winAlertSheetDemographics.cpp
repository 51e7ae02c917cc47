/*
 * Cuts the shared three-button alert sheet down to one message and one button. The layout goes to
 * the base class, the constructor hides the controls that are not wanted, and setMessage and
 * setButtons fill the two that remain. install() has to run before an alert is requested, since
 * DialogUtils gets this kind of sheet from the factory set there.
 */
#include "instructor/questionwindows/winAlertSheetDemographics.h"

#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"

AlertLayout winAlertSheetDemographics::layout()
{
    AlertLayout l = AlertLayout::gradebookSheet();
    l.frame = fw::ui::FrameKind::Modal;
    l.width = 278;
    l.height = 90;
    l.head = {38, 14, 210, 39};
    l.detail = {38, 53, 0, 0};
    // The second and third buttons get empty boxes because the constructor hides them.
    l.buttons = {AlertLayout::Box{83, 57, 100, 20}, AlertLayout::Box{0, 0, 0, 0}, AlertLayout::Box{0, 0, 0, 0}};
    l.icon = {0, 0, 0, 0};
    l.takesSharedIcon = false;
    l.centreSingleButton = false;
    return l;
}

winAlertSheetDemographics::winAlertSheetDemographics()
    : winAlertSheet(layout())
{
    setTitle(QStringLiteral("Vottle"));
    lblMessage(1)->setTextFont(QStringLiteral("System"));
    lblMessage(1)->setTextSize(12);
    lblMessage(1)->setBold(true);
    lblMessage(1)->setText(QStringLiteral("Are you sure you really want to perform this action?\r"));
    lblMessage(2)->setVisible(false);
    cmdButton(1)->setCaption(QStringLiteral("Untitled"));
    cmdButton(2)->setVisible(false);
    cmdButton(3)->setVisible(false);
    Canvas1->setVisible(false);
}

void winAlertSheetDemographics::setMessage(const QString &message)
{
    const QString separator = QStringLiteral("\n\n");
    QString text = message;
    // The pair "\r\n" has to go first: replacing a lone "\r" first would turn "a\r\nb" into
    // "a\n\nb", and the message would be cut after "a".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const qsizetype at = text.indexOf(separator);
    lblMessage(1)->setText(at >= 0 ? text.left(at) : text);
}

// The second and third captions are ignored, so a caller that passes them still gets one button.
void winAlertSheetDemographics::setButtons(const QString &caption1, const QString &, const QString &)
{
    cmdButton(1)->setVisible(true);
    cmdButton(1)->setCaption(caption1.isEmpty() ? QStringLiteral("OK") : caption1);
    cmdButton(2)->setVisible(false);
    cmdButton(3)->setVisible(false);
}

void winAlertSheetDemographics::Open()
{
    modGraphics::MoveToCenter(*this);
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

void winAlertSheetDemographics::Close()
{
    if (from && CommandBarLink::isCommandBar(from))
        CommandBarLink::setAlertSheet(nullptr);
}

void winAlertSheetDemographics::install()
{
    DialogUtils::setDemographicsSheetFactory(
        [] { return fw::ui::Window::create<winAlertSheetDemographics>(); });
}
