#include "framework/ui/MessageDialog.h"

#include "framework/ui/Control.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace fw::ui {

MessageDialog::MessageDialog()
{
    actionButton = {QStringLiteral("OK"), true, true, false};
    cancelButton = {QStringLiteral("Cancel"), false, false, true};
    alternateButton = {QStringLiteral("Don't Save"), false, false, false};
}

MessageDialogButton *MessageDialog::showModal() { return run(nullptr); }

int MessageDialog::widthForTitle(const QString &title, const QFont &font)
{
    if (title.isEmpty())
        return 0;
    // Title bars often use a larger, bold face; room for the close, minimise and zoom buttons.
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) * 5 / 4 + 120;
}
MessageDialogButton *MessageDialog::showModalWithin(Window *parent) { return run(parent); }

void MessageDialog::close()
{
    if (m_close)
        m_close();
}

MessageDialogButton *MessageDialog::run(Window *parent)
{
    const ModalHook::RunScope modalRunOpen;
    ModalRun r;
    r.kind = ModalRun::Kind::MessageDialog;
    r.dialog = this;
    r.parent = parent;
    r.title = title;
    r.message = message;
    r.explanation = explanation;
    for (MessageDialogButton *b : {&actionButton, &alternateButton, &cancelButton})
        if (b->visible)
            r.buttons << b->caption;
    struct Closer
    {
        std::function<void()> &slot;
        ~Closer() { slot = nullptr; }
    } closer{m_close};
    // A hooked run closed by the program counts as answered without a button.
    m_close = [&r] {
        r.chosenButton.clear();
        r.answered_ = true;
    };
    if (ModalHook::dispatch(r)) {
        for (MessageDialogButton *b : {&actionButton, &cancelButton, &alternateButton})
            if (b->visible && r.answered() && b->caption == r.chosenButton)
                return b;
        return nullptr;
    }

    QMessageBox box(parent ? parent->widget() : nullptr);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(explanation);
    // Outside text is never markup, in the explanation either; both texts can be selected and
    // copied (an address to open by hand, a server's message to pass on).
    if (auto *info = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        info->setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    switch (icon) {
    case Icon::Note: box.setIcon(QMessageBox::Information); break;
    case Icon::Caution: box.setIcon(QMessageBox::Warning); break;
    case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QPushButton *qa = nullptr, *qc = nullptr, *qalt = nullptr;
    if (actionButton.visible)
        qa = box.addButton(literalCaption(actionButton.caption), QMessageBox::AcceptRole);
    if (alternateButton.visible)
        qalt = box.addButton(literalCaption(alternateButton.caption), QMessageBox::DestructiveRole);
    if (cancelButton.visible) {
        qc = box.addButton(literalCaption(cancelButton.caption), QMessageBox::RejectRole);
        box.setEscapeButton(qc);
    }
    for (auto [b, q] : {std::pair{&actionButton, qa}, {&cancelButton, qc}, {&alternateButton, qalt}})
        if (q && b->isDefault)
            box.setDefaultButton(q);
    // The box is as wide as its title needs.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()); grid && !title.isEmpty())
        grid->addItem(new QSpacerItem(widthForTitle(title, box.font()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    m_close = [&box] { box.done(0); };
    box.exec();
    m_close = nullptr;
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == qa)
        return &actionButton;
    if (clicked && clicked == qc)
        return &cancelButton;
    if (clicked && clicked == qalt)
        return &alternateButton;
    return nullptr;
}

} // namespace fw::ui
