/*
 * Lays out a fixed sheet with a prompt, a field and two buttons, and turns a button press into an
 * answer. Opening clears the OK mark and focuses the field; either handler then stores the text
 * before it closes the sheet, so the caller reads both results afterwards.
 */
#include "common/ui/winGenDataEntry.h"

using namespace fw::ui;

winGenDataEntry::winGenDataEntry() : Window(FrameKind::Sheet, 420, 100)
{
    setTitle(QString());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setCloseBox(false);
    setResizable(false);
    setBackColor(Qt::white);
    setHasBackColor(true);

    lblPrompt = add<Label>(QStringLiteral("lblPrompt"), 13, 13, 394, 16);
    lblPrompt->setTextSize(12);
    lblPrompt->setBold(true);
    lblPrompt->setAlignment(TextAlign::Center);
    lblPrompt->setText(QStringLiteral("Enter your data:"));

    cmdOK = add<PushButton>(QStringLiteral("cmdOK"), 327, 67, 80, 20);
    cmdOK->setTextSize(12);
    cmdOK->setCaption(QStringLiteral("OK"));
    cmdOK->setDefault(true);

    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 234, 67, 80, 20);
    cmdCancel->setTextSize(12);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->setCancel(true);

    txtResponse = add<TextField>(QStringLiteral("txtResponse"), 13, 35, 394, 22);
    txtResponse->setTextSize(12);

    cmdOK->Action.connect(this, &winGenDataEntry::cmdOK_Action);
    cmdCancel->Action.connect(this, &winGenDataEntry::cmdCancel_Action);
}

void winGenDataEntry::Open()
{
    mClickedOK = false;
    txtResponse->setFocus();
}

void winGenDataEntry::cmdOK_Action()
{
    mResponseText = txtResponse->text();
    mClickedOK = true;
    close();
}

void winGenDataEntry::cmdCancel_Action()
{
    // The text is stored on Cancel as well, so clickedOK, and not an empty responseText, tells the
    // caller whether to use it.
    mResponseText = txtResponse->text();
    mClickedOK = false;
    close();
}
