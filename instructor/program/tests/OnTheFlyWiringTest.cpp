// The question viewer joined to the course settings by the program's wiring: its place is
// written to "Config.csv" as whole numbers, whether the opening corrects an edge or the
// teacher moves or resizes it.
#include "instructor/program/OnTheFlyWiring.h"

#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/program/PollServicesWiring.h"
#include "instructor/program/tests/CourseProgram.h"
#include "instructor/questionwindows/frmQuestionViewer.h"

#include <gtest/gtest.h>

namespace {

TEST(OnTheFlyWiringTest, TheViewersPlaceIsStoredAsWholeNumbers)
{
    CourseProgram program("\"QuestionViewerLeft\",\"5000\"\r\n");
    {
        Voting voting(program.context);
        PollControl control(voting, composePollServices({*program.app, nullptr, {}, {}}));
        bindQuestionOnTheFly(control, voting);
        struct Viewer : frmQuestionViewer
        {
            using frmQuestionViewer::Moved;
            using frmQuestionViewer::Resized;
        };
        auto viewer = fw::ui::Window::create<Viewer>();
        const QByteArray corrected = "\"QuestionViewerLeft\"," + QByteArray::number(viewer->left()) + "\r\n";
        EXPECT_TRUE(program.config().contains(corrected)) << program.config().constData();
        viewer->setBounds(40, 60, 500, 300);
        viewer->Moved();
        viewer->Resized();
        const QByteArray file = program.config();
        for (const char *line : {"\"QuestionViewerLeft\",40\r\n", "\"QuestionViewerTop\",60\r\n",
                                 "\"QuestionViewerWidth\",500\r\n", "\"QuestionViewerHeight\",300\r\n"})
            EXPECT_TRUE(file.contains(line)) << line << "\n" << file.constData();
        viewer->close();
    }
    frmQuestionViewer::sharedServices() = {};
}

} // namespace
