/*
 * Shows a QPlainTextEdit whose line breaks are "\n" inside and "\r" towards the program; text()
 * and setText() convert between them. Simulated typing edits through a text cursor, after the
 * control's key handler has had its say.
 */
#include "framework/ui/TextArea.h"

#include "framework/ui/Window.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace fw::ui {

TextArea::TextArea(Window *window) : Control(window, new QPlainTextEdit(window->widget()))
{
    textEdit()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textEdit()->setTabChangesFocus(true);
    QObject::connect(textEdit(), &QPlainTextEdit::textChanged, this, [this] { TextChange(); });
}

QPlainTextEdit *TextArea::textEdit() const { return static_cast<QPlainTextEdit *>(widget()); }

QString TextArea::text() const
{
    if (!textEdit())
        return QString();
    QString t = textEdit()->toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t;
}

void TextArea::setText(const QString &t)
{
    QString shown = t;
    // The pair goes first: with the single "\r" replaced first, "a\r\nb" would become "a\n\nb",
    // two breaks instead of one.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    textEdit()->setPlainText(shown);
}

bool TextArea::readOnly() const { return textEdit()->isReadOnly(); }
void TextArea::setReadOnly(bool r) { textEdit()->setReadOnly(r); }

void TextArea::setScrollbarVertical(bool shown)
{
    textEdit()->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TextArea::type(const QString &text)
{
    for (QChar ch : text) {
        const QString key(ch);
        // A key that the handler takes leaves the text as it is.
        if (keyDown(key))
            continue;
        // textCursor() returns a copy, so the caret moves only with setTextCursor below. Codes
        // under 32 without a case here, such as 27, go to the window, where Escape can press the
        // cancel button.
        QTextCursor cursor = textEdit()->textCursor();
        if (ch.unicode() == 8)
            cursor.deletePreviousChar();
        else if (ch.unicode() == 127)
            cursor.deleteChar();
        else if (ch.unicode() == 13 || ch.unicode() == 10)
            cursor.insertText(QStringLiteral("\n"));
        else if (ch.unicode() >= 32)
            cursor.insertText(key);
        else
            window()->handleWindowKey(key);
        textEdit()->setTextCursor(cursor);
    }
}

} // namespace fw::ui
