// A program may end while its windows are open (Quit, a termination signal, the end of its
// work): the application object ends first, then the process's statics, which may still hold
// a menu bar attached to those windows or the windows themselves. Each such end is a clean exit.
#include "framework/testing/ProgramEnd.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

using namespace fw::ui;

namespace {

struct SharedBar : MenuBar {
    SharedBar()
    {
        auto file = std::make_unique<MenuItem>("FileMenu", "&File");
        file->append("FileQuit", "Quit", "Cmd+Q", MenuItem::Kind::Quit);
        append(std::move(file));
    }
    static SharedBar &instance()
    {
        static SharedBar bar;
        return bar;
    }
};

struct winReport : Window {
    winReport()
    {
        SharedBar::instance().attach(this);
        add<PushButton>("CmdClose", 10, 40, 80, 20)->setCaption("Close");
        add<TextField>("field", 10, 70, 200, 22);
    }
};

void turns()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A window the program made and forgot (it deletes itself when closed), with the shared bar.
const bool openReport = fw::testing::registerProgramEnd("report open", [] {
    static QPointer<winReport> report;
    report = new winReport;
    report->setDeleteWhenClosed(true);
    report->show();
    turns();
});
const bool closedReport = fw::testing::registerProgramEnd("report closed first", [] {
    auto *report = new winReport;
    report->setDeleteWhenClosed(true);
    report->show();
    turns();
    report->close();
    turns();
});
// A window kept by a static of its own, beside the shared bar.
const bool keptWindow = fw::testing::registerProgramEnd("window kept by a static", [] {
    static std::unique_ptr<winReport> kept;
    kept = Window::create<winReport>();
    kept->show();
    turns();
});

} // namespace

TEST(ProgramEnd, OpenWindowsAndTheirSharedMenuBarOutliveTheApplicationCleanly)
{
    for (const char *end : {"report open", "report closed first", "window kept by a static"})
        EXPECT_EQ(fw::testing::endProgram(end), "exit 0") << end;
}
