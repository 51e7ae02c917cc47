/*
 * Gives the summary window's tests a ready window whose outside actions are written down instead
 * of carried out. The constructor wires the services to one list of strings, so a test acts on the
 * window and then compares that list. The window itself is made on the first request, after the
 * sessions are loaded, which leaves a test free to change settings, files or services beforehand.
 */
#pragma once
// A main window over a small test course: the course of the gradebook's course tests, its
// reports with the grade writers, and services that record what the window asks for.
#include "gradebook/summary/winNewSummary.h"

#include "gradebook/cms/GradeExporter.h"
#include "gradebook/course/tests/CourseTestSupport.h"
#include "gradebook/reports/Reports_General.h"

#include "framework/rt/Events.h"
#include "framework/testing/TempDir.h"

#include <QElapsedTimer>

namespace summarytest {

class SummaryTest : public gradebooktest::CourseTest
{
protected:
    SummaryTest() : reports(sessions)
    {
        gradebook::cms::registerGradeWriters(reports);
        // Context and window share one temporary folder, so a program file that a test writes
        // there is found by the window's own lookup.
        context.appFolder = fw::FolderItem(app.path());
        services.appFolder = context.appFolder;
        services.refCols = &refCols;
        // A stored value wins even when it is blank; the default is used just for a key that is
        // absent.
        services.setting = [this](const QString &key, const QString &defaultValue) {
            return settings.contains(key) ? settings.value(key) : defaultValue;
        };
        services.showHelp = [this](const QString &topic) { asked << QStringLiteral("help ") + topic; };
        services.quit = [this] { asked << QStringLiteral("quit"); };
        services.showMessage = [this](const QString &m, const QString &t, const QString &e) {
            asked << QStringLiteral("message ") + m + QLatin1Char('|') + t + QLatin1Char('|') + e;
        };
        services.launchProgram = [this](const fw::FolderItem &program) {
            asked << QStringLiteral("launch ") + QDir(app.path()).relativeFilePath(program.path());
            return true;
        };
        services.openWebSync = [this](bool now) { asked << QStringLiteral("web sync ") + (now ? "now" : "later"); };
        services.openSessionDetail = [this](gradebook::Lecture &l) { asked << QStringLiteral("session ") + l.lectureName(); };
        services.openRemoteEditor = [this](const QString &id) { asked << QStringLiteral("remote ") + id; };
        services.openStudentEditor = [this](const QString &id) { asked << QStringLiteral("student ") + id; };
    }

    // The window receives its services by value, so a service replaced after the first call has no
    // effect on it. Later calls return the same window.
    gradebook::winNewSummary &window()
    {
        if (!m_window) {
            if (sessions.sessionCount(false) == 0)
                sessions.loadSessions();
            m_window = fw::ui::Window::create<gradebook::winNewSummary>(sessions, reports, services);
        }
        return *m_window;
    }

    // Asks once more after the loop, so a condition met right at the deadline still counts.
    static bool waitFor(const std::function<bool()> &done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            fw::doEvents(5);
        return done();
    }

    fw::testing::TempDir app;
    fw::testing::ScopedRuntimeFolder runtime;
    gradebook::Reports_General reports;
    gradebook::SummaryServices services;
    // The window holds a pointer to this flag and sets it to false once it has scrolled to the
    // last session column.
    bool refCols = true;
    QStringList asked;
    // Declared last and therefore destroyed first: its callbacks write to the list above and its
    // services point at the flag.
    std::unique_ptr<gradebook::winNewSummary> m_window;
};

} // namespace summarytest
