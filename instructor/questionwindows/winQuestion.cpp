/*
 * Builds the demographic question form and carries its text into the pool given at construction.
 * The key handlers set blnMadeChange, which decides whether closing has to ask first. A save runs
 * validate() and then Save(), which writes to the pool and calls the opener back. Editing ends in
 * release(), which drops the pool pointer and closes; the save actions do nothing once that
 * pointer is null.
 */
#include "instructor/questionwindows/winQuestion.h"

#include "instructor/app/App.h"
#include "instructor/questions/DemographicPool.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"

#include "common/ui/DialogUtils.h"
#include "common/ui/modHelp.h"
#include "framework/core/Text.h"
#include "framework/ui/Picture.h"

using namespace fw::ui;

namespace {
// Tops of the option fields A to E. Each label sits one lower than its field, so the first pair is
// at 164 and 165.
constexpr int kOptionTops[5] = {164, 198, 231, 264, 297};
const char *const kOptionNames[5] = {"txtA", "txtB", "txtC", "txtD", "txtE"};
} // namespace

winQuestion::winQuestion(DemographicPool &pool, std::function<void()> changed)
    : Window(FrameKind::MovableModal, 662, 415)
    , wPrefs(&pool)
    , m_changed(std::move(changed))
{
    setTitle(QStringLiteral("Demographics Editor"));
    setCloseBox(false);
    setResizable(false);
    const auto label = [this](const QString &name, const QString &text, int l, int t, int w) {
        Label *c = add<Label>(name, l, t, w, 20);
        c->setText(text);
        c->setAlignment(TextAlign::Right);
        return c;
    };
    StaticText1 = label(QStringLiteral("StaticText1"), QStringLiteral("Question Title :"), 20, 14, 95);
    txtTitle = add<TextField>(QStringLiteral("txtTitle"), 127, 13, 515, 22);
    StaticText2 = label(QStringLiteral("StaticText2"), QStringLiteral("Question :"), 46, 47, 69);
    txtQuestion = add<TextArea>(QStringLiteral("txtQuestion"), 127, 46, 515, 100);
    txtQuestion->setScrollbarVertical(true);
    for (int i = 0; i < 5; ++i) {
        // The numbering goes on from the title and question labels: i = 0 gives StaticText3 with
        // the text "A :", i = 4 gives StaticText7 with "E :".
        optionLabels[i] = label(QStringLiteral("StaticText%1").arg(i + 3), QString(QChar(u'A' + i)) + QStringLiteral(" :"),
                                95, kOptionTops[i] + 1, 20);
        options[i] = add<TextField>(QString::fromLatin1(kOptionNames[i]), 127, kOptionTops[i], 515, 22);
    }
    cmdSaveAndNew = add<PushButton>(QStringLiteral("cmdSaveAndNew"), 333, 375, 125, 20);
    cmdSaveAndNew->setCaption(QStringLiteral("Save and New"));
    cmdSave = add<PushButton>(QStringLiteral("cmdSave"), 470, 375, 80, 20);
    cmdSave->setCaption(QStringLiteral("Save"));
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 562, 375, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Close"));
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 11, 381, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    // The icon needs the focus to receive the keys that its KeyDown handler below turns into help.
    Canvas1->setAcceptFocus(true);

    // Title and options: every key counts as a change; punctuation is refused.
    const auto filtered = [this](const QString &key) {
        blnMadeChange = true;
        return modGraphics::HandleKeyPress(key, nullptr);
    };
    txtTitle->KeyDown = filtered;
    for (TextField *f : options)
        f->KeyDown = filtered;
    // Returning false lets the key through, so unlike the title and the options the question text
    // may hold punctuation.
    txtQuestion->KeyDown = [this](const QString &) {
        blnMadeChange = true;
        return false;
    };
    cmdSaveAndNew->Action = [this] { cmdSaveAndNew_Action(); };
    cmdSave->Action = [this] { cmdSave_Action(); };
    cmdCancel->Action = [this] { cmdCancel_Action(); };
    Canvas1->MouseDown = [](int, int) {
        modHelp::showHelp(QStringLiteral("demographics"));
        return false;
    };
    Canvas1->KeyDown = [](const QString &key) {
        if (key.startsWith(QLatin1Char(' ')) || key == App::keyF1())
            modHelp::showHelp(QStringLiteral("demographics"));
        return false;
    };
}

void winQuestion::Open()
{
    modGraphics::MoveToCenter(*this);
    UIDeclares::SetLevel(*this, 52);
    // Counting starts here, so only keys pressed after the dialog has opened make Close ask.
    blnMadeChange = false;
}

// Checks the title, the question and then the options, and stops at the first that fails, so the
// user sees one message and lands in the field to fill. Blanks alone do not count as text; one
// filled option out of five is enough.
bool winQuestion::validate()
{
    const auto fail = [this](const char *message, Control *focus) {
        DialogUtils::ShowMessage(QLatin1String(message), QStringLiteral("Vottle"), this, QString());
        focus->setFocus();
        return false;
    };
    if (fw::trim(txtTitle->text()).isEmpty())
        return fail("Question Title cannot be blank", txtTitle);
    if (fw::trim(txtQuestion->text()).isEmpty())
        return fail("Question cannot be blank", txtQuestion);
    bool anyOption = false;
    for (TextField *f : options)
        anyOption = anyOption || !fw::trim(f->text()).isEmpty();
    if (!anyOption)
        return fail("Please enter at least one option", options[0]);
    return true;
}

// Hands the texts over as typed: validate() trims only for its own test, so " Age " is passed with
// its blanks. wPrefs must not be null here; both callers check it first.
void winQuestion::Save()
{
    std::array<QString, 5> answers;
    for (int i = 0; i < 5; ++i)
        answers[std::size_t(i)] = options[i]->text();
    wPrefs->saveQuestion(iEditIndex, txtTitle->text(), txtQuestion->text(), answers);
    // Called after the pool has been written, so an opener that redraws its lists from the pool
    // finds the saved question there.
    if (m_changed)
        m_changed();
}

// The pointer is cleared before close(), so a save action that still arrives afterwards returns at
// its first check and does not write to the pool.
void winQuestion::release()
{
    wPrefs = nullptr;
    close();
}

void winQuestion::cmdSave_Action()
{
    if (!wPrefs || !validate())
        return;
    Save();
    blnMadeChange = false;
    release();
}

// Saves like cmdSave_Action but keeps the dialog open with empty fields. iEditIndex is left as it
// is, so with -1 the next save is again for a new question.
void winQuestion::cmdSaveAndNew_Action()
{
    if (!wPrefs || !validate())
        return;
    Save();
    blnMadeChange = false;
    txtTitle->setText(QString());
    txtQuestion->setText(QString());
    for (TextField *f : options)
        f->setText(QString());
    txtTitle->setFocus();
}

void winQuestion::cmdCancel_Action()
{
    if (!blnMadeChange) {
        release();
        return;
    }
    // The flag alone is not enough to ask: it is also set by a refused key, or by text typed and
    // deleted again. When nothing is left in the form there is nothing to lose, and it closes at
    // once.
    bool empty = fw::trim(txtTitle->text()).isEmpty() && fw::trim(txtQuestion->text()).isEmpty();
    for (TextField *f : options)
        empty = empty && f->text().isEmpty(); // a field of blanks counts as filled
    if (empty) {
        release();
        return;
    }
    const int answer = DialogUtils::ShowMessageResult(
        QStringLiteral("Do you want to save the changes you made to this question?"), QStringLiteral("Vottle"), this,
        QStringLiteral("Your changes will be lost if you don't save them."), QStringLiteral("Cancel"),
        QStringLiteral("Save"), 3, QStringLiteral("Don't Save"), QStringLiteral("Save"));
    switch (answer) {
    case 0: return; // Cancel: the dialog stays as it is
    // Goes through the same checks as the Save button. If one fails, the dialog stays open with
    // its text, and the user can complete it or close again.
    case 1: cmdSave_Action(); return;
    default: release(); return;
    }
}
