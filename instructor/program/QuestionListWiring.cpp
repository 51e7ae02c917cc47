/*
 * Fills the callbacks through which the question panel, the question list editor and poll control
 * reach one another. A loaded list is copied question by question into poll control's panel;
 * choosing a question selects it there by index, and applying it sets poll control's answer and
 * question texts and opens a viewer. The panel's state is kept twice, in App's flags and in poll
 * control's fields, and opening, loading and closing change both together. The callbacks hold
 * plain pointers to App, PollControl and Voting, so those three must outlive the windows and
 * services bound here.
 */
#include "instructor/program/QuestionListWiring.h"

#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "framework/core/Text.h"
#include "framework/ui/FileDialog.h"
#include "instructor/app/App.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/questions/QuestionPanelRules.h"
#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/questionwindows/winQuestionInformation.h"
#include "instructor/questionwindows/winQuestionlistEditor_NewAlphaNumeric.h"
#include "instructor/start/winWelcome.h"
#include "instructor/session/Lecture.h"

#include <QPointer>

namespace {

// A weak reference: QPointer turns null when the window object is deleted. It does not own the
// panel and may still point at a closed one, so ask openQuestionListPanel instead of reading it
// directly.
QPointer<winQuestionInformation> s_panel;

PollControl::ListQuestion listQuestion(const qlQuestion &q)
{
    PollControl::ListQuestion l;
    l.title = q.QuestionTitle;
    l.type = q.QuestionType;
    l.showCorrectAnswer = q.ShowCorrectAnswer;
    l.answer = q.Answer;
    l.points = {q.PointsA, q.PointsB, q.PointsC, q.PointsD, q.PointsE};
    l.correctAnswers = q.CorrectAnswersV2;
    // The iterator form of assign replaces the contents and converts element by element, so the
    // two containers need not share a type.
    l.correctPoints.assign(q.CorrectAnswersV2Points.begin(), q.CorrectAnswersV2Points.end());
    l.displayOptions = q.DisplayOptions;
    l.anonymous = q.Anonymous;
    l.pollingTimer = q.PollingTimer;
    l.timer = q.Timer;
    return l;
}

} // namespace

winQuestionInformation *openQuestionListPanel()
{
    // A closed panel may wait for its deletion: it is no longer the panel.
    return s_panel && !s_panel->isClosed() ? s_panel.data() : nullptr;
}

void bindQuestionListPanel(PollControl &control, App &app, Voting &voting)
{
    PollControl *pc = &control;
    App *a = &app;
    Voting *v = &voting;
    // Builds a fresh set of callbacks for each panel created; no window is made until
    // showQuestionListPanel calls it.
    const auto makePanel = [pc, a, v] {
        winQuestionInformation::Services s;
        s.chosenFile = [a] { return a->fiChosenQuestionList; };
        s.chooseFile = [a, pc] {
            fw::ui::OpenFileDialog dialog;
            dialog.initialFolder = a->RootFolder;
            dialog.promptText = QStringLiteral("You may choose to change the location\\name of the file if required");
            dialog.suggestedFileName = QStringLiteral("QuestionList.csv");
            dialog.title = QStringLiteral("Open Question List File:");
            dialog.filter = {{QStringLiteral("Comma Seperated Values"), QStringLiteral("csv")}};
            a->fiChosenQuestionList = dialog.showModalWithin(frmCommand::existing());
            // The dialog's result replaces the earlier choice even when it is null; poll control
            // then gets an empty string, so the two copies of the choice stay in step.
            pc->chosenQuestionList = a->fiChosenQuestionList.isNull() ? QString() : a->fiChosenQuestionList.path();
            return a->fiChosenQuestionList;
        };
        s.message = [](const QString &text) { DialogUtils::MsgBox(text); };
        s.pollCount = [v] {
            instructor::Lecture *session = v->CurrentSession(true);
            return session ? session->pollCount() : 0;
        };
        s.pollIndex = [v] {
            instructor::Lecture *session = v->CurrentSession(true);
            return session ? session->pollIndex : 0;
        };
        // With no bar the answer is an empty rectangle, which the panel must be ready for.
        s.commandBarFrame = [] {
            frmCommand *bar = frmCommand::existing();
            return bar ? QRect(bar->left(), bar->top(), bar->width(), bar->height()) : QRect();
        };
        s.setBarToFront = [pc](bool front) {
            pc->blnBringToFront() = front;
            if (frmCommand *bar = frmCommand::existing())
                bar->blnBringToFront = front;
        };
        s.opened = [a, pc] {
            a->winQuestionInformationIsOpen = true;
            pc->questionListPanelOpen = true;
        };
        // Undoes what opened and loaded set. Anonymous polling is switched off only when the panel
        // passes true; otherwise it stays as it was. The bar is refreshed last, once the fields
        // are reset.
        s.closed = [a, pc](bool anonymousChosen) {
            a->winQuestionInformationIsOpen = false;
            pc->questionListPanelOpen = false;
            if (anonymousChosen)
                pc->blnAnonymousPolling = false;
            a->blnShowingQuestionInformation = false;
            a->blnIsQuestionListLoaded = false;
            pc->panel = {};
            pc->questionListLoaded = false;
            pc->questionListTitles.clear();
            if (frmCommand *bar = frmCommand::existing())
                bar->makeGraphicChanges();
        };
        // Both lists are cleared first, so a second load replaces the first instead of adding to
        // it. Questions and titles grow in the same loop, which keeps one index valid for both:
        // three questions give indexes 0 to 2 in each.
        s.loaded = [a, pc](const qlQuestionList &list) {
            pc->panel.questions.clear();
            pc->questionListTitles.clear();
            for (const qlQuestion &q : list.Questions) {
                pc->panel.questions.push_back(listQuestion(q));
                pc->questionListTitles << q.QuestionTitle;
            }
            // Nothing is selected until chosen passes an index; -1 lies outside the range of any
            // list.
            pc->panel.selected = -1;
            pc->panel.shown = true;
            pc->questionListLoaded = true;
            a->blnIsQuestionListLoaded = true;
            a->blnShowingQuestionInformation = true;
        };
        s.chosen = [pc](int index) {
            pc->selectPanelQuestion(index);
            // The preference is compared after trimming and upper-casing, so " true " counts as
            // TRUE.
            const bool always = fw::upper(fw::trim(Preferences::PrefsValue(QStringLiteral("ShowCurrentAnswer"),
                                                                           fw::Variant(QStringLiteral("FALSE")))
                                                       .toText()))
                                == QLatin1String("TRUE");
            if (frmCommand *bar = frmCommand::existing()) {
                // The bounds are checked before the element is read: with three questions, -1 and
                // 3 both give false, and the preference alone then decides.
                const bool own = index >= 0 && index < int(pc->panel.questions.size())
                                 && pc->panel.questions[std::size_t(index)].showCorrectAnswer;
                bar->bShowCurrentAnswer = own || always;
            }
        };
        s.answerChanged = [pc](const QString &answer) { pc->panel.answerField = answer; };
        s.questionType = [pc, v](const QString &type) {
            // A type without a matching poll leaves the vote type and the focused button
            // untouched.
            const std::optional<QuestionPanelRules::PollType> poll = QuestionPanelRules::pollTypeOf(type);
            if (!poll)
                return;
            v->context().VoteType = poll->voteType;
            pc->focusedbutton = poll->focusedButton;
            // The bar keeps its own copy of the focused button, which must be set before it is
            // redrawn.
            if (frmCommand *bar = frmCommand::existing()) {
                bar->focusedbutton = poll->focusedButton;
                bar->makeGraphicChanges();
            }
        };
        s.apply = [pc](const QString &answer, const QString &question, bool showAnswer, const QString &display) {
            pc->txtAnswer = answer;
            pc->txtQuestion = question;
            frmCommand *bar = frmCommand::existing();
            if (bar)
                bar->bShowCurrentAnswer = showAnswer;
            frmQuestionViewer::Services services;
            services.setting = [](const QString &key, const QString &fallback) {
                return Preferences::PrefsValue(key, fw::Variant(fallback)).toText();
            };
            // A viewer's own Close forgets the bar's reference, whichever viewer it holds.
            services.closed = [] {
                // The bar is looked up when the viewer closes, since the one present at opening
                // may be gone by then.
                if (frmCommand *b = frmCommand::existing())
                    b->QuestionViewer = nullptr;
            };
            frmQuestionViewer *viewer = fw::ui::Window::createReleased<frmQuestionViewer>(services);
            if (bar)
                bar->bQuestionViewerOpen = true;
            viewer->taDisplay->setText(display);
            viewer->show();
            if (bar)
                bar->QuestionViewer = viewer;
        };
        s.setting = [](const QString &key, const QString &fallback) {
            return Preferences::PrefsValue(key, fw::Variant(fallback)).toText();
        };
        return s;
    };
    control.services.showQuestionListPanel = [makePanel] {
        if (!openQuestionListPanel())
            s_panel = fw::ui::Window::createReleased<winQuestionInformation>(makePanel());
        // Covers both the panel just created and one that was already open, so a repeated call
        // shows the same window.
        if (winQuestionInformation *panel = openQuestionListPanel())
            panel->show();
    };
    control.services.closeQuestionListPanel = [] {
        if (winQuestionInformation *panel = openQuestionListPanel())
            panel->close();
    };
    control.services.selectPanelQuestion = [](int index) {
        winQuestionInformation *panel = openQuestionListPanel();
        // Setting only a different index keeps a choice made in the list itself from being set on
        // it again.
        if (panel && panel->cmbQuestion->listIndex() != index)
            panel->cmbQuestion->setListIndex(index);
    };
    control.services.closeQuestionViewer = [] {
        frmCommand *bar = frmCommand::existing();
        if (!bar || !bar->bQuestionViewerOpen)
            return;
        // The flag can still be true after the viewer's own Close, which clears only the pointer,
        // so the pointer is tested as well.
        if (fw::ui::Window *viewer = bar->QuestionViewer)
            viewer->close();
        bar->QuestionViewer = nullptr;
        bar->bQuestionViewerOpen = false;
    };
}

void bindQuestionListEditor(WelcomeServices &welcome, App &app)
{
    App *a = &app;
    welcome.questionListEditor = [a] {
        winQuestionlistEditor_NewAlphaNumeric::Services s;
        s.chosenFile = [a] { return a->fiChosenQuestionList.isNull() ? QString() : a->fiChosenQuestionList.path(); };
        // An empty path becomes a default FolderItem, the counterpart of chosenFile giving an
        // empty string for a null one.
        s.setChosenFile = [a](const QString &path) {
            a->fiChosenQuestionList = path.isEmpty() ? fw::FolderItem() : fw::FolderItem(path);
        };
        s.courseFolder = [a] { return a->RootFolder.path(); };
        s.figureMaxPoints = [a](const QString &path) { a->FigureMaxPoints(fw::FolderItem(path)); };
        // The editor is owned here and destroyed when this callback returns, after showModal has
        // ended; the panel and the viewer, by contrast, outlive the call that creates them.
        std::unique_ptr<winQuestionlistEditor_NewAlphaNumeric> editor =
            fw::ui::Window::create<winQuestionlistEditor_NewAlphaNumeric>(std::move(s));
        editor->showModal();
    };
}
