#pragma once
// The question viewer that shows a question to the class ("Question On The Fly Viewer"): the
// text in a large area, a counter under it during a survey run, and a Close button, which is
// "End Demographics" while the survey advances by itself. Hidden, outside its area, it holds
// the question's title (lblTitle) and correct answer (txtCorrectAnswer), which the command bar
// takes when the poll starts. It floats above other windows and is placed from the course
// settings "QuestionViewerLeft", "QuestionViewerTop", "QuestionViewerWidth" and
// "QuestionViewerHeight", which every move and resize by the teacher writes at once. A stored
// edge that would put the viewer off the main screen is corrected and saved (the top too: the
// viewer has no title-bar controls to bring it back).
//
// Three callers fill it: the on-the-fly editor's Display, the question list panel and the
// demographic survey. They create it (Open runs at once), set taDisplay and, as they need,
// the title, lblIndex, lblTitle, txtCorrectAnswer and SetType, and show it.
#include "framework/ui/Controls.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/Window.h"

#include <functional>

class frmQuestionViewer : public fw::ui::Window
{
    Q_OBJECT
public:
    struct Services
    {
        // Course settings: read with a default, and written at once one at a time.
        std::function<QString(const QString &key, const QString &fallback)> setting;
        std::function<void(const QString &key, int value)> saveSetting; // edges and sizes, as integers
        // The program's windows are on the second screen (App::blnDisplayedOnSecondScreen).
        std::function<bool()> onSecondScreen;
        // A survey advances by itself (read as the viewer opens).
        std::function<bool()> autoPoll;
        // "End Demographics": the survey stops advancing and a running poll stops.
        std::function<void()> endDemographics;
        // The viewer closed (the survey's viewer is no longer on show; the bar forgets it).
        std::function<void()> closed;
        // Opening closes the bar's question-on-the-fly editor, if one is open.
        std::function<void()> closeEditor;
        // SetType with a known code: the bar's start button kind and App::VoteType.
        std::function<void(const QString &focusedbutton, const QString &voteType)> setPollKind;
        // The mouse moved over the viewer: the bar stops bringing itself in front.
        std::function<void()> mouseOver;
    };
    // The program's services, set once; a viewer's own services fill in over them.
    static Services &sharedServices();

    explicit frmQuestionViewer(Services services = {});

    fw::ui::TextArea *taDisplay;
    fw::ui::PushButton *btnClose;
    fw::ui::Label *lblIndex;
    fw::ui::TextField *txtCorrectAnswer;
    fw::ui::Label *lblTitle;
    // True while the viewer places itself as it opens (not saved).
    bool moving = false;

    // Tells the bar and the program which kind of poll the question is ("AE", "ABC", "123").
    void SetType(const QString &code);
    // Brings the viewer forward with the focus on its button.
    void click();
    void btnClose_Action();
    // The mouse moved over the viewer.
    void mouseMoved();

protected:
    void Open() override;
    void Close() override;
    void Moved() override;
    void Resized() override;

private:
    Services m_services;
};
