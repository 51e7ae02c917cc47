// The built program itself, run as a user would start it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#ifdef VOTTLE_EXE
TEST(ProgramRun, WithoutADisplayItSaysWhatItNeedsAndExitsWithAnError)
{
    // A null entry leaves that variable unset for the child process.
    struct Case { const char *platform, *display; } cases[] = {
        {nullptr, nullptr}, // no display at all
        {"xcb", ":987"},    // a display that is named but not there
        {nullptr, ":987"},
    };
    for (const Case &c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three variables are removed first, so that the session running the tests cannot lend
        // the program a working display and only the case's own values count.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        if (c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        QProcess vottle;
        vottle.setProcessEnvironment(env);
        vottle.start(QStringLiteral(VOTTLE_EXE), {});
        // Waits up to 20 seconds. A failure ends the test here, because the exit status, exit code
        // and error text below mean something only once the process has started and finished.
        ASSERT_TRUE(vottle.waitForFinished(20000));
        const QString err = QString::fromLocal8Bit(vottle.readAllStandardError());
        EXPECT_EQ(vottle.exitStatus(), QProcess::NormalExit) << err.toStdString(); // no abort
        EXPECT_EQ(vottle.exitCode(), 1);
        EXPECT_TRUE(err.contains("Vottle needs a graphical session: X11, or Wayland with XWayland.")) << err.toStdString();
    }
}
#endif
