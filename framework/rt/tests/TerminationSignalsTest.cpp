#include "framework/rt/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

TEST(TerminationSignals, ASignalQuitsThroughTheEventLoop)
{
    int quits = 0;
    fw::quitOnTerminationSignals([&] { ++quits; });
    std::raise(SIGTERM); // handled: the test goes on
    EXPECT_EQ(quits, 0); // nothing runs inside the signal handler
    QElapsedTimer t;
    t.start();
    while (quits == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(quits, 1);
    fw::quitOnTerminationSignals({});
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, SIG_DFL);
}
