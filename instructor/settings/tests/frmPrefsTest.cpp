// The settings window offscreen: what it shows of the demographic pool and the auto-advance
// setting when it opens, the tabs' effect on "Set for Session", the help topics, and what
// each of the three buttons leaves in "Config.csv" and "Demographics.xml".
#include "instructor/settings/frmPrefs.h"

#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"

#include <QTabBar>

#include <gtest/gtest.h>

namespace {

class frmPrefsTest : public ::testing::Test
{
protected:
    fw::testing::TempDir dir;
    int openerShown = 0;
    int frequencyWarnings = 0;

    void SetUp() override
    {
        dir.write("SessionData/Config.csv", "\"NumSig\",\"3\"\r\n\"AutoAdvanceCheck\",\"TRUE\"\r\n\"Frequency1\",\"B\"\r\n");
        const QString root = dir.path();
        Preferences::configure(Preferences::SettingsProfile::instructor(),
                               [root] { return fw::FolderItem(root + "/SessionData/Config.csv"); });
        frmPrefs::Services &s = frmPrefs::services();
        s = {};
        s.courseFolder = [root] { return fw::FolderItem(root); };
        s.programFolder = [root] { return fw::FolderItem(root + "/program"); };
        s.showOpener = [this] { ++openerShown; };
        s.frequencyChanged = [this] { ++frequencyWarnings; };
    }
    void TearDown() override
    {
        frmPrefs::services() = {};
        Preferences::configure(Preferences::SettingsProfile::gradebook(), [] { return fw::FolderItem(); });
    }
    QByteArray demographics() const { return dir.read("Demographics.xml"); }
};

const QByteArray kPool = R"(<QuestionList AutoAdvance="01:20"><Q Title="Zeta" Selected="False"/><Q Title="Age" A_Votes="1A2B3C4D" Selected="True"/><Q Title="alpha" Selected="False"/></QuestionList>)";

TEST_F(frmPrefsTest, OpensWithThePoolAndTheStoredChoices)
{
    dir.write("Demographics.xml", kPool);
    auto w = fw::ui::Window::create<frmPrefs>();
    EXPECT_EQ(w->title(), "My Settings");
    EXPECT_EQ(w->width(), 668);
    EXPECT_EQ(w->TabPanel1->panelCount(), 8);
    EXPECT_LE(w->TabPanel1->tabBar()->sizeHint().width(), w->TabPanel1->width()); // every tab in view
    EXPECT_EQ(w->TabPanel1->value(), 0);
    EXPECT_TRUE(w->chkAdvance->value());
    EXPECT_EQ(w->popTimerValue->listCount(), 24);
    EXPECT_EQ(w->popTimerValue->text(), "01:20");
    ASSERT_EQ(w->lstSelected->listCount(), 1);
    EXPECT_EQ(w->lstSelected->cell(0, 0), "Age");
    EXPECT_EQ(w->lstSelected->cell(0, DemographicColumns::iColA_Votes), "1A2B3C4D");
    ASSERT_EQ(w->lstAvailable->listCount(), 2);
    EXPECT_EQ(w->lstAvailable->cell(0, 0), "Zeta"); // file order until a change
    // No sync program beside the program: the source list is hidden and reset.
    EXPECT_FALSE(w->popAdvanceSettings->visible());
    EXPECT_EQ(Preferences::store().PrefsString("Raduvavuv"), "0");
    EXPECT_EQ(w->startFreq, "BA");

    // Tabs: Demographics disables "Set for Session" until Polling or Scoring.
    const QStringList topics = {"frmPrefs_General", "frmPrefs_Vottlego", "frmPrefs_RE", "frmPrefs_QP",
                                "frmPrefs_Scoring", "frmPrefs_Results", "frmPrefs_BaseDisplay", "frmPrefs_Demographics"};
    for (int tab : {7, 0, 1, 2, 5, 6, 3, 7, 4}) {
        w->TabPanel1->setValue(tab);
        EXPECT_EQ(w->process_Help(), topics[tab]);
        const bool enabledAfterDemographics = tab == 3 || tab == 4;
        if (tab != 7 && !enabledAfterDemographics)
            EXPECT_FALSE(w->PushButton2->enabled()) << tab;
        else
            EXPECT_EQ(w->PushButton2->enabled(), enabledAfterDemographics) << tab;
    }
}

TEST_F(frmPrefsTest, NoFileShowsTheDefaultIntervalAndSetForCourseCreatesIt)
{
    auto w = fw::ui::Window::create<frmPrefs>();
    EXPECT_EQ(w->popTimerValue->text(), "00:30");
    EXPECT_EQ(w->lstAvailable->listCount(), 0);
    w->chkAdvance->setValue(false);
    Preferences::store().PrefsDictionary().setValue("Frequency2", "C");
    w->PushButton1->push();
    EXPECT_EQ(demographics(), R"(<?xml version="1.0" encoding="UTF-8"?><QuestionList AutoAdvance="False"/>)");
    EXPECT_TRUE(dir.read("SessionData/Config.csv").contains("\"AutoAdvanceCheck\",\"False\""));
    EXPECT_TRUE(dir.read("SessionData/Config.csv").contains("\"Frequency2\",\"C\""));
    EXPECT_EQ(openerShown, 1);
    EXPECT_EQ(frequencyWarnings, 1);
}

TEST_F(frmPrefsTest, CancelRestoresAndWritesNoQuestions)
{
    dir.write("Demographics.xml", kPool);
    auto w = fw::ui::Window::create<frmPrefs>();
    Preferences::store().PrefsDictionary().setValue("NumSig", "6");
    w->chkAdvance->setValue(false);
    w->pool.selected.clear();
    w->PushButton3->push();
    EXPECT_EQ(demographics(), kPool);
    EXPECT_EQ(Preferences::store().PrefsString("NumSig"), "3");
    // Only the Set buttons store the auto-advance box.
    EXPECT_EQ(Preferences::store().PrefsString("AutoAdvanceCheck"), "TRUE");
    EXPECT_EQ(openerShown, 1);
    EXPECT_EQ(frequencyWarnings, 0);
}

TEST_F(frmPrefsTest, MalformedPoolIsReportedAndReplacedOnlyWhenConfirmed)
{
    dir.write("Demographics.xml", "<QuestionList><Q");
    fw::ui::ScriptedAnswers answers;
    answers.then("OK").then("No").then("Yes");
    auto w = fw::ui::Window::create<frmPrefs>();
    ASSERT_GE(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].explanation, "Invalid Demographic file format");
    EXPECT_TRUE(w->poolFileInvalid);

    w->PushButton2->push(); // "No": nothing written, the window stays
    EXPECT_EQ(demographics(), "<QuestionList><Q");
    EXPECT_EQ(openerShown, 0);
    w->PushButton2->push(); // "Yes": replaced, the old file kept
    EXPECT_EQ(dir.read("Demographics.xml.bad"), "<QuestionList><Q");
    EXPECT_TRUE(demographics().startsWith("<?xml"));
    EXPECT_EQ(openerShown, 1);
}

} // namespace

namespace {

TEST_F(frmPrefsTest, DemographicsTabMovesQuestions)
{
    dir.write("Demographics.xml", kPool);
    fw::ui::ScriptedAnswers answers;
    answers.then("OK").then("No").then("Yes");
    auto w = fw::ui::Window::create<frmPrefs>();
    w->TabPanel1->setValue(7);
    w->cmdAdd->push(); // nothing chosen
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].explanation, "Please select a question to be added");
    w->lstAvailable->setListIndex(0); // "Zeta"
    w->cmdAdd->push();
    EXPECT_EQ(w->lstSelected->listCount(), 2);
    EXPECT_EQ(w->lstSelected->cell(1, 0), "Zeta");
    EXPECT_EQ(w->lstAvailable->cell(0, 0), "alpha");
    w->lstSelected->setListIndex(1);
    w->cmdUp->push();
    EXPECT_EQ(w->lstSelected->cell(0, 0), "Zeta");
    EXPECT_EQ(w->lstSelected->listIndex(), 0);
    EXPECT_EQ(w->lstSelected->cell(1, DemographicColumns::iColA_Votes), "1A2B3C4D");
    w->cmdRemove->push(); // "No"
    EXPECT_EQ(w->lstSelected->listCount(), 2);
    w->lstSelected->setListIndex(1);
    w->cmdRemove->push(); // "Yes": "Age" goes back without its results
    EXPECT_EQ(w->lstSelected->listCount(), 1);
    EXPECT_EQ(w->lstAvailable->cell(0, 0), "Age");
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColA_Votes), "");

    w->chkAdvance->setValue(false);
    EXPECT_FALSE(w->popTimerValue->enabled());
    EXPECT_EQ(w->popTimerValue->text(), "01:20");
    for (const char *key : {"a", "1", " ", "\x1c", "\x1d"})
        EXPECT_TRUE(w->popTimerValue_KeyDown(key)) << int(key[0]);
    for (const char *key : {"\t", "\r", "\x1e", "\x1f"})
        EXPECT_FALSE(w->popTimerValue_KeyDown(key));
    w->PushButton1->push();
    EXPECT_TRUE(demographics().contains(R"(<QuestionList AutoAdvance="False"><Q Title="Zeta")"));
}

TEST_F(frmPrefsTest, TheQuestionEditorsButtonsSayTheyAreNotBuiltYet)
{
    fw::ui::ScriptedAnswers answers;
    for (int i = 0; i < 4; ++i)
        answers.then("OK");
    auto w = fw::ui::Window::create<frmPrefs>();
    w->TabPanel1->setValue(7);
    for (fw::ui::BevelButton *b : {w->cmdNew, w->cmdEdit, w->cmdDelete, w->cmdImport})
        b->push();
    ASSERT_EQ(answers.shown().size(), 4u);
    for (const auto &shown : answers.shown())
        EXPECT_EQ(shown.message, "The demographics editor is not available yet.");
}

} // namespace

namespace {

TEST_F(frmPrefsTest, GeneralTabFrequencyAndResponseGrid)
{
    Preferences::store().PrefsDictionary().setValue("Frequency2", "c");
    Preferences::store().PrefsDictionary().setValue("ShowGrid", "TRUE");
    Preferences::store().PrefsDictionary().setValue("ShowGridVotes", "maybe");
    Preferences::store().PrefsDictionary().setValue("CourseName", QString(71, 'x'));
    auto w = fw::ui::Window::create<frmPrefs>();
    EXPECT_EQ(w->stCourseName->text(), QString(70, 'x') + "...");
    EXPECT_TRUE(w->radio("optPrefsc1", 1)->value()); // "B"
    EXPECT_FALSE(w->radio("optPrefsc1", 0)->value());
    EXPECT_TRUE(w->radio("optPrefsc2", 2)->value()); // "c" shows "C"
    EXPECT_TRUE(w->radio("optPref", 1)->value());    // "Show response grid"
    EXPECT_FALSE(w->radio("optPref", 2)->value() || w->radio("optPref", 3)->value()); // no button stands for "maybe"
    EXPECT_EQ(Preferences::store().PrefsString("ShowGridVotes"), "maybe");
    EXPECT_TRUE(w->radio("optPref", 2)->enabled());

    w->radio("optPref", 0)->setValue(true);
    EXPECT_EQ(Preferences::store().PrefsString("ShowGrid"), "False");
    EXPECT_FALSE(w->radio("optPref", 2)->enabled());
    EXPECT_TRUE(w->radio("optPrefsc1", 1)->value()); // the groups stay apart
    w->radio("optPrefsc2", 3)->setValue(true);
    EXPECT_EQ(Preferences::store().PrefsString("Frequency2"), "D");
    EXPECT_FALSE(w->radio("optPrefsc2", 2)->value());

    w->PushButton1->push();
    EXPECT_TRUE(dir.read("SessionData/Config.csv").contains("\"Frequency2\",\"D\""));
    EXPECT_EQ(frequencyWarnings, 1);
}

} // namespace

namespace {

TEST_F(frmPrefsTest, AnInvalidInstructorRemoteStopsTheSetButtons)
{
    dir.write("Demographics.xml", kPool);
    Preferences::store().PrefsDictionary().setValue("InstructorRemote", "ZZ");
    fw::ui::ScriptedAnswers answers;
    answers.then("OK").then("OK");
    auto w = fw::ui::Window::create<frmPrefs>();
    EXPECT_EQ(w->txtPref8->text(), "ZZ");
    w->txtPref8->setText("  ");
    EXPECT_EQ(Preferences::store().PrefsString("InstructorRemote"), "  ");
    for (fw::ui::PushButton *button : {w->PushButton1, w->PushButton2})
        button->push();
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].message,
              "This is an invalid Remote ID.  Please enter a valid Remote ID or leave this field blank.");
    EXPECT_EQ(w->lastkeypressed, 13);
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(openerShown, 0);
    EXPECT_EQ(demographics(), kPool); // nothing written

    w->txtPref8->setText("");
    w->PushButton2->push();
    EXPECT_EQ(openerShown, 1);
}

} // namespace
