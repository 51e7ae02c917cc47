#pragma once
// The rules of a question typed during a class ("question on the fly") and of the viewer that
// shows it, apart from the windows: the type codes, the answer field's key and paste filters,
// the title taken from the question, the text the class reads and the viewer's placement.
//
// Line breaks are carriage returns (13), as the program's text boxes deliver them.
#include <QString>

#include <array>
#include <optional>

namespace OnTheFly {

enum class Kind { MultipleChoice, Numeric, Alphanumeric };

// The code as the windows keep it: trimmed and upper-cased.
QString normalType(const QString &code);
// "123" numeric, "ABC" alphanumeric, anything else multiple choice.
Kind kindOf(const QString &code);
// "Question on the Fly Editor – Numeric" and the like (en dash).
QString editorTitle(const QString &code);

// The numeric key filter: true refuses the key. Backspace, Delete, the left and right arrows
// and Tab are taken; otherwise the trimmed, upper-cased key must be a digit or one of
// "+", "-", "E", ".", "^", ",". A blank is refused.
bool HandleNumericKeyPress(const QString &key);

// What the answer field does with a typed key.
enum class AnswerKey { Take, Refuse, RefuseAndEmpty };
AnswerKey answerKey(const QString &qtype, const QString &key);

// The answer field after a change: a numeric answer that grew by more than one character at
// once (pasted) loses every character the numeric filter refuses.
QString cleanPastedAnswer(const QString &qtype, const QString &text, int prevlength);

// The title proposed when the question field loses the focus: nullopt keeps the title.
std::optional<QString> titleFromQuestion(const QString &title, const QString &question);

// Display: the title the viewer gets (pollIndex is the current session's newest poll index).
QString displayTitle(const QString &title, const QString &question, int pollIndex);
// Display: the question, a line break, then a line "A)  text" per option that is not empty.
QString displayText(const QString &question, const std::array<QString, 5> &options);

// The viewer's SetType: the bar's start button kind and App::VoteType; nullopt: no change.
struct PollKind
{
    QString focusedbutton; // "AE", "Alpha", "123"
    QString voteType;      // "Multiple", "Alpha", "Numeric"
};
std::optional<PollKind> pollKindOf(const QString &code);

// The viewer's place as it opens. W and H: the main screen's available size; w, h: the
// viewer's size before the stored size applies. Stored values are nullopt when absent or
// not whole numbers.
struct Stored
{
    std::optional<int> left, top, width, height;
};
struct Placement
{
    int left = 0, top = 0, width = 0, height = 0;
    bool leftCorrected = false, topCorrected = false; // to be saved
};
Placement placeViewer(const Stored &stored, int W, int H, int w, int h);

} // namespace OnTheFly
