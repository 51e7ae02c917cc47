/*
 * Connects the poll control, the session context and the self-paced run to the program's windows,
 * settings, log and web service by filling tables of callbacks. composePollServices() returns a
 * new table, while the bind functions write single entries into the table the control already has,
 * so they must come after that table is assigned or their entries are lost. Most callbacks look up
 * the command bar when they run, because it may be closed or replaced. Objects passed by reference
 * are captured, not copied, and must outlive the callbacks.
 */
#include "instructor/program/PollServicesWiring.h"

#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "framework/ui/FileDialog.h"
#include "instructor/app/App.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/commandbar/winBaseFrequency.h"
#include "instructor/polling/PollControlLink.h"
#include "instructor/questions/Questions.h"
#include "instructor/questions/modDemographic.h"
#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/session/SessionContext.h"
#include "framework/ui/MessageDialog.h"

#include <QPointer>

#include <cstdio>

#include <memory>
#include "instructor/questions/qlQuestionList.h"
#include "instructor/selfpaced/SelfPacedTest.h"
#include "instructor/selfpaced/winSelfPacedStatistics.h"
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/start/winWelcome.h"
#include "instructor/ui/SelfPacedSheets.h"
#include "framework/rt/Events.h"
#include "instructor/device/DaviderExtensions.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/SelfPacedSheets.h"
#include "instructor/ui/modGraphics.h"
#include "instructor/web/modGeneralFunctions.h"

void reportOnStderrAndLog(const QString &text)
{
    // Logged first, so the text is kept even if nobody reads the error stream. The flush brings
    // the line out at once, even if the program ends right after.
    LogFileUtils::LogError(text);
    std::fprintf(stderr, "Vottle: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void showSessionWarnings(session::SessionContext &context)
{
    // Over the command bar while it is shown (a class end may have hidden it already).
    context.showWarning = [](const QString &message, const QString &explanation) {
        // Looked up for each warning. A hidden bar is treated like a missing one, so the box is
        // not attached to a window that cannot be seen.
        frmCommand *bar = frmCommand::existing();
        DialogUtils::ShowMessageResultSingleButton(message, QStringLiteral("Vottle"), bar && bar->visible() ? bar : nullptr,
                                                   explanation, QStringLiteral("OK"), 1, QString());
    };
}

// For runs without a user: messages go to the error stream and the log instead of a box that would
// wait for an answer. Calling showSessionWarnings() on the same context afterwards would bring the
// warning box back.
void endWithNoOneToAnswer(PollControl *control, session::SessionContext &context)
{
    context.showMessage = [](const QString &text) {
        // The copy is needed because replace() changes the string in place. "Title", a blank line
        // and "Text" become "Title: Text" on one line.
        reportOnStderrAndLog(QString(text).replace(QStringLiteral("\n\n"), QStringLiteral(": ")));
    };
    // Warnings go the same way.
    context.showWarning = nullptr;
    // The control is optional; without one only the context is redirected.
    if (control) {
        control->unattended = true;
        control->services.report = reportOnStderrAndLog;
    }
}

PollControl::Services composePollServices(const PollServicesParts &parts)
{
    // The callbacks below refer to the App itself, so parts may go away after this call but the
    // App may not.
    App &app = parts.app;
    PollControl::Services pollServices;
    // Bound before the rest, so an entry assigned again further down replaces the link's. Without
    // a link those entries stay as the table starts out.
    if (parts.link)
        bindBaseLink(pollServices, *parts.link);
    pollServices.captureScreen = parts.captureScreen;
    pollServices.showMessage = [](const QString &text) {
        DialogUtils::ShowMessage(text, QStringLiteral("Vottle"), frmCommand::existing(), QString());
    };
    pollServices.showExplainedMessage = [](const QString &title, const QString &text, const QString &explanation) {
        DialogUtils::ShowMessage(text, title, frmCommand::existing(), explanation);
    };
    pollServices.notice = [](const QString &text) {
        // The log gets the text even when there is no bar to show it.
        LogFileUtils::LogError(text);
        if (frmCommand *bar = frmCommand::existing())
            bar->showNotice(text);
    };
    // The class end that cannot save asks over whatever is in front (the bar may be hidden
    // already): Retry is the default; ending without the polls is the other, explicit choice.
    pollServices.askUnsavedEnd = [](const QString &message, const QString &explanation) {
        fw::ui::MessageDialog d;
        d.title = QStringLiteral("Vottle");
        d.message = message;
        d.explanation = explanation;
        d.icon = fw::ui::MessageDialog::Icon::Caution;
        d.actionButton.caption = QStringLiteral("Retry");
        d.actionButton.isDefault = true;
        d.alternateButton = {QStringLiteral("End Anyway"), true, false, false};
        const fw::ui::MessageDialogButton *chosen = d.showModal();
        // The dialog returns the address of the pressed button, so the choice is found by
        // comparing addresses, not captions. Anything else counts as no answer, which keeps it
        // apart from an explicit decision to end.
        if (chosen == &d.actionButton)
            return PollControl::UnsavedEnd::Retry;
        if (chosen == &d.alternateButton)
            return PollControl::UnsavedEnd::EndAnyway;
        return PollControl::UnsavedEnd::NoAnswer;
    };
    pollServices.report = reportOnStderrAndLog;
    pollServices.confirmEndSelfPaced = [](const QString &title, const QString &message) {
        // The sheet answers with a number, and only 0 means that the test is to be ended.
        return DialogUtils::RunAlertSheetSelfPacedWarningStop(title, message, QStringLiteral("OK"), nullptr, false) == 0;
    };
    pollServices.chartWindowOpen = [] { return App::instance().winChartsisOpen; };
    // Only the starting state: bindSelfPacedProgressWindow() replaces this entry with a check of
    // the window itself.
    pollServices.showingStatistics = [] { return App::instance().ShowingStatistics; };
    pollServices.selfPacedWarning = [](const QString &title, const QString &message) {
        DialogUtils::RunAlertSheetSelfPacedWarning(title, message, QStringLiteral("OK"), nullptr, false);
    };
    pollServices.popupMenu = [](const std::vector<PollMenuItem> &items) { return frmCommand::popupMenu(items); };
    pollServices.setSettingInMemory = [](const QString &key, const QString &value) {
        Preferences::PrefsSetPassingValue(key, fw::Variant(value));
    };
    // Like the in-memory setting above, this does not go through the saving call; it differs in
    // that the value is marked to last until the course closes.
    pollServices.setSettingForTheRun = [](const QString &key, const QString &value) {
        Preferences::PrefsSetPassingValue(key, fw::Variant(value), Preferences::PassingUntil::CourseCloses);
    };
    pollServices.endPollSettings = [] { Preferences::PrefsEndPassingValues(); };
    pollServices.saveSetting = [](const QString &key, const QString &value) {
        // A setting not saved is told by the settings store itself (its failure box).
        Preferences::PrefsSaveSingleValue(key, fw::Variant(value));
    };
    pollServices.logAction = [](const QString &text) { LogFileUtils::LogAction(text); };
    pollServices.webStartPoll = [](int number) { return modGeneralFunctions::service().startPoll(number); };
    pollServices.webEndPoll = [](int number) { return modGeneralFunctions::service().endPoll(number); };
    pollServices.webErrorsLogged = [] { return modGeneralFunctions::service().strErrorLogged(); };
    pollServices.webEndSession = [] { modGeneralFunctions::service().endSession(); };
    pollServices.hostPoll = [] { return modGeneralFunctions::service().hostPoll(); };
    pollServices.serverMilliseconds = [] { return modGeneralFunctions::service().serverMilliseconds(); };
    pollServices.quitProgram = parts.quitProgram;
    // The base-frequency notice: modal, closing itself when the course says; its check box
    // answers whether to warn again. The remote's start key closes it.
    pollServices.frequencyWarning = [](const QString &pair, int closeAfter) {
        return winBaseFrequency::run(pair, closeAfter);
    };
    pollServices.closeFrequencyWarning = [] { winBaseFrequency::closeOpen(); };
    // The question list chosen from the function menu: the open-file dialog within the bar,
    // starting in the course folder; a cancel forgets the list chosen before.
    pollServices.chooseQuestionList = [&app]() -> std::optional<QString> {
        fw::ui::OpenFileDialog dialog;
        dialog.initialFolder = app.RootFolder;
        dialog.promptText = QStringLiteral("You may choose to change the location\\name of the file if required");
        dialog.suggestedFileName = QStringLiteral("QuestionList.csv");
        dialog.title = QStringLiteral("Open Question List File:");
        dialog.filter = {{QStringLiteral("Comma Seperated Values"), QStringLiteral("csv")}};
        // The result is stored before it is tested, so a cancel overwrites the earlier choice with
        // a null item.
        app.fiChosenQuestionList = dialog.showModalWithin(frmCommand::existing());
        if (app.fiChosenQuestionList.isNull())
            return std::nullopt;
        return app.fiChosenQuestionList.path();
    };
    pollServices.isQuestionListFile = [](const QString &path) {
        return modGraphics::isQuestionListFile(fw::FolderItem(path));
    };
    pollServices.figureMaxPoints = [&app](const QString &path) { app.FigureMaxPoints(fw::FolderItem(path)); };
    pollServices.demographicsSheet = [](const QString &text) {
        DialogUtils::MsgBoxDemographics(text, frmCommand::existing());
    };
    // The course's simple question list gives each coming poll its title: the row at the
    // session's number of polls, in the course open now.
    pollServices.nextQuestion = [&app](int position) -> std::optional<QString> {
        // Set again for each question, because the course may have changed since the last one.
        Questions::setCourseFolder(app.RootFolder);
        const std::optional<fw::Dictionary> row = Questions::nextQuestion(position);
        if (!row)
            return std::nullopt;
        // The three results differ: nothing if the list has no row at this position, empty text if
        // the row has no "Question" column, and otherwise the title.
        if (!row->hasKey(QStringLiteral("Question")))
            return QString();
        return row->value(QStringLiteral("Question")).toText();
    };
    return pollServices;
}

void bindQuestionListReader(App &app)
{
    app.services.loadQuestionList = [](const fw::FolderItem &file) {
        // The list lives only for this call, so what the App needs is copied out: the type, the
        // points for A to E in that order, and the points of the further correct answers.
        qlQuestionList list;
        list.Load(file);
        std::vector<QuestionPointsInfo> questions;
        questions.reserve(list.Questions.size());
        for (const qlQuestion &q : list.Questions)
            questions.push_back({q.QuestionType,
                                 {q.PointsA, q.PointsB, q.PointsC, q.PointsD, q.PointsE},
                                 std::vector<double>(q.CorrectAnswersV2Points.begin(), q.CorrectAnswersV2Points.end())});
        return questions;
    };
}

void releaseSurveyQuestion(PollControl &control)
{
    // An index of -1 means that no survey question is pending. While the survey goes on by itself
    // or in its "all but not auto" form the index is kept, because the next step still needs it.
    if (!control.demographics.autoPoll && !control.demographics.allButNotAuto)
        control.demographics.questionIndex = -1;
}

// Ties the survey to the poll control in both directions: the survey reads poll answers through
// the control, and the control asks the survey for questions, saving and its viewer. All three
// objects are captured by address.
void bindDemographicSurvey(PollControl &control, modDemographic &demographics, Voting &voting)
{
    PollControl *pc = &control;
    modDemographic *demo = &demographics;
    // The control works on its own copies of the titles and the timer, so they have to be renewed
    // each time the list changes.
    demographics.services.listChanged = [pc, demo] {
        pc->demographicTitles = demo->titles();
        pc->demographics.timer = demo->strTimer;
    };
    demographics.services.answersOf = [&voting, pc](std::uintptr_t id) -> std::optional<modDemographic::PollAnswers> {
        // The poll asked the question: in the session, or kept aside while the session is saved.
        const auto answersOf = [](const instructor::PollData &poll) {
            modDemographic::PollAnswers answers;
            answers.anonymous = poll.AnonymousPolling;
            for (const session::VoteRecord &record : poll.Participants)
                answers.votes.emplace_back(record.remoteID, record.vote);
            return answers;
        };
        // The id is a poll's address kept as a number. It is only compared with polls that are
        // present, never turned back into a pointer, so the id of a poll that is gone simply finds
        // nothing. An ordinary poll is refused even if its address matches.
        const auto matches = [id](const instructor::PollData *poll) {
            return poll && reinterpret_cast<std::uintptr_t>(poll) == id && poll->isDemographic;
        };
        // Asks with false, so that looking for answers does not make an empty session.
        if (instructor::Lecture *session = voting.CurrentSession(false))
            for (const auto &poll : session->polls)
                if (matches(poll.get()))
                    return answersOf(*poll);
        for (const instructor::PollData *poll : pc->tempPolls)
            if (matches(poll))
                return answersOf(*poll);
        return std::nullopt;
    };
    control.services.getQuestionList = [demo] { demo->getQuestionList(); };
    control.services.demographicAsked = [demo](int question, int pollIndex) { demo->questionAsked(question, pollIndex); };
    control.services.saveDemographicResults = [pc, demo](int question, int) {
        // After any other outcome the question index stays, so the results still belong to a
        // pending question.
        if (demo->SaveResults(question) == modDemographic::SaveOutcome::Saved)
            releaseSurveyQuestion(*pc);
    };
    // The survey's viewer: a new one for each question, kept while it is open.
    auto viewer = std::make_shared<QPointer<frmQuestionViewer>>();
    // The three viewer callbacks share one pointer slot, which lives as long as any of them does.
    // The slot turns null when the window is destroyed, which is why the other two test it before
    // use.
    control.services.showDemographicQuestion = [pc, demo, viewer](int index) {
        const clsDemographic *question = demo->question(index);
        // An index without a question opens nothing and tells the caller so.
        if (!question)
            return false;
        frmQuestionViewer::Services services;
        services.setting = [](const QString &key, const QString &fallback) {
            return Preferences::PrefsValue(key, fw::Variant(fallback)).toText();
        };
        services.autoPoll = [pc] { return pc->demographics.autoPoll; };
        services.endDemographics = [pc] { pc->endDemographicSurvey(); };
        services.closed = [pc] { pc->demographics.viewerShown = false; };
        frmQuestionViewer *window = fw::ui::Window::createReleased<frmQuestionViewer>(services);
        window->taDisplay->setText(modDemographic::questionText(*question));
        window->setTitle(QStringLiteral("Question Viewer"));
        // The counter is shown only while the survey runs by itself, and its text is set only
        // then.
        window->lblIndex->setVisible(pc->demographics.autoPoll);
        if (pc->demographics.autoPoll)
            window->lblIndex->setText(demo->counterText(index));
        window->show();
        *viewer = window;
        return true;
    };
    control.services.closeDemographicViewer = [viewer] {
        if (*viewer)
            (*viewer)->close();
    };
    control.services.setDemographicViewerCaption = [viewer](const QString &caption) {
        if (*viewer)
            (*viewer)->btnClose->setCaption(caption);
    };
}

void bindSelfPacedRun(App &app, DaviderExtensions *link, Voting &voting, PollControl &control)
{
    // A loaded session's answer-key copies are read as the test reads its key; a refused copy
    // leaves the test without one.
    voting.context().loadAnswerKeyCopy = [&voting](const fw::FolderItem &copy) {
        // The context is looked up when a copy is loaded, not when this is bound. Without a
        // self-paced test object there is nothing to read the key into, so the copy is ignored.
        auto &ctx = voting.context();
        if (ctx.SelfPacedObject)
            (void)instructor::loadTestAnswerKey(*ctx.SelfPacedObject, copy, ctx.answerkey, nullptr);
    };
    instructor::SelfPacedRunServices s;
    s.setVoteType = [&app](const QString &type) { app.state().VoteType = type; };
    s.runBaseless = [&app] { return app.state().RunBaseless; };
    s.enableQuiz = [&app, link](int questions, int) {
        // The link draws its own random number and reads the count from the program's state.
        app.state().selfPacedQuestions = questions;
        // With no base link the count is still stored, and only the device call is left out.
        if (link)
            (void)link->EnableAlphaNumericQuiz(link->DaviderBase(true));
    };
    s.setSelfPacedRunning = [&app](bool running) { app.state().blnSelfPacedRunning = running; };
    s.currentSession = [&voting] { return voting.CurrentSession(true); };
    s.answerKeyCount = [&voting] { return int(voting.context().answerkey.size()); };
    s.startPolling = [&control] { control.HandleStartPolling_Push(); };
    // Installed once for the whole program; the callbacks keep using app, link, voting and control
    // after this function has returned.
    instructor::installSelfPacedRun(std::move(s));
}

void bindSelfPacedProgressWindow(App &app, Voting &voting, PollControl &control, CourseRegistrations &registrations)
{
    // One pointer for the whole program. The lambdas below use it without capturing it, because it
    // is static, and it turns null when the window is destroyed.
    static QPointer<winSelfPacedStatistics> window;
    auto open = [&app, &voting, &registrations]() -> winSelfPacedStatistics & {
        // A window that is still open is reused and only shown again. One that was closed counts
        // as gone even if the object still exists, and gets a successor with newly set services.
        if (!window || window->isClosed()) {
            winSelfPacedStatistics::Services s;
            s.currentSession = [&voting] { return voting.CurrentSession(true); };
            s.test = [&voting]() -> const session::SelfPaced * { return voting.context().SelfPacedObject.get(); };
            s.lookups.studentForRemote = [&registrations](const QString &r) { return registrations.studentForRemote(r); };
            s.lookups.studentName = [&registrations](const QString &id) { return registrations.roster().studentName(id); };
            s.setBarShowingStatistics = [](bool on) {
                if (frmCommand *bar = frmCommand::existing())
                    bar->ShowingStatistics = on;
            };
            s.setAppShowingStatistics = [&app](bool on) { app.ShowingStatistics = on; };
            s.showWelcome = [] { winWelcome::instance().show(); };
            window = fw::ui::Window::createReleased<winSelfPacedStatistics>(std::move(s));
        }
        window->show();
        return *window;
    };
    auto isOpen = [] { return window && !window->isClosed(); };
    control.services.showingStatistics = isOpen;
    // Hiding never makes a window: open() would create one just to close it, so the state is
    // checked first.
    control.services.selfPacedStatistics = [open, isOpen](bool show) {
        if (show)
            open();
        else if (isOpen())
            window->close();
    };
    SelfPacedProgressWindow hooks;
    // open() returns the window whether it is new or reused, so the figures are always filled into
    // the one on screen.
    hooks.showAndFill = [open] { open().ProcessDataandDisplay(); };
    hooks.close = [isOpen] {
        if (isOpen())
            window->close();
    };
    // The wait lets the program handle its events meanwhile, so windows keep painting during the
    // pause.
    hooks.pause = [](int ms) { fw::doEvents(ms); };
    setSelfPacedProgressWindow(std::move(hooks));
    winWelcome::services().selfPacedStatisticsToFront = [isOpen] {
        if (isOpen())
            window->show();
    };
    // The bar closing while the window is open freezes it with its figures.
    frmCommand::closingWithStatisticsHook() = [&app, isOpen] {
        // With no statistics window there is nothing to keep, and the bar closes without touching
        // the App's flag.
        if (!isOpen())
            return;
        window->KillCalculating = true;
        // The bar is going away, so the window itself has to lead back to the welcome window when
        // it is closed.
        window->ShowWelcomeOnClose = true;
        app.ShowingStatistics = true;
    };
}
