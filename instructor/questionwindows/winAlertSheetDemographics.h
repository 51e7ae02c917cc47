#pragma once
// The one-button alert of the demographic survey ("Demographic questions complete."): a bold
// message of one paragraph and a button, 278 by 90, centred at window level 51. Made by
// DialogUtils::RunAlertSheetDemographics through the factory that install() gives it.
#include "common/ui/AlertWindow.h"

class winAlertSheetDemographics : public winAlertSheet
{
    Q_OBJECT
public:
    winAlertSheetDemographics();

    // The message before its first blank line; the label keeps its size.
    void setMessage(const QString &message) override;
    // The one button, captioned ("OK" when empty) and shown.
    void setButtons(const QString &caption1, const QString &caption2, const QString &caption3) override;
    void setIcon(const fw::ui::Picture &picture) { Icon = picture; }

    static AlertLayout layout();
    // Makes the program's demographics alerts windows of this class.
    static void install();

protected:
    void Open() override;
    void Close() override;
};
