#pragma once
// "Demographics Editor": edits one demographic question (title, question text, options A to
// E) of the settings window's available list, a new one (iEditIndex -1, "Save and New" shown)
// or an existing row. It writes into the pool's available list only; the opener sorts the list
// and the settings window writes the file. Title and options refuse punctuation typed into
// them ("-", "." and "_" excepted); "Close" asks before unsaved typing is lost.
#include "framework/ui/Controls.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/Window.h"

#include <functional>

class DemographicPool;

class winQuestion : public fw::ui::Window
{
    Q_OBJECT
public:
    // pool: the settings window's lists; changed runs after each save (the lists show it).
    winQuestion(DemographicPool &pool, std::function<void()> changed = {});

    // The row of the available list that a save overwrites; -1: a new question.
    int iEditIndex = -1;

    fw::ui::Label *StaticText1, *StaticText2;
    fw::ui::TextField *txtTitle;
    fw::ui::TextArea *txtQuestion;
    fw::ui::Label *optionLabels[5];
    fw::ui::TextField *options[5]; // txtA ... txtE
    fw::ui::PushButton *cmdSaveAndNew, *cmdSave, *cmdCancel;
    fw::ui::Canvas *Canvas1;

    void cmdSaveAndNew_Action();
    void cmdSave_Action();
    void cmdCancel_Action();
    bool madeChange() const { return blnMadeChange; }

protected:
    void Open() override;

private:
    // The three checks; false (after the message) when one fails.
    bool validate();
    void Save();
    void release();
    bool blnMadeChange = false;
    DemographicPool *wPrefs;
    std::function<void()> m_changed;
};
