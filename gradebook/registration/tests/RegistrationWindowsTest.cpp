// How the main window reaches the registration windows: one details window at a time, and
// the duplicate remote warning with the rows of a load.
#include "gradebook/registration/tests/RegistrationTestSupport.h"
#include "gradebook/registration/RegistrationWindows.h"
#include "gradebook/registration/frmDaviderDetails.h"
#include "gradebook/registration/frmRemote.h"
#include "gradebook/registration/frmStudent.h"
#include "gradebook/registration/winAdvancedFind.h"
#include "gradebook/registration/winDaviderAlert.h"
#include "gradebook/registration/winUnregistered.h"

#include "framework/testing/TempDir.h"

#include <QImage>

using namespace fw::ui;
using regtest::remote;

namespace {

// Adds nothing to the fixture but a suite name. Each test gets a fresh object, so fills and
// helpTopics start at zero and empty.
class RegistrationWindowsTest : public regtest::RegistrationTest
{
};

TEST_F(RegistrationWindowsTest, OpeningDetailsClosesTheWindowOpenedBefore)
{
    roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")}};
    gradebook::RegistrationWindows windows(services);
    // This hook shows the window and returns at once, which lets the test open a second window
    // while the first is still up.
    windows.showDetails = [](Window &w) { w.show(); };
    // The "#" leads to the remote window, and the spaces around the tag must not prevent that.
    windows.openDetails(QStringLiteral(" #00000101 "));
    // QPointer turns null if the window is deleted, so the check after the next openDetails holds
    // whether the old window was deleted or merely closed.
    QPointer<Window> first = windows.wRemote();
    ASSERT_TRUE(dynamic_cast<gradebook::frmRemote *>(first.data()));
    windows.openDetails(QStringLiteral("S1"));
    EXPECT_TRUE(first.isNull() || first->isClosed());
    auto *student = dynamic_cast<gradebook::frmStudent *>(windows.wRemote());
    ASSERT_TRUE(student);
    EXPECT_EQ(student->lblStudentID->text(), QStringLiteral("S1"));
    // A blank tag opens nothing and leaves the student's window as the current one.
    windows.openDetails(QStringLiteral("  "));
    EXPECT_EQ(windows.wRemote(), student);
    // Opening and replacing windows without saving must not refill the main window.
    EXPECT_EQ(fills, 0);
}

TEST_F(RegistrationWindowsTest, DuplicateWarningListsTheLoadsRowsAndClosesWithReturn)
{
    // The table must exist before the load, because the sessions look up there which student a
    // remote belongs to. Both remotes belong to S1, so S1 votes twice in each session.
    writeRemotes("\"#00000101\",\"S1\"\r\n\"#00000202\",\"S1\"\r\n");
    addVotes(QStringLiteral("04"), {remote(1), remote(2)});
    addVotes(QStringLiteral("05"), {remote(1), remote(2)});
    gradebook::RegistrationWindows windows(services);
    std::vector<QStringList> shown;
    QStringList headings;
    // The rows are copied while the window is alive, and the Return key is sent inside the hook
    // because the window is only at hand during this call.
    windows.runModal = [&](Window &w) {
        auto &d = dynamic_cast<gradebook::frmDaviderDetails &>(w);
        for (int r = 0; r < d.lstDaviders->listCount(); ++r)
            shown.push_back({d.lstDaviders->cell(r, 0), d.lstDaviders->cell(r, 1), d.lstDaviders->cell(r, 2)});
        for (int c = 0; c < 3; ++c)
            headings << d.lstDaviders->heading(c);
        d.show();
        EXPECT_TRUE(d.handleKey(QStringLiteral("\r")));
        EXPECT_TRUE(d.isClosed());
    };
    context.ui.showDuplicateRemotes = [&](const std::vector<gradebook::DuplicateRemoteRow> &rows) {
        windows.showDuplicateRemotes(rows);
    };
    // The load itself raises the warning, through the callback set just above.
    sessions.loadSessions();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Student Id"), QStringLiteral("Davider Id"), QStringLiteral("Session Name")}));
    // Two sessions with two remotes of S1 each give two rows, not four: a row stands for one
    // student in one session and joins the remotes with a comma.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (QStringList{QStringLiteral("S1"), QStringLiteral("00000101,00000202"), QStringLiteral("Class 04")}));
    EXPECT_EQ(shown[1][2], QStringLiteral("Class 05"));
}

// Every window's help icon shows the program's "help2_22.png" and opens its topic.
TEST_F(RegistrationWindowsTest, HelpIconsShowThePictureAndOpenTheirTopics)
{
    fw::testing::TempDir pictures;
    QImage icon(22, 22, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    // This assertion comes before the shared picture folder is changed, so stopping here leaves
    // nothing to restore. The later checks are EXPECTs, which carry on to the restore at the end.
    ASSERT_TRUE(icon.save(pictures.path() + QStringLiteral("/help2_22.png")));
    const QString oldFolder = Picture::resourcesFolder();
    Picture::setResourcesFolder(pictures.path());
    // Pictures looked up by name are cached, so the cache is emptied after each change of folder;
    // otherwise an earlier result could be used again.
    Picture::clearNamedCache();
    roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")}};
    const auto help = [this](const QString &topic) { helpTopics << topic; };
    // The windows are built after the folder is switched, as frmStudent loads its icon in its
    // constructor. Each is paired with a function that casts it back, because Canvas1 belongs to
    // the separate classes and not to Window.
    const std::pair<std::unique_ptr<Window>, Canvas *(*)(Window &)> windows[] = {
        {Window::create<gradebook::winUnregistered>(services),
         [](Window &w) -> Canvas * { return static_cast<gradebook::winUnregistered &>(w).Canvas1; }},
        {Window::create<gradebook::frmStudent>(services, QStringLiteral("S1")),
         [](Window &w) -> Canvas * { return static_cast<gradebook::frmStudent &>(w).Canvas1; }},
        {Window::create<gradebook::winAdvancedFind>(std::make_shared<fw::Dictionary>(), help),
         [](Window &w) -> Canvas * { return static_cast<gradebook::winAdvancedFind &>(w).Canvas1; }},
        {Window::create<gradebook::winDaviderAlert>(help),
         [](Window &w) -> Canvas * { return static_cast<gradebook::winDaviderAlert &>(w).Canvas1; }},
    };
    for (const auto &[window, canvas] : windows) {
        Canvas *c = canvas(*window);
        EXPECT_FALSE(c->backdrop().isNull()) << window->title().toStdString();
        c->mouseDown(5, 5);
    }
    // The topics arrive in the order of the array above, so a window added there needs its topic
    // at the same place here.
    EXPECT_EQ(helpTopics, (QStringList{QStringLiteral("winUnregistered"), QStringLiteral("Scorva_assignRemote"),
                                       QStringLiteral("Unregistered_Search"), QStringLiteral("frmSummary")}));
    Picture::setResourcesFolder(oldFolder);
    Picture::clearNamedCache();
}

} // namespace
