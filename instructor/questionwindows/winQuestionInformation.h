#pragma once
// The in-session question panel ("Question List"): a small floating window below the command
// bar that loads the chosen question list, offers its questions one by one and prepares the
// next poll from the chosen one. It reaches the rest of the program through its services
// (the command bar, the session, the application's flags); the poll control reads the
// chosen question from what the panel hands it.
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/Window.h"
#include "instructor/questions/qlQuestionList.h"

#include <QRect>

#include <functional>

class winQuestionInformation : public fw::ui::Window
{
    Q_OBJECT
public:
    struct Services
    {
        // App.fiChosenQuestionList, and the open dialog that stores its pick there.
        std::function<fw::FolderItem()> chosenFile;
        std::function<fw::FolderItem()> chooseFile;
        // The plain message box.
        std::function<void(const QString &text)> message;
        // The current session (created when there is none): its poll count and pollIndex.
        std::function<int()> pollCount;
        std::function<int()> pollIndex;
        // The command bar's frame, for placing the panel below it.
        std::function<QRect()> commandBarFrame;
        std::function<void(bool)> setBarToFront;
        // The panel opened (before its load) and closed; the close says whether the chosen
        // question was anonymous.
        std::function<void()> opened;
        std::function<void(bool anonymousChosen)> closed;
        // The list was loaded (possibly empty): the panel shows it.
        std::function<void(const qlQuestionList &list)> loaded;
        // A row was chosen: the question's answer, anonymity and reveal go to the next poll.
        std::function<void(int index)> chosen;
        // The answer field changed (typed or set by a choice).
        std::function<void(const QString &answer)> answerChanged;
        // The chosen question's type word, upper-cased and trimmed.
        std::function<void(const QString &type)> questionType;
        // Apply: answer field, chooser text, reveal flag and the class display text.
        std::function<void(const QString &answer, const QString &question, bool showAnswer, const QString &display)>
            apply;
        std::function<QString(const QString &key, const QString &fallback)> setting;
    };

    explicit winQuestionInformation(Services services);

    fw::ui::Label *StaticText2;
    fw::ui::PopupMenuControl *cmbQuestion;
    fw::ui::TextField *txtAnswer;
    fw::ui::Label *StaticText3;
    fw::ui::PushButton *btnCancel;
    fw::ui::PushButton *btnOK;

    qlQuestionList QuestionList;
    fw::FolderItem FileLoaded;

    void doLoad();
    void SetQuestionType();
    bool cmbQuestion_KeyDown(const QString &key);
    void cmbQuestion_TextChanged();
    void cmbQuestion_Change();
    bool txtAnswer_KeyDown(const QString &key);
    void btnOK_Action();
    void btnCancel_Action();
    // The chosen question, none without a selection.
    const qlQuestion *chosenQuestion() const;

protected:
    void Open() override;
    void Close() override;
    void Activate() override;
    void Deactivate() override;
    void SetQuestion();

private:
    Services m_services;
    bool bForceClose = false;
};
