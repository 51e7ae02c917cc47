#pragma once
// Multi-line text box. Its text uses the carriage return (13) as the line break, both ways: a
// typed Return arrives as "\r", and a "\r" (or "\n") set by code starts a new line.
// TextChange fires whenever the text changes, also when code sets it.
#include "framework/ui/Control.h"
#include "framework/ui/Event.h"

class QPlainTextEdit;

namespace fw::ui {

class TextArea : public Control {
    Q_OBJECT
public:
    explicit TextArea(Window *window);
    QString text() const;
    void setText(const QString &t);
    bool readOnly() const;
    void setReadOnly(bool r);
    // Vertical scroll bar shown when needed (true) or never.
    void setScrollbarVertical(bool shown);
    // Types text as the user would: each character passes KeyDown first.
    void type(const QString &text);
    QPlainTextEdit *textEdit() const;

    Event<void()> TextChange;
};

} // namespace fw::ui
