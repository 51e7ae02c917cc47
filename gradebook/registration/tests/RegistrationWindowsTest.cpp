// How the main window reaches the registration windows: one details window at a time, and
// the duplicate remote warning with the rows of a load.
#include "gradebook/registration/tests/RegistrationTestSupport.h"
#include "gradebook/registration/RegistrationWindows.h"
#include "gradebook/registration/frmDaviderDetails.h"
#include "gradebook/registration/frmRemote.h"
#include "gradebook/registration/frmStudent.h"

using namespace fw::ui;
using regtest::remote;

namespace {

class RegistrationWindowsTest : public regtest::RegistrationTest
{
};

TEST_F(RegistrationWindowsTest, OpeningDetailsClosesTheWindowOpenedBefore)
{
    roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")}};
    gradebook::RegistrationWindows windows(services);
    windows.showDetails = [](Window &w) { w.show(); };
    windows.openDetails(QStringLiteral(" #00000101 "));
    QPointer<Window> first = windows.wRemote();
    ASSERT_TRUE(dynamic_cast<gradebook::frmRemote *>(first.data()));
    windows.openDetails(QStringLiteral("S1"));
    EXPECT_TRUE(first.isNull() || first->isClosed());
    auto *student = dynamic_cast<gradebook::frmStudent *>(windows.wRemote());
    ASSERT_TRUE(student);
    EXPECT_EQ(student->lblStudentID->text(), QStringLiteral("S1"));
    windows.openDetails(QStringLiteral("  "));
    EXPECT_EQ(windows.wRemote(), student);
    EXPECT_EQ(fills, 0);
}

TEST_F(RegistrationWindowsTest, DuplicateWarningListsTheLoadsRowsAndClosesWithReturn)
{
    writeRemotes("\"#00000101\",\"S1\"\r\n\"#00000202\",\"S1\"\r\n");
    addVotes(QStringLiteral("04"), {remote(1), remote(2)});
    addVotes(QStringLiteral("05"), {remote(1), remote(2)});
    gradebook::RegistrationWindows windows(services);
    std::vector<QStringList> shown;
    QStringList headings;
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
    sessions.loadSessions();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Student Id"), QStringLiteral("Davider Id"), QStringLiteral("Session Name")}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (QStringList{QStringLiteral("S1"), QStringLiteral("00000101,00000202"), QStringLiteral("Class 04")}));
    EXPECT_EQ(shown[1][2], QStringLiteral("Class 05"));
}

} // namespace
