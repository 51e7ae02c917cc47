#include "instructor/questionwindows/winQuestionlistEditor_NewAlphaNumeric.h"

#include "common/base/FolderItemExtensions.h"
#include "common/ui/DialogUtils.h"
#include "common/ui/modHelp.h"
#include "common/web/HtmlText.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/core/Utf8.h"
#include "framework/ui/FileDialog.h"
#include "instructor/ui/modGraphics.h"

#include <QFileInfo>

using namespace fw::ui;

namespace {

const QString kTitle = QStringLiteral("Vottle");

QString timeText(int index)
{
    const int seconds = (index + 1) * 15;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

winQuestionlistEditor_NewAlphaNumeric::winQuestionlistEditor_NewAlphaNumeric(Services services)
    : Window(FrameKind::MovableModal, 744, 536)
    , m_services(std::move(services))
{
    setTitle(QStringLiteral("Question List Editor"));
    setResizable(false);
    setCloseBox(false);

    lstQuestion = add<ListBox>(QStringLiteral("lstQuestion"), 20, 14, 171, 411);
    lstQuestion->setColumnCount(2);
    lstQuestion->setHasHeading(true);
    lstQuestion->setHeading(0, QStringLiteral("#"));
    lstQuestion->setHeading(1, QStringLiteral("Question Title"));
    lstQuestion->setColumnWidths(QStringLiteral("15%,85%"));
    lstQuestion->CellClick = [this](int row, int, int, int) { return lstQuestion_CellClick(row); };
    lstQuestion->HeaderPressed = [](int) { return true; }; // no sorting
    lstQuestion->CellBackgroundPaint = [this](Graphics &g, int row, int column) {
        return modGraphics::listCellBackgroundPaint(*lstQuestion, g, row, column);
    };

    TabPanel1 = add<TabPanel>(QStringLiteral("TabPanel1"), 203, 14, 521, 411);
    TabPanel1->appendPanel(QStringLiteral("Question Information"));
    TabPanel1->appendPanel(QStringLiteral("Question Settings"));
    const auto onInfo = [this](Control *c) {
        c->setContainer(TabPanel1, 0);
        return c;
    };
    const auto onSettings = [this](Control *c) {
        c->setContainer(TabPanel1, 1);
        return c;
    };

    cmdMoveUp = add<BevelButton>(QStringLiteral("cmdMoveUp"), 20, 442, 24, 24);
    cmdMoveUp->setCaption(QStringLiteral("\u25B2"));
    cmdMoveUp->setHelpTag(QStringLiteral("Move Question Up"));
    cmdMoveUp->Action = [this] { cmdMoveUp_Action(); };
    cmdMoveDown = add<BevelButton>(QStringLiteral("cmdMoveDown"), 52, 442, 24, 24);
    cmdMoveDown->setCaption(QStringLiteral("\u25BC"));
    cmdMoveDown->setHelpTag(QStringLiteral("Move Question Down"));
    cmdMoveDown->Action = [this] { cmdMoveDown_Action(); };
    const auto button = [this](const char *name, const QString &caption, int left, int top, int height) {
        auto *b = add<PushButton>(QLatin1String(name), left, top, 80, height);
        b->setCaption(caption);
        return b;
    };
    cmdDelete = button("cmdDelete", QStringLiteral("Delete"), 111, 442, 24);
    cmdDelete->setHelpTag(QStringLiteral("Delete Question"));
    cmdDelete->Action = [this] { cmdDelete_Action(); };
    cmdSave = button("cmdSave", QStringLiteral("Save"), 460, 442, 24);
    cmdSave->Action = [this] { cmdSave_Action(); };
    cmdClear = button("cmdClear", QStringLiteral("New"), 552, 442, 24);
    cmdClear->Action = [this] { handleNew_Push(); };
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"), 644, 442, 24);
    cmdCancel->Action = [this] { cmdCancel_Action(); };
    cmdClose = button("cmdClose", QStringLiteral("Close"), 644, 492, 20);
    cmdClose->Action = [this] { cmdClose_Action(); };
    for (Control *c : std::initializer_list<Control *>{cmdMoveUp, cmdMoveDown, cmdDelete, cmdSave})
        c->setEnabled(false);

    // Page "Question Information".
    auto *intro = add<Label>(QStringLiteral("StaticText1"), 223, 50, 480, 34);
    intro->setMultiline(true);
    intro->setText(QStringLiteral("Add your question information below. The Question Title and Results Labels will appear on the "
                                  "polling results chart."));
    onInfo(intro);
    auto *typeLabel = add<Label>(QStringLiteral("StaticText15"), 223, 93, 130, 20);
    typeLabel->setText(QStringLiteral("Question Type*:"));
    typeLabel->setBold(true);
    typeLabel->setAlignment(TextAlign::Right);
    onInfo(typeLabel);
    cmbQuestionType = add<PopupMenuControl>(QStringLiteral("cmbQuestionType"), 364, 92, 160, 20);
    for (const char *item : {"", "Multiple Choice", "Alphanumeric", "Numeric"})
        cmbQuestionType->addRow(QLatin1String(item));
    cmbQuestionType->setListIndex(0);
    cmbQuestionType->Change = [this] {
        SetControls(cmbQuestionType->listIndex());
        modified();
    };
    onInfo(cmbQuestionType);
    auto *titleLabel = add<Label>(QStringLiteral("StaticText2"), 223, 122, 130, 20);
    titleLabel->setText(QStringLiteral("Question Title*:"));
    titleLabel->setBold(true);
    titleLabel->setAlignment(TextAlign::Right);
    onInfo(titleLabel);
    txtQuestionTitle = add<TextField>(QStringLiteral("txtQuestionTitle"), 364, 121, 337, 22);
    onInfo(txtQuestionTitle);
    answerlabel = add<Label>(QStringLiteral("answerlabel"), 364, 154, 142, 20);
    answerlabel->setText(QStringLiteral("Results Chart Labels"));
    answerlabel->setBold(true);
    onInfo(answerlabel);
    StaticText4 = add<Label>(QStringLiteral("StaticText4"), 656, 154, 40, 20);
    StaticText4->setText(QStringLiteral("Points"));
    StaticText4->setBold(true);
    onInfo(StaticText4);
    const int tops[] = {177, 212, 246, 280, 316};
    const QString letters = QStringLiteral("abcde");
    for (int i = 0; i < 5; ++i) {
        lbl[std::size_t(i)] = add<Label>(QStringLiteral("lbl") + letters.at(i), 334, tops[i], 18, 20);
        lbl[std::size_t(i)]->setText(letters.at(i).toUpper() + QLatin1Char(':'));
        lbl[std::size_t(i)]->setBold(true);
        lbl[std::size_t(i)]->setAlignment(TextAlign::Right);
        txt[std::size_t(i)] = add<TextField>(QStringLiteral("txt") + letters.at(i), i >= 1 && i <= 3 ? 365 : 364, tops[i], 269, 22);
        txt[std::size_t(i)]->setLimitText(10);
        txtpoints[std::size_t(i)] = add<TextField>(QStringLiteral("txt") + letters.at(i) + QStringLiteral("points"), 655, tops[i], 46, 22);
        txtpoints[std::size_t(i)]->setMask(QStringLiteral("999.99"));
        for (Control *c : std::initializer_list<Control *>{lbl[std::size_t(i)], txt[std::size_t(i)], txtpoints[std::size_t(i)]})
            onInfo(c);
    }
    lblCorrectAnswerDropdown = add<Label>(QStringLiteral("lblCorrectAnswerDropdown"), 291, 351, 61, 20);
    lblCorrectAnswerDropdown->setText(QStringLiteral("Answer:"));
    lblCorrectAnswerDropdown->setBold(true);
    lblCorrectAnswerDropdown->setAlignment(TextAlign::Right);
    onInfo(lblCorrectAnswerDropdown);
    popAnswer = add<PopupMenuControl>(QStringLiteral("popAnswer"), 364, 350, 94, 20);
    for (const char *item : {"<None>", "A", "B", "C", "D", "E"})
        popAnswer->addRow(QLatin1String(item));
    popAnswer->setListIndex(0);
    popAnswer->Change = [this] { modified(); };
    onInfo(popAnswer);
    chkAnon = add<CheckBox>(QStringLiteral("chkAnon"), 364, 390, 162, 20);
    chkAnon->setCaption(QStringLiteral("Anonymous question"));
    chkAnon->Action = [this] { modified(); };
    onInfo(chkAnon);
    auto *required = add<Label>(QStringLiteral("StaticText5"), 223, 395, 120, 20);
    required->setText(QStringLiteral("* Required field"));
    onInfo(required);
    lstCorrectAnswers = add<ListBox>(QStringLiteral("lstCorrectAnswers"), 364, 177, 337, 153);
    lstCorrectAnswers->setColumnCount(2);
    lstCorrectAnswers->setHasHeading(false);
    onInfo(lstCorrectAnswers);
    lblNewAnswer = add<Label>(QStringLiteral("lblNewAnswer"), 367, 342, 142, 20);
    lblNewAnswer->setText(QStringLiteral("New Answer to Add"));
    lblNewAnswer->setBold(true);
    onInfo(lblNewAnswer);
    lblNewPoints = add<Label>(QStringLiteral("lblNewPoints"), 659, 342, 40, 20);
    lblNewPoints->setText(QStringLiteral("Points"));
    lblNewPoints->setBold(true);
    onInfo(lblNewPoints);
    txtAnswerToAdd = add<TextField>(QStringLiteral("txtAnswerToAdd"), 365, 362, 279, 22);
    onInfo(txtAnswerToAdd);
    txtPointsToAdd = add<TextField>(QStringLiteral("txtPointsToAdd"), 656, 362, 45, 22);
    onInfo(txtPointsToAdd);
    // Answers and points go into quoted cells: no double quote or comma gets in.
    for (TextField *f : {txtAnswerToAdd, txtPointsToAdd})
        f->setInsertFilter([](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char(','); });
    for (TextField *f : txtpoints)
        f->setInsertFilter([](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char(','); });
    btnAdd = button("btnAdd", QStringLiteral("Add"), 529, 392, 22);
    btnAdd->Action = [this] { btnAdd_Action(); };
    onInfo(btnAdd);
    btnDelete = button("btnDelete", QStringLiteral("Remove"), 621, 392, 22);
    btnDelete->Action = [this] { btnDelete_Action(); };
    onInfo(btnDelete);

    // Page "Question Settings".
    auto *settingsNote = add<Label>(QStringLiteral("StaticText14"), 223, 50, 480, 34);
    settingsNote->setMultiline(true);
    settingsNote->setText(QStringLiteral("The settings below will overwrite your session settings for this question only."));
    onSettings(settingsNote);
    auto *timerGroup = add<Label>(QStringLiteral("GroupBox2"), 223, 95, 480, 20);
    timerGroup->setText(QStringLiteral("Polling Timer"));
    timerGroup->setBold(true);
    onSettings(timerGroup);
    radioCountUp = add<RadioButton>(QStringLiteral("radioCountUp"), 243, 155, 250, 20);
    radioCountUp->setCaption(QStringLiteral("Count up from 0 seconds"));
    radioCountUp->setGroupName(QStringLiteral("timer"));
    radioCountDown = add<RadioButton>(QStringLiteral("radioCountDown"), 243, 125, 130, 20);
    radioCountDown->setCaption(QStringLiteral("Count down from"));
    radioCountDown->setGroupName(QStringLiteral("timer"));
    cmbTime = add<PopupMenuControl>(QStringLiteral("cmbTime"), 380, 124, 80, 22);
    for (int i = 0; i < 16; ++i)
        cmbTime->addRow(timeText(i));
    cmbTime->setListIndex(1);
    cmbTime->Change = [this] { modified(); };
    auto *minSec = add<Label>(QStringLiteral("StaticText13"), 466, 126, 70, 20);
    minSec->setText(QStringLiteral("(min:sec)"));
    minSec->setTextSize(10);
    for (Control *c : std::initializer_list<Control *>{radioCountUp, radioCountDown, cmbTime, minSec})
        onSettings(c);
    radioCountUp->setValue(true);
    cmbTime->setEnabled(false);
    const auto timerChanged = [this] {
        cmbTime->setEnabled(radioCountDown->value());
        modified();
    };
    radioCountUp->Action = timerChanged;
    radioCountDown->Action = timerChanged;
    auto *displayGroup = add<Label>(QStringLiteral("GroupBox1"), 223, 195, 480, 20);
    displayGroup->setText(QStringLiteral("Display Options"));
    displayGroup->setBold(true);
    onSettings(displayGroup);
    auto *showAs = add<Label>(QStringLiteral("StaticText12"), 243, 225, 110, 20);
    showAs->setText(QStringLiteral("Show chart as:"));
    showAs->setAlignment(TextAlign::Right);
    onSettings(showAs);
    radioColor = add<RadioButton>(QStringLiteral("radioColor"), 364, 225, 150, 20);
    radioColor->setCaption(QStringLiteral("Color"));
    radioMono = add<RadioButton>(QStringLiteral("radioMono"), 364, 250, 150, 20);
    radioMono->setCaption(QStringLiteral("Monochrome"));
    radioPie = add<RadioButton>(QStringLiteral("radioPie"), 364, 275, 150, 20);
    radioPie->setCaption(QStringLiteral("Pie Chart"));
    radioPie->setVisible(false);
    for (RadioButton *r : {radioColor, radioMono, radioPie}) {
        r->setGroupName(QStringLiteral("display"));
        r->Action = [this] { modified(); };
        onSettings(r);
    }
    radioColor->setValue(true);
    chkShowAnswer = add<CheckBox>(QStringLiteral("chkShowAnswer"), 243, 305, 400, 20);
    chkShowAnswer->setCaption(QStringLiteral("Show correct answer when polling is stopped"));
    chkShowAnswer->Action = [this] { modified(); };
    onSettings(chkShowAnswer);

    // The help icon.
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 492, 23, 24);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas1->setAcceptFocus(true);
    Canvas1->MouseDown = [this](int, int) {
        help();
        return false;
    };
    Canvas1->KeyDown = [this](const QString &) {
        help();
        return false;
    };

    // Every key but the help key marks the question changed, a refused one too; titles and
    // labels refuse the characters names may not hold, the points fields' masks limit theirs.
    const auto keyRule = [this](TextField *f, bool filtered) {
        f->KeyDown = [this, filtered](const QString &key) {
            if (key.size() == 1 && key.at(0).unicode() == 200) {
                help();
                return true;
            }
            if (!fw::trim(key).isEmpty())
                modified();
            return filtered && modGraphics::HandleKeyPress(key, nullptr);
        };
    };
    for (TextField *f : {txtQuestionTitle, txt[0], txt[1], txt[2], txt[3], txt[4]})
        keyRule(f, true);
    for (TextField *f : txtpoints)
        keyRule(f, false);
    // Titles and labels lose them also when pasted or loaded ("+" and "^" stay until the checks).
    for (TextField *f : {txtQuestionTitle, txt[0], txt[1], txt[2], txt[3], txt[4]})
        f->TextChange = [this, f] {
            cleanField(f);
            modified();
        };
    for (TextField *f : txtpoints)
        f->TextChange = [this] { modified(); };
    txtAnswerToAdd->TextChange = [this] { cleanField(txtAnswerToAdd); };
    // New points are a number or nothing: anything else typed or pasted empties the field.
    txtPointsToAdd->TextChange = [this] {
        if (!txtPointsToAdd->text().isEmpty() && !fw::isNumeric(txtPointsToAdd->text()))
            txtPointsToAdd->setText(QString());
    };
}

void winQuestionlistEditor_NewAlphaNumeric::Open()
{
    const QString chosen = m_services.chosenFile ? m_services.chosenFile() : QString();
    if (!chosen.isEmpty()) {
        const fw::FolderItem file(chosen);
        const fw::IoResult<QByteArray> bytes = fw::readBytes(file);
        // A folder, an unreadable or a vanished file: said so, the editor on a new list.
        if (!bytes) {
            DialogUtils::ShowMessage(fw::trim(file.name()), kTitle, this, bytes.status().message());
            if (m_services.setChosenFile)
                m_services.setChosenFile(QString());
        } else if (!model.loadText(fw::fromUtf8(bytes.value()))) {
            DialogUtils::ShowMessage(fw::trim(file.name()), kTitle, this,
                                     QStringLiteral("Is not a valid question list file."));
            // A refused file is not the list's file: Close does not write over it.
            if (m_services.setChosenFile)
                m_services.setChosenFile(QString());
        }
        reloadRows();
    }
    handleNew_Push();
    SetControls(0);
    model.bHasBeenModified = false;
    modGraphics::MoveToCenter(*this);
}

bool winQuestionlistEditor_NewAlphaNumeric::KeyDown(const QString &key)
{
    if (key.size() == 1 && key.at(0).unicode() == 200)
        help();
    return false;
}

void winQuestionlistEditor_NewAlphaNumeric::help()
{
    if (m_services.showHelp)
        m_services.showHelp(QStringLiteral("Question_List_Editor"));
    else
        modHelp::showHelp(QStringLiteral("Question_List_Editor"));
}

QString winQuestionlistEditor_NewAlphaNumeric::Unspecial(const QString &text)
{
    celltextchanging = true;
    QString cleaned = QuestionListEditorModel::Unspecial(text);
    celltextchanging = false;
    return cleaned;
}

void winQuestionlistEditor_NewAlphaNumeric::cleanField(TextField *field)
{
    if (celltextchanging)
        return;
    const QString text = field->text();
    const QString cleaned = Unspecial(text);
    if (cleaned != text)
        field->setText(cleaned);
}

void winQuestionlistEditor_NewAlphaNumeric::modified()
{
    if (!bSystemModded)
        model.bHasBeenModified = true;
}

void winQuestionlistEditor_NewAlphaNumeric::reloadRows()
{
    lstQuestion->deleteAllRows();
    for (int i = 0; i < int(model.rows.size()); ++i)
        lstQuestion->addRow({QuestionListEditorModel::number(i), model.rows[std::size_t(i)].title});
    lstQuestion->setListIndex(model.selected);
}

EditorQuestion winQuestionlistEditor_NewAlphaNumeric::formQuestion() const
{
    EditorQuestion q;
    q.title = txtQuestionTitle->text();
    q.typeIndex = cmbQuestionType->listIndex() < 0 ? 0 : cmbQuestionType->listIndex();
    for (std::size_t i = 0; i < 5; ++i) {
        q.labels[i] = txt[i]->text();
        q.points[i] = txtpoints[i]->text();
    }
    for (int r = 0; r < lstCorrectAnswers->listCount(); ++r)
        q.correctAnswers.emplace_back(lstCorrectAnswers->cell(r, 0), lstCorrectAnswers->cell(r, 1));
    q.anonymous = chkAnon->value();
    q.answerIndex = std::max(0, popAnswer->listIndex());
    q.display = radioColor->value() ? 0 : radioMono->value() ? 1 : 2;
    q.countDown = radioCountDown->value();
    q.showAnswer = chkShowAnswer->value();
    q.timerIndex = cmbTime->listIndex();
    return q;
}

void winQuestionlistEditor_NewAlphaNumeric::showQuestion(const EditorQuestion &q)
{
    bSystemModded = true;
    model.blnNewMode = false;
    txtQuestionTitle->setText(q.title);
    cmbQuestionType->setListIndex(q.typeIndex);
    SetControls(q.typeIndex);
    if (q.typeIndex <= 1) {
        for (std::size_t i = 0; i < 5; ++i) {
            txt[i]->setText(q.labels[i]);
            txtpoints[i]->setText(q.points[i]);
        }
    } else {
        for (const auto &[answer, points] : q.correctAnswers)
            lstCorrectAnswers->addRow({answer, points});
    }
    chkAnon->setValue(q.anonymous);
    popAnswer->setListIndex(q.answerIndex);
    popAnswer->setEnabled(!q.anonymous);
    (q.countDown ? radioCountDown : radioCountUp)->setValue(true);
    cmbTime->setEnabled(q.countDown);
    (q.display == 1 ? radioMono : q.display == 2 ? radioPie : radioColor)->setValue(true);
    chkShowAnswer->setValue(q.showAnswer);
    cmbTime->setListIndex(q.timerIndex);
    bSystemModded = false;
}

void winQuestionlistEditor_NewAlphaNumeric::SetControls(int typeIndex)
{
    const bool list = typeIndex > 1;
    for (std::size_t i = 0; i < 5; ++i)
        for (Control *c : std::initializer_list<Control *>{lbl[i], txt[i], txtpoints[i]})
            c->setVisible(!list);
    StaticText4->setVisible(!list);
    answerlabel->setText(list ? QStringLiteral("Correct Answers") : QStringLiteral("Results Chart Labels"));
    for (Control *c : std::initializer_list<Control *>{lblNewAnswer, lblNewPoints, lstCorrectAnswers, txtAnswerToAdd,
                                                        txtPointsToAdd, btnAdd, btnDelete})
        c->setVisible(list);
    lblCorrectAnswerDropdown->setVisible(!list);
    popAnswer->setVisible(!list);
}

void winQuestionlistEditor_NewAlphaNumeric::clearControls()
{
    bSystemModded = true;
    cmbQuestionType->setListIndex(0);
    txtQuestionTitle->setText(QString());
    for (std::size_t i = 0; i < 5; ++i) {
        txt[i]->setText(QString());
        txtpoints[i]->setText(QString());
    }
    lstCorrectAnswers->deleteAllRows();
    txtAnswerToAdd->setText(QString());
    txtPointsToAdd->setText(QString());
    chkAnon->setValue(false);
    chkShowAnswer->setValue(false);
    popAnswer->setListIndex(0);
    radioColor->setValue(true);
    radioCountUp->setValue(true);
    cmbTime->setEnabled(false);
    bSystemModded = false;
    popAnswer->setEnabled(true);
}

void winQuestionlistEditor_NewAlphaNumeric::checkControls()
{
    const int n = int(model.rows.size());
    cmdMoveUp->setEnabled(n >= 2);
    cmdMoveDown->setEnabled(n >= 2);
    cmdDelete->setEnabled(n >= 1);
    cmdSave->setEnabled(n >= 1);
    cmdClear->setEnabled(true);
    cmdCancel->setEnabled(false);
}

void winQuestionlistEditor_NewAlphaNumeric::handleNew_Push()
{
    clearControls();
    txtQuestionTitle->setFocus();
    model.blnNewMode = true;
    cmdSave->setEnabled(true);
    cmdCancel->setEnabled(true);
    for (Control *c : std::initializer_list<Control *>{cmdClear, cmdMoveUp, cmdMoveDown, cmdDelete})
        c->setEnabled(false);
}

void winQuestionlistEditor_NewAlphaNumeric::reportRefused(const QuestionListEditorModel::Check &check)
{
    DialogUtils::ShowMessage(QString(), kTitle, this, check.message);
}

bool winQuestionlistEditor_NewAlphaNumeric::savePush()
{
    EditorQuestion q = formQuestion();
    const QuestionListEditorModel::Check check = model.Save_Push(q);
    if (!check.ok) {
        // The cleaned texts stay in the form for the teacher to store again.
        using Field = QuestionListEditorModel::Check::Field;
        if (check.field == Field::Title) {
            txtQuestionTitle->setText(q.title);
            txtQuestionTitle->setFocus();
        } else if (check.field == Field::Label) {
            txt[std::size_t(check.label)]->setText(q.labels[std::size_t(check.label)]);
            txt[std::size_t(check.label)]->setFocus();
        } else if (check.field == Field::Type) {
            cmbQuestionType->setFocus();
        }
        model.bHasBeenModified = true;
        reportRefused(check);
        return false;
    }
    reloadRows();
    checkControls();
    return true;
}

void winQuestionlistEditor_NewAlphaNumeric::cmdSave_Action()
{
    if (!model.bHasBeenModified) {
        DialogUtils::MsgBox(QStringLiteral("Nothing has been modified."), this);
        return;
    }
    savePush();
}

void winQuestionlistEditor_NewAlphaNumeric::cmdCancel_Action()
{
    checkControls();
    model.blnNewMode = false;
    if (!model.rows.empty()) {
        model.selected = 0;
        lstQuestion->setListIndex(0);
        clearControls();
        if (const std::optional<EditorQuestion> q = QuestionListEditorModel::showData(model.rows[0].tag))
            showQuestion(*q);
    }
}

bool winQuestionlistEditor_NewAlphaNumeric::lstQuestion_CellClick(int row)
{
    if (row < 0 || row >= int(model.rows.size()))
        return true;
    if (model.bHasBeenModified) {
        const int answer = DialogUtils::ShowMessageResult(
            QString(), QStringLiteral("Unsaved Changes"), this,
            QStringLiteral("Do you want to save the changes you made to this question?\r\rYour changes will be lost if you "
                           "don't save them"),
            QStringLiteral("Cancel"), QStringLiteral("Save"), 0, QStringLiteral("Don't Save"), QString());
        if (answer == 0 || (answer == 1 && !savePush()))
            return true; // the click goes nowhere: the shown question stays
    }
    model.selected = row;
    model.blnNewMode = false;
    lstQuestion->setListIndex(row);
    clearControls();
    if (const std::optional<EditorQuestion> q = QuestionListEditorModel::showData(model.rows[std::size_t(row)].tag))
        showQuestion(*q);
    model.bHasBeenModified = false;
    checkControls();
    return true;
}

void winQuestionlistEditor_NewAlphaNumeric::cmdMoveUp_Action()
{
    model.selected = lstQuestion->listIndex();
    if (model.moveUp())
        reloadRows();
}

void winQuestionlistEditor_NewAlphaNumeric::cmdMoveDown_Action()
{
    model.selected = lstQuestion->listIndex();
    if (model.moveDown())
        reloadRows();
}

void winQuestionlistEditor_NewAlphaNumeric::cmdDelete_Action()
{
    model.selected = lstQuestion->listIndex();
    if (model.selected < 0)
        return;
    if (DialogUtils::RunAlertSheet(QStringLiteral("Confirm Delete"), QStringLiteral("Are you sure you want to delete this question?"),
                                   QStringLiteral("Yes"), QStringLiteral("No"), this)
        == 1) {
        model.removeSelected();
        model.bHasBeenModified = false;
        clearControls();
    }
    reloadRows();
    checkControls();
}

void winQuestionlistEditor_NewAlphaNumeric::btnAdd_Action()
{
    if (fw::trim(txtAnswerToAdd->text()).isEmpty() || fw::trim(txtPointsToAdd->text()).isEmpty()) {
        DialogUtils::MsgBox(QStringLiteral("Please enter a value for answer and points."), this);
        return;
    }
    if (!fw::isNumeric(txtPointsToAdd->text())) {
        DialogUtils::MsgBox(QStringLiteral("Please make points numeric."), this);
        return;
    }
    model.bHasBeenModified = true;
    lstCorrectAnswers->addRow({txtAnswerToAdd->text(), txtPointsToAdd->text()});
    txtAnswerToAdd->setText(QString());
    txtPointsToAdd->setText(QString());
    txtAnswerToAdd->setFocus();
}

void winQuestionlistEditor_NewAlphaNumeric::btnDelete_Action()
{
    const int row = lstCorrectAnswers->listIndex();
    if (row < 0)
        return;
    if (DialogUtils::RunAlertSheet(QStringLiteral("Confirm Delete"), QStringLiteral("Are you sure you want to delete this answer?"),
                                   QStringLiteral("Yes"), QStringLiteral("No"), this)
        == 1)
        lstCorrectAnswers->removeRow(row);
}

void winQuestionlistEditor_NewAlphaNumeric::cmdClose_Action()
{
    QuestionListEditorModel::CloseServices s;
    s.unsavedPrompt = [this] {
        return DialogUtils::ShowMessageResult(
            QString(), QStringLiteral("Unsaved Changes"), this,
            QStringLiteral("Do you want to save the changes you made to this question?\r\rYour changes will be lost if you "
                           "don't save them"),
            QStringLiteral("Cancel"), QStringLiteral("Save"), 0, QStringLiteral("Don't Save"), QString());
    };
    s.refused = [this](const QuestionListEditorModel::Check &check) { reportRefused(check); };
    s.saveDialog = [this]() -> std::optional<QString> {
        SaveFileDialog dialog;
        dialog.title = QStringLiteral("Save Question List File:");
        dialog.promptText = QStringLiteral("You may choose to change the location\\name of the file if required");
        dialog.suggestedFileName = QStringLiteral("QuestionList.csv");
        dialog.initialFolder = fw::FolderItem(m_services.courseFolder ? m_services.courseFolder() : QString());
        dialog.filter = {{QStringLiteral("Comma Seperated Values"), QStringLiteral("csv")}};
        const fw::FolderItem picked = dialog.showModalWithin(this);
        if (picked.isNull())
            return std::nullopt;
        return picked.path();
    };
    s.confirmReplace = [this](const QString &path) {
        return DialogUtils::ShowMessageResult(QString(), kTitle, this,
                                              QStringLiteral("\"") + QFileInfo(path).fileName()
                                                  + QStringLiteral("\" already exists. Do you want to replace it?"),
                                              QStringLiteral("Cancel"), QStringLiteral("Replace"), 0, QString(), QString())
               == 1;
    };
    s.writeFailed = [this](const QString &message) {
        DialogUtils::ShowMessage(QStringLiteral("The question list could not be saved."), kTitle, this, message);
    };
    s.figureMaxPoints = m_services.figureMaxPoints;
    EditorQuestion shown = formQuestion();
    QString chosen = m_services.chosenFile ? m_services.chosenFile() : QString();
    const QuestionListEditorModel::CloseOutcome outcome =
        model.close(shown, chosen, m_services.courseFolder ? m_services.courseFolder() : QString(), s);
    // A refused question shows its cleaned texts; a stored one its row.
    if (outcome == QuestionListEditorModel::CloseOutcome::StayOpen) {
        txtQuestionTitle->setText(shown.title);
        reloadRows();
        return;
    }
    if (!chosen.isEmpty() && m_services.setChosenFile)
        m_services.setChosenFile(chosen);
    close();
}
