/*
 * Shows a question in a floating window, restores and saves that window's place, and reports to
 * the rest of the program through service functions. The constructor completes the viewer's own
 * services from the shared ones and builds the controls; Open then picks the button's role, closes
 * the editor and sets the bounds. The moving flag keeps Moved and Resized from saving while Open
 * does this. Callers fill the public controls afterwards.
 */
#include "instructor/questionwindows/frmQuestionViewer.h"

#include "instructor/questions/OnTheFly.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Screen.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QWidget>

frmQuestionViewer::Services &frmQuestionViewer::sharedServices()
{
    static Services services;
    return services;
}

namespace {
// The viewer's own function wins; an empty one gets a copy of the shared one. Later changes to the
// shared set therefore don't reach an existing viewer, and a new Services field needs its own
// fillIn call.
template <class F> void fillIn(F &own, const F &shared)
{
    if (!own)
        own = shared;
}

// Mouse moves over the viewer or any of its controls.
class MouseMoveWatch : public QObject
{
public:
    // Being a child of the viewer, the watch is deleted along with it and needs no other owner.
    MouseMoveWatch(frmQuestionViewer *viewer) : QObject(viewer), m_viewer(viewer) {}
    // Only observes: the base class returns false, so the event still reaches its target.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove)
            m_viewer->mouseMoved();
        return QObject::eventFilter(watched, event);
    }

private:
    frmQuestionViewer *m_viewer;
};
} // namespace

frmQuestionViewer::frmQuestionViewer(Services services)
    : fw::ui::Window(fw::ui::FrameKind::Floating, 600, 395)
    , m_services(std::move(services))
{
    const Services &shared = sharedServices();
    fillIn(m_services.setting, shared.setting);
    fillIn(m_services.saveSetting, shared.saveSetting);
    fillIn(m_services.onSecondScreen, shared.onSecondScreen);
    fillIn(m_services.autoPoll, shared.autoPoll);
    fillIn(m_services.endDemographics, shared.endDemographics);
    fillIn(m_services.closed, shared.closed);
    fillIn(m_services.closeEditor, shared.closeEditor);
    fillIn(m_services.setPollKind, shared.setPollKind);
    fillIn(m_services.mouseOver, shared.mouseOver);

    setTitle(QStringLiteral("Question On The Fly Viewer"));
    setResizable(true);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setMinimumSize(64, 64);
    taDisplay = add<fw::ui::TextArea>(QStringLiteral("taDisplay"), 20, 16, 560, 334);
    taDisplay->setLocks(true, true, true, true);
    taDisplay->setReadOnly(true);
    taDisplay->setScrollbarVertical(true);
    taDisplay->setTextSize(24);
    btnClose = add<fw::ui::PushButton>(QStringLiteral("btnClose"), 507, 361, 73, 22);
    btnClose->setCaption(QStringLiteral("Close"));
    btnClose->setLocks(false, false, true, true);
    btnClose->Action.connect(this, &frmQuestionViewer::btnClose_Action);
    lblIndex = add<fw::ui::Label>(QStringLiteral("lblIndex"), 221, 362, 158, 20);
    lblIndex->setText(QStringLiteral("Untitled"));
    lblIndex->setAlignment(fw::ui::TextAlign::Center);
    lblIndex->setLocks(true, false, true, true);
    lblIndex->setVisible(false);
    txtCorrectAnswer = add<fw::ui::TextField>(QStringLiteral("txtCorrectAnswer"), 741, 328, 80, 22);
    txtCorrectAnswer->setVisible(false);
    lblTitle = add<fw::ui::Label>(QStringLiteral("lblTitle"), 675, 384, 100, 20);
    lblTitle->setVisible(false);
    auto *watch = new MouseMoveWatch(this);
    if (QWidget *w = widget()) {
        // Without tracking, Qt reports mouse moves only while a button is held down.
        w->setMouseTracking(true);
        w->installEventFilter(watch);
    }
    if (QPlainTextEdit *edit = taDisplay->textEdit()) {
        // In a QPlainTextEdit the mouse events go to the viewport, so the filter sits there and
        // not on the edit itself.
        edit->viewport()->setMouseTracking(true);
        edit->viewport()->installEventFilter(watch);
    }
}

void frmQuestionViewer::Open()
{
    // 1. The survey's automatic mode: the button ends the survey.
    if (m_services.autoPoll && m_services.autoPoll()) {
        // The right edge stays where it was: 430 + 150 = 507 + 73 = 580.
        btnClose->setLeft(430);
        btnClose->setWidth(150);
        btnClose->setCaption(QStringLiteral("End Demographics"));
    }
    // 2. A viewer takes the place of the question-on-the-fly editor.
    if (m_services.closeEditor)
        m_services.closeEditor();
    moving = true;
    // Gives no value when the service is missing or the text is not numeric, so that a default
    // applies instead of 0.
    const auto stored = [this](const char *key) -> std::optional<int> {
        const QString text = m_services.setting ? fw::trim(m_services.setting(QLatin1String(key), QString())) : QString();
        if (!fw::isNumeric(text))
            return std::nullopt;
        return fw::toInt32(fw::val(text));
    };
    const bool second = m_services.onSecondScreen && m_services.onSecondScreen() && fw::ui::screenCount() > 1;
    if (second) {
        setLeft(modGraphics::getDynamicLeft(*this, false));
        setTop(modGraphics::getDynamicTop(*this, false));
        // On the second screen only the stored size is used; the stored left and top are neither
        // read nor corrected.
        setBounds(left(), top(), stored("QuestionViewerWidth").value_or(width()),
                  stored("QuestionViewerHeight").value_or(height()));
    } else {
        const fw::ui::ScreenInfo main = fw::ui::screen(0);
        OnTheFly::Stored s{stored("QuestionViewerLeft"), stored("QuestionViewerTop"), stored("QuestionViewerWidth"),
                           stored("QuestionViewerHeight")};
        // On an available area of 1280 by 777, a 600 by 395 viewer stored at left 1200, top -4000
        // comes back at 680, 191.
        const OnTheFly::Placement p = OnTheFly::placeViewer(s, main.availableWidth, main.availableHeight, width(), height());
        setBounds(p.left, p.top, p.width, p.height);
        if (m_services.saveSetting) {
            // Written directly, because Moved saves nothing while moving is set. An edge that
            // needed no correction is not written.
            if (p.leftCorrected)
                m_services.saveSetting(QStringLiteral("QuestionViewerLeft"), p.left);
            if (p.topCorrected)
                m_services.saveSetting(QStringLiteral("QuestionViewerTop"), p.top);
        }
    }
    moving = false;
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

void frmQuestionViewer::Close()
{
    if (m_services.closed)
        m_services.closed();
}

// Saves both edges even if one changed; without a saveSetting service the place is simply not
// kept.
void frmQuestionViewer::Moved()
{
    if (moving || !m_services.saveSetting)
        return;
    m_services.saveSetting(QStringLiteral("QuestionViewerTop"), top());
    m_services.saveSetting(QStringLiteral("QuestionViewerLeft"), left());
}

void frmQuestionViewer::Resized()
{
    if (moving || !m_services.saveSetting)
        return;
    m_services.saveSetting(QStringLiteral("QuestionViewerWidth"), width());
    m_services.saveSetting(QStringLiteral("QuestionViewerHeight"), height());
}

// An unknown code such as "Numeric" changes nothing, so the earlier poll kind stays in force. "
// abc " is accepted and passes on "Alpha" for both values.
void frmQuestionViewer::SetType(const QString &code)
{
    if (const auto kind = OnTheFly::pollKindOf(code); kind && m_services.setPollKind)
        m_services.setPollKind(kind->focusedbutton, kind->voteType);
}

void frmQuestionViewer::click()
{
    activate();
    btnClose->setFocus();
}

void frmQuestionViewer::mouseMoved()
{
    if (m_services.mouseOver)
        m_services.mouseOver();
}

// The caption decides what the button does, so this text and the one set in Open must be changed
// together; otherwise the button would close the viewer without ending the survey. The survey is
// ended first, before close leads to the closed service.
void frmQuestionViewer::btnClose_Action()
{
    if (fw::equals(fw::trim(btnClose->caption()), QStringLiteral("End Demographics")) && m_services.endDemographics)
        m_services.endDemographics();
    close();
}
