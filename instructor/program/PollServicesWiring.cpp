#include "instructor/program/PollServicesWiring.h"

#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "framework/ui/FileDialog.h"
#include "instructor/app/App.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/polling/PollControlLink.h"
#include "instructor/questions/Questions.h"
#include "instructor/questions/qlQuestionList.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/SelfPacedSheets.h"
#include "instructor/ui/modGraphics.h"
#include "instructor/web/modGeneralFunctions.h"

PollControl::Services composePollServices(const PollServicesParts &parts)
{
    App &app = parts.app;
    PollControl::Services pollServices;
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
        LogFileUtils::LogError(text);
        if (frmCommand *bar = frmCommand::existing())
            bar->showNotice(text);
    };
    pollServices.confirmEndSelfPaced = [](const QString &title, const QString &message) {
        return DialogUtils::RunAlertSheetSelfPacedWarningStop(title, message, QStringLiteral("OK"), nullptr, false) == 0;
    };
    pollServices.chartWindowOpen = [] { return App::instance().winChartsisOpen; };
    pollServices.showingStatistics = [] { return App::instance().ShowingStatistics; };
    pollServices.selfPacedWarning = [](const QString &title, const QString &message) {
        DialogUtils::RunAlertSheetSelfPacedWarning(title, message, QStringLiteral("OK"), nullptr, false);
    };
    pollServices.popupMenu = [](const std::vector<PollMenuItem> &items) { return frmCommand::popupMenu(items); };
    pollServices.setSettingInMemory = [](const QString &key, const QString &value) {
        Preferences::PrefsSetValue(key, fw::Variant(value));
    };
    pollServices.saveSetting = [](const QString &key, const QString &value) {
        Preferences::PrefsSaveSingleValue(key, fw::Variant(value));
    };
    pollServices.logAction = [](const QString &text) { LogFileUtils::LogAction(text); };
    pollServices.webStartPoll = [](int number) { return modGeneralFunctions::service().startPoll(number); };
    pollServices.webEndPoll = [](int number) { return modGeneralFunctions::service().endPoll(number); };
    pollServices.webEndSession = [] { modGeneralFunctions::service().endSession(); };
    pollServices.hostPoll = [] { return modGeneralFunctions::service().hostPoll(); };
    pollServices.serverMilliseconds = [] { return modGeneralFunctions::service().serverMilliseconds(); };
    pollServices.quitProgram = parts.quitProgram;
    // The base-frequency warning as an alert until its own window exists: the second button
    // stands for clearing its check box.
    pollServices.frequencyWarning = [](const QString &pair, int) {
        return DialogUtils::RunAlertPanel(QStringLiteral("Vottle"), QStringLiteral("Base frequency set to ") + pair,
                                          QStringLiteral("OK"), QStringLiteral("Don't Warn Again"))
               != 2;
    };
    // The question list chosen from the function menu: the open-file dialog within the bar,
    // starting in the course folder; a cancel forgets the list chosen before.
    pollServices.chooseQuestionList = [&app]() -> std::optional<QString> {
        fw::ui::OpenFileDialog dialog;
        dialog.initialFolder = app.RootFolder;
        dialog.promptText = QStringLiteral("You may choose to change the location\\name of the file if required");
        dialog.suggestedFileName = QStringLiteral("QuestionList.csv");
        dialog.title = QStringLiteral("Open Question List File:");
        dialog.filter = {{QStringLiteral("Comma Seperated Values"), QStringLiteral("csv")}};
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
        Questions::setCourseFolder(app.RootFolder);
        const std::optional<fw::Dictionary> row = Questions::nextQuestion(position);
        if (!row)
            return std::nullopt;
        if (!row->hasKey(QStringLiteral("Question")))
            return QString();
        return row->value(QStringLiteral("Question")).toText();
    };
    return pollServices;
}

void bindQuestionListReader(App &app)
{
    app.services.loadQuestionList = [](const fw::FolderItem &file) {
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
