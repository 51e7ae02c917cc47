#include "framework/rt/Events.h"

#include "framework/core/Clock.h"
#include "framework/rt/Thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace fw {

namespace {

void handOut(int milliseconds)
{
    Clock &clock = Clock::instance();
    if (milliseconds <= 0 || clock.isVirtual()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (milliseconds > 0) {
            if (auto *virtualClock = dynamic_cast<VirtualClock *>(&clock))
                virtualClock->advance(milliseconds);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return;
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(milliseconds);
    loop.exec(QEventLoop::AllEvents);
}

} // namespace

void doEvents(int milliseconds)
{
    if (!QCoreApplication::instance())
        return;
    // A kill that comes while the events are handed out (a handler ends this thread's owner,
    // say) unwinds the thread on return, before its code goes on.
    HandingOutEvents handing;
    handOut(milliseconds);
    handing.done();
}

} // namespace fw
