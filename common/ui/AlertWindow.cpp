/*
 * Builds an alert from an AlertLayout, fits it to its text and reports the button that closed it.
 * The constructor places the controls, setMessage then resizes the labels and moves the buttons
 * below them, and setButtons decides which buttons show. Open takes the icon column away when
 * there is no picture, so an icon has to be set before it runs. A click stores its number in
 * ButtonClicked and closes the window.
 */
#include "common/ui/AlertWindow.h"

#include "common/ui/DialogUtils.h"
#include "framework/ui/Graphics.h"

using namespace fw::ui;

AlertWindow::AlertWindow(const AlertLayout &layout)
    : Window(layout.frame, layout.width, layout.height), layout_(layout)
{
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setCloseBox(false);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setBackColor(layout.backColor);
    setHasBackColor(layout.hasBackColor);
    setComposite(layout.composite);

    // In tab order: head, buttons 1 to 3, icon area, detail.
    auto *head = add<Label>(QStringLiteral("lblMessage"), layout.head.left, layout.head.top, layout.head.width,
                            layout.head.height, 1);
    head->setMultiline(true);
    head->setTextSize(layout.headSize);
    head->setBold(true);
    head->setText(QStringLiteral("Message"));
    lblMessage.add(head, 1);

    for (int i = 1; i <= 3; ++i) {
        // The layout's array counts from 0, the control arrays from 1.
        const AlertLayout::Box &b = layout.buttons[i - 1];
        auto *button = add<PushButton>(QStringLiteral("cmdButton"), b.left, b.top, b.width, b.height, i);
        button->setTextSize(layout.buttonSize);
        button->setCaption(QStringLiteral("Button"));
        cmdButton.add(button, i);
    }
    cmdButton(1)->setDefault(true);
    cmdButton(2)->setCancel(true);
    // One handler serves the three buttons and receives the index each was added under.
    cmdButton.wire(&PushButton::Action, this, &AlertWindow::cmdButton_Action);

    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), layout.icon.left, layout.icon.top, layout.icon.width,
                          layout.icon.height);
    Canvas1->setAcceptFocus(false);
    Canvas1->Paint.connect(this, &AlertWindow::Canvas1_Paint);

    auto *detail = add<Label>(QStringLiteral("lblMessage"), layout.detail.left, layout.detail.top,
                              layout.detail.width, layout.detail.height, 2);
    detail->setMultiline(true);
    detail->setTextSize(layout.detailSize);
    lblMessage.add(detail, 2);
}

void AlertWindow::Open()
{
    if (Icon.isNull() && layout_.takesSharedIcon)
        Icon = DialogUtils::alertIcon();
    // The offset is taken from the head's left before that label moves. In the gradebook panel it
    // is 105 - 20 = 85: button 1 goes from 366 to 281 and the width from 470 to 385, which keeps
    // the right margin at 20. Button 3 is set to 20 outright, in line with the head.
    if (Icon.isNull()) {
        // The icon-less layout: the icon column goes.
        const int offset = lblMessage(1)->left() - 20;
        cmdButton(1)->setLeft(cmdButton(1)->left() - offset);
        cmdButton(2)->setLeft(cmdButton(2)->left() - offset);
        cmdButton(3)->setLeft(20);
        lblMessage(1)->setLeft(20);
        lblMessage(2)->setLeft(22);
        setWidth(width() - offset);
    }
}

void AlertWindow::setMessage(const QString &message)
{
    QString head = message;
    QString detail;
    // The first break splits the text and later ones stay in the detail. Without a break the whole
    // message is the head and the detail is empty.
    const int at = int(message.indexOf(layout_.paragraphBreak));
    if (at >= 0) {
        head = message.left(at);
        detail = message.mid(at + layout_.paragraphBreak.size());
    }

    // A tiny picture that is not shown; it lends its Graphics for measuring text.
    Picture scratch(2, 2, 8);
    Graphics &g = scratch.graphics();
    g.setTextFont(lblMessage(1)->textFont());
    g.setTextSize(lblMessage(1)->textSize());
    // Measured in the weight it is shown in: a bold head can need a line more than a plain
    // one, and a label cut short would hide the end of the question.
    g.setBold(!detail.isEmpty());
    const int h1 = int(g.stringHeight(head, lblMessage(1)->width()));
    g.setTextFont(lblMessage(2)->textFont());
    g.setTextSize(lblMessage(2)->textSize());
    g.setBold(false);
    const int detailWidth = layout_.measureDetailAtHeadWidth ? lblMessage(1)->width() : lblMessage(2)->width();
    const int h2 = int(g.stringHeight(detail, detailWidth));

    // With h1 = 32 and h2 = 14 the detail starts at 52, the buttons at 86, and a button height of
    // 20 gives a window of 126, leaving 20 below the buttons.
    lblMessage(1)->setHeight(h1);
    lblMessage(2)->setHeight(h2);
    lblMessage(2)->setTop(h1 + 20);
    for (int i = 1; i <= 3; ++i)
        cmdButton(i)->setTop(h1 + h2 + 40);
    setHeight(h1 + h2 + 60 + cmdButton(1)->height());

    lblMessage(1)->setText(head);
    lblMessage(2)->setText(detail);
    // The same test as for measuring above; the two have to agree or the height no longer fits the
    // text.
    lblMessage(1)->setBold(!detail.isEmpty());
    refresh(true);
}

void AlertWindow::setButtons(const QString &caption1, const QString &caption2, const QString &caption3)
{
    // An empty first caption becomes "OK", so button 1 stays visible and the alert can be
    // answered.
    const QString captions[3] = {caption1.isEmpty() ? QStringLiteral("OK") : caption1, caption2, caption3};
    for (int i = 1; i <= 3; ++i) {
        cmdButton(i)->setVisible(!captions[i - 1].isEmpty());
        cmdButton(i)->setCaption(captions[i - 1]);
    }
    if (layout_.centreSingleButton && caption2.isEmpty() && caption3.isEmpty()) {
        PushButton *b = cmdButton(1);
        b->setWidth(layout_.singleButtonWidth);
        // In a window 514 wide with a button of 80 the left is 257 - 40 = 217.
        b->setLeft(width() / 2 - b->width() / 2);
    }
}

void AlertWindow::setEscapeButton(int index)
{
    // An index of 0 matches no button, which clears the cancel role from all three.
    for (int i = 1; i <= 3; ++i)
        cmdButton(i)->setCancel(i == index);
}

void AlertWindow::cmdButton_Action(int index)
{
    // Stored before closing, because the runner reads it once the modal call returns.
    ButtonClicked = index;
    close();
}

void AlertWindow::Canvas1_Paint(Graphics &g)
{
    if (!Icon.isNull())
        g.drawPicture(Icon, 0, 0, Canvas1->width(), Canvas1->height(), 0, 0, Icon.width(), Icon.height());
}
