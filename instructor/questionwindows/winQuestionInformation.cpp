/*
 * Shows a question list in a floating panel and reports the chosen question, its answer and its
 * type to the host through optional callbacks. Open() loads the list, which fills the chooser and
 * picks a row; a change of row then refreshes the answer field and tells the host. When no list
 * can be shown, bForceClose is set and the panel closes itself, from Activate() or from a timer.
 * Chooser rows and QuestionList.Questions share one order, so a row number is also an index into
 * the list.
 */
#include "instructor/questionwindows/winQuestionInformation.h"

#include "framework/core/Text.h"

#include <QTimer>
#include "instructor/questions/QuestionPanelRules.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"

winQuestionInformation::winQuestionInformation(Services services)
    : fw::ui::Window(fw::ui::FrameKind::GlobalFloating, 505, 90)
    , m_services(std::move(services))
{
    setTitle(QStringLiteral("Question List"));
    setResizable(false);
    StaticText2 = add<fw::ui::Label>(QStringLiteral("StaticText2"), 20, 19, 105, 20);
    StaticText2->setText(QStringLiteral("Select Question:"));
    StaticText2->setAlignment(fw::ui::TextAlign::Right);
    // The chooser is a drop-down list: its key filter lets no text be typed into it.
    cmbQuestion = add<fw::ui::PopupMenuControl>(QStringLiteral("cmbQuestion"), 137, 18, 348, 21);
    cmbQuestion->KeyDown.connect(this, &winQuestionInformation::cmbQuestion_KeyDown);
    // The order matters: the first handler puts in the answer as stored, the second replaces it
    // with the trimmed one and sets whether it can be edited. With no question chosen the first
    // empties the field and the second closes the panel.
    cmbQuestion->Change = [this] {
        cmbQuestion_TextChanged();
        cmbQuestion_Change();
    };
    txtAnswer = add<fw::ui::TextField>(QStringLiteral("txtAnswer"), 137, 49, 30, 22);
    txtAnswer->setLimitText(1);
    txtAnswer->setPassword(true);
    txtAnswer->setTextSize(12);
    txtAnswer->KeyDown.connect(this, &winQuestionInformation::txtAnswer_KeyDown);
    txtAnswer->TextChange = [this] {
        if (m_services.answerChanged)
            m_services.answerChanged(txtAnswer->text());
    };
    StaticText3 = add<fw::ui::Label>(QStringLiteral("StaticText3"), 60, 50, 65, 20);
    StaticText3->setText(QStringLiteral("Answer:"));
    StaticText3->setAlignment(fw::ui::TextAlign::Right);
    btnCancel = add<fw::ui::PushButton>(QStringLiteral("btnCancel"), 676, 123, 80, 20);
    btnCancel->setCaption(QStringLiteral("Cancel"));
    btnCancel->setVisible(false);
    btnCancel->Action.connect(this, &winQuestionInformation::btnCancel_Action);
    // Hidden and placed beyond the panel's width of 505, this button is not there to be clicked:
    // txtAnswer_KeyDown pushes it on Return.
    btnOK = add<fw::ui::PushButton>(QStringLiteral("btnOK"), 784, 19, 39, 24);
    btnOK->setCaption(QStringLiteral("..."));
    btnOK->setDefault(true);
    btnOK->setVisible(false);
    btnOK->Action.connect(this, &winQuestionInformation::btnOK_Action);
}

void winQuestionInformation::Open()
{
    // The host is told before doLoad(), whose callbacks already report the list and the chosen
    // question.
    if (m_services.opened)
        m_services.opened();
    doLoad();
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
    // A panel without a list goes at its first activation; a floating panel that is never
    // activated goes once the event loop turns.
    if (bForceClose)
        QTimer::singleShot(0, this, [this] {
            // Activate() may have closed the panel before the timer fires. Giving the panel as the
            // timer's context also drops the call if the panel has been deleted by then.
            if (!isClosed())
                close();
        });
}

void winQuestionInformation::Activate()
{
    if (isClosed())
        return; // a closed panel waiting for its deletion
    // The bar gives up the front while this panel is active; Deactivate() and Close() give it
    // back.
    if (m_services.setBarToFront)
        m_services.setBarToFront(false);
    if (bForceClose)
        close();
}

void winQuestionInformation::Deactivate()
{
    if (isClosed())
        return;
    if (m_services.setBarToFront)
        m_services.setBarToFront(true);
}

void winQuestionInformation::Close()
{
    // Choosing an anonymous question disables the answer field, so it is enabled again here and
    // the host is told that the last question was anonymous. With no question chosen it counts as
    // not anonymous.
    const qlQuestion *q = chosenQuestion();
    const bool anonymous = q && q->Anonymous;
    if (anonymous)
        txtAnswer->setEnabled(true);
    if (m_services.closed)
        m_services.closed(anonymous);
    // Needed here as well, because Deactivate() returns early for a panel that is already closed
    // and would not bring the bar back.
    if (m_services.setBarToFront)
        m_services.setBarToFront(true);
}

// Null when no row is chosen or the row lies outside the list. The pointer leads into
// QuestionList.Questions, so it must not be kept across doLoad(), which replaces the list.
const qlQuestion *winQuestionInformation::chosenQuestion() const
{
    const int i = cmbQuestion->listIndex();
    if (i < 0 || i >= int(QuestionList.Questions.size()))
        return nullptr;
    return &QuestionList.Questions[std::size_t(i)];
}

void winQuestionInformation::doLoad()
{
    // Emptied first, so that a load that stops at one of the early returns leaves no questions
    // from an earlier list.
    QuestionList = qlQuestionList();
    FileLoaded = m_services.chosenFile ? m_services.chosenFile() : fw::FolderItem();
    // The user is asked for a file only when the host has none chosen; if that brings none either,
    // the panel cannot be used.
    if (FileLoaded.isNull()) {
        FileLoaded = m_services.chooseFile ? m_services.chooseFile() : fw::FolderItem();
        if (FileLoaded.isNull()) {
            if (m_services.message)
                m_services.message(QStringLiteral("There is no question list chosen.  Cannot show questions."));
            bForceClose = true;
            return;
        }
    }
    // A file the list reader refuses is said so, and the panel goes.
    if (!modGraphics::isQuestionListFile(FileLoaded)) {
        if (m_services.message)
            m_services.message(fw::trim(FileLoaded.name()) + QStringLiteral("\n\nIs not a valid question list file."));
        bForceClose = true;
        return;
    }
    QuestionList.Load(FileLoaded);
    cmbQuestion->deleteAllRows();
    const int n = int(QuestionList.Questions.size());
    for (int i = 0; i < n; ++i)
        cmbQuestion->addRow(QuestionPanelRules::entry(QuestionList.Questions[std::size_t(i)].QuestionTitle, i, n));
    // The host gets the list before a row is picked below, so the row numbers it is then sent
    // refer to a list it already holds.
    if (m_services.loaded)
        m_services.loaded(QuestionList);
    if (m_services.commandBarFrame) {
        // Lines the panel up with the bar's left edge, 20 below its bottom: a bar at top 100 with
        // height 30 puts the panel at 150.
        const QRect bar = m_services.commandBarFrame();
        setLeft(bar.left());
        setTop(bar.top() + bar.height() + 20);
    }
    SetQuestion();
    const int row = QuestionPanelRules::startRow(m_services.pollCount ? m_services.pollCount() : 0, n);
    // A negative start row keeps whatever SetQuestion() selected; any other replaces it.
    if (row >= 0)
        cmbQuestion->setListIndex(row);
}

void winQuestionInformation::SetQuestion()
{
    // The first row is taken only while the poll index is 0 or less, and a missing service counts
    // as 0. With an index of 3 the selection is left alone.
    if ((m_services.pollIndex ? m_services.pollIndex() : 0) <= 0 && cmbQuestion->listCount() > 0)
        cmbQuestion->setListIndex(0);
    SetQuestionType();
}

void winQuestionInformation::SetQuestionType()
{
    const qlQuestion *q = chosenQuestion();
    // The type is normalised before it is sent, so " multiple " arrives as "MULTIPLE".
    if (q && m_services.questionType)
        m_services.questionType(fw::trim(fw::upper(q->QuestionType)));
}

bool winQuestionInformation::cmbQuestion_KeyDown(const QString &key)
{
    return QuestionPanelRules::chooserRefuses(key);
}

void winQuestionInformation::cmbQuestion_TextChanged()
{
    const qlQuestion *q = chosenQuestion();
    txtAnswer->setText(q ? q->Answer : QString());
}

void winQuestionInformation::cmbQuestion_Change()
{
    const qlQuestion *q = chosenQuestion();
    // Losing the selection ends the panel, since without a question there is no answer or type to
    // show.
    if (!q) {
        close();
        return;
    }
    txtAnswer->setText(fw::trim(q->Answer));
    // An anonymous question's answer cannot be edited; Close() lifts this again.
    txtAnswer->setEnabled(!q->Anonymous);
    if (m_services.chosen)
        m_services.chosen(cmbQuestion->listIndex());
    SetQuestionType();
}

bool winQuestionInformation::txtAnswer_KeyDown(const QString &key)
{
    // Return is not typed into the field; it still reaches the panel's default button.
    if (key.size() == 1 && (key.at(0).unicode() == 13 || key.at(0).unicode() == 3)) {
        btnOK->push();
        return true;
    }
    return QuestionPanelRules::answerRefuses(key);
}

void winQuestionInformation::btnOK_Action()
{
    const qlQuestion *q = chosenQuestion();
    if (!q)
        return; // an empty list has nothing to apply
    // Sends the answer as it now stands in the field, not the stored q->Answer. An answer changed
    // by hand is thus applied while the loaded list keeps its own.
    if (m_services.apply)
        m_services.apply(txtAnswer->text(), cmbQuestion->text(), q->ShowCorrectAnswer,
                         QuestionPanelRules::displayText(*q));
}

void winQuestionInformation::btnCancel_Action()
{
    close();
}
