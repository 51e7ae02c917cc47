// The settings window's Polling, LMS/Reg, Scoring, Results and Base Display tabs: their
// controls and bindings, the parked holders, what the opening shows of their keys, the
// dependent-control rules of the setting radio buttons and the handlers of their lists.
#include "instructor/settings/frmPrefs.h"

#include "common/base/Preferences.h"
#include "framework/core/Text.h"

using namespace fw::ui;

namespace {

fw::Dictionary *settings() { return &Preferences::store().PrefsDictionary(); }

bool storedTrue(const QString &key)
{
    return fw::trim(Preferences::store().PrefsValue(key, fw::Variant("FALSE")).toText()).toUpper() == QLatin1String("TRUE");
}

QStringList numberRows(int first, int last)
{
    QStringList rows;
    for (int n = first; n <= last; ++n)
        rows << QString::number(n);
    return rows;
}

const QStringList kSecondsRows = {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10")};

} // namespace

bool frmPrefs::listOnlyKey(const QString &key)
{
    const int code = key.isEmpty() ? 0 : key.at(0).unicode();
    return !(code == 9 || code == 13 || code == 30 || code == 31);
}

DictionaryEditField *frmPrefs::addBoundField(const QString &name, int left, int top, int width, int height, int page,
                                             bool visible, int index, const QString &laidOut)
{
    const SettingsModel::FieldBinding *binding = SettingsModel::boundField(index >= 0 ? name + QString::number(index) : name);
    auto *field = add<DictionaryEditField>(name, left, top, width, height, index);
    field->setText(laidOut); // before the binding: the layout stores nothing
    if (binding) {
        field->DictionaryKey = binding->key;
        field->DictionaryDefault = binding->defaultValue;
        field->sourceDictionary = [] { return settings(); };
        field->StoresWhenLoaded = true;
    }
    field->setVisible(visible);
    if (page >= 0)
        field->setContainer(TabPanel1, page);
    return field;
}

void frmPrefs::addBoundRadios(const QString &key, int page, const std::function<QPoint(int index)> &place, int width)
{
    const SettingsModel::RadioGroup *group = SettingsModel::radioGroup(key);
    for (const SettingsModel::RadioButtonBinding &b : group->buttons) {
        const QPoint at = place(b.index);
        auto *button = add<RadioButton>(b.array, at.x(), at.y(), width, 20, b.index);
        button->setCaption(b.caption);
        button->setGroupName(key);
        if (page >= 0)
            button->setContainer(TabPanel1, page);
        else
            button->setVisible(false);
        boundRadios.push_back({button, b.array, b.index, key, b.value, group->defaultValue});
        const std::size_t slot = boundRadios.size() - 1;
        button->Action = [this, slot] {
            const BoundRadio &bound = boundRadios[slot];
            Preferences::store().PrefsDictionary().setValue(bound.key, bound.value);
            if (bound.array == QLatin1String("optPref"))
                optPref_Action(bound.index);
        };
    }
}

void frmPrefs::wirePositionList(ComboBox *box, DictionaryEditField *field)
{
    box->setAutoComplete(false);
    box->KeyDown = [](const QString &key) { return listOnlyKey(key); };
    box->Change = [box, field] {
        // A box with no row chosen stores nothing: readers index their lists with the value.
        if (const std::optional<QString> position = SettingsModel::positionToStore(box->listIndex()))
            field->setText(*position);
    };
}

void frmPrefs::CreateSettingTabs()
{
    const auto label = [this](const char *name, const QString &text, int left, int top, int width, int page,
                              bool bold = false, const QString &help = QString()) {
        Label *l = add<Label>(QString::fromLatin1(name), left, top, width, 20);
        l->setText(text);
        l->setBold(bold);
        if (!help.isEmpty())
            l->setHelpTag(help);
        l->setContainer(TabPanel1, page);
        return l;
    };
    const auto combo = [this](const char *name, int left, int top, int width, int page, const QStringList &rows, int chosen) {
        auto *box = add<ComboBox>(QString::fromLatin1(name), left, top, width, 20);
        for (const QString &row : rows)
            box->addRow(row);
        box->setListIndex(chosen); // as laid out: nothing is wired yet, so nothing is stored
        box->setContainer(TabPanel1, page);
        return box;
    };
    const auto check = [this](const char *name, const QString &caption, int left, int top, int width, int page) {
        auto *box = add<CheckBox>(QString::fromLatin1(name), left, top, width, 20);
        box->setCaption(caption);
        box->setContainer(TabPanel1, page);
        return box;
    };

    // ---- Polling (page 3) ----
    label("StaticText18", QStringLiteral("Customize toolbar"), 41, 44, 134, 3, true);
    label("StaticText61", QStringLiteral("Toolbar size:"), 44, 81, 83, 3);
    cmbCommandBarSize = combo("cmbCommandBarSize", 140, 80, 193, 3, SettingsModel::commandBarSizeRows(), 0);
    label("StaticText62", QStringLiteral("Transparency:"), 44, 113, 92, 3);
    cmbTrans = combo("cmbTrans", 140, 112, 193, 3, SettingsModel::transparencyRows(), 1);
    label("StaticText63", QStringLiteral("The toolbar remembers its last location on the screen."), 44, 145, 353, 3);
    btnReset = add<PushButton>(QStringLiteral("btnReset"), 401, 143, 113, 22);
    btnReset->setCaption(QStringLiteral("Reset Location"));
    btnReset->setContainer(TabPanel1, 3);
    label("StaticText36", QStringLiteral("Polling timer"), 41, 197, 219, 3, true,
          QStringLiteral("The timer counts while polling is open. Count up keeps polling open until manually stopped. Count "
                         "down automatically stops polling when the timer reaches zero."));
    addBoundRadios(QStringLiteral("TimerMode"), 3, [](int index) { return index == 0 ? QPoint(57, 225) : QPoint(57, 263); }, 139);
    radio(QStringLiteral("radioCount"), 0)->setWidth(184);
    label("StaticText9", QStringLiteral("Polling does not end until manually stopped."), 76, 243, 320, 3)->setTextSize(10);
    cmbPollingTimer = combo("cmbPollingTimer", 197, 263, 80, 3, {}, -1);
    cmbPollingTimer->setAutoComplete(false);
    label("StaticText47", QStringLiteral("(min:sec)"), 286, 266, 60, 3)->setTextSize(10);
    label("StaticText69", QStringLiteral("Polling ends automatically when time expires or when manually stopped."), 76, 282, 420, 3)
        ->setTextSize(10);
    txtTrans = add<DictionaryEditField>(QStringLiteral("txtTrans"), 1656, 648, 80, 22);
    txtTrans->DictionaryKey = QStringLiteral("Transparency"); // no source: it stores nothing
    txtTrans->setVisible(false);
    CommandBarSize = addBoundField(QStringLiteral("CommandBarSize"), 1656, 694, 80, 22, -1, false);
    txtTimer = addBoundField(QStringLiteral("txtTimer"), 1656, 730, 80, 22, -1, false);
    cmbCommandBarSize->Change = [this] { cmbCommandBarSize_Change(); };
    cmbCommandBarSize->TextChange = [this] { cmbCommandBarSize_Change(); }; // typed sizes are stored as typed
    cmbTrans->Change = [this] { cmbTrans_Change(); };
    cmbTrans->TextChange = [this] { cmbTrans_Change(); };
    cmbPollingTimer->Change = [this] { cmbPollingTimer_Change(); };
    cmbPollingTimer->KeyDown = [this](const QString &key) { return cmbPollingTimer_KeyDown(key); };
    btnReset->Action = [this] { btnReset_Action(); };

    // ---- LMS/Reg (page 2) ----
    label("StaticText13", QStringLiteral("Learning Management System (LMS)"), 39, 57, 307, 2, true,
          QStringLiteral("Select your course management system to set up Vottle for importing your CMS course roster and "
                         "exporting your Vottle session data in your CMS format."))
        ->setTextSize(10);
    addBoundRadios(QStringLiteral("CMS"), 2,
                   [](int index) {
                       switch (index) {
                       case 39: return QPoint(46, 81);
                       case 37: return QPoint(280, 81);
                       case 46: return QPoint(280, 103);
                       case 6: return QPoint(280, 125);
                       case 48: return QPoint(280, 147);
                       case 38: return QPoint(280, 171);
                       default: return QPoint(280, 193);
                       }
                   },
                   118);
    {
        Label *note = add<Label>(QStringLiteral("StaticText14"), 69, 102, 178, 66);
        note->setText(QStringLiteral("Select this option if you are not using a CMS to get your roster, collect remote ID "
                                     "registration information, or import session data."));
        note->setMultiline(true);
        note->setTextSize(10);
        note->setContainer(TabPanel1, 2);
    }
    pCmsOptions = add<PopupMenuControl>(QStringLiteral("pCmsOptions"), 405, 99, 197, 20);
    pCmsOptions->setContainer(TabPanel1, 2);
    label("StaticText15", QStringLiteral("In-class (roll call) registration"), 39, 262, 300, 2, true,
          QStringLiteral("Specify how your roster information is displayed for in-class registration."));
    label("StaticText16", QStringLiteral("Display:"), 46, 293, 60, 2);
    chkCLASSREGISTRATIONLast = check("chkCLASSREGISTRATIONLast", QStringLiteral("Last Name"), 107, 294, 90, 2);
    chkCLASSREGISTRATIONFirst = check("chkCLASSREGISTRATIONFirst", QStringLiteral("First Name"), 218, 294, 92, 2);
    chkCLASSREGISTRATIONStudentID = check("chkCLASSREGISTRATIONStudentID", QStringLiteral("Student ID"), 328, 294, 92, 2);
    label("StaticText17", QStringLiteral("Web registration"), 39, 335, 300, 2, true,
          QStringLiteral("A server URL is only necessary for campus-hosted web registration."));
    label("StaticText19", QStringLiteral("Server URL:"), 53, 363, 100, 2);
    txtPref9 = addBoundField(QStringLiteral("txtPref"), 155, 363, 405, 22, 2, true, 9);
    label("StaticText20", QStringLiteral("Leave this field blank unless directed otherwise by your campus administrator."), 155, 386,
          470, 2)
        ->setTextSize(10);
    label("StaticText21", QStringLiteral("Results display"), 39, 412, 300, 2, true,
          QStringLiteral("Select the option below if you want Vottle to display results from registered remotes only."));
    chkOnlyRegistered = check("chkOnlyRegistered", QStringLiteral("Only display results from registered remotes"), 53, 442, 305, 2);
    label("StaticText22", QStringLiteral("(affects Vottle displays only. Scorva includes all results.)"), 358, 444, 290, 2)
        ->setTextSize(9);
    pCmsOptions->Change = [this] { pCmsOptions_Change(); };

    // ---- Scoring (page 4) ----
    label("StaticText23", QStringLiteral("Participation points"), 40, 53, 135, 4, true,
          QStringLiteral("Participation points are awarded to students for responding to questions and are earned for the "
                         "overall session (not individual questions). Participation points are useful for rewarding "
                         "attendance and encouraging engagement and accountability."));
    label("StaticText24", QStringLiteral("Session participation points:"), 57, 81, 180, 4);
    DictionaryEditField1 = addBoundField(QStringLiteral("DictionaryEditField1"), 239, 79, 80, 22, 4, true, -1, QStringLiteral("1"));
    label("StaticText25", QStringLiteral("Points are awarded all-or-nothing for the session"), 328, 82, 300, 4);
    label("StaticText26", QStringLiteral("To earn participation points students must respond to:"), 62, 114, 345, 4);
    cmbPercent = combo("cmbPercent", 411, 113, 207, 4, {}, -1);
    cmbPercent->setAutoComplete(false);
    txtPercent = addBoundField(QStringLiteral("txtPercent"), 538, 75, 80, 22, 4, false);
    label("StaticText27", QStringLiteral("Performance points"), 40, 158, 249, 4, true,
          QStringLiteral("Performance points are awarded on a per question basis and are earned in addition to any "
                         "session-based participation points."));
    label("StaticText28", QStringLiteral("Points for responding:"), 40, 185, 178, 4)->setAlignment(TextAlign::Right);
    DictionaryEditField2 = addBoundField(QStringLiteral("DictionaryEditField2"), 223, 183, 80, 22, 4, true);
    label("StaticText29", QStringLiteral("Points for correct response:"), 40, 219, 178, 4)->setAlignment(TextAlign::Right);
    DictionaryEditField3 = addBoundField(QStringLiteral("DictionaryEditField3"), 223, 217, 80, 22, 4, true);
    label("StaticText30", QStringLiteral("} Each question is worth the total of the point values below."), 315, 200, 338, 4)
        ->setTextSize(10);
    chkSessionPoints = check("chkSessionPoints",
                             QStringLiteral("Limit the total performance points earned in a session to a maximum of:"), 43, 256,
                             483, 4);
    DictionaryEditField4 = addBoundField(QStringLiteral("DictionaryEditField4"), 526, 254, 57, 22, 4, true);
    for (DictionaryEditField *f : {DictionaryEditField1, DictionaryEditField2, DictionaryEditField3, DictionaryEditField4})
        f->setMask(QStringLiteral("999.99"));
    cmbPercent->Change = [this] { cmbPercent_Change(); };
    cmbPercent->KeyDown = [](const QString &key) { return listOnlyKey(key); };
    chkSessionPoints->Action = [this] { chkSessionPoints_Action(); };

    // ---- Results (page 5) ----
    label("StaticText49", QStringLiteral("Multiple choice (A-E) results"), 38, 41, 300, 5, true,
          QStringLiteral("Select how Multiple Choice (A-E) results display in the Results Chart."));
    addBoundRadios(QStringLiteral("ResultsMC"), 5, [](int index) { return index == 20 ? QPoint(42, 68) : QPoint(247, 68); }, 180);
    label("StaticText66", QStringLiteral("Numeric response results"), 38, 119, 300, 5, true,
          QStringLiteral("Select how Numeric response results display in the Results Chart."));
    addBoundRadios(QStringLiteral("ResultsNum"), 5, [](int index) { return index == 23 ? QPoint(42, 147) : QPoint(329, 147); }, 180);
    StaticText1 = label("StaticText1", QStringLiteral("Number of significant figures:"), 58, 170, 190, 5);
    cmbNumSig = combo("cmbNumSig", 252, 170, 39, 5, numberRows(1, 8), 6);
    StaticText67 = label("StaticText67", QStringLiteral("Number of bins:"), 350, 170, 104, 5);
    cmbNumBins = combo("cmbNumBins", 456, 170, 39, 5, numberRows(3, 10), 2);
    chkDeviation = check("chkDeviation", QStringLiteral("Show mean and standard deviation"), 350, 194, 260, 5);
    label("StaticText65", QStringLiteral("Alphanumeric response results"), 38, 236, 300, 5, true,
          QStringLiteral("Select how Alphanumeric response results display in the Results Chart."));
    label("StaticText60", QStringLiteral("Number of significant characters:"), 58, 267, 215, 5);
    cmbAlphaSig = combo("cmbAlphaSig", 276, 267, 39, 5, numberRows(1, 16), 6);
    label("StaticText68", QStringLiteral("Correct answer display"), 38, 313, 300, 5, true);
    label("StaticText71", QStringLiteral("For questions with pre-assigned correct answers."), 44, 337, 400, 5);
    addBoundRadios(QStringLiteral("ShowCorrectAnswer"), 5, [](int index) { return index == 25 ? QPoint(58, 357) : QPoint(58, 376); },
                   400);
    txtNumSig = addBoundField(QStringLiteral("txtNumSig"), 252, 170, 39, 20, 5, false);
    txtNumBins = addBoundField(QStringLiteral("txtNumBins"), 456, 170, 39, 20, 5, false);
    txtAlphaSig = addBoundField(QStringLiteral("txtAlphaSig"), 276, 267, 39, 20, 5, false);
    wirePositionList(cmbNumSig, txtNumSig);
    wirePositionList(cmbNumBins, txtNumBins);
    wirePositionList(cmbAlphaSig, txtAlphaSig);
    // Parked holders of two former sections: loaded and stored like any bound control, never seen.
    addBoundRadios(QStringLiteral("ChartType"), -1, [](int index) { return QPoint(900, 300 + 22 * index); }, 150);
    addBoundRadios(QStringLiteral("ShowQuestionBox"), -1, [](int index) { return QPoint(900, 400 + 22 * index); }, 300);

    // ---- Base Display (page 6) ----
    label("StaticText48", QStringLiteral("Multiple choice (A-E) display"), 37, 48, 300, 6, true,
          QStringLiteral("Select how Multiple Choice (A-E) results display on the base LCD."));
    addBoundRadios(QStringLiteral("basemc"), 6,
                   [](int index) { return index == 8 ? QPoint(41, 72) : index == 9 ? QPoint(41, 93) : QPoint(41, 113); }, 560);
    label("StaticText59", QStringLiteral("Alternate the display every"), 65, 135, 170, 6);
    cmbBaseMultiple = combo("cmbBaseMultiple", 238, 134, 39, 6, kSecondsRows, 1);
    label("StaticText58", QStringLiteral("seconds"), 282, 135, 60, 6);
    label("StaticText50", QStringLiteral("Numeric response display"), 37, 179, 300, 6, true,
          QStringLiteral("Select how Numeric response results display on the base LCD."));
    label("StaticText52", QStringLiteral("Show the top "), 52, 206, 84, 6);
    cmbBaseNum1 = combo("cmbBaseNum1", 137, 206, 35, 6, numberRows(1, 5), 2);
    label("StaticText51", QStringLiteral("responses and update the display every "), 178, 206, 250, 6);
    cmbBaseNum2 = combo("cmbBaseNum2", 431, 205, 39, 6, kSecondsRows, 1);
    label("StaticText53", QStringLiteral("seconds"), 475, 206, 60, 6);
    addBoundRadios(QStringLiteral("basenum"), 6, [](int index) { return index == 18 ? QPoint(45, 227) : QPoint(45, 247); }, 400);
    label("StaticText54", QStringLiteral("Alphanumeric response display"), 37, 289, 300, 6, true,
          QStringLiteral("Select how Alphanumeric response results display on the base LCD."));
    label("StaticText55", QStringLiteral("Show the top "), 52, 318, 88, 6);
    cmbBaseAlpha1 = combo("cmbBaseAlpha1", 141, 318, 35, 6, numberRows(1, 5), 2);
    label("StaticText56", QStringLiteral("responses and update the display every "), 182, 318, 250, 6);
    cmbBaseAlpha2 = combo("cmbBaseAlpha2", 433, 317, 39, 6, kSecondsRows, 1);
    label("StaticText76", QStringLiteral("seconds"), 477, 318, 60, 6);
    addBoundRadios(QStringLiteral("basealpha"), 6, [](int index) { return index == 19 ? QPoint(47, 341) : QPoint(47, 362); }, 400);
    txtBaseMultiple = addBoundField(QStringLiteral("txtBaseMultiple"), 1656, 780, 80, 22, -1, false);
    txtBaseNum1 = addBoundField(QStringLiteral("txtBaseNum1"), 137, 206, 35, 20, 6, false);
    txtBaseNum2 = addBoundField(QStringLiteral("txtBaseNum2"), 431, 205, 39, 20, 6, false);
    txtBaseAlpha1 = addBoundField(QStringLiteral("txtBaseAlpha1"), 141, 318, 35, 20, 6, false);
    txtBaseAlpha2 = addBoundField(QStringLiteral("txtBaseAlpha2"), 433, 317, 39, 20, 6, false);
    wirePositionList(cmbBaseMultiple, txtBaseMultiple);
    wirePositionList(cmbBaseNum1, txtBaseNum1);
    wirePositionList(cmbBaseNum2, txtBaseNum2);
    wirePositionList(cmbBaseAlpha1, txtBaseAlpha1);
    wirePositionList(cmbBaseAlpha2, txtBaseAlpha2);
}

// ---- handlers ----

void frmPrefs::cmbCommandBarSize_Change() { CommandBarSize->setText(cmbCommandBarSize->text()); }

void frmPrefs::cmbTrans_Change() { txtTrans->setText(cmbTrans->text()); }

void frmPrefs::cmbPollingTimer_Change()
{
    // No row chosen: the stored time stays as it is.
    if (cmbPollingTimer->listIndex() >= 0)
        txtTimer->setText(cmbPollingTimer->text());
}

bool frmPrefs::cmbPollingTimer_KeyDown(const QString &key) { return listOnlyKey(key); }

void frmPrefs::btnReset_Action()
{
    Preferences::PrefsSaveSingleValue(QStringLiteral("CommandBarTop"), fw::Variant(20));
    Preferences::PrefsSaveSingleValue(QStringLiteral("CommandBarLeft"), fw::Variant(20));
    Preferences::PrefsSetValue(QStringLiteral("CommandBarTop"), fw::Variant(20));
    Preferences::PrefsSetValue(QStringLiteral("CommandBarLeft"), fw::Variant(20));
}

void frmPrefs::pCmsOptions_Change()
{
    QString code = SettingsModel::blackboardCode(pCmsOptions->listIndex());
    if (code.isEmpty())
        code = QStringLiteral("General");
    for (BoundRadio &b : boundRadios)
        if (b.array == QLatin1String("optPref") && b.index == 46)
            b.value = code;
    Preferences::PrefsSetValue(QStringLiteral("CMS"), fw::Variant(code));
}

void frmPrefs::cmbPercent_Change()
{
    const QString code = SettingsModel::participationCode(cmbPercent->listIndex());
    txtPercent->setText(code.isEmpty() ? QStringLiteral("1") : code);
}

void frmPrefs::chkSessionPoints_Action() { DictionaryEditField4->setEnabled(chkSessionPoints->value()); }

void frmPrefs::applyDependentRules(int index)
{
    const auto selected = [this](int member) {
        const RadioButton *b = radio(QStringLiteral("optPref"), member);
        return b && b->value();
    };
    if (index == 0 || index == 1) {
        for (int member : {2, 3})
            if (RadioButton *b = radio(QStringLiteral("optPref"), member))
                b->setEnabled(index == 1);
    }
    if (index == 22 || index == 23) {
        const bool histogram = selected(22);
        for (Control *c : std::initializer_list<Control *>{StaticText67, cmbNumBins, chkDeviation})
            c->setEnabled(histogram);
        for (Control *c : std::initializer_list<Control *>{StaticText1, cmbNumSig})
            c->setEnabled(!histogram);
    }
    if (index == 8 || index == 9 || index == 13)
        cmbBaseMultiple->setEnabled(selected(13));
    if (index == 6 || index == 37 || index == 38 || index == 39 || index == 46 || index == 47 || index == 48)
        pCmsOptions->setVisible(index == 46);
}

void frmPrefs::Activate()
{
    layoutCourseNameRow();
    if (RadioButton *hide = radio(QStringLiteral("optPref"), 0); hide && hide->value())
        applyDependentRules(0);
    else if (RadioButton *show = radio(QStringLiteral("optPref"), 1); show && show->value())
        applyDependentRules(1);
    applyDependentRules(22);
    applyDependentRules(13);
}

SettingsModel::UnboundControls frmPrefs::unboundControls() const
{
    SettingsModel::UnboundControls c;
    c.advanceSettingsTag = popAdvanceSettings->rowTag(popAdvanceSettings->listIndex());
    if (c.advanceSettingsTag.isEmpty())
        c.advanceSettingsTag = QStringLiteral("0");
    c.registrationFirst = chkCLASSREGISTRATIONFirst->value();
    c.registrationLast = chkCLASSREGISTRATIONLast->value();
    c.registrationStudentID = chkCLASSREGISTRATIONStudentID->value();
    c.onlyRegistered = chkOnlyRegistered->value();
    c.transparencyText = cmbTrans->text();
    c.deviation = chkDeviation->value();
    c.sessionPoints = chkSessionPoints->value();
    c.autoAdvance = chkAdvance->value();
    return c;
}

// ---- opening ----

void frmPrefs::fillSettingTabs()
{
    Preferences::SettingsStore &store = Preferences::store();
    const auto stored = [&store](const char *key) { return fw::trim(store.PrefsString(QString::fromLatin1(key))); };

    // 1. Result colours.
    const QString colours = stored("ResultsMC").toUpper();
    if (colours == QLatin1String("COLOR"))
        radio(QStringLiteral("optPref"), 20)->setValue(true);
    else if (colours == QLatin1String("MONOCHROME"))
        radio(QStringLiteral("optPref"), 21)->setValue(true);

    // 2, 3. The course system and the Blackboard version.
    for (const QString &row : SettingsModel::cmsVersionRows())
        pCmsOptions->addRow(row);
    if (const std::optional<SettingsModel::BlackboardVersion> version = SettingsModel::blackboardVersion(stored("CMS"))) {
        radio(QStringLiteral("optPref"), 46)->setValue(true);
        for (BoundRadio &b : boundRadios)
            if (b.array == QLatin1String("optPref") && b.index == 46)
                b.value = version->code;
        pCmsOptions->setListIndex(version->row);
        pCmsOptions->setVisible(true);
    } else {
        pCmsOptions->setListIndex(0);
        pCmsOptions->setVisible(false);
    }

    // 4, 5. Rows built here.
    for (const QString &row : SettingsModel::pollingTimerRows())
        cmbPollingTimer->addRow(row);
    for (const QString &row : SettingsModel::participationRows())
        cmbPercent->addRow(row);

    // 6, 7. Size and transparency: each matching row, the parked field then the stored text.
    const auto chooseByText = [](ComboBox *box, DictionaryEditField *parked, const QString &value) {
        if (value.isEmpty())
            return;
        for (int row = 0; row < box->listCount(); ++row)
            if (fw::trim(box->list(row)).compare(value, Qt::CaseInsensitive) == 0) {
                box->setListIndex(row);
                parked->setText(value);
            }
    };
    chooseByText(cmbCommandBarSize, CommandBarSize, stored("CommandBarSize"));
    chooseByText(cmbTrans, txtTrans, stored("Transparency"));

    // 10. Frequency alert: the field gets the stored code; a code of no row chooses nothing.
    txtFrequencyAlert->setText(stored("FrequencyAlert"));
    if (const std::optional<int> row = SettingsModel::frequencyAlertRow(txtFrequencyAlert->text()))
        cmbFrequenceAlert->setListIndex(*row);

    // 9. Participation requirement.
    txtPercent->setText(stored("ParticipationRequirement"));
    cmbPercent->setListIndex(SettingsModel::participationRow(txtPercent->text()));

    // 11, 12. Lists that store their position (a position past the list shows its nearest row).
    const auto choosePosition = [](ComboBox *box, DictionaryEditField *field) {
        if (const std::optional<int> row = SettingsModel::storedPosition(field->text(), box->listCount()))
            box->setListIndex(*row);
    };
    for (auto [box, field, key] : {std::tuple{cmbNumSig, txtNumSig, "NumSig"}, std::tuple{cmbNumBins, txtNumBins, "NumBins"},
                                   std::tuple{cmbAlphaSig, txtAlphaSig, "AlphaSig"}}) {
        field->setText(stored(key));
        choosePosition(box, field);
    }
    for (auto [box, field] : {std::pair{cmbBaseAlpha1, txtBaseAlpha1}, std::pair{cmbBaseAlpha2, txtBaseAlpha2},
                              std::pair{cmbBaseMultiple, txtBaseMultiple}, std::pair{cmbBaseNum1, txtBaseNum1},
                              std::pair{cmbBaseNum2, txtBaseNum2}})
        choosePosition(box, field);

    // 13. Countdown length: the row of the stored time, or none (the time stays in txtTimer).
    txtTimer->setText(store.PrefsValue(QStringLiteral("Timer"), fw::Variant("00:45")).toText());
    for (int row = 0; row < cmbPollingTimer->listCount(); ++row)
        if (cmbPollingTimer->list(row).compare(txtTimer->text(), Qt::CaseInsensitive) == 0)
            cmbPollingTimer->setListIndex(row);
    if (cmbPollingTimer->listIndex() < 0)
        cmbPollingTimer->setText(QString());

    // 15, 16, 18. Check boxes.
    for (auto [box, key] : {std::pair{chkCLASSREGISTRATIONFirst, "CLASSREGISTRATIONFirst"},
                            std::pair{chkCLASSREGISTRATIONLast, "CLASSREGISTRATIONLast"},
                            std::pair{chkCLASSREGISTRATIONStudentID, "CLASSREGISTRATIONStudentID"},
                            std::pair{chkOnlyRegistered, "OnlyRegistered"}, std::pair{chkDeviation, "ShowStandardDeviation"}})
        if (storedTrue(QString::fromLatin1(key)))
            box->setValue(true);
    const bool capped =
        fw::trim(store.PrefsValue(QStringLiteral("SessionPoints"), fw::Variant("MAX")).toText()).toUpper() == QLatin1String("MAX");
    if (capped)
        chkSessionPoints->setValue(true);
    DictionaryEditField4->setEnabled(capped);
}
