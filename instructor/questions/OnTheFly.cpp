/*
 * Turns the type code of a question into decisions about it: which keys and pasted text its answer
 * field accepts, which poll starts and which editor title shows. The code is normalised on every
 * call, so callers may pass it in whatever case or padding they hold. The other functions derive
 * the viewer's title, text and position. Nothing here keeps state, so calls can come in any order.
 */
#include "instructor/questions/OnTheFly.h"

#include "framework/core/Text.h"

namespace OnTheFly {

QString normalType(const QString &code) { return fw::upper(fw::trim(code)); }

Kind kindOf(const QString &code)
{
    const QString t = normalType(code);
    if (t == QLatin1String("123"))
        return Kind::Numeric;
    if (t == QLatin1String("ABC"))
        return Kind::Alphanumeric;
    return Kind::MultipleChoice;
}

QString editorTitle(const QString &code)
{
    switch (kindOf(code)) {
    case Kind::Numeric: return QStringLiteral("Question on the Fly Editor \u2013 Numeric");
    case Kind::Alphanumeric: return QStringLiteral("Question on the Fly Editor \u2013 Alphanumeric");
    case Kind::MultipleChoice: break;
    }
    return QStringLiteral("Question on the Fly Editor \u2013 Multiple Choice");
}

bool HandleNumericKeyPress(const QString &key)
{
    if (key.isEmpty())
        return true;
    // Tested on the raw key, before the trim below can strip a control character such as Tab.
    switch (key.at(0).unicode()) {
    case 8:
    case 127:
    case 28:
    case 29:
    case 9:
        return false;
    default:
        break;
    }
    const QString k = fw::upper(fw::trim(key));
    // A blank trims to nothing and is refused here, as is a key of several characters.
    if (k.size() != 1)
        return true;
    const QChar c = k.at(0);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return false;
    return !QStringLiteral("+-E.^,").contains(c);
}

AnswerKey answerKey(const QString &qtype, const QString &key)
{
    switch (kindOf(qtype)) {
    case Kind::Alphanumeric: return AnswerKey::Take;
    case Kind::Numeric: return HandleNumericKeyPress(key) ? AnswerKey::Refuse : AnswerKey::Take;
    case Kind::MultipleChoice: break;
    }
    // Lower-case "c" is taken too. Backspace is not among the taken keys, so it empties the whole
    // field.
    if (key.size() == 1) {
        const QChar c = key.at(0).toUpper();
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('E')) || key.at(0).unicode() == 9)
            return AnswerKey::Take;
    }
    return AnswerKey::RefuseAndEmpty;
}

QString cleanPastedAnswer(const QString &qtype, const QString &text, int prevlength)
{
    // Growth by one character counts as typing and passes unfiltered. Pasting "12 apples" into an
    // empty field leaves "12e", because the filter takes "e" as an exponent sign would be.
    if (kindOf(qtype) != Kind::Numeric || text.size() <= prevlength + 1)
        return text;
    QString kept;
    for (const QChar c : text)
        if (!HandleNumericKeyPress(QString(c)))
            kept += c;
    return kept;
}

std::optional<QString> titleFromQuestion(const QString &title, const QString &question)
{
    if (!fw::trim(title).isEmpty() || fw::trim(question).isEmpty())
        return std::nullopt;
    QString t = fw::trim(question);
    // Widened before the cut, so the added blanks count towards the 40 characters; a CR LF pair
    // becomes four.
    t.replace(QLatin1Char('\r'), QLatin1String("  "));
    t.replace(QLatin1Char('\n'), QLatin1String("  "));
    return t.left(40);
}

QString displayTitle(const QString &title, const QString &question, int pollIndex)
{
    if (!fw::trim(title).isEmpty())
        return title;
    // Only the first 25 characters decide: if they are all blank, the numbered title is used even
    // when text follows. Index 0 gives "Question 1".
    const QString fromQuestion = question.left(25);
    if (!fw::trim(fromQuestion).isEmpty())
        return fromQuestion;
    return QStringLiteral("Question ") + QString::number(pollIndex + 1);
}

QString displayText(const QString &question, const std::array<QString, 5> &options)
{
    QString text = question + QLatin1Char('\r');
    // Letters follow the position, so with B empty the lines read A, C. Each option brings its own
    // leading break, which leaves an empty line after the question.
    for (int i = 0; i < 5; ++i)
        if (!options[std::size_t(i)].isEmpty())
            text += QLatin1Char('\r') + QString(QChar(u'A' + i)) + QStringLiteral(")  ") + options[std::size_t(i)];
    return text;
}

std::optional<PollKind> pollKindOf(const QString &code)
{
    const QString t = normalType(code);
    if (t == QLatin1String("AE"))
        return PollKind{QStringLiteral("AE"), QStringLiteral("Multiple")};
    if (t == QLatin1String("ABC"))
        return PollKind{QStringLiteral("Alpha"), QStringLiteral("Alpha")};
    if (t == QLatin1String("123"))
        return PollKind{QStringLiteral("123"), QStringLiteral("Numeric")};
    // Unlike kindOf, an unknown code does not fall back to multiple choice.
    return std::nullopt;
}

namespace {
// The edge within 0 .. room: past the far side it is pulled back, below zero it is centred.
int clampEdge(int edge, int room, bool &corrected)
{
    // With room 800, an edge of 900 becomes 800 and -5 becomes 400; 0 and 800 stay, unflagged.
    if (edge > room) {
        corrected = true;
        return room;
    }
    if (edge < 0) {
        corrected = true;
        return room / 2;
    }
    return edge;
}
} // namespace

Placement placeViewer(const Stored &stored, int W, int H, int w, int h)
{
    Placement p;
    // Halves are dropped towards zero.
    p.left = stored.left.value_or((W - w - 40) / 2);
    p.top = stored.top.value_or((H - h - 40) / 2);
    // The final size must be set before the clamping below, which measures the room with it.
    p.width = stored.width.value_or(w);
    p.height = stored.height.value_or(h);
    p.left = clampEdge(p.left, W - p.width, p.leftCorrected);
    // The viewer has no title-bar controls: a top edge off the screen would leave it out of
    // reach, so it is corrected as the left edge is.
    p.top = clampEdge(p.top, H - p.height, p.topCorrected);
    return p;
}

} // namespace OnTheFly
