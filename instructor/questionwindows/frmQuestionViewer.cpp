#include "instructor/questionwindows/frmQuestionViewer.h"

#include "instructor/ui/UIDeclares.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

frmQuestionViewer::frmQuestionViewer(Services services)
    : fw::ui::Window(fw::ui::FrameKind::Floating, 600, 395)
    , m_services(std::move(services))
{
    setTitle(QStringLiteral("Question On The Fly Viewer"));
    setResizable(true);
    setCloseBox(false);
    taDisplay = add<fw::ui::Label>(QStringLiteral("taDisplay"), 20, 16, 560, 334);
    taDisplay->setLocks(true, true, true, true);
    taDisplay->setMultiline(true);
    taDisplay->setTextSize(18);
    lblIndex = add<fw::ui::Label>(QStringLiteral("lblIndex"), 221, 362, 158, 20);
    lblIndex->setText(QStringLiteral("Untitled"));
    lblIndex->setAlignment(fw::ui::TextAlign::Center);
    lblIndex->setLocks(false, false, false, true);
    lblIndex->setVisible(false);
    btnClose = add<fw::ui::PushButton>(QStringLiteral("btnClose"), 507, 361, 73, 22);
    btnClose->setCaption(QStringLiteral("Close"));
    btnClose->setLocks(false, false, true, true);
    btnClose->Action.connect(this, &frmQuestionViewer::btnClose_Action);
}

void frmQuestionViewer::Open()
{
    if (m_services.autoPoll && m_services.autoPoll()) {
        btnClose->setLeft(430);
        btnClose->setWidth(150);
        btnClose->setCaption(QStringLiteral("End Demographics"));
    }
    const auto number = [this](const char *key, int fallback) {
        const QString text = m_services.setting ? m_services.setting(QLatin1String(key), QString()) : QString();
        return fw::isNumeric(text) ? fw::toInt32(fw::val(text)) : fallback;
    };
    setBounds(number("QuestionViewerLeft", left()), number("QuestionViewerTop", top()),
              std::max(200, number("QuestionViewerWidth", width())), std::max(150, number("QuestionViewerHeight", height())));
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

void frmQuestionViewer::Close()
{
    if (m_services.closed)
        m_services.closed();
}

void frmQuestionViewer::btnClose_Action()
{
    if (fw::equals(fw::trim(btnClose->caption()), QStringLiteral("End Demographics")) && m_services.endDemographics)
        m_services.endDemographics();
    close();
}
