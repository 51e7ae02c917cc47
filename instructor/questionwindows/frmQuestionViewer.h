#pragma once
// The question viewer that shows a question to the class ("Question On The Fly Viewer"): the
// text in a large area, a counter under it during a survey run, and a Close button, which is
// "End Demographics" while the survey advances by itself. It floats above other windows and is
// placed from the course settings "QuestionViewerLeft", "QuestionViewerTop",
// "QuestionViewerWidth" and "QuestionViewerHeight".
//
// This is the viewer's shell: what the demographic survey needs of it.
#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

#include <functional>

class frmQuestionViewer : public fw::ui::Window
{
    Q_OBJECT
public:
    struct Services
    {
        std::function<QString(const QString &key, const QString &fallback)> setting;
        // A survey advances by itself (read as the viewer opens).
        std::function<bool()> autoPoll;
        // "End Demographics": the survey stops advancing and a running poll stops.
        std::function<void()> endDemographics;
        // The viewer closed (the survey's viewer is no longer on show).
        std::function<void()> closed;
    };
    explicit frmQuestionViewer(Services services);

    fw::ui::Label *taDisplay;
    fw::ui::Label *lblIndex;
    fw::ui::PushButton *btnClose;
    int CommandBarTop = -1;

    void btnClose_Action();

protected:
    void Open() override;
    void Close() override;

private:
    Services m_services;
};
