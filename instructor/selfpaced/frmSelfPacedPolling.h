#pragma once
// "Self-Paced Polling Settings": the time limit and the questions of a self-paced test, and
// Start Polling, whose checks are startSelfPaced's. The start window shows it modally and
// starts a session when it closes on a prepared test.
#include "instructor/selfpaced/SelfPacedStart.h"

#include "framework/ui/Window.h"

#include <functional>
#include <optional>

class DictionaryEditField;
namespace fw::ui {
class Canvas;
class Label;
class PushButton;
class RadioButton;
class TextField;
class UpDownArrows;
} // namespace fw::ui

class frmSelfPacedPolling : public fw::ui::Window
{
    Q_OBJECT
public:
    frmSelfPacedPolling(instructor::InstructorContext &context, instructor::SelfPacedStartServices services);

    // The system's short time of a date: "9:05 PM" on a 12-hour clock, "21:05" on a 24-hour one.
    // Tests and systems of other forms replace it.
    static std::function<QString(int hour, int minute)> &shortTimeText();

    fw::ui::RadioButton *radioTime0, *radioTime1, *radioTime2;
    fw::ui::RadioButton *radioKey[2];
    DictionaryEditField *txtSelfHours, *txtSelfMinutes, *txtSelfStopAt, *txtFile;
    fw::ui::TextField *txtNumQuestions;
    fw::ui::UpDownArrows *UpDownArrows1;
    fw::ui::PushButton *PushButton1, *btnCancel, *btnBrowse;
    fw::ui::Canvas *Canvas1;
    std::optional<fw::FolderItem> fQL;

    void PushButton1_Action();
    void btnCancel_Action();
    void btnBrowse_Action();
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void txtFile_TextChange();

protected:
    void Open() override;

private:
    void stepStopTime(int minutes);
    void setButtonsEnabled(bool on);
    instructor::InstructorContext &context_;
    instructor::SelfPacedStartServices services_;
};
