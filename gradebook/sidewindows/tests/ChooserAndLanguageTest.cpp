// The gradebook's course chooser, its translations, and the general routines it relies on.
#include "gradebook/sidewindows/ModGeneral.h"
#include "gradebook/sidewindows/modLanguage.h"
#include "gradebook/sidewindows/winDebugOptions.h"

#include "common/ui/modHelp.h"
#include "framework/core/Clock.h"
#include "framework/io/FileData.h"
#include "framework/io/Markers.h"
#include "framework/io/Places.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace gradebook;
using fw::ui::ModalRun;
using fw::ui::ScriptedAnswers;

namespace {

// Points the root variable, the install root and the resources folder at a fresh temporary folder
// for each test, so that courses, Options.csv and translations are the test's own.
class ChooserTest : public ::testing::Test {
protected:
    // The old value is read in the initialiser list, before the body overwrites the variable.
    ChooserTest() : m_oldRoot(qgetenv(fw::places::rootVariable))
    {
        qputenv(fw::places::rootVariable, root.path().toUtf8());
        fw::places::setInstallRoot(fw::FolderItem(root.path()));
        modLanguage::setResourcesFolder(fw::FolderItem(root.file("Resources")));
    }
    ~ChooserTest() override
    {
        // These settings outlive the fixture. They are put back here, while root still exists,
        // because members are destroyed after this body has run.
        modLanguage::setResourcesFolder({});
        fw::places::setInstallRoot({});
        qputenv(fw::places::rootVariable, m_oldRoot);
    }
    void course(const QString &name, const QByteArray &config = {})
    {
        // Writing the settings file is what makes the course folder, so an empty config still
        // gives a course to list.
        root.write(QStringLiteral("Classes/") + name + QStringLiteral("/SessionData/Config.csv"), config);
    }
    QByteArray options() const { return root.read(QStringLiteral("Classes/Options.csv")); }

    fw::testing::TempDir root;
    fw::testing::ScopedRuntimeFolder runtime;

private:
    QByteArray m_oldRoot;
};

TEST_F(ChooserTest, ListsMarksAndPreselectsAndRemembersTheChoiceOnClose)
{
    course(QStringLiteral("zoology"));
    // The first line says FALSE and the second, with odd case and spaces, says true. The "(*)"
    // expected below shows that the later line counts.
    course(QStringLiteral("Biology"), "\"EnableWebVoting\",\"FALSE\"\r\n\" enablewebvoting \",\" true \"\r\n");
    // This setting earns no mark: the list shows plain "algebra".
    course(QStringLiteral("algebra"), "\"Netvottle\",\"TRUE\"\r\n");
    // Neither the hidden folder nor the loose file may show up as a course, hence the count of 3
    // below.
    root.write(QStringLiteral("Classes/.cache/x"), "");
    root.write(QStringLiteral("Classes/notes.txt"), "");
    root.write(QStringLiteral("Classes/Options.csv"), "\"SelectedClass\",\"ZOOLOGY\"\r\n\"Other\",\"1\"\r\n");

    ScriptedAnswers answers;
    // The script is queued first because chooseCourseWithChooser blocks until the dialog ends. A
    // failed ASSERT inside leaves the lambda, not the whole test.
    answers.then([](ModalRun &run) {
        auto *w = dynamic_cast<winDebugOptions *>(run.window);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->lstClasses->listCount(), 3);
        // The order ignores case; by character code "Biology" would come before "algebra".
        EXPECT_EQ(w->lstClasses->list(0), QStringLiteral("algebra"));
        EXPECT_EQ(w->lstClasses->list(1), QStringLiteral("Biology  (*)"));
        EXPECT_EQ(w->lstClasses->listIndex(), 2); // the remembered course, in another case
        EXPECT_TRUE(w->cmdStart->enabled());
        // "b" moves the selection from zoology to Biology. "q" fits no course and must leave it
        // there, since Choose then returns Biology.
        EXPECT_TRUE(w->lstClasses_KeyDown(QStringLiteral("b")));
        EXPECT_FALSE(w->lstClasses_KeyDown(QStringLiteral("q")));
        run.press(QStringLiteral("Choose"));
    });
    const std::optional<fw::FolderItem> chosen = chooseCourseWithChooser();
    ASSERT_TRUE(chosen.has_value());
    // The folder's own name, without the "  (*)" that the list adds.
    EXPECT_EQ(chosen->name(), QStringLiteral("Biology"));
    // The SelectedClass line is rewritten in place and the unrelated "Other" line survives.
    EXPECT_EQ(options(), QByteArray("\"SelectedClass\",\"Biology\"\r\n\"Other\",\"1\"\r\n"));

    // The close box quits like Exit and still writes the file.
    answers.then([](ModalRun &run) { run.window->close(); });
    EXPECT_FALSE(chooseCourseWithChooser().has_value());
    EXPECT_TRUE(options().startsWith("\"SelectedClass\",\"Biology\"\r\n"));
}

// Covers the first start, with no Classes folder, and then a folder that refuses writes. The mode
// is set back to 0700 at the end so that the temporary folder can be cleared.
TEST_F(ChooserTest, NoClassesFolderIsMadeAndAnUnwritableOneOnlyCostsTheMemory)
{
    {
        auto w = fw::ui::Window::create<winDebugOptions>();
        EXPECT_TRUE(fw::FolderItem(root.file("Classes")).isFolder());
        EXPECT_EQ(w->lstClasses->listCount(), 0);
        EXPECT_FALSE(w->cmdStart->enabled());
        w->close();
        EXPECT_EQ(options(), QByteArray()); // nothing selected: an empty file
    }
    // The course has to be made before the mode drops to 0500, which still lets the folder be
    // listed but allows no new entries in it.
    course(QStringLiteral("Chem"));
    ::chmod(QFile::encodeName(root.file("Classes")).constData(), 0500);
    {
        auto w = fw::ui::Window::create<winDebugOptions>();
        w->lstClasses->setListIndex(0);
        w->cmdStart->push(); // the write fails: logged, the choice still stands
        EXPECT_FALSE(w->blnQuitApp);
        EXPECT_EQ(w->selectedFolder.name(), QStringLiteral("Chem"));
    }
    ::chmod(QFile::encodeName(root.file("Classes")).constData(), 0700);
}

// The same marker is created twice, first with no course selected and then with one. It is used up
// both times, but only the second closes the window with a course.
TEST_F(ChooserTest, TheRestartMarkerReopensTheSelectedCourseAndIsOnlyDeletedWithoutOne)
{
    // With the virtual clock the test moves time itself, so the window's check for the marker runs
    // inside advance() and needs no real waiting.
    fw::ScopedVirtualClock clock;
    course(QStringLiteral("Chem"));
    auto w = fw::ui::Window::create<winDebugOptions>();
    w->show();
    ASSERT_TRUE(fw::markers::create(QStringLiteral("restart.socket")));
    clock.advance(1000);
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("restart.socket")));
    EXPECT_FALSE(w->isClosed()); // no course selected: the teacher chooses
    // blnQuitApp is still true here and turns false only once the marker finds a selected course.
    EXPECT_TRUE(w->blnQuitApp);

    w->lstClasses->setListIndex(0);
    ASSERT_TRUE(fw::markers::create(QStringLiteral("restart.socket")));
    clock.advance(1000);
    // Now the marker has the effect of the start button: the window closes, quitting is off and
    // the selected folder is filled in.
    EXPECT_TRUE(w->isClosed());
    EXPECT_FALSE(w->blnQuitApp);
    EXPECT_EQ(w->selectedFolder.name(), QStringLiteral("Chem"));
}

TEST_F(ChooserTest, TheRememberedCourseShowsTheChooserInItsLanguage)
{
    // The file differs from what is asked for in case and spacing: "spanish.XML" for
    // "SPANISH.xml", "global", "WINGLOBAL" and " SCORVA ". The first winDebugOptions entry is
    // empty, so the title and texts have to come from the second.
    root.write(QStringLiteral("Resources/spanish.XML"),
               "<?xml version='1.0' encoding='UTF-8'?><Langs>"
               "<App Name='global'><W Name='WINGLOBAL'><C Name='cmdChoose' Text=' Seleccionar curso '/>"
               "<C Name='cmdExit' Text='Salir'/></W></App>"
               "<App Name=' SCORVA '><W Name='winDebugOptions'/>"
               "<W Name='winDebugOptions' Text='Bienvenido a Scorva'><C Name='StaticText1' Text='Elija su curso aqu\xc3\xad:'/>"
               "<C Name='StaticText2'/></W></App></Langs>");
    // The first Language line has no value and is skipped, so the second one decides.
    course(QStringLiteral("Historia"), "\"Language\",\"\"\r\n\"LANGUAGE\",\"Spanish\"\r\n");
    course(QStringLiteral("Math"));
    root.write(QStringLiteral("Classes/Options.csv"), "\"SelectedClass\",\"Historia\"\r\n");
    auto w = fw::ui::Window::create<winDebugOptions>();
    EXPECT_EQ(w->cmdStart->caption(), QStringLiteral("Seleccionar curso"));
    // The new caption has 17 characters and the old one 6: 79 / 6 gives 13, and 17 x 13 + 4 = 225.
    EXPECT_EQ(w->cmdStart->width(), modLanguage::calc_ControlWidth(79, 6, 17));
    EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Elija su curso aqu\u00ed:"));
    EXPECT_EQ(w->CmdExit->caption(), QStringLiteral("Salir"));
    EXPECT_EQ(w->CmdExit->width(), 79);
    EXPECT_EQ(w->title(), QStringLiteral("Bienvenido a Scorva"));
    EXPECT_EQ(w->StaticText2->text(), QString()); // an entry without text empties it
    w->lstClasses->setListIndex(1); // a later choice keeps the language
    EXPECT_EQ(w->cmdStart->caption(), QStringLiteral("Seleccionar curso"));
}

TEST(modLanguage, LookupsFollowTheFilesRules)
{
    // Holds three windows that are equal apart from case. Control x occurs in the first two, and
    // the Text attribute only in the last two, so the order of the search shows in the results.
    const QByteArray xml = "<L><A Name='Scorva'><W Name='win'><C Name='x' Text=' one '/></W>"
                           "<W Name='WIN' Text='T1'><C Name='y' Text='two'/><C Name='x' Text='later'/></W>"
                           "<W Name='win' Text='T2'/></A><A Name='Global'><W Name='winGlobal'><C Name='x' Text='g'/></W></A></L>";
    const struct {
        // "x" gives "one" because the first match wins over "later", and "Y" is found in the
        // second window. winGlobal is seen only when its own application is named; there is no
        // fallback from one application to another.
        const char *window, *control, *app, *expected;
    } controls[] = {{"win", "x", "", "one"},      {"win", "Y", "", "two"},   {"win", "z", "", "dflt"},
                    {"winGlobal", "x", "GLOBAL", "g"}, {"winGlobal", "x", "", "dflt"}, {"win", "x", "Nobody", "dflt"}};
    for (const auto &c : controls)
        EXPECT_EQ(modLanguage::translatedTextIn(xml, c.window, c.control, QStringLiteral(" dflt "), c.app), QLatin1String(c.expected))
            << c.window << "/" << c.control;
    // The first window has no Text attribute and is passed over, so the second one's T1 wins over
    // T2.
    EXPECT_EQ(modLanguage::windowTextIn(xml, QStringLiteral("win"), QStringLiteral("d"), QStringLiteral("Text"), {}), QStringLiteral("T1"));
    EXPECT_EQ(modLanguage::windowTextIn(xml, QStringLiteral("win"), QStringLiteral("d"), QStringLiteral("Other"), {}), QStringLiteral("d"));
    // Not well-formed, or with a DTD: the defaults.
    EXPECT_EQ(modLanguage::translatedTextIn("<L><A Name='Scorva'>", "win", "x", "d", {}), QStringLiteral("d"));
    // The same XML gave "one" for this lookup above, so the default here is due to the DOCTYPE
    // alone.
    EXPECT_EQ(modLanguage::translatedTextIn("<!DOCTYPE L [<!ENTITY e 'x'>]>" + xml, "win", "x", "d", {}), QStringLiteral("d"));

    // The empty value is skipped, the extra field "x" is ignored and the search ends before
    // German.
    EXPECT_EQ(modLanguage::languageInText({"\"LANGUAGE\",\"\"", "Language,french, x", "LANGUAGE,German"}), QStringLiteral("FRENCH"));
    // A LANGUAGE line without a comma has a single field and does not count as a setting.
    EXPECT_EQ(modLanguage::languageInText({"LANGUAGE", "CMS,General"}), QString());
    // 80 / 8 = 10, and 12 x 10 + 4 = 124.
    EXPECT_EQ(modLanguage::calc_ControlWidth(80, 8, 12), 124);
    // 75 / 8 is cut to 9, so the result is 10 x 9 + 4 = 94; an exact quotient would give 97.
    EXPECT_EQ(modLanguage::calc_ControlWidth(75, 8, 10), 94);
    EXPECT_EQ(modLanguage::calc_ControlWidth(100, 7, 9), 130);
    EXPECT_EQ(modLanguage::calc_ControlWidth(100, 0, 9), 100);
}

TEST(modLanguage, OnlyAPlainLanguageNameFindsAFile)
{
    fw::testing::TempDir dir;
    dir.write("Resources/French.xml", "<L/>");
    // Lies one level above Resources, so "../secret" would reach a real file if the name were not
    // refused.
    dir.write("secret.xml", "<L/>");
    modLanguage::setResourcesFolder(fw::FolderItem(dir.file("Resources")));
    // The name comes back as spelled on disk, although it was asked for in capitals.
    EXPECT_EQ(modLanguage::lang_scriptFile(QStringLiteral("FRENCH")).name(), QStringLiteral("French.xml"));
    // The first three are refused as names. The empty one has no course language to fall back on,
    // and "Klingon" is a plain name without a file.
    for (const char *bad : {"../secret", "/etc/passwd", ".hidden", "", "Klingon"})
        EXPECT_TRUE(modLanguage::lang_scriptFile(QString::fromLatin1(bad)).isNull()) << bad;
    modLanguage::setCourseLanguage([] { return QStringLiteral(" french "); });
    EXPECT_EQ(modLanguage::lang_scriptFile(QString()).name(), QStringLiteral("French.xml"));
    // Both settings are process-wide and would carry over into later tests.
    modLanguage::setCourseLanguage({});
    modLanguage::setResourcesFolder({});
}

TEST(ModGeneral, WebVotingAndTheCaptionTable)
{
    // A FALSE line does not settle the matter when a later line says true. A name without a value,
    // any value but true and a different setting all leave web voting off.
    const std::pair<const char *, bool> configs[] = {
        {"\"ENABLEWEBVOTING\",\"FALSE\"\r\n\"EnableWebVoting\",\" true \"\r\n", true},
        {"EnableWebVoting\r\n", false},
        {"EnableWebVoting,yes\nENABLEWEBVOTING,TRUE", true},
        {"Netvottle,TRUE", false},
        {"", false},
    };
    for (const auto &[text, web] : configs)
        EXPECT_EQ(ModGeneral::CheckConfigText(QString::fromLatin1(text)), web) << text;
    EXPECT_FALSE(ModGeneral::CheckConfigFile(fw::FolderItem()));
    // Settings are matched trimmed and without regard to case. An unknown one falls back to
    // General, which has no roster file.
    const struct {
        const char *cms, *caption, *roster;
    } captions[] = {{" moodle ", "Moodle", "MoodleRoster.txt"}, {"bb80", "Blackboard", "gb_export.csv"},
                    {"Web CT CE 6.1", "Blackboard CE", "class.txt"}, {"CANVAS", "Canvas", "roster_canvas.csv"},
                    {"General", "General", ""}, {"Unknown", "General", ""}};
    for (const auto &c : captions) {
        EXPECT_EQ(ModGeneral::captionFor(QLatin1String(c.cms)).caption, QLatin1String(c.caption));
        EXPECT_EQ(ModGeneral::captionFor(QLatin1String(c.cms)).rosterFile, QLatin1String(c.roster));
    }
}

TEST(ModGeneral, AMissingRosterIsOfferedForDownloadOrExplained)
{
    fw::testing::TempDir dir;
    // An existing sync program is what makes the download offer possible; further down it is taken
    // away.
    dir.write("Pontivo", "");
    ModGeneral::CaptionServices s;
    s.cmsSetting = QStringLiteral("Canvas");
    s.courseFolder = fw::FolderItem(dir.path());
    s.syncProgram = fw::FolderItem(dir.file("Pontivo"));
    int handedOff = 0, launched = 0;
    s.createRosterSocketFile = [&] { ++handedOff; };
    // Counts the launch and reports success, as the count is above 0 after the increment.
    s.launch = [&](const fw::FolderItem &) { return ++launched > 0; };
    ScriptedAnswers answers;
    // One answer for each of the two calls. Only the second may hand off and launch, which is why
    // both counters end at 1.
    answers.then(QStringLiteral("Download Later")).then(QStringLiteral("Download Roster"));
    EXPECT_EQ(ModGeneral::GetDisplayCaption(s), QStringLiteral("Canvas"));
    EXPECT_EQ(ModGeneral::GetDisplayCaption(s), QStringLiteral("Canvas"));
    EXPECT_EQ(handedOff, 1);
    EXPECT_EQ(launched, 1);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].message, QStringLiteral("Canvas Roster not found"));
    EXPECT_EQ(answers.shown()[0].buttons.size(), 2);

    // Without a sync program there is nothing to offer, so the message explains how to place the
    // file by hand.
    s.syncProgram = fw::FolderItem();
    answers.then(QStringLiteral("OK"));
    ModGeneral::GetDisplayCaption(s);
    EXPECT_EQ(answers.shown()[2].explanation,
              QStringLiteral("Exporting session data for Canvas requires a Canvas roster file. Please export your gradebook "
                             "roster from Canvas, rename the file roster_canvas.csv, and then place this file in your Vottle "
                             "course folder."));
    // No answer is queued for this call, and the count of shown messages has to stay at 3.
    dir.write("roster_canvas.csv", "x");
    ModGeneral::GetDisplayCaption(s); // the roster is there: no question
    EXPECT_EQ(answers.shown().size(), 3u);
}

} // namespace

namespace {

// The shipped translations hold every text the chooser asks for, and the shared help index
// names a shipped page for each of the gradebook's topics.
TEST(ShippedResources, TranslationsAndHelpTopicsAreComplete)
{
    const QString source = QDir::cleanPath(QStringLiteral(SHARED_TEST_DATA_DIR "/.."));
    const QString resources = source + QStringLiteral("/gradebook/Resources");
    for (const char *language : {"Spanish.xml", "French.xml"}) {
        const QByteArray xml = fw::readBytes(fw::FolderItem(resources + QLatin1Char('/') + QLatin1String(language))).value();
        ASSERT_FALSE(xml.isEmpty()) << language;
        // "missing" serves as a sentinel: getting it back means that the entry is absent. An entry
        // with an empty text would still pass.
        for (const char *control : {"cmdChoose", "cmdExit"})
            EXPECT_NE(modLanguage::translatedTextIn(xml, "winGlobal", control, "missing", "Global"), QStringLiteral("missing"))
                << language << " " << control;
        for (const char *control : {"StaticText1", "StaticText2"})
            EXPECT_NE(modLanguage::translatedTextIn(xml, "winDebugOptions", control, "missing", {}), QStringLiteral("missing"))
                << language << " " << control;
        EXPECT_NE(modLanguage::windowTextIn(xml, "winDebugOptions", "missing", "Text", {}), QStringLiteral("missing")) << language;
    }
    const QByteArray index =
        fw::readBytes(fw::FolderItem(source + QStringLiteral("/instructor/Resources/Help_Master.xml"))).value();
    ASSERT_FALSE(index.isEmpty());
    for (const char *topic : {"winDebugOptions_Scorva", "Scorva_reports_settings", "winNewExportOptions",
                              "Scorva_reports_choosesession", "Scorva_reports_summary", "Scorva_searchstudent"}) {
        const QString page = modHelp::helpMappingIn(index, QLatin1String(topic));
        // Index.html is taken here as the sign that a topic has no page of its own.
        EXPECT_NE(page, QStringLiteral("Index.html")) << topic;
        // The index belongs to the instructor program, but the pages it names must exist in the
        // gradebook's help folder.
        EXPECT_TRUE(QFileInfo(source + QStringLiteral("/gradebook/help/") + page).isFile()) << topic << " " << page.toStdString();
    }
}

} // namespace
