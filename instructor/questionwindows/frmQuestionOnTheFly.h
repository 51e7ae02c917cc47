#pragma once
// "Question On The Fly": the window in which the teacher types a question during a class (a
// title, the question, options A to E and the correct answer), laid out for its type: "AE"
// multiple choice, "123" numeric, "ABC" alphanumeric (OnTheFly holds the rules). Display shows
// it to the class in the question viewer, which the command bar keeps, and closes the editor;
// Cancel discards it. The command bar opens it modally from its function menu.
#include "framework/ui/Controls.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/Window.h"

#include <functional>

class frmQuestionViewer;

class frmQuestionOnTheFly : public fw::ui::Window
{
    Q_OBJECT
public:
    struct Services
    {
        // Anonymous polling is on (the answer field is disabled).
        std::function<bool()> anonymousPolling;
        // The program's windows are on the second screen.
        std::function<bool()> onSecondScreen;
        // The editor closed, however (the bar forgets it and may come to the front again).
        std::function<void()> closed;
        // The bar's question viewer (QuestionViewer): the one held, and a new one to hold.
        std::function<frmQuestionViewer *()> heldViewer;
        std::function<void(frmQuestionViewer *)> holdViewer;
        // Makes a new viewer (open at once); empty: a plain frmQuestionViewer.
        std::function<frmQuestionViewer *()> newViewer;
        // The current session's newest poll index (a session is made when none is).
        std::function<int()> pollIndex;
        // "The question must contain text." (empty: the demographics alert sheet).
        std::function<void(const QString &message)> alert;
        // Help topics.
        std::function<void(const QString &topic)> showHelp;
    };
    static Services &services();

    frmQuestionOnTheFly();

    // The type code, trimmed and upper-cased ("" until SetType).
    QString QType;

    fw::ui::Label *ta1, *StaticText1, *tanswer, *lblAnswers;
    fw::ui::TextField *txtQuestionTitle;
    fw::ui::TextArea *txtQuestion;
    fw::ui::Label *optionLabels[5];   // ta ... te
    fw::ui::TextField *options[5];    // txtA ... txtE
    fw::ui::TextField *txtAnswer;
    fw::ui::Separator *Separator1;
    fw::ui::Canvas *Canvas2;
    fw::ui::PushButton *btnDisplay, *btnCancel;

    void SetType(const QString &code);
    bool txtAnswer_KeyDown(const QString &key);
    void txtAnswer_TextChange();
    void txtQuestion_LostFocus();
    void btnCancel_Action();
    // Shows the question in the bar's viewer and closes the editor (nothing when the question
    // is empty: the alert says so and the editor stays as it was).
    void btnDisplay_Action();

protected:
    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;

private:
    bool helpKey(const QString &key);
    int prevlength = 0;
    bool m_cleaning = false;
};
