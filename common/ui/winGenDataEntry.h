#pragma once
// The one-line text prompt: a prompt, a text field, "OK" (Return) and "Cancel" (Escape).
// It records the field's text and which button closed it; it never checks the text.
#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

class winGenDataEntry : public fw::ui::Window {
    Q_OBJECT
public:
    winGenDataEntry();

    bool clickedOK() const { return mClickedOK; }
    QString responseText() const { return mResponseText; }

    fw::ui::Label *lblPrompt = nullptr;
    fw::ui::TextField *txtResponse = nullptr;
    fw::ui::PushButton *cmdCancel = nullptr;
    fw::ui::PushButton *cmdOK = nullptr;

protected:
    void Open() override;
    void cmdOK_Action();
    void cmdCancel_Action();

private:
    bool mClickedOK = false;
    QString mResponseText;
};
