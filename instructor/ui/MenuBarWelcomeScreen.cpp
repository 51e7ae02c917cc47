/*
 * Builds the start window's menus in the constructor, one builder method per menu. Each builder
 * first appends its menu through addMenu and then fills it through addItem, which finds the menu
 * again by name. That order matters, because addItem drops an item whose menu is not on the bar
 * yet. The items carry names and captions but no actions, so a name changed here must also change
 * wherever it is answered.
 */
#include "instructor/ui/MenuBarWelcomeScreen.h"

using fw::ui::MenuItem;

MenuBarWelcomeScreen::MenuBarWelcomeScreen()
{
    // The order of these calls is the order of the menus on the bar, as addMenu appends.
    FileMenu();
    EditMenu();
    SessionMenu();
    QuestionMenu();
    CourseMenu();
    SelfPacedPollingMenu();
    HelpMenu();
}

MenuBarWelcomeScreen &MenuBarWelcomeScreen::instance()
{
    // Built on the first call and kept until the program ends; each later call returns the same
    // object.
    static MenuBarWelcomeScreen bar;
    return bar;
}

void MenuBarWelcomeScreen::addMenu(const QString &name, const QString &caption)
{
    auto m = std::make_unique<MenuItem>(name, caption);
    m->autoEnable = true;
    append(std::move(m));
}

void MenuBarWelcomeScreen::addItem(const QString &menu, const QString &name, const QString &caption,
                                   const QString &shortcut, MenuItem::Kind kind)
{
    // A separator loses any shortcut passed with it.
    auto item = std::make_unique<MenuItem>(name, caption, kind == MenuItem::Kind::Separator ? QString() : shortcut,
                                           kind);
    item->autoEnable = true;
    for (int i = 0; i < count(); ++i) {
        // The match ignores case, so "filemenu" would find "FileMenu".
        if (this->menu(i)->name().compare(menu, Qt::CaseInsensitive) == 0) {
            this->menu(i)->append(std::move(item));
            // Ownership has moved to the menu, so a further match would append an empty pointer.
            // Without a match the loop ends and the item is destroyed with its unique_ptr.
            return;
        }
    }
}

void MenuBarWelcomeScreen::FileMenu()
{
    const QString m = QStringLiteral("FileMenu");
    addMenu(m, QStringLiteral("&File"));
    addItem(m, QStringLiteral("FileOpenScorva"), QStringLiteral("Open Scorva"));
    // Created with the Quit kind, where the other entries are plain items or separators.
    addItem(m, QStringLiteral("FileQuit"), QStringLiteral("Quit"), QStringLiteral("Cmd+Q"), MenuItem::Kind::Quit);
}

void MenuBarWelcomeScreen::EditMenu()
{
    const QString m = QStringLiteral("EditMenu");
    addMenu(m, QStringLiteral("&Edit"));
    addItem(m, QStringLiteral("EditMySettings"), QStringLiteral("My Settings"));
}

void MenuBarWelcomeScreen::SessionMenu()
{
    const QString m = QStringLiteral("SessionMenu");
    addMenu(m, QStringLiteral("&Session"));
    addItem(m, QStringLiteral("SessionStartSession"), QStringLiteral("Start Session"));
    addItem(m, QStringLiteral("SessionResumeSession"), QStringLiteral("Resume Session"));
    addItem(m, QStringLiteral("SessionLoanDaviders"), QStringLiteral("Loan Daviders"));
}

void MenuBarWelcomeScreen::QuestionMenu()
{
    const QString m = QStringLiteral("QuestionMenu");
    addMenu(m, QStringLiteral("&Question"));
    addItem(m, QStringLiteral("QuestionNewQuestionList"), QStringLiteral("New Question List"));
    addItem(m, QStringLiteral("QuestionOpenQuestionList"), QStringLiteral("Open Question List"));
}

void MenuBarWelcomeScreen::CourseMenu()
{
    const QString m = QStringLiteral("CourseMenu");
    addMenu(m, QStringLiteral("&Course"));
    addItem(m, QStringLiteral("CourseChooseCourse"), QStringLiteral("Choose Course"));
    addItem(m, QStringLiteral("CourseChangeCourse"), QStringLiteral("Change Course"));
    addItem(m, QStringLiteral("CourseNewCourse"), QStringLiteral("New Course"));
    // Separators have names too, and each one on this bar differs, so a search by name finds a
    // single item.
    addItem(m, QStringLiteral("UntitledSeparator"), QStringLiteral("-"), {}, MenuItem::Kind::Separator);
    addItem(m, QStringLiteral("CourseOpenRoster"), QStringLiteral("Open Roster"));
}

void MenuBarWelcomeScreen::SelfPacedPollingMenu()
{
    const QString m = QStringLiteral("SelfPacedPollingMenu");
    addMenu(m, QStringLiteral("Self-&Paced Polling"));
    addItem(m, QStringLiteral("SelfPacedPollingStartSelfPacedPoll"), QStringLiteral("Start Self-Paced Session"));
    addItem(m, QStringLiteral("UntitledSeparator2"), QStringLiteral("-"), {}, MenuItem::Kind::Separator);
    // This name and the next begin with SelfPacedTesting although the menu's name begins with
    // SelfPacedPolling; handlers looking them up need that spelling.
    addItem(m, QStringLiteral("SelfPacedTestingNewAnswerKey"), QStringLiteral("New Answer Key"));
    addItem(m, QStringLiteral("SelfPacedTestingOpenAnswerKey"), QStringLiteral("Open Answer Key"));
}

void MenuBarWelcomeScreen::HelpMenu()
{
    const QString m = QStringLiteral("HelpMenu");
    addMenu(m, QStringLiteral("&Help"));
    addItem(m, QStringLiteral("HelpVottleHelp"), QStringLiteral("Vottle Help"), QStringLiteral("Cmd+Shift+?"));
    addItem(m, QStringLiteral("UntitledSeparator0"), QStringLiteral("-"), {}, MenuItem::Kind::Separator);
    addItem(m, QStringLiteral("HelpUserGuide"), QStringLiteral("User Guide"));
    addItem(m, QStringLiteral("HelpVideoTutorials"), QStringLiteral("Video Tutorials"));
    addItem(m, QStringLiteral("UntitledSeparator1"), QStringLiteral("-"), {}, MenuItem::Kind::Separator);
    addItem(m, QStringLiteral("HelpDownloads"), QStringLiteral("Downloads"));
    addItem(m, QStringLiteral("HelpCustomerSupport"), QStringLiteral("Customer Support"));
}
