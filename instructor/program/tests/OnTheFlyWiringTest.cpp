// The question viewer joined to the course settings by the program's wiring: its place is
// written to "Config.csv" as whole numbers, whether the opening corrects an edge or the
// teacher moves or resizes it.
#include "instructor/program/OnTheFlyWiring.h"

#include "common/base/Preferences.h"
#include "framework/testing/TempDir.h"
#include "instructor/app/App.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/program/PollServicesWiring.h"
#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/ui/InstructorUI.h"

#include <gtest/gtest.h>

namespace {

TEST(OnTheFlyWiringTest, TheViewersPlaceIsStoredAsWholeNumbers)
{
    fw::testing::TempDir dir;
    dir.write("Course/SessionData/Config.csv", "\"QuestionViewerLeft\",\"5000\"\r\n");
    const QString root = dir.file("Course");
    Preferences::configure(Preferences::SettingsProfile::instructor(),
                           [root] { return fw::FolderItem(root + "/SessionData/Config.csv"); });
    instructor::InstructorContext context;
    auto app = std::make_unique<App>();
    app->setState(&context);
    InstructorUI::install(*app);
    context.RunBaseless = true;
    app->RootFolder = fw::FolderItem(root);
    context.rootFolder = app->RootFolder;
    {
        Voting voting(context);
        PollControl control(voting, composePollServices({*app, nullptr, {}, {}}));
        bindQuestionOnTheFly(control, voting);
        struct Viewer : frmQuestionViewer
        {
            using frmQuestionViewer::Moved;
            using frmQuestionViewer::Resized;
        };
        auto viewer = fw::ui::Window::create<Viewer>();
        const QByteArray corrected = "\"QuestionViewerLeft\"," + QByteArray::number(viewer->left()) + "\r\n";
        EXPECT_TRUE(dir.read("Course/SessionData/Config.csv").contains(corrected))
            << dir.read("Course/SessionData/Config.csv").constData();
        viewer->setBounds(40, 60, 500, 300);
        viewer->Moved();
        viewer->Resized();
        const QByteArray file = dir.read("Course/SessionData/Config.csv");
        for (const char *line : {"\"QuestionViewerLeft\",40\r\n", "\"QuestionViewerTop\",60\r\n",
                                 "\"QuestionViewerWidth\",500\r\n", "\"QuestionViewerHeight\",300\r\n"})
            EXPECT_TRUE(file.contains(line)) << line << "\n" << file.constData();
        viewer->close();
    }
    frmQuestionViewer::sharedServices() = {};
    app->setState(nullptr);
    Preferences::configure(Preferences::SettingsProfile::gradebook(), [] { return fw::FolderItem(); });
}

} // namespace
