// The Polling, LMS/Reg, Scoring, Results and Base Display tabs offscreen: what the opening shows
// of stored values (odd ones included), what each list stores at once, the dependent controls,
// the Blackboard version check, and what the buttons leave in "Config.csv".
#include "instructor/settings/frmPrefs.h"

#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"

#include "framework/ui/Controls.h"

#include <QDir>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

class frmPrefsTabsTest : public ::testing::Test
{
protected:
    fw::testing::TempDir dir;
    int openerShown = 0;

    void SetUp() override
    {
        const QString root = dir.path();
        Preferences::configure(Preferences::SettingsProfile::instructor(),
                               [root] { return fw::FolderItem(root + "/SessionData/Config.csv"); });
        frmPrefs::Services &s = frmPrefs::services();
        s = {};
        s.courseFolder = [root] { return fw::FolderItem(root); };
        s.programFolder = [root] { return fw::FolderItem(root + "/program"); };
        s.showOpener = [this] { ++openerShown; };
    }
    void TearDown() override
    {
        frmPrefs::services() = {};
        Preferences::configure(Preferences::SettingsProfile::gradebook(), [] { return fw::FolderItem(); });
    }
    void config(const QList<std::pair<const char *, const char *>> &pairs)
    {
        QByteArray csv;
        for (const auto &[key, value] : pairs)
            csv += QByteArray("\"") + key + "\",\"" + value + "\"\r\n";
        dir.write("SessionData/Config.csv", csv);
    }
    static QString held(const char *key) { return Preferences::store().PrefsDictionary().value(key, "<absent>").toText(); }
    QByteArray file() const { return dir.read("SessionData/Config.csv"); }
};

TEST_F(frmPrefsTabsTest, OpeningShowsStoredValuesAndOddOnesWithoutStoringMinusOne)
{
    config({{"CMS", " bb73 "}, {"NumSig", "3"}, {"AlphaSig", "abc"}, {"BaseNum1", "20"}, {"BaseMultiple", "2"},
            {"Timer", "00:20"}, {"CommandBarSize", "NORMAL"}, {"Transparency", "medium"},
            {"ParticipationRequirement", "9"}, {"SessionPoints", "SUM"}, {"CLASSREGISTRATIONLast", "true"},
            {"ResultsNum", "distributed"}, {"basemc", "perc"}});
    auto w = fw::ui::Window::create<frmPrefs>();
    // LMS/Reg: the Blackboard family by its version.
    EXPECT_TRUE(w->radio("optPref", 46)->value());
    EXPECT_TRUE(w->pCmsOptions->visible());
    EXPECT_EQ(w->pCmsOptions->text(), "Version 7.3");
    EXPECT_EQ(held("CMS"), "BB73");
    EXPECT_EQ(w->CMS, "BB73");
    EXPECT_TRUE(w->chkCLASSREGISTRATIONLast->value());
    // Lists that store positions: a number chooses its row, past the end the last row, text none.
    EXPECT_EQ(w->cmbNumSig->text(), "4");
    EXPECT_EQ(w->cmbNumBins->text(), "4"); // absent: the field's default "1", stored at opening
    EXPECT_EQ(held("NumBins"), "1");
    EXPECT_EQ(w->cmbAlphaSig->text(), "7");
    EXPECT_EQ(held("AlphaSig"), "abc");
    EXPECT_EQ(w->cmbBaseNum1->text(), "5");
    EXPECT_EQ(held("BaseNum1"), "4");
    EXPECT_EQ(w->cmbBaseMultiple->text(), "10");
    // Polling: a time that is no row chooses none and stays; sizes and transparency by text.
    EXPECT_EQ(w->cmbPollingTimer->listIndex(), -1);
    EXPECT_EQ(held("Timer"), "00:20");
    EXPECT_EQ(w->cmbCommandBarSize->text(), "Normal");
    EXPECT_EQ(held("CommandBarSize"), "NORMAL");
    EXPECT_EQ(w->cmbTrans->text(), "Medium");
    // Scoring: a code outside the table shows row 0, which stores its own code.
    EXPECT_EQ(w->cmbPercent->listIndex(), 0);
    EXPECT_EQ(held("ParticipationRequirement"), "3");
    EXPECT_FALSE(w->chkSessionPoints->value());
    EXPECT_FALSE(w->DictionaryEditField4->enabled());
    // Activation applies the dependent rules to what is selected.
    w->Activate();
    EXPECT_FALSE(w->cmbNumSig->enabled());
    EXPECT_TRUE(w->cmbNumBins->enabled());
    EXPECT_FALSE(w->cmbBaseMultiple->enabled());
    // The copy for Cancel holds what the opening stored.
    EXPECT_EQ(w->cancelCopy.value("ParticipationRequirement").toText(), "3");
}

TEST_F(frmPrefsTabsTest, AbsentKeysShowTheirDefaultsAndTheTabsChooseOnFirstShow)
{
    config({{"SessionPoints", "Max"}, {"PerformanceMaxPoints", "-1"}});
    auto w = fw::ui::Window::create<frmPrefs>();
    EXPECT_EQ(w->cmbPollingTimer->text(), "01:45");
    EXPECT_EQ(held("Timer"), "01:45");
    EXPECT_EQ(w->cmbCommandBarSize->text(), "Small");
    EXPECT_EQ(w->cmbTrans->text(), "Low");
    EXPECT_EQ(w->cmbPercent->text(), "at least 75% of the questions");
    EXPECT_EQ(w->DictionaryEditField1->text(), "1");
    EXPECT_EQ(w->DictionaryEditField2->text(), "");
    EXPECT_TRUE(w->radio("radioCount", 0)->value());
    EXPECT_TRUE(w->radio("radioChart", 0)->value());
    EXPECT_TRUE(w->radio("optPref", 39)->value());
    EXPECT_FALSE(w->pCmsOptions->visible());
    EXPECT_EQ(w->DictionaryEditField4->text(), "-1");
    w->TabPanel1->setValue(4);
    EXPECT_EQ(w->DictionaryEditField4->text(), "");
    // The Polling tab with no countdown row chooses "00:30".
    w->cmbPollingTimer->setListIndex(-1);
    w->TabPanel1->setValue(3);
    EXPECT_EQ(w->cmbPollingTimer->text(), "00:30");
    EXPECT_EQ(held("Timer"), "00:30");
}

TEST_F(frmPrefsTabsTest, ListsStoreAtOnceAndListOnlyBoxesSwallowTypedKeys)
{
    config({});
    auto w = fw::ui::Window::create<frmPrefs>();
    struct Case { fw::ui::ComboBox *box; const char *row; const char *key; const char *stored; };
    for (const Case &c : {Case{w->cmbNumBins, "3", "NumBins", "0"}, Case{w->cmbNumBins, "10", "NumBins", "7"},
                          Case{w->cmbAlphaSig, "16", "AlphaSig", "15"}, Case{w->cmbBaseNum2, "10", "BaseNum2", "2"},
                          Case{w->cmbBaseAlpha1, "1", "BaseAlpha1", "0"}, Case{w->cmbBaseMultiple, "2", "BaseMultiple", "0"},
                          Case{w->cmbPercent, "all but one question", "ParticipationRequirement", "0"},
                          Case{w->cmbPollingTimer, "02:15", "Timer", "02:15"},
                          Case{w->cmbCommandBarSize, "Normal", "CommandBarSize", "Normal"}}) {
        for (int row = 0; row < c.box->listCount(); ++row)
            if (c.box->list(row) == QLatin1String(c.row))
                c.box->setListIndex(row);
        EXPECT_EQ(held(c.key), c.stored) << c.key << " " << c.row;
    }
    // Typed keys change nothing in the list-only boxes; the arrows move and store.
    w->cmbPercent->type("5x\b");
    w->cmbPollingTimer->type("1:");
    EXPECT_EQ(w->cmbPercent->text(), "all but one question");
    EXPECT_EQ(held("Timer"), "02:15");
    w->cmbPollingTimer->type(QString(QChar(31)));
    EXPECT_EQ(held("Timer"), "02:30");
    // The size box takes typed text as typed; transparency waits for a button.
    w->cmbCommandBarSize->setText("Big");
    EXPECT_EQ(held("CommandBarSize"), "Big");
    w->cmbTrans->setListIndex(3);
    EXPECT_EQ(held("Transparency"), "<absent>");
}

TEST_F(frmPrefsTabsTest, RadioButtonsDriveTheirDependentControls)
{
    config({});
    auto w = fw::ui::Window::create<frmPrefs>();
    w->radio("optPref", 22)->setValue(true); // histogram
    EXPECT_FALSE(w->cmbNumSig->enabled());
    EXPECT_FALSE(w->StaticText1->enabled());
    EXPECT_TRUE(w->chkDeviation->enabled());
    w->radio("optPref", 23)->setValue(true);
    EXPECT_TRUE(w->cmbNumSig->enabled());
    EXPECT_FALSE(w->cmbNumBins->enabled());
    w->radio("optPref", 13)->setValue(true);
    EXPECT_TRUE(w->cmbBaseMultiple->enabled());
    w->radio("optPref", 9)->setValue(true);
    EXPECT_FALSE(w->cmbBaseMultiple->enabled());
    EXPECT_EQ(held("basemc"), "num");
    // The version list follows the Blackboard button only; other groups leave it be.
    w->radio("optPref", 46)->setValue(true);
    EXPECT_TRUE(w->pCmsOptions->visible());
    w->pCmsOptions->setListIndex(5);
    EXPECT_EQ(held("CMS"), "Web CT V");
    w->radio("optPref", 21)->setValue(true);
    EXPECT_TRUE(w->pCmsOptions->visible());
    w->radio("optPref", 38)->setValue(true);
    EXPECT_FALSE(w->pCmsOptions->visible());
    EXPECT_EQ(held("CMS"), "Moodle");
    w->radio("optPref", 46)->setValue(true);
    EXPECT_EQ(held("CMS"), "Web CT V"); // the last version chosen
    // The session cap: the field follows the box and keeps its number.
    w->DictionaryEditField4->setText("12");
    w->chkSessionPoints->setValue(false);
    EXPECT_FALSE(w->DictionaryEditField4->enabled());
    EXPECT_EQ(w->DictionaryEditField4->text(), "12");
}

TEST_F(frmPrefsTabsTest, BlackboardWithoutAVersionStopsSetForCourseOnly)
{
    config({{"CMS", "BB80"}});
    fw::ui::ScriptedAnswers answers;
    answers.then("OK");
    auto w = fw::ui::Window::create<frmPrefs>();
    w->pCmsOptions->setListIndex(0);
    EXPECT_EQ(held("CMS"), "General");
    EXPECT_TRUE(w->radio("optPref", 46)->value());
    w->PushButton1->push();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Please select a version of Blackboard.");
    EXPECT_EQ(openerShown, 0);
    w->PushButton2->push(); // the course system found at opening is kept
    EXPECT_EQ(openerShown, 1);
    EXPECT_EQ(held("CMS"), "BB80");
}

TEST_F(frmPrefsTabsTest, SetForCourseStoresTheUnboundControlsAndCancelRestores)
{
    config({{"CMS", "Moodle"}, {"NumBins", "4"}, {"CommandBarTop", "300"}});
    int gridClosed = 0; // "Hide response grid" is the default: every button closes the grid
    frmPrefs::services().closeResponseGrid = [&] { ++gridClosed; };
    {
        auto w = fw::ui::Window::create<frmPrefs>();
        EXPECT_EQ(held("CMS"), "General"); // the hidden version list at row 0, until a button
        w->chkCLASSREGISTRATIONStudentID->setValue(true);
        w->chkOnlyRegistered->setValue(true);
        w->chkDeviation->setValue(true);
        w->chkSessionPoints->setValue(false);
        w->cmbTrans->setListIndex(2);
        w->DictionaryEditField2->type("2.5");
        // A comma typed as the decimal separator is one: one and a half points, not fifteen.
        w->DictionaryEditField3->selectAll();
        w->DictionaryEditField3->type("1,5");
        EXPECT_EQ(w->DictionaryEditField3->text(), "1.5");
        w->PushButton1->push();
        EXPECT_EQ(openerShown, 1);
    }
    const QByteArray csv = file().toLower();
    // The four registration boxes are Booleans, written bare.
    for (const char *line : {"\"CMS\",\"MOODLE\"", "\"CLASSREGISTRATIONStudentID\",True\r\n", "\"OnlyRegistered\",True\r\n",
                             "\"CLASSREGISTRATIONFirst\",False\r\n", "\"CLASSREGISTRATIONLast\",False\r\n",
                             "\"ShowStandardDeviation\",\"TRUE\"", "\"SessionPoints\",\"SUM\"", "\"Transparency\",\"MEDIUM\"",
                             "\"PerformanceAnyChoice\",\"2.5\"", "\"PerformanceCorrectChoice\",\"1.5\"", "\"NumBins\",\"4\""})
        EXPECT_TRUE(csv.contains(QByteArray(line).toLower())) << line << "\n" << csv.constData();

    auto w = fw::ui::Window::create<frmPrefs>();
    EXPECT_TRUE(w->chkOnlyRegistered->value());
    EXPECT_EQ(w->cmbTrans->text(), "Medium");
    w->cmbNumBins->setListIndex(0);
    w->btnReset->push();
    EXPECT_EQ(held("CommandBarTop"), "20");
    w->PushButton3->push();
    EXPECT_EQ(held("NumBins"), "4");
    EXPECT_EQ(held("CommandBarTop"), "300"); // the copy taken at opening
    EXPECT_TRUE(file().contains("\"CommandBarTop\",20")); // Reset Location wrote at once
    EXPECT_EQ(gridClosed, 2);
}

} // namespace

namespace {

// Opened from the command bar: a changed pair searches for other bases ("Base Found": Yes keeps
// the window, No goes on); closing resumes the class instead of showing the start window.
TEST_F(frmPrefsTabsTest, FromTheBarAChangedFrequencySearchesAndClosingResumes)
{
    config({{"Frequency1", "A"}, {"Frequency2", "B"}});
    int searches = 0, resumes = 0;
    bool otherBase = true;
    frmPrefs::Services &s = frmPrefs::services();
    s.oldFrequency = [] { return QStringLiteral("AB"); };
    s.searchBase = [&] {
        ++searches;
        return otherBase;
    };
    s.resumeFromBar = [&](frmPrefs *, bool &zero) {
        ++resumes;
        EXPECT_TRUE(zero);
        zero = false;
    };
    fw::ui::ScriptedAnswers answers;
    answers.then("Yes").then("No");
    auto w = fw::ui::Window::create<frmPrefs>();
    w->winFrom = frmPrefs::Opener::CommandBar;
    w->bOpenedOnZeroQuestionsDoNotResume = true;

    w->PushButton2->push(); // unchanged pair: no search
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(openerShown, 0);

    auto again = fw::ui::Window::create<frmPrefs>();
    again->winFrom = frmPrefs::Opener::CommandBar;
    again->bOpenedOnZeroQuestionsDoNotResume = true;
    again->radio("optPrefsc2", 2)->setValue(true); // "AC"
    again->PushButton1->push();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, "Base Found");
    EXPECT_EQ(answers.shown()[0].message, "Another base is using this frequency!");
    EXPECT_TRUE(again->PushButton1->enabled());
    EXPECT_FALSE(again->StaticText78->visible());
    EXPECT_EQ(resumes, 1); // "Yes": still open
    again->PushButton1->push(); // "No": applied with that pair
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(resumes, 2);
    EXPECT_TRUE(file().contains("\"Frequency2\",\"C\""));

    // Without a base nothing is searched.
    s.runBaseless = [] { return true; };
    auto baseless = fw::ui::Window::create<frmPrefs>();
    baseless->winFrom = frmPrefs::Opener::CommandBar;
    baseless->bOpenedOnZeroQuestionsDoNotResume = true;
    baseless->radio("optPrefsc2", 3)->setValue(true);
    baseless->PushButton2->push();
    EXPECT_EQ(searches, 2);
}

} // namespace

namespace {

// Every control of the General tab, the Vottle GO tab and the five others lies inside the tab panel, and the tab shows when chosen. With
// SETTINGS_SNAPSHOT_DIR set, each tab is saved there as a picture ("settings-<tab>.png").
TEST_F(frmPrefsTabsTest, EveryTabFitsItsPanel)
{
    config({{"CMS", "BB80"}});
    auto w = fw::ui::Window::create<frmPrefs>();
    w->show();
    const QRect panel(w->TabPanel1->left(), w->TabPanel1->top(), w->TabPanel1->width(), w->TabPanel1->height());
    const QByteArray folder = qgetenv("SETTINGS_SNAPSHOT_DIR");
    for (int tab : {0, 1, 2, 3, 4, 5, 6}) {
        w->TabPanel1->setValue(tab);
        int shown = 0;
        for (fw::ui::Control *c : w->controls()) {
            if (c->container() != w->TabPanel1 || c->containerPanel() != tab || !c->visible())
                continue;
            ++shown;
            EXPECT_TRUE(panel.contains(QRect(c->left(), c->top(), c->width(), c->height())))
                << tab << " " << c->name().toStdString();
            EXPECT_TRUE(c->isShown()) << c->name().toStdString();
            // A label's text shows whole in its box: on its line, or wrapped within its height.
            if (auto *label = dynamic_cast<fw::ui::Label *>(c); label && !label->text().isEmpty()) {
                const QFontMetrics metrics(label->widget()->font());
                const QRect needed = label->multiline()
                    ? metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text())
                    : QRect(0, 0, metrics.horizontalAdvance(label->text()), metrics.height());
                EXPECT_LE(needed.width(), label->width()) << tab << " " << label->name().toStdString();
                EXPECT_LE(needed.height(), label->height()) << tab << " " << label->name().toStdString();
            }
        }
        EXPECT_GT(shown, 5) << tab;
        if (!folder.isEmpty()) {
            const QString file = QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("settings-%1.png").arg(tab));
            EXPECT_TRUE(w->widget()->grab().save(file));
        }
    }
}

} // namespace
