/*
 * Builds the question editor, adapts it to a question type and hands the finished question to a
 * viewer window. The constructor lays out the multiple-choice form; SetType, called after
 * creation, rearranges it for the other types. OnTheFly filters the answer field by QType, both
 * key by key and after each change of text. btnDisplay_Action copies the fields into locals before
 * it gets a viewer, because a new viewer can close the editor while that method is still running.
 */
#include "instructor/questionwindows/frmQuestionOnTheFly.h"

#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/questions/OnTheFly.h"
#include "instructor/app/App.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"

#include "common/ui/modHelp.h"
#include "framework/core/Text.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"

using namespace fw::ui;

// One set of services is shared by all editors. Each function may be empty and is tested before
// the call; whatever it captures must stay alive until it is replaced here.
frmQuestionOnTheFly::Services &frmQuestionOnTheFly::services()
{
    static Services s;
    return s;
}

namespace {
constexpr int kOptionTops[5] = {164, 198, 232, 266, 302};
const char *const kOptionNames[5] = {"txtA", "txtB", "txtC", "txtD", "txtE"};
const char *const kLabelNames[5] = {"ta", "tb", "tc", "td", "te"};
} // namespace

frmQuestionOnTheFly::frmQuestionOnTheFly() : Window(FrameKind::Floating, 531, 431)
{
    setTitle(QStringLiteral("Question On The Fly"));
    setMinimumSize(531, 431);
    setCloseBox(true);
    setMinimizeBox(true);
    setZoomBox(false);
    setResizable(true);
    // Left plus width is 111 in each call (13 + 98, 39 + 72, 93 + 18, 31 + 80), so the
    // right-aligned texts end 5 pixels before the fields at 116.
    const auto label = [this](const char *name, const QString &text, int l, int t, int w) {
        Label *c = add<Label>(QString::fromLatin1(name), l, t, w, 20);
        c->setText(text);
        c->setAlignment(TextAlign::Right);
        return c;
    };
    ta1 = label("ta1", QStringLiteral("Question Title:"), 13, 20, 98);
    txtQuestionTitle = add<TextField>(QStringLiteral("txtQuestionTitle"), 116, 18, 395, 22);
    txtQuestionTitle->setLocks(true, true, true, false);
    StaticText1 = label("StaticText1", QStringLiteral("Question:"), 39, 53, 72);
    txtQuestion = add<TextArea>(QStringLiteral("txtQuestion"), 116, 52, 395, 100);
    // Locks are left, top, right, bottom. Held on all four sides, the question area takes up extra
    // height while the rows below it move with the bottom edge.
    txtQuestion->setLocks(true, true, true, true);
    txtQuestion->setScrollbarVertical(true);
    for (int i = 0; i < 5; ++i) {
        optionLabels[i] = label(kLabelNames[i], QString(QChar(u'A' + i)) + QLatin1Char(':'), 93, kOptionTops[i], 18);
        optionLabels[i]->setLocks(true, false, false, true);
        options[i] = add<TextField>(QString::fromLatin1(kOptionNames[i]), 116, kOptionTops[i], 395, 22);
        options[i]->setLocks(true, false, true, true);
    }
    tanswer = label("tanswer", QStringLiteral("Answer:"), 31, 336, 80);
    tanswer->setLocks(true, false, false, true);
    txtAnswer = add<TextField>(QStringLiteral("txtAnswer"), 116, 336, 66, 22);
    txtAnswer->setPassword(true);
    txtAnswer->setLimitText(1);
    txtAnswer->setLocks(true, false, true, true);
    Separator1 = add<Separator>(QStringLiteral("Separator1"), 0, 370, 531, 4);
    Separator1->setLocks(true, false, true, true);
    // Wider than laid out, so that the whole hint shows in the desktop's font.
    lblAnswers = add<Label>(QStringLiteral("lblAnswers"), 116, 379, 300, 20);
    lblAnswers->setText(QStringLiteral("Separate multiple answers with a comma"));
    lblAnswers->setTextColor(QColor(85, 85, 85));
    lblAnswers->setTextSize(10);
    lblAnswers->setVisible(false);
    Canvas2 = add<Canvas>(QStringLiteral("Canvas2"), 13, 386, 25, 25);
    Canvas2->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas2->setAcceptFocus(true);
    Canvas2->setLocks(true, false, false, true);
    btnDisplay = add<PushButton>(QStringLiteral("btnDisplay"), 339, 386, 80, 22);
    btnDisplay->setCaption(QStringLiteral("Display"));
    btnDisplay->setDefault(true);
    btnDisplay->setLocks(false, false, true, true);
    btnCancel = add<PushButton>(QStringLiteral("btnCancel"), 431, 386, 80, 22);
    btnCancel->setCaption(QStringLiteral("Cancel"));
    btnCancel->setCancel(true);
    btnCancel->setLocks(false, false, true, true);

    // The help key in the text fields opens help and is not swallowed.
    const auto help = [this](const QString &key) {
        helpKey(key);
        return false;
    };
    txtQuestionTitle->KeyDown = help;
    txtQuestion->KeyDown = help;
    for (TextField *f : options)
        f->KeyDown = help;
    txtQuestion->LostFocus = [this] { txtQuestion_LostFocus(); };
    txtAnswer->KeyDown = [this](const QString &key) { return txtAnswer_KeyDown(key); };
    txtAnswer->TextChange = [this] { txtAnswer_TextChange(); };
    Canvas2->MouseDown = [](int, int) {
        if (services().showHelp)
            services().showHelp(QStringLiteral("QuestionOnTheFly"));
        else
            modHelp::showHelp(QStringLiteral("QuestionOnTheFly"));
        return false;
    };
    Canvas2->KeyDown = [](const QString &) {
        if (services().showHelp)
            services().showHelp(QStringLiteral("QuestionOnTheFly"));
        else
            modHelp::showHelp(QStringLiteral("QuestionOnTheFly"));
        return false;
    };
    btnCancel->Action = [this] { btnCancel_Action(); };
    btnDisplay->Action = [this] { btnDisplay_Action(); };
}

// Tells whether the key was the help key. The callers ignore the result and return false, so the
// key is still passed on after help has opened.
bool frmQuestionOnTheFly::helpKey(const QString &key)
{
    if (key != App::keyF1())
        return false;
    if (services().showHelp)
        services().showHelp(QStringLiteral("QuestionOnTheFly"));
    else
        modHelp::showHelp(QStringLiteral("QuestionOnTheFly"));
    return true;
}

bool frmQuestionOnTheFly::KeyDown(const QString &key)
{
    helpKey(key);
    return false;
}

// Call it once, on a new editor. Types other than multiple choice get the answer row in the place
// of option A and a shorter window; a second such call would cut the height again, and nothing
// here restores the multiple-choice layout.
void frmQuestionOnTheFly::SetType(const QString &code)
{
    QType = OnTheFly::normalType(code);
    const OnTheFly::Kind kind = OnTheFly::kindOf(QType);
    if (kind != OnTheFly::Kind::MultipleChoice) {
        // The new height, 431 - (302 - 164) = 293, is below the constructor's minimum of 431, so
        // that is lifted first.
        setMinimumSize(1, 1);
        txtAnswer->setWidth(options[4]->width());
        txtAnswer->setLimitText(1000);
        lblAnswers->setVisible(true);
        // The bottom locks must come off before the height changes; otherwise the answer row would
        // be pulled up with the bottom edge and the question area would shrink.
        txtAnswer->setLocks(true, false, true, false);
        tanswer->setLocks(true, false, false, false);
        txtQuestion->setLocks(true, true, true, false);
        txtAnswer->setTop(options[0]->top());
        tanswer->setTop(options[0]->top());
        tanswer->setText(QStringLiteral("Answer(s):"));
        lblAnswers->setTop(txtAnswer->top() + txtAnswer->height() + 5);
        for (int i = 0; i < 5; ++i) {
            options[i]->setVisible(false);
            optionLabels[i]->setVisible(false);
        }
        setHeight(height() - (options[4]->top() - options[0]->top()));
    }
    setTitle(OnTheFly::editorTitle(QType));
}

// False lets the key into the field, true drops it. With "c" in a multiple-choice answer, a typed
// 1 is dropped and the field is emptied too.
bool frmQuestionOnTheFly::txtAnswer_KeyDown(const QString &key)
{
    switch (OnTheFly::answerKey(QType, key)) {
    case OnTheFly::AnswerKey::Take: return false;
    case OnTheFly::AnswerKey::Refuse: return true;
    case OnTheFly::AnswerKey::RefuseAndEmpty: txtAnswer->setText(QString()); return true;
    }
    return true;
}

// Also covers text that arrives without key presses: in a numeric editor "12a,3b" becomes "12,3",
// and prevlength is then 4 for the next change.
void frmQuestionOnTheFly::txtAnswer_TextChange()
{
    if (m_cleaning)
        return;
    const QString text = txtAnswer->text();
    const QString cleaned = OnTheFly::cleanPastedAnswer(QType, text, prevlength);
    if (cleaned != text) {
        // setText raises TextChange again from in here. The flag makes that nested call return at
        // once, so prevlength is set once, from the cleaned text.
        m_cleaning = true;
        txtAnswer->setText(cleaned);
        m_cleaning = false;
    }
    prevlength = int(cleaned.size());
}

// No result leaves the title alone. With an empty title, "  What is 2+2?\rExplain." gives "What is
// 2+2?  Explain."
void frmQuestionOnTheFly::txtQuestion_LostFocus()
{
    if (const auto title = OnTheFly::titleFromQuestion(txtQuestionTitle->text(), txtQuestion->text()))
        txtQuestionTitle->setText(*title);
}

void frmQuestionOnTheFly::btnCancel_Action() { close(); }

void frmQuestionOnTheFly::btnDisplay_Action()
{
    const Services &s = services();
    // 1. A question without text is not shown.
    if (fw::trim(txtQuestion->text()).isEmpty()) {
        hide();
        const QString message = QStringLiteral("The question must contain text.");
        if (s.alert)
            s.alert(message);
        else
            DialogUtils::RunAlertSheetDemographics(QString(), message, QStringLiteral("OK"), nullptr, true);
        show();
        return;
    }
    // 2 to 4. Everything the viewer gets is read now: a new viewer closes the editor.
    if (fw::trim(txtQuestionTitle->text()).isEmpty())
        txtQuestionTitle->setText(
            OnTheFly::displayTitle(QString(), txtQuestion->text(), s.pollIndex ? s.pollIndex() : 0));
    const QString title = txtQuestionTitle->text();
    std::array<QString, 5> opts;
    for (int i = 0; i < 5; ++i)
        opts[std::size_t(i)] = options[i]->text();
    // Empty options are left out and the others keep their letters: with 3 in A and 4 in C, the
    // lines are "A)  3" and "C)  4".
    const QString text = OnTheFly::displayText(txtQuestion->text(), opts);
    const QString answer = fw::trim(txtAnswer->text());
    const QString type = QType;
    // 5. The bar's viewer, or a new one that the bar keeps.
    frmQuestionViewer *viewer = s.heldViewer ? s.heldViewer() : nullptr;
    // A held viewer is already open, so it keeps its place and the check at the end closes the
    // editor. A new one runs its Open during creation, which may close the editor here; the editor
    // object must still exist until this method returns.
    if (!viewer) {
        viewer = s.newViewer ? s.newViewer() : Window::createReleased<frmQuestionViewer>();
        if (s.holdViewer)
            s.holdViewer(viewer);
    }
    // 6 to 9. The answer always reaches the viewer, new or reused.
    viewer->SetType(type);
    viewer->taDisplay->setText(text);
    viewer->lblTitle->setText(title);
    viewer->txtCorrectAnswer->setText(answer);
    viewer->show();
    // 10.
    if (!isClosed())
        close();
}

// Runs during creation, before SetType, so the window is placed at its full 531 by 431 size.
// Anonymous polling is read just this once.
void frmQuestionOnTheFly::Open()
{
    const Services &s = services();
    if (s.onSecondScreen && s.onSecondScreen() && screenCount() > 1) {
        setLeft(modGraphics::getDynamicLeft(*this, false));
        setTop(modGraphics::getDynamicTop(*this, false));
    } else {
        modGraphics::MoveToCenter(*this);
    }
    if (s.anonymousPolling && s.anonymousPolling())
        txtAnswer->setEnabled(false);
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

// With a new viewer this can run in the middle of btnDisplay_Action, so the closed service may
// forget the editor but must not delete it on the spot.
void frmQuestionOnTheFly::Close()
{
    if (services().closed)
        services().closed();
}
