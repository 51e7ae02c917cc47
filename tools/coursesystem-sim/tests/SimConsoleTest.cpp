// The simulators' console: every line of the input is a command, however the writes that
// bring them are cut.
#include "tools/testserver/SimConsole.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

TEST(SimConsole, EveryLineOfAWriteIsACommandAndAnUnendedOneWaitsForItsEnd)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int savedStdin = ::dup(STDIN_FILENO);
    ASSERT_GE(savedStdin, 0);
    ASSERT_EQ(::dup2(pipeFds[0], STDIN_FILENO), STDIN_FILENO);
    ::close(pipeFds[0]);

    // The console outlives the test (its notifier belongs to the application): what it is
    // given is kept where it stays valid.
    auto given = std::make_shared<QStringList>();
    QStringList &lines = *given;
    testserver::runConsole(*QCoreApplication::instance(), [given](const QString &line) { given->append(line); });
    const auto send = [&](const char *bytes) { ASSERT_EQ(::write(pipeFds[1], bytes, strlen(bytes)), ssize_t(strlen(bytes))); };
    const auto pumpUntil = [&](qsizetype count, int withinMs = 2000) {
        QElapsedTimer t;
        t.start();
        while (lines.size() < count && t.elapsed() < withinMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };

    send("canvas 1013 501 grading=pass_fail\ncanvas jobs canceled\n\n  jobs  \n");
    pumpUntil(3);
    EXPECT_EQ(lines, (QStringList{"canvas 1013 501 grading=pass_fail", "canvas jobs canceled", "jobs"}));

    lines.clear();
    send("jobdel");
    pumpUntil(1, 200);
    EXPECT_TRUE(lines.isEmpty());
    send("ay 5\r\nlast");
    ::close(pipeFds[1]); // the input ends: its last line counts without its line break
    pumpUntil(2);
    EXPECT_EQ(lines, (QStringList{"jobdelay 5", "last"}));

    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
}
