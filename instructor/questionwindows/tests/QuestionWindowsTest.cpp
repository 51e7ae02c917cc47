// The demographic survey's windows: the one-button alert (its message, its button, how it was
// closed) and the question viewer's End Demographics button.
#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/questionwindows/winAlertSheetDemographics.h"

#include "instructor/ui/InstructorDialogs.h"

#include "framework/ui/ModalHook.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Each case goes through the DialogUtils entry point, as the program does. The scripted step runs
// while the alert is open and copies what it shows into locals, because the sheet is gone by the
// time the call returns and the checks are made.
TEST(winAlertSheetDemographics, ShowsTheFirstParagraphAndOneButton)
{
    // Without the factory set here the alert would not be built as this class, and the cast in the
    // script would fail.
    winAlertSheetDemographics::install();
    struct Case
    {
        const char *message;
        const char *caption;
        const char *shown;
        const char *button;
    };
    // The first row's empty caption falls back to "OK". In the second the message becomes "First
    // line\nsecond line\n\nhidden" and is cut at the blank line. The third begins with the blank
    // line, so the cut is at 0 and nothing is left.
    const Case cases[] = {
        {"Demographic questions complete.", "", "Demographic questions complete.", "OK"},
        {"First line\rsecond line\r\rhidden", "Done", "First line\nsecond line", "Done"},
        {"\r\rall hidden", "OK", "", "OK"},
    };
    for (const Case &c : cases) {
        fw::ui::ScriptedAnswers script;
        QString label, title;
        QStringList buttons;
        QSize size;
        script.then([&](fw::ui::ModalRun &run) {
            auto *sheet = dynamic_cast<winAlertSheetDemographics *>(run.window);
            ASSERT_TRUE(sheet);
            label = sheet->lblMessage(1)->text();
            title = sheet->title();
            buttons = run.buttons;
            size = QSize(sheet->width(), sheet->height());
            // With RESULT_SNAPSHOT_DIR set, the alert as the teacher sees it.
            const QByteArray folder = qgetenv("RESULT_SNAPSHOT_DIR");
            // Only the first case has an empty caption, so the picture is taken once and the later
            // cases do not overwrite it.
            if (!folder.isEmpty() && QLatin1String(c.caption).isEmpty())
                sheet->widget()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("demographics-alert.png"));
            run.press(QLatin1String(c.button));
        });
        EXPECT_EQ(DialogUtils::RunAlertSheetDemographics(QStringLiteral("Vottle"), QLatin1String(c.message),
                                                         QLatin1String(c.caption), nullptr, false),
                  1);
        EXPECT_EQ(label, QLatin1String(c.shown));
        EXPECT_EQ(buttons, QStringList{QLatin1String(c.button)});
        // The two-line message gets the same size as the one-line one: the sheet does not grow
        // with its text.
        EXPECT_EQ(size, QSize(278, 90));
        EXPECT_EQ(title, QStringLiteral("Vottle"));
    }
    // Closed any other way: 0.
    fw::ui::ScriptedAnswers script;
    script.then([](fw::ui::ModalRun &run) { run.window->close(); });
    EXPECT_EQ(DialogUtils::MsgBoxDemographics(QStringLiteral("Bye"), nullptr), 0);
    // The factory outlives this test, so it is taken out again for whatever runs next in the
    // process.
    DialogUtils::setDemographicsSheetFactory(nullptr);
}

TEST(frmQuestionViewer, EndDemographicsEndsTheSurveyAndCloses)
{
    // Both counters run across the two viewers: the survey is ended by the automatic one only,
    // giving 1, while each viewer reports its closing, giving 2.
    int ended = 0, closed = 0;
    for (const bool automatic : {true, false}) {
        frmQuestionViewer::Services services;
        services.autoPoll = [automatic] { return automatic; };
        services.endDemographics = [&ended] { ++ended; };
        services.closed = [&closed] { ++closed; };
        auto viewer = fw::ui::Window::create<frmQuestionViewer>(services);
        EXPECT_EQ(viewer->btnClose->caption(),
                  automatic ? QStringLiteral("End Demographics") : QStringLiteral("Close"));
        EXPECT_EQ(viewer->btnClose->width(), automatic ? 150 : 73);
        viewer->btnClose_Action();
        EXPECT_TRUE(viewer->isClosed());
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(closed, 2);
}

} // namespace
