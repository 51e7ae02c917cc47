#include "instructor/settings/frmPrefs.h"
#include "common/ui/DialogUtils.h"
#include "instructor/webwindows/frmInstructorRegistration.h"
#include "instructor/web/modGeneralFunctions.h"
#include "instructor/web/VottleGoCheck.h"

#include "common/base/Preferences.h"
#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"
#include "framework/core/Clock.h"
#include "framework/io/Places.h"
#include "instructor/app/App.h"
#include "instructor/courses/winDebugOptions.h"
#include "instructor/courses/winEditFolder.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/UIDeclares.h"
#include "instructor/ui/modGraphics.h"
#include "common/ui/modHelp.h"

using namespace fw::ui;
using namespace DemographicColumns;

namespace {

// The program's course edit dialog, shown modally.
std::optional<QString> editCourseNameDialog(const fw::FolderItem &classes, const QString &name)
{
    auto dialog = Window::create<winEditFolder>();
    dialog->Load(classes, name);
    dialog->showModal();
    std::optional<QString> result;
    if (!dialog->cancel)
        result = dialog->cName;
    dialog->close();
    return result;
}

} // namespace

frmPrefs::Services &frmPrefs::services()
{
    static Services s;
    return s;
}

frmPrefs::frmPrefs() : Window(FrameKind::Document, 668, 537)
{
    setTitle(QStringLiteral("My Settings"));
    setResizable(false);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setComposite(true);
    setBackColor(QColor(0xDD, 0xDD, 0xDD));
    setHasBackColor(true);
    CreateControls();
}

void frmPrefs::CreateControls()
{
    TabPanel1 = add<TabPanel>(QStringLiteral("TabPanel1"), 19, 11, 636, 482);
    for (const char *caption : {"General", "Vottle GO", "LMS/Reg", "Polling", "Scoring", "Results", "Base Display",
                                "Demographics"})
        TabPanel1->appendPanel(QString::fromLatin1(caption));
    PushButton1 = add<PushButton>(QStringLiteral("PushButton1"), 313, 505, 129, 24);
    PushButton1->setCaption(QStringLiteral("Set for Course"));
    PushButton1->setDefault(true);
    PushButton2 = add<PushButton>(QStringLiteral("PushButton2"), 449, 505, 119, 24);
    PushButton2->setCaption(QStringLiteral("Set for Session"));
    PushButton3 = add<PushButton>(QStringLiteral("PushButton3"), 575, 505, 80, 24);
    PushButton3->setCaption(QStringLiteral("Cancel"));
    Canvas3 = add<Canvas>(QStringLiteral("Canvas3"), 14, 505, 23, 24);
    Canvas3->setBackdrop(Picture::named(QStringLiteral("helpIcon.png")));
    Canvas3->setAcceptFocus(true);
    StaticText78 = add<Label>(QStringLiteral("StaticText78"), 47, 507, 260, 20);
    StaticText78->setText(QStringLiteral("Searching for bases using the same frequency"));
    StaticText78->setTextSize(10);
    StaticText78->setVisible(false);
    // Parked: the registration source.
    popAdvanceSettings = add<PopupMenuControl>(QStringLiteral("popAdvanceSettings"), 885, 40, 200, 20);
    popAdvanceSettings->setVisible(false);

    // Vottle GO tab (page 1): the course's registration with the web polling service.
    {
        const auto onGo = [this](Control *c) { c->setContainer(TabPanel1, 1); };
        const auto goLabel = [&](const char *name, const QString &text, int l, int t, int w, int h, bool bold) {
            Label *lb = add<Label>(QString::fromLatin1(name), l, t, w, h);
            lb->setText(text);
            lb->setBold(bold);
            lb->setMultiline(h > 20);
            onGo(lb);
            return lb;
        };
        goLabel("StaticText40", QStringLiteral("Vottle GO is the mobile clicker solution that lets students vote using their laptop or smart "
                                               "phone. Check with your IT administrator to be sure that your classroom meets the Wi-Fi "
                                               "requirements to support Vottle GO."),
                36, 55, 612, 57, false);
        goLabel("StaticText73", QStringLiteral("Course Registration"), 35, 132, 180, 20, true);
        cvError = add<Canvas>(QStringLiteral("cvError"), 211, 132, 18, 16);
        cvError->setBackdrop(Picture::named(QStringLiteral("warning1.png")));
        cvError->setVisible(false);
        onGo(cvError);
        lblConnectionError = goLabel("lblConnectionError",
                                     QStringLiteral("Unable to sync with Vottle GO server. Information shown may not be up-to-date. "), 228,
                                     132, 412, 30, false); // two lines: one cut it in this font
        lblConnectionError->setTextColor(QColor(255, 0, 0));
        lblConnectionError->setVisible(false);
        goLabel("StaticText41", QStringLiteral("When Vottle GO is allowed, students use this registration information to find and join "
                                               "your session with their mobile device."),
                47, 164, 589, 35, false);
        goLabel("StaticText84", QStringLiteral("Vottle GO:"), 79, 211, 93, 20, false);
        lblGoStatus = goLabel("lblGoStatus", QStringLiteral("Not Allowed"), 243, 211, 183, 20, true);
        goLabel("StaticText85", QStringLiteral("Instructor Name:"), 79, 242, 116, 20, false);
        lblGoInstructorName = goLabel("lblGoInstructorName", QStringLiteral("[Not Yet Registered]"), 243, 242, 210, 20, true);
        goLabel("StaticText87", QStringLiteral("School ZIP/Postal Code:"), 79, 266, 158, 20, false);
        lblGoZipCode = goLabel("lblGoZipCode", QStringLiteral("[Not Yet Registered]"), 243, 266, 183, 20, true);
        goLabel("StaticText88", QStringLiteral("School Name:"), 79, 290, 152, 20, false);
        lblGoUniversityName = goLabel("lblGoUniversityName", QStringLiteral("[Not Yet Registered]"), 243, 290, 393, 40, true);
        cmdEnableNetvottle = add<PushButton>(QStringLiteral("cmdEnableNetvottle"), 243, 342, 174, 24);
        cmdEnableNetvottle->setCaption(QStringLiteral("Edit Vottle GO Settings"));
        cmdEnableNetvottle->Action = [this] { cmdEnableNetvottle_Action(); };
        onGo(cmdEnableNetvottle);
        // Three lines of this font: the text wraps to three at this width (two would cut it).
        goLabel("StaticText90", QStringLiteral("Editing requires an Internet connection to sync with the Vottle GO server. "), 429, 342, 219,
                44, false);
        ProgressWheel1 = add<ProgressWheel>(QStringLiteral("ProgressWheel1"), 632, 468, 16, 16);
        ProgressWheel1->setVisible(false);
        onGo(ProgressWheel1);
    }

    // General tab (page 0): the course name, the frequency code and the response grid.
    const auto onGeneral = [this](Control *c) { c->setContainer(TabPanel1, 0); };
    auto *courseLabel = add<Label>(QStringLiteral("StaticText3"), 47, 55, 100, 20);
    courseLabel->setText(QStringLiteral("Course Name:"));
    stCourseName = add<Label>(QStringLiteral("stCourseName"), 139, 55, 446, 20);
    stCourseName->setText(QStringLiteral("[Insert Course Name Here]"));
    cmdEditCourseNameOnMySettingsScreen = add<PushButton>(QStringLiteral("cmdEditCourseNameOnMySettingsScreen"), 606, 55, 36, 20);
    cmdEditCourseNameOnMySettingsScreen->setCaption(QStringLiteral("Edit"));
    onGeneral(cmdEditCourseNameOnMySettingsScreen);
    struct Field { DictionaryEditField **field; const char *name, *key, *label, *note; int top; };
    for (const Field &f : {Field{&txtPref8, "txtPref", "InstructorRemote", "Instructor's Remote ID:",
                                 "(Eight character code on back of remote)", 88},
                           Field{&txtWelcomeMessage, "txtWelcomeMessage", "WelcomeMessage", "Welcome Message:",
                                 "(Displayed on student Vottle 2 remotes upon power up)", 408}}) {
        auto *label = add<Label>(QString::fromLatin1(f.name) + QStringLiteral("Label"), 47, f.top, 152, 20);
        label->setText(QString::fromUtf8(f.label));
        *f.field = add<DictionaryEditField>(QString::fromLatin1(f.name), 198, f.top, 110, 22,
                                            f.field == &txtPref8 ? 8 : -1);
        (*f.field)->DictionaryKey = QString::fromLatin1(f.key);
        (*f.field)->setLimitText(8);
        (*f.field)->sourceDictionary = [] { return &Preferences::store().PrefsDictionary(); };
        (*f.field)->StoresWhenLoaded = true;
        // The notes wrap onto a second line rather than run past the tab's edge.
        auto *note = add<Label>(QString::fromLatin1(f.name) + QStringLiteral("Note"), 319, f.top + 1, 320, 36);
        note->setMultiline(true);
        note->setText(QString::fromUtf8(f.note));
        for (Control *c : std::initializer_list<Control *>{label, *f.field, note})
            onGeneral(c);
    }
    txtPref8->KeyDown = [this](const QString &key) {
        lastkeypressed = key.isEmpty() ? 0 : key.at(0).unicode();
        return false;
    };
    txtWelcomeMessage->LostFocus = [this] { txtWelcomeMessage->setText(txtWelcomeMessage->text().toUpper()); };
    txtPref8->LostFocus = [this] { txtPref_LostFocus(8); };
    txtWelcomeMessage->KeyDown = [](const QString &key) { return App::instance().HandleKeyPressAlphaNumericAndSpace(key); };
    auto *frequencyHeading = add<Label>(QStringLiteral("StaticText8"), 41, 126, 200, 20);
    frequencyHeading->setText(QStringLiteral("Frequency Code"));
    frequencyHeading->setBold(true);
    frequencyHeading->setHelpTag(QStringLiteral(
        "The two-letter frequency code helps prevent interference between bases in close proximity. Students must set "
        "their Vottle remotes to match this code."));
    auto *sub1 = add<Label>(QStringLiteral("StaticText10"), 47, 155, 150, 20);
    sub1->setText(QStringLiteral("Subfrequency Code 1:"));
    auto *sub2 = add<Label>(QStringLiteral("StaticText11"), 47, 178, 150, 20);
    sub2->setText(QStringLiteral("Subfrequency Code 2:"));
    auto *alertLine = add<Label>(QStringLiteral("StaticText12"), 47, 205, 560, 20);
    alertLine->setText(QStringLiteral("When the frequency code is not set to default value AA, show an alert message:"));
    onGeneral(alertLine);
    cmbFrequenceAlert = add<ComboBox>(QStringLiteral("cmbFrequenceAlert"), 55, 231, 168, 20);
    for (const QString &row : SettingsModel::frequencyAlertRows())
        cmbFrequenceAlert->addRow(row);
    cmbFrequenceAlert->setListIndex(0);
    cmbFrequenceAlert->setAutoComplete(false);
    cmbFrequenceAlert->KeyDown = [](const QString &key) { return listOnlyKey(key); };
    onGeneral(cmbFrequenceAlert);
    txtFrequencyAlert = addBoundField(QStringLiteral("txtFrequencyAlert"), 484, 171, 80, 22, 0, false);
    // Wired after the layout's row: the layout stores nothing.
    cmbFrequenceAlert->Change = [this] { cmbFrequenceAlert_Change(); };
    auto *gridHeading = add<Label>(QStringLiteral("StaticText9"), 41, 276, 200, 20);
    gridHeading->setText(QStringLiteral("Response Grid"));
    gridHeading->setBold(true);
    gridHeading->setHelpTag(
        QStringLiteral("A response grid provides additional confirmation that students\u2019 answers have been received."));
    for (Control *c : std::initializer_list<Control *>{courseLabel, stCourseName, frequencyHeading, sub1, sub2, gridHeading})
        onGeneral(c);
    struct Place { int left, top, width; };
    const std::vector<Place> letters = {{204, 0, 35}, {244, 0, 35}, {284, 0, 35}, {330, 0, 35}};
    for (const QString &key : {QStringLiteral("Frequency1"), QStringLiteral("Frequency2"), QStringLiteral("ShowGrid"),
                               QStringLiteral("ShowGridVotes")}) {
        const SettingsModel::RadioGroup *group = SettingsModel::radioGroup(key);
        for (std::size_t i = 0; i < group->buttons.size(); ++i) {
            const SettingsModel::RadioButtonBinding &b = group->buttons[i];
            Place place;
            if (key == QLatin1String("Frequency1"))
                place = {letters[i].left, 154, 35};
            else if (key == QLatin1String("Frequency2"))
                place = {letters[i].left, 181, 35};
            else if (key == QLatin1String("ShowGrid"))
                place = {45, b.index == 0 ? 299 : 320, 300};
            else
                place = {55, b.index == 2 ? 343 : 363, 300};
            auto *button = add<RadioButton>(b.array, place.left, place.top, place.width, 20, b.index);
            button->setCaption(b.caption);
            button->setGroupName(key);
            onGeneral(button);
            boundRadios.push_back({button, b.array, b.index, key, b.value, group->defaultValue});
            const std::size_t at = boundRadios.size() - 1;
            button->Action = [this, at] {
                // Read at the click: the Blackboard button's value follows the version list.
                const BoundRadio &bound = boundRadios[at];
                Preferences::store().PrefsDictionary().setValue(bound.key, bound.value);
                if (bound.array == QLatin1String("optPref"))
                    optPref_Action(bound.index);
            };
        }
    }
    CreateSettingTabs();

    // Demographics tab (page 7).
    const auto onPage = [this](Control *c) { c->setContainer(TabPanel1, 7); };
    StaticText45 = add<Label>(QStringLiteral("StaticText45"), 51, 51, 139, 20);
    StaticText45->setText(QStringLiteral("Available questions:"));
    StaticText45->setHelpTag(QStringLiteral(
        "Select demographic questions to ask by clicking a question in the Available questions list and clicking > to "
        "move it to the Selected questions list. Click New to create new questions or Edit to modify existing questions. "));
    StaticText46 = add<Label>(QStringLiteral("StaticText46"), 366, 51, 130, 20);
    StaticText46->setText(QStringLiteral("Selected questions:"));
    StaticText46->setHelpTag(QStringLiteral(
        "Remove demographic questions by clicking a question in the Selected questions list and clicking < to move it "
        "to the Available questions list. Click Move Up and Move Down to change the order in which Selected questions "
        "will display to students. "));
    for (ListBox **list : {&lstAvailable, &lstSelected}) {
        const bool available = list == &lstAvailable;
        *list = add<ListBox>(available ? QStringLiteral("lstAvailable") : QStringLiteral("lstSelected"),
                             available ? 51 : 366, 79, 257, 241);
        (*list)->setColumnCount(Count);
        (*list)->setColumnWidths(QLatin1String(ColumnWidths));
        (*list)->setHasHeading(false);
        (*list)->setScrollBars(false, true);
        onPage(*list);
    }
    struct Bevel { BevelButton **button; const char *name, *caption; int left, top, width; };
    for (const Bevel &b : {Bevel{&cmdAdd, "cmdAdd", ">", 326, 172, 24}, Bevel{&cmdRemove, "cmdRemove", "<", 326, 208, 24},
                           Bevel{&cmdNew, "cmdNew", "New", 51, 332, 60}, Bevel{&cmdEdit, "cmdEdit", "Edit", 117, 332, 60},
                           Bevel{&cmdDelete, "cmdDelete", "Delete", 182, 332, 60},
                           Bevel{&cmdImport, "cmdImport", "Import", 248, 332, 60},
                           Bevel{&cmdUp, "cmdUp", "Move Up", 366, 332, 85}, Bevel{&cmdDown, "cmdDown", "Move Down", 463, 332, 85}}) {
        *b.button = add<BevelButton>(QString::fromLatin1(b.name), b.left, b.top, b.width, 24);
        (*b.button)->setCaption(QString::fromLatin1(b.caption));
        onPage(*b.button);
    }
    chkAdvance = add<CheckBox>(QStringLiteral("chkAdvance"), 51, 372, 215, 20);
    chkAdvance->setCaption(QStringLiteral("Auto advance questions every:"));
    popTimerValue = add<PopupMenuControl>(QStringLiteral("popTimerValue"), 266, 372, 76, 20);
    StaticText75 = add<Label>(QStringLiteral("StaticText75"), 345, 373, 43, 20);
    StaticText75->setText(QStringLiteral("(min:sec)"));
    StaticText75->setTextSize(9);
    for (Control *c : std::initializer_list<Control *>{StaticText45, StaticText46, chkAdvance, popTimerValue, StaticText75})
        onPage(c);

    cmdAdd->Action = [this] { cmdAdd_Action(); };
    cmdRemove->Action = [this] { cmdRemove_Action(); };
    cmdUp->Action = [this] { cmdUp_Action(); };
    cmdDown->Action = [this] { cmdDown_Action(); };
    cmdNew->Action = [this] { cmdNew_Action(); };
    cmdEdit->Action = [this] { cmdEdit_Action(); };
    cmdDelete->Action = [this] { cmdDelete_Action(); };
    cmdImport->Action = [this] { cmdImport_Action(); };
    enableDemographicDrags();
    for (ListBox *list : {lstAvailable, lstSelected})
        list->CellBackgroundPaint = [list](Graphics &g, int row, int column) {
            return modGraphics::listCellBackgroundPaint(*list, g, row, column);
        };
    chkAdvance->Action = [this] { chkAdvance_Action(); };
    popTimerValue->KeyDown = [this](const QString &key) { return popTimerValue_KeyDown(key); };
    TabPanel1->Change = [this] { TabPanel1_Change(); };
    PushButton1->Action = [this] { PushButton1_Action(); };
    PushButton2->Action = [this] { PushButton2_Action(); };
    PushButton3->Action = [this] { PushButton3_Action(); };
    PushButton3->MouseEnter = [this] { PushButton3_MouseEnter(); };
    PushButton3->MouseExit = [this] { PushButton3_MouseExit(); };
    cmdEditCourseNameOnMySettingsScreen->Action = [this] { cmdEditCourseNameOnMySettingsScreen_Action(); };
    Canvas3->MouseDown = [this](int, int) {
        modHelp::showHelp(process_Help());
        return false;
    };
    Canvas3->KeyDown = [this](const QString &key) {
        if (key == QStringLiteral("\r") || key == App::keyF1())
            modHelp::showHelp(process_Help());
        return false;
    };
}

fw::ui::RadioButton *frmPrefs::radio(const QString &array, int index) const
{
    for (const BoundRadio &b : boundRadios)
        if (b.array == array && b.index == index)
            return b.button;
    return nullptr;
}

void frmPrefs::optPref_Action(int index) { applyDependentRules(index); }

void frmPrefs::Open()
{
    Preferences::SettingsStore &store = Preferences::store();
    // The bound radio buttons show their keys (a value no button stands for selects none).
    for (const BoundRadio &b : boundRadios)
        b.button->setValue(SettingsModel::radioSelected(&store.PrefsDictionary(), b.key, b.defaultValue, b.value));
    FullCourseName = fw::trim(store.PrefsString(QStringLiteral("CourseName")));
    stCourseName->setText(SettingsModel::shownCourseName(FullCourseName));
    // Course system at opening (the buttons put it back).
    CMS = fw::trim(store.PrefsString(QStringLiteral("CMS"))).toUpper();
    startFreq = store.PrefsValue(QStringLiteral("Frequency1"), fw::Variant("A")).toText()
        + store.PrefsValue(QStringLiteral("Frequency2"), fw::Variant("A")).toText();
    chkAdvance->setValue(fw::trim(store.PrefsValue(QStringLiteral("AutoAdvanceCheck"), fw::Variant("FALSE")).toText()).toUpper()
                         == QLatin1String("TRUE"));
    fillSettingTabs();
    cancelCopy = store.PrefsDictionary();

    // Registration source: hidden, and reset, without the sync program beside this one.
    const QStringList rows = SettingsModel::advanceSettingsRows();
    for (int i = 0; i < rows.size(); ++i)
        popAdvanceSettings->addRow(rows[i], QString::number(i));
    popAdvanceSettings->setListIndex(0);
    const fw::FolderItem programFolder = services().programFolder ? services().programFolder() : App::programFolder();
    if (!SettingsModel::syncProgramPresent(programFolder)) {
        popAdvanceSettings->setVisible(false);
        store.PrefsSaveSingleValue(QStringLiteral("Raduvavuv"), fw::Variant("0"));
    }
    const int source = SettingsModel::advanceSettingsRow(store.PrefsValue(QStringLiteral("Raduvavuv"), fw::Variant("0")));
    if (source > 0)
        popAdvanceSettings->setListIndex(source);

    popTimerValue->deleteAllRows();
    for (const QString &interval : DemographicPool::intervalTexts())
        popTimerValue->addRow(interval);
    readQuestionList();
    if (fw::trim(popTimerValue->text()).isEmpty())
        popTimerValue->setListIndex(DemographicPool::DefaultIntervalIndex);

    if (App::instance().blnDisplayedOnSecondScreen && fw::ui::screenCount() > 1) {
        setLeft(modGraphics::getDynamicLeft(*this, false));
        setTop(modGraphics::getDynamicTop(*this, false));
    } else {
        modGraphics::MoveToCenter(*this);
    }
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
}

fw::FolderItem frmPrefs::questionListFile() const
{
    const fw::FolderItem course = services().courseFolder ? services().courseFolder() : App::instance().RootFolder;
    return DemographicPool::questionListFile(course);
}

void frmPrefs::readQuestionList()
{
    const DemographicPool::ReadResult result = pool.read(questionListFile());
    if (result.status == DemographicPool::ReadStatus::Invalid || result.status == DemographicPool::ReadStatus::Unreadable) {
        poolFileInvalid = result.status == DemographicPool::ReadStatus::Invalid;
        DialogUtils::ShowMessage(QString(), QString(), this, result.message, QString());
    }
    if (result.intervalIndex)
        popTimerValue->setListIndex(*result.intervalIndex);
    showPool();
}

void frmPrefs::showPool()
{
    for (auto [list, rows] : {std::pair{lstAvailable, &pool.available}, std::pair{lstSelected, &pool.selected}}) {
        std::vector<QStringList> cells;
        for (const DemographicQuestion &q : *rows) {
            QStringList row;
            for (const QString &cell : q.cells)
                row << cell;
            cells.push_back(row);
        }
        list->setRows(cells);
    }
}

bool frmPrefs::saveQuestionList()
{
    const QString autoAdvance = DemographicPool::autoAdvanceValue(chkAdvance->value(), popTimerValue->text());
    fw::IoStatus status = pool.save(questionListFile(), autoAdvance);
    if (!status && status.message() == QLatin1String(DemographicPool::InvalidFileMessage)) {
        const int answer = DialogUtils::ShowMessageResult(
            QString(), QString(), this,
            QStringLiteral("\"Demographics.xml\" is not a valid demographic question file. Replace it with the questions "
                           "shown? The old file is kept as \"Demographics.xml.bad\"."),
            QStringLiteral("No"), QStringLiteral("Yes"), 1, QString(), QStringLiteral("Yes"));
        if (answer != 1)
            return false;
        status = pool.save(questionListFile(), autoAdvance, true);
    }
    if (!status) {
        DialogUtils::ShowMessage(QString(), QString(), this, status.message(), QString());
        return false;
    }
    poolFileInvalid = false;
    showPool();
    return true;
}

void frmPrefs::SortList()
{
    pool.SortList();
    showPool();
}

void frmPrefs::cmdAdd_Action()
{
    const int row = lstAvailable->listIndex();
    if (row < 0) {
        DialogUtils::ShowMessage(QString(), QStringLiteral("Demographics Editor"), this,
                                 QStringLiteral("Please select a question to be added"), QString());
        return;
    }
    pool.addToSelected({row});
    showPool();
}

void frmPrefs::cmdRemove_Action()
{
    const int row = lstSelected->listIndex();
    if (row < 0) {
        DialogUtils::ShowMessage(QString(), QStringLiteral("Demographics Editor"), this,
                                 QStringLiteral("Please select a question to be deleted"), QString());
        return;
    }
    const int answer = DialogUtils::ShowMessageResult(
        QString(), QStringLiteral("Demographics Editor"), this,
        QStringLiteral("Removing this question will delete any polling results associated with the question. Are you "
                       "sure you want to remove this question?"),
        QStringLiteral("No"), QStringLiteral("Yes"), 0, QString(), QString());
    if (answer != 1)
        return;
    pool.removeFromSelected({row});
    showPool();
}

void frmPrefs::cmdUp_Action()
{
    const int row = pool.moveUp(lstSelected->listIndex());
    if (row < 0)
        return;
    showPool();
    lstSelected->setListIndex(row);
}

void frmPrefs::cmdDown_Action()
{
    const int row = pool.moveDown(lstSelected->listIndex());
    if (row < 0)
        return;
    showPool();
    lstSelected->setListIndex(row);
}

void frmPrefs::chkAdvance_Action() { popTimerValue->setEnabled(chkAdvance->value()); }

bool frmPrefs::popTimerValue_KeyDown(const QString &key)
{
    const int code = key.isEmpty() ? 0 : key.at(0).unicode();
    return !(code == 9 || code == 13 || code == 30 || code == 31);
}

void frmPrefs::TabPanel1_Change()
{
    refresh(true);
    if (cvError) {
        cvError->setVisible(false);
        lblConnectionError->setVisible(false);
    }
    switch (TabPanel1->value()) {
    case 1:
        check_VottleGO();
        break;
    case 3:
        if (cmbPollingTimer->listIndex() < 0)
            cmbPollingTimer->setListIndex(1);
        PushButton2->setEnabled(true);
        break;
    case 4:
        if (Preferences::store().PrefsValue(QStringLiteral("PerformanceMaxPoints"), fw::Variant("")).toText().toUpper()
            == QLatin1String("-1"))
            DictionaryEditField4->setText(QString());
        PushButton2->setEnabled(true);
        break;
    case 7:
        PushButton2->setEnabled(false);
        break;
    default:
        break;
    }
}

QString frmPrefs::process_Help() const
{
    static const QStringList topics = {"frmPrefs_General", "frmPrefs_Vottlego", "frmPrefs_RE", "frmPrefs_QP",
                                       "frmPrefs_Scoring", "frmPrefs_Results", "frmPrefs_BaseDisplay",
                                       "frmPrefs_Demographics"};
    const int tab = TabPanel1->value();
    return tab >= 0 && tab < topics.size() ? topics[tab] : topics[0];
}

bool frmPrefs::KeyDown(const QString &key)
{
    if (key == App::keyF1())
        modHelp::showHelp(process_Help());
    return false;
}

bool frmPrefs::checksPass(SettingsModel::Button button)
{
    const RadioButton *blackboard = radio(QStringLiteral("optPref"), 46);
    const std::optional<SettingsModel::CheckFailure> failure = SettingsModel::checkBeforeApply(
        button, txtPref8->text(), blackboard && blackboard->value(), pCmsOptions->listIndex());
    if (!failure)
        return true;
    if (failure->focus == QLatin1String("txtPref8"))
        lastkeypressed = 13;
    DialogUtils::MsgBoxHideOriginatingWindow(failure->message, this);
    show();
    if (failure->focus == QLatin1String("pCmsOptions"))
        pCmsOptions->setFocus();
    else
        txtPref8->setFocus();
    return false;
}

void frmPrefs::PushButton1_Action()
{
    if (!checksPass(SettingsModel::Button::SetForCourse) || !saveQuestionList())
        return;
    HandleButtonAction(0);
}

void frmPrefs::PushButton2_Action()
{
    if (!checksPass(SettingsModel::Button::SetForSession) || !saveQuestionList())
        return;
    HandleButtonAction(1);
}

void frmPrefs::PushButton3_Action() { HandleButtonAction(2); }

void frmPrefs::PushButton3_MouseEnter() { CancelPressed = true; }

void frmPrefs::PushButton3_MouseExit() { CancelPressed = false; }

// ---- the General tab ----

void frmPrefs::cmbFrequenceAlert_Change()
{
    const QString code = SettingsModel::frequencyAlertCode(cmbFrequenceAlert->listIndex());
    if (!code.isEmpty())
        txtFrequencyAlert->setText(code);
}

void frmPrefs::txtPref_LostFocus(int index)
{
    if (index != 8)
        return;
    if (!SettingsModel::remoteIdCheckReports(txtPref8->text(), fw::ticks(), ButtonClickTick, lastkeypressed, CancelPressed))
        return;
    DialogUtils::MsgBoxHideOriginatingWindow(
        QStringLiteral("This is an invalid Remote ID.  Please enter a valid Remote ID or leave this field blank."), this);
    show();
    ButtonClickTick = fw::ticks();
    txtPref8->setFocus();
}

void frmPrefs::layoutCourseNameRow()
{
    const SettingsModel::CourseNameRow row =
        SettingsModel::courseNameRow(stCourseName->left(), int(stCourseName->text().size()));
    cmdEditCourseNameOnMySettingsScreen->setLeft(row.editLeft);
    stCourseName->setWidth(row.labelWidth);
}

void frmPrefs::cmdEditCourseNameOnMySettingsScreen_Action()
{
    QString name = FullCourseName;
    name.remove(QStringLiteral("(*)"));
    const fw::FolderItem classes = fw::places::classesFolder();
    hide();
    const std::optional<QString> edited =
        services().editCourseName ? services().editCourseName(classes, fw::trim(name)) : editCourseNameDialog(classes, fw::trim(name));
    show();
    if (!edited)
        return;
    const QString n = fw::trim(*edited);
    FullCourseName = n;
    stCourseName->setText(SettingsModel::shownCourseName(n));
    layoutCourseNameRow();
    activate();
    if (n.isEmpty())
        return;
    // The course's folder under its new name first: the settings file is found through it.
    App &app = App::instance();
    app.RootFolder = classes.child(FullCourseName);
    if (winDebugOptions::resetSessionFolders())
        winDebugOptions::resetSessionFolders()();
    Preferences::PrefsSaveSingleValue(QStringLiteral("CourseName"), fw::Variant(n));
    app.strCurrentCourseName = n;
}

void frmPrefs::HandleButtonAction(int button)
{
    Preferences::SettingsStore &store = Preferences::store();
    const auto which = SettingsModel::Button(button);
    if (which != SettingsModel::Button::Cancel) {
        const QString oldPair = services().oldFrequency ? services().oldFrequency() : QString();
        const bool baseless = services().runBaseless && services().runBaseless();
        const SettingsModel::FrequencyAction action =
            SettingsModel::frequencyAction(winFrom == Opener::CommandBar, SettingsModel::heldFrequencyPair(store), oldPair, baseless);
        if (action == SettingsModel::FrequencyAction::ResetBase && services().resetBase)
            services().resetBase();
        // "Yes" to the frequency question: the window stays so that another pair can be chosen.
        if (action == SettingsModel::FrequencyAction::Search && searchedBaseKeepsWindow())
            return;
    }
    hide();
    if (const RadioButton *hideGrid = radio(QStringLiteral("optPref"), 0);
        hideGrid && hideGrid->value() && services().closeResponseGrid)
        services().closeResponseGrid();
    SettingsModel::ApplyInput input;
    input.button = which;
    input.cmsAtOpening = CMS;
    input.cancelCopy = cancelCopy;
    input.controls = unboundControls();
    const RadioButton *general = radio(QStringLiteral("optPref"), 39);
    input.generalChosen = general && general->value();
    const SettingsModel::ApplyResult result = SettingsModel::apply(store, input);
    if (!result.closed) {
        show();
        DialogUtils::ShowMessage(QString(), QString(), this, result.message, QString());
        return;
    }
    if (which != SettingsModel::Button::Cancel && services().applyParticipation)
        services().applyParticipation(result.participationRequirement, result.participationPoints);
    close();
}

bool frmPrefs::searchedBaseKeepsWindow()
{
    StaticText78->setVisible(true);
    StaticText78->refresh(true);
    for (PushButton *b : {PushButton1, PushButton2, PushButton3})
        b->setEnabled(false);
    const bool otherBase = services().searchBase && services().searchBase();
    bool keep = false;
    if (otherBase)
        keep = DialogUtils::ShowMessageResult(QLatin1String(SettingsModel::BaseFoundMessage),
                                              QLatin1String(SettingsModel::BaseFoundTitle), this,
                                              SettingsModel::baseFoundExplanation(), QStringLiteral("No"),
                                              QStringLiteral("Yes"), 1, QString(), QStringLiteral("Yes"))
            == 1;
    for (PushButton *b : {PushButton1, PushButton2, PushButton3})
        b->setEnabled(true);
    // Set for Session stays off on the Demographics tab.
    if (TabPanel1->value() == 7)
        PushButton2->setEnabled(false);
    StaticText78->setVisible(false);
    return keep;
}

void frmPrefs::Close()
{
    if (winFrom == Opener::CommandBar) {
        // Opened during a class: the class resumes and the bar comes back.
        if (services().resumeFromBar)
            services().resumeFromBar(this, bOpenedOnZeroQuestionsDoNotResume);
        return;
    }
    Preferences::SettingsStore &store = Preferences::store();
    const QString pair = store.PrefsValue(QStringLiteral("Frequency1"), fw::Variant("A")).toText()
        + store.PrefsValue(QStringLiteral("Frequency2"), fw::Variant("A")).toText();
    if (pair != startFreq && services().frequencyChanged)
        services().frequencyChanged();
    if (services().showOpener)
        services().showOpener();
}

// ---- the "Vottle GO" tab ----

void frmPrefs::check_VottleGO()
{
    ProgressWheel1->setVisible(true);
    cvError->setVisible(false);
    lblConnectionError->setVisible(false);
    cmdEnableNetvottle->setEnabled(false);
    modGeneralFunctions::download_WebVotingConfig();
    modGeneralFunctions::VottleGoDisplay shown;
    shown.status = lblGoStatus->text();
    shown.instructor = lblGoInstructorName->text();
    shown.zip = lblGoZipCode->text();
    shown.school = lblGoUniversityName->text();
    const modGeneralFunctions::VottleGoDisplay d =
        modGeneralFunctions::checkVottleGo(App::instance().strCurrentCourseName, shown, [] { return modGeneralFunctions::pingServer(); });
    lblGoStatus->setText(d.status);
    lblGoInstructorName->setText(d.instructor);
    lblGoZipCode->setText(d.zip);
    lblGoUniversityName->setText(d.school);
    cvError->setVisible(d.connectionError);
    lblConnectionError->setVisible(d.connectionError);
    cmdEnableNetvottle->setEnabled(d.editEnabled);
    if (!d.message.isEmpty())
        DialogUtils::ShowMessage(d.message, QStringLiteral("Vottle"), this, d.explanation);
    if (d.switchOff)
        switchWebAnsweringOff();
    ProgressWheel1->setVisible(false);
}

void frmPrefs::switchWebAnsweringOff()
{
    // The two keys reach "Config.csv" alone, one at a time: the other tabs' edits still wait
    // for the buttons. Cancel keeps the switch off.
    for (const QString &key : {QStringLiteral("EnableWebVoting"), QStringLiteral("EnableRemoteVoting")}) {
        Preferences::PrefsSaveSingleValue(key, fw::Variant(QStringLiteral("FALSE")));
        cancelCopy.setValue(key, QStringLiteral("FALSE"));
    }
}

void frmPrefs::cmdEnableNetvottle_Action()
{
    if (fw::trim(App::instance().strCurrentCourseName).isEmpty())
        return;
    if (modGeneralFunctions::GetXmlFile().isNull()) {
        DialogUtils::ShowMessage(QStringLiteral("Configuration File Not Found"), QStringLiteral("Vottle GO"), this,
                                 QStringLiteral("A file needed to communicate with the Vottle GO server is missing. Go to the Support "
                                                "section of the Vottle web site to download the Vottle GO configuration file."));
        return;
    }
    const fw::FolderItem data = App::instance().RootFolder.child(QStringLiteral("SessionData"));
    const fw::FolderItem config = data.isNull() ? fw::FolderItem() : data.child(QStringLiteral("config.csv"));
    if (config.isNull() || !config.isFile()) {
        DialogUtils::ShowMessage(QStringLiteral("Set Preferences"), QStringLiteral("Set Preferences"), this,
                                 QStringLiteral("Before enabling Vottle GO please set the preferences for your course"));
        return;
    }
    hide();
    {
        frmInstructorRegistration window;
        window.ConfigFile = config;
        if (fw::upper(fw::trim(lblGoStatus->text())) == QLatin1String("ALLOWED"))
            window.rdbAllowed->setValue(true);
        else
            window.rdbNotAllowed->setValue(true);
        window.showModal();
    }
    show();
    check_VottleGO();
}
