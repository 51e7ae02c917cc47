#pragma once
// The "Question List Editor": the questions of one question-list file on the left, one
// question at a time on two tab pages on the right. Every question lives as its stored file
// row in the list (QuestionListEditorModel); nothing reaches the disk until "Close" writes
// the whole list, atomically, to the chosen file (asking for a name for a new list).
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/RadioButton.h"
#include "framework/ui/Window.h"
#include "instructor/questions/QuestionListEditorModel.h"

#include <array>
#include <functional>

class winQuestionlistEditor_NewAlphaNumeric : public fw::ui::Window
{
    Q_OBJECT
public:
    struct Services
    {
        // App.fiChosenQuestionList's path (empty: a new list) and setting it.
        std::function<QString()> chosenFile;
        std::function<void(const QString &path)> setChosenFile;
        std::function<QString()> courseFolder;
        // The points check of the written list.
        std::function<void(const QString &path)> figureMaxPoints;
        // Opens a help topic (modHelp::showHelp when unset).
        std::function<void(const QString &topic)> showHelp;
    };
    explicit winQuestionlistEditor_NewAlphaNumeric(Services services);

    QuestionListEditorModel model;

    fw::ui::ListBox *lstQuestion;
    fw::ui::TabPanel *TabPanel1;
    fw::ui::BevelButton *cmdMoveUp;
    fw::ui::BevelButton *cmdMoveDown;
    fw::ui::PushButton *cmdDelete;
    fw::ui::PushButton *cmdSave;
    fw::ui::PushButton *cmdClear;
    fw::ui::PushButton *cmdCancel;
    fw::ui::PushButton *cmdClose;
    fw::ui::PopupMenuControl *cmbQuestionType;
    fw::ui::TextField *txtQuestionTitle;
    fw::ui::Label *answerlabel;
    fw::ui::Label *StaticText4;
    std::array<fw::ui::Label *, 5> lbl{};
    std::array<fw::ui::TextField *, 5> txt{};
    std::array<fw::ui::TextField *, 5> txtpoints{};
    fw::ui::Label *lblCorrectAnswerDropdown;
    fw::ui::PopupMenuControl *popAnswer;
    fw::ui::CheckBox *chkAnon;
    fw::ui::ListBox *lstCorrectAnswers;
    fw::ui::Label *lblNewAnswer;
    fw::ui::Label *lblNewPoints;
    fw::ui::TextField *txtAnswerToAdd;
    fw::ui::TextField *txtPointsToAdd;
    fw::ui::PushButton *btnAdd;
    fw::ui::PushButton *btnDelete;
    fw::ui::RadioButton *radioCountUp;
    fw::ui::RadioButton *radioCountDown;
    fw::ui::PopupMenuControl *cmbTime;
    fw::ui::RadioButton *radioColor;
    fw::ui::RadioButton *radioMono;
    fw::ui::RadioButton *radioPie;
    fw::ui::CheckBox *chkShowAnswer;
    fw::ui::Canvas *Canvas1;

    // Set while Unspecial removes a character; the fields' cleaning waits meanwhile.
    bool celltextchanging = false;
    bool HandleKeyPress(const QString &character) const { return QuestionListEditorModel::HandleKeyPress(character); }
    QString Unspecial(const QString &text);

    // The form's question, and the form showing one.
    EditorQuestion formQuestion() const;
    void showQuestion(const EditorQuestion &q);
    void SetControls(int typeIndex);
    void clearControls();
    void checkControls();
    void handleNew_Push();
    void reloadRows();

    void cmdSave_Action();
    void cmdCancel_Action();
    void cmdClose_Action();
    void cmdDelete_Action();
    void cmdMoveUp_Action();
    void cmdMoveDown_Action();
    void btnAdd_Action();
    void btnDelete_Action();
    bool lstQuestion_CellClick(int row);

protected:
    void Open() override;
    bool KeyDown(const QString &key) override;

private:
    void modified();
    void help();
    // A field's text without the characters titles and labels may not hold, put back only
    // when something was removed.
    void cleanField(fw::ui::TextField *field);
    // Stores the form's question; false (with the checks' message shown) when refused.
    bool savePush();
    void reportRefused(const QuestionListEditorModel::Check &check);
    Services m_services;
    bool bSystemModded = false;
};
