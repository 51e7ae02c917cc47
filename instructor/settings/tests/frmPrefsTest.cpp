// The settings window offscreen: what it shows of the demographic pool and the auto-advance
// setting when it opens, the tabs' effect on "Set for Session", the help topics, and what
// each of the three buttons leaves in "Config.csv" and "Demographics.xml".
#include "instructor/settings/frmPrefs.h"
#include "instructor/questionwindows/winQuestion.h"

#include "framework/core/Clock.h"
#include "framework/io/Places.h"
#include "framework/testing/TempDir.h"
#include "instructor/app/App.h"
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

TEST_F(frmPrefsTest, NewAndEditWriteTheAvailableListThroughTheEditor)
{
    dir.write("Demographics.xml", R"(<QuestionList AutoAdvance="False"><Q Title="Why%3F" Descrip="a%3Fb%3F &amp;apos;" A="x" A_Votes="R1" Selected="False"/></QuestionList>)");
    auto w = fw::ui::Window::create<frmPrefs>();
    w->TabPanel1->setValue(7);
    fw::ui::ScriptedAnswers answers;
    bool hidden = false;
    // New: two questions with "Save and New", then Close with nothing typed.
    answers.then([&](fw::ui::ModalRun &run) {
        auto *q = dynamic_cast<winQuestion *>(run.window);
        ASSERT_TRUE(q);
        hidden = !w->visible();
        EXPECT_TRUE(q->cmdSaveAndNew->visible());
        for (const char *title : {"Pets", "Age"}) {
            q->txtTitle->type(QString::fromLatin1(title));
            q->txtQuestion->type("Line one\rline two");
            q->options[2]->type("  C only ");
            q->cmdSaveAndNew->push();
            EXPECT_EQ(q->txtTitle->text(), "");
        }
        q->cmdCancel->push();
    });
    w->cmdNew->push();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(w->visible());
    ASSERT_EQ(w->lstAvailable->listCount(), 3);
    EXPECT_EQ(w->lstAvailable->cell(0, 0), "Age"); // sorted after the dialog
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColDescrip), "Line one{/n}line two");
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColA), "");
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColC), "C only");
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColSavePolling), "True");

    // Edit: only the first "%3F" and "&apos;" show as characters; the save keeps the votes.
    w->lstAvailable->setListIndex(2);
    answers.then([&](fw::ui::ModalRun &run) {
        auto *q = dynamic_cast<winQuestion *>(run.window);
        ASSERT_TRUE(q);
        EXPECT_FALSE(q->cmdSaveAndNew->visible());
        EXPECT_EQ(q->txtTitle->text(), "Why?");
        EXPECT_EQ(q->txtQuestion->text(), "a?b%3F '");
        q->txtTitle->setText("About");
        q->cmdSave->push();
    });
    w->cmdEdit->push();
    ASSERT_EQ(w->lstAvailable->listCount(), 3);
    EXPECT_EQ(w->lstAvailable->cell(0, 0), "About");
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColA_Votes), "R1");

    // Edit with nothing chosen in the available list.
    w->lstAvailable->setListIndex(-1);
    answers.then("OK");
    w->cmdEdit->push();
    EXPECT_EQ(answers.shown().back().message, "No question selected.");
    EXPECT_EQ(answers.pending(), 0);
}

TEST_F(frmPrefsTest, DeleteTakesTheQuestionOutOfTheFileAloneAndImportWaitsForSet)
{
    dir.write("Demographics.xml", R"(<QuestionList AutoAdvance="00:40"><Q Title="Age" A_Votes="R9" Selected="True"/><Q Title="Pets" Selected="False"/><Q Title="Zoo" Selected="False"/></QuestionList>)");
    dir.write("Other/Demographics.xml", R"(<QuestionList><Q Title="Colour" Selected=" true " Descrip="a%3F%3F"/><Q Title=" colour" Selected="False"/><Q Title="Bus" SavePoll="True" A_Votes="R1"/></QuestionList>)");
    dir.write("Empty/x.txt", "");
    auto w = fw::ui::Window::create<frmPrefs>();
    w->TabPanel1->setValue(7);
    fw::ui::ScriptedAnswers answers;

    // Delete: "No" changes nothing; "Yes" removes "Pets" from the file as it stands, while
    // the unsaved move of "Zoo" waits for Set.
    w->lstAvailable->setListIndex(1); // "Zoo"
    w->cmdAdd->push();
    w->lstAvailable->setListIndex(0); // "Pets"
    answers.then("No").then("Yes");
    w->cmdDelete->push();
    EXPECT_EQ(w->lstAvailable->listCount(), 1);
    w->cmdDelete->push();
    EXPECT_EQ(w->lstAvailable->listCount(), 0);
    EXPECT_EQ(demographics(), R"(<?xml version="1.0" encoding="UTF-8"?><QuestionList AutoAdvance="00:40"><Q Title="Age" Descrip="" A="" B="" C="" D="" E="" A_Votes="R9" B_Votes="" C_Votes="" D_Votes="" E_Votes="" SavePoll="True" Selected="True"/><Q Title="Zoo" Descrip="" A="" B="" C="" D="" E="" A_Votes="" B_Votes="" C_Votes="" D_Votes="" E_Votes="" SavePoll="True" Selected="False"/></QuestionList>)");

    // Import: cancelled, then a folder without a pool, then another course.
    answers.then("Cancel");
    w->cmdImport->push();
    EXPECT_EQ(answers.shown().back().title, "Select Folder");
    EXPECT_EQ(answers.shown().back().message, "Select the previous class to import the question list from");
    answers.then("Choose", dir.path() + "/Empty").then("OK");
    w->cmdImport->push();
    EXPECT_EQ(answers.shown().back().explanation, "Demographic question list not found.");
    EXPECT_EQ(w->lstSelected->listCount(), 2);
    answers.then("Choose", dir.path() + "/Other");
    w->cmdImport->push();
    EXPECT_TRUE(w->visible());
    ASSERT_EQ(w->lstSelected->listCount(), 1);
    EXPECT_EQ(w->lstSelected->cell(0, DemographicColumns::iColDescrip), "a?%3F");
    ASSERT_EQ(w->lstAvailable->listCount(), 1); // the repeated title is skipped
    EXPECT_EQ(w->lstAvailable->cell(0, 0), "Bus");
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColSavePolling), "True");
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColA_Votes), "");
    const QByteArray before = demographics();
    w->PushButton3->push(); // Cancel: the import leaves the file alone
    EXPECT_EQ(demographics(), before);
    EXPECT_EQ(answers.pending(), 0);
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
    EXPECT_TRUE(w->txtWelcomeMessage->KeyDown(".")); // the welcome message takes letters, digits and blanks
    EXPECT_TRUE(w->txtWelcomeMessage->KeyDown("_"));
    EXPECT_FALSE(w->txtWelcomeMessage->KeyDown("a"));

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

namespace {

// Drops on the lists: our own drag moves its question (a drop on the available list asks
// first); text from elsewhere adds questions and removes none.
TEST_F(frmPrefsTest, DroppedQuestionsMoveBetweenTheLists)
{
    dir.write("Demographics.xml", kPool);
    auto w = fw::ui::Window::create<frmPrefs>();
    fw::ui::ScriptedAnswers answers;
    w->lstAvailable->setListIndex(0); // "Zeta"
    const QString text = w->lstAvailable_DragRow();
    EXPECT_TRUE(text.startsWith("Zeta|"));
    w->lstAvailable_DropObject(text); // its own list: nothing, nothing asked
    w->lstSelected_DropObject(text);
    ASSERT_EQ(w->lstSelected->listCount(), 2);
    EXPECT_EQ(w->lstSelected->cell(1, 0), "Zeta");
    EXPECT_EQ(w->lstAvailable->listCount(), 1);

    w->lstSelected->setListIndex(0); // "Age", with answers
    const QString back = w->lstSelected_DragRow();
    answers.then("No").then("Yes").then("Yes");
    w->lstAvailable_DropObject(back);
    EXPECT_EQ(w->lstSelected->listCount(), 2);
    w->lstAvailable_DropObject(back);
    ASSERT_EQ(w->lstSelected->listCount(), 1);
    EXPECT_EQ(w->lstAvailable->cell(0, 0), "Age");
    EXPECT_EQ(w->lstAvailable->cell(0, DemographicColumns::iColA_Votes), "");
    // The same text dropped again is no longer a drag of ours: a copy, nothing removed.
    w->lstAvailable_DropObject(back);
    EXPECT_EQ(w->lstAvailable->listCount(), 3);
    EXPECT_EQ(w->lstSelected->listCount(), 1);
    EXPECT_EQ(answers.pending(), 0);
}

} // namespace

namespace {

// The frequency alert list shows the stored code's row and stores the code, not the position.
TEST_F(frmPrefsTest, FrequencyAlertShowsAndStoresItsCode)
{
    Preferences::store().PrefsDictionary().setValue("FrequencyAlert", "1");
    auto w = fw::ui::Window::create<frmPrefs>();
    EXPECT_EQ(w->cmbFrequenceAlert->listIndex(), 3); // "for 5 seconds"
    for (auto [row, code] : {std::pair{1, "3"}, std::pair{4, "-1"}, std::pair{0, "0"}}) {
        w->cmbFrequenceAlert->setListIndex(row);
        EXPECT_EQ(Preferences::store().PrefsString("FrequencyAlert"), code) << row;
    }
    w->PushButton3->push();

    Preferences::store().PrefsDictionary().setValue("FrequencyAlert", "5");
    auto odd = fw::ui::Window::create<frmPrefs>();
    EXPECT_EQ(odd->txtFrequencyAlert->text(), "5");
    EXPECT_EQ(odd->cmbFrequenceAlert->listIndex(), 0); // as laid out
    EXPECT_EQ(Preferences::store().PrefsString("FrequencyAlert"), "5");
}

// Leaving the remote-ID field with an invalid ID reports it, at most once each 2 seconds, not
// after Return and not while the pointer is over Cancel; the field keeps the text.
TEST_F(frmPrefsTest, LeavingAnInvalidRemoteIdReportsIt)
{
    fw::ScopedVirtualClock clock;
    clock.advance(10'000);
    fw::ui::ScriptedAnswers answers;
    answers.then("OK").then("OK");
    auto w = fw::ui::Window::create<frmPrefs>();
    w->txtPref8->setText("ZZ");
    w->txtPref8->LostFocus();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message,
              "This is an invalid Remote ID.  Please enter a valid Remote ID or leave this field blank.");
    EXPECT_TRUE(w->visible());
    w->txtPref8->LostFocus(); // at once again: no check
    clock.advance(3000);
    w->PushButton3->mouseEnter();
    w->txtPref8->LostFocus();
    w->PushButton3->mouseExit();
    EXPECT_FALSE(w->CancelPressed);
    clock.advance(3000);
    w->txtPref8->KeyDown("\r");
    w->txtPref8->LostFocus(); // Return: the default button reports it
    EXPECT_EQ(answers.shown().size(), 1u);
    clock.advance(3000);
    w->txtPref8->LostFocus();
    EXPECT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(Preferences::store().PrefsString("InstructorRemote"), "ZZ");
}

// "Edit" renames the course through the course dialog: the label, the "Edit" button, the
// course folder and the stored name follow; a cancelled or empty answer stores nothing.
TEST_F(frmPrefsTest, EditRenamesTheCourse)
{
    App &app = App::instance();
    const fw::FolderItem rootBefore = app.RootFolder;
    const QString currentBefore = app.strCurrentCourseName;
    Preferences::store().PrefsDictionary().setValue("CourseName", " Chem-101-2  (*)");
    QStringList handed;
    std::vector<std::optional<QString>> answers = {std::nullopt, QString(80, 'n'), QString("Bio"), QString()};
    std::size_t next = 0;
    frmPrefs::services().editCourseName = [&](const fw::FolderItem &, const QString &name) {
        handed << name;
        return answers.at(next++);
    };
    auto w = fw::ui::Window::create<frmPrefs>();
    w->cmdEditCourseNameOnMySettingsScreen->push(); // cancelled
    EXPECT_EQ(handed.value(0), "Chem-101-2");
    EXPECT_EQ(w->FullCourseName, "Chem-101-2  (*)");
    EXPECT_EQ(app.RootFolder, rootBefore);
    EXPECT_EQ(Preferences::store().PrefsString("CourseName"), " Chem-101-2  (*)");

    w->cmdEditCourseNameOnMySettingsScreen->push();
    EXPECT_EQ(w->stCourseName->text(), QString(70, 'n') + "...");
    EXPECT_EQ(w->cmdEditCourseNameOnMySettingsScreen->left(), 600);
    EXPECT_EQ(w->stCourseName->width(), 451);
    EXPECT_EQ(app.RootFolder, fw::places::classesFolder().child(QString(80, 'n')));
    EXPECT_EQ(app.strCurrentCourseName, QString(80, 'n'));
    EXPECT_TRUE(dir.read("SessionData/Config.csv").contains(QString(80, 'n').toUtf8())); // written at once

    w->cmdEditCourseNameOnMySettingsScreen->push();
    EXPECT_EQ(w->cmdEditCourseNameOnMySettingsScreen->left(), 175);
    EXPECT_EQ(w->stCourseName->width(), 26);
    w->cmdEditCourseNameOnMySettingsScreen->push(); // empty, not cancelled
    EXPECT_EQ(w->FullCourseName, "");
    EXPECT_EQ(w->stCourseName->text(), "");
    EXPECT_EQ(Preferences::store().PrefsString("CourseName"), "Bio");
    app.RootFolder = rootBefore;
    app.strCurrentCourseName = currentBefore;
}

// The service not listing the course switches web answering off: its two keys reach the file
// alone (other tabs' edits wait for the buttons) and Cancel does not switch it back on, nor
// writes anything else: the file stays as the switch left it.
TEST_F(frmPrefsTest, SwitchingWebAnsweringOffWritesItsKeysAlone)
{
    dir.write("SessionData/Config.csv", "\"NumSig\",\"3\"\r\n\"EnableWebVoting\",\"TRUE\"\r\n\"EnableRemoteVoting\",\"TRUE\"\r\n");
    Preferences::store().PrefsRevert();
    auto w = fw::ui::Window::create<frmPrefs>();
    Preferences::store().PrefsDictionary().setValue("NumSig", "5");
    w->switchWebAnsweringOff();
    const QByteArray file = dir.read("SessionData/Config.csv");
    EXPECT_TRUE(file.contains("\"EnableWebVoting\",\"FALSE\"")) << file.constData();
    EXPECT_TRUE(file.contains("\"EnableRemoteVoting\",\"FALSE\"")) << file.constData();
    EXPECT_TRUE(file.contains("\"NumSig\",\"3\"")) << file.constData();
    w->PushButton3->push();
    EXPECT_EQ(dir.read("SessionData/Config.csv"), file);
    EXPECT_EQ(Preferences::store().PrefsString("EnableWebVoting"), "FALSE");
    EXPECT_EQ(Preferences::store().PrefsString("NumSig"), "3");
}

} // namespace
