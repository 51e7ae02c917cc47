#include "framework/io/Places.h"
#include "framework/rt/NamedMutex.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class NamedMutexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tmp.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_old); }

    QByteArray lockPath(const QString &name) const
    {
        return QFile::encodeName(fw::places::runtimeFolder().value().path() + "/" + fw::NamedMutex::lockFileName(name));
    }

    // A child process that takes the lock, tells us through a pipe, and holds it until it
    // is killed or, with holdMs, for that long. Only async-signal-safe calls after fork().
    pid_t holdInChild(const QString &name, int holdMs = -1)
    {
        const QByteArray path = lockPath(name);
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(2);
            char ok = 'k';
            if (::write(fds[1], &ok, 1) != 1)
                ::_exit(3);
            if (holdMs < 0) {
                for (;;)
                    ::pause();
            }
            timespec ts{holdMs / 1000, (holdMs % 1000) * 1000000L};
            ::nanosleep(&ts, nullptr);
            ::_exit(0);
        }
        ::close(fds[1]);
        char ok = 0;
        const ssize_t n = ::read(fds[0], &ok, 1);
        ::close(fds[0]);
        return n == 1 ? pid : -1;
    }

    fw::testing::TempDir m_tmp;
    QByteArray m_old;
};

TEST_F(NamedMutexTest, OneHolderAtATimeWithinAProcess)
{
    fw::NamedMutex a("Muteckssv");
    fw::NamedMutex b("Muteckssv");
    fw::NamedMutex other("Mutecksvt");
    EXPECT_TRUE(a.tryEnter());
    EXPECT_TRUE(a.tryEnter()); // already held
    EXPECT_FALSE(b.tryEnter());
    EXPECT_TRUE(b.status().ok()); // busy is not an error
    EXPECT_TRUE(other.tryEnter());
    a.leave();
    EXPECT_FALSE(a.isHeld());
    EXPECT_TRUE(b.tryEnter());
    {
        fw::NamedMutex c("Muteckssv");
        EXPECT_FALSE(c.tryEnter());
        b.leave();
        EXPECT_TRUE(c.tryEnter());
    } // destroyed: released
    EXPECT_TRUE(a.tryEnter());

    struct stat st {};
    ASSERT_EQ(::stat(lockPath("Muteckssv").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NamedMutexTest, LockFileNamesStayInTheRuntimeFolder)
{
    EXPECT_EQ(fw::NamedMutex::lockFileName("Ridediveda"), "Ridediveda.lock");
    EXPECT_EQ(fw::NamedMutex::lockFileName("../x"), "%2E.%2Fx.lock");
    EXPECT_EQ(fw::NamedMutex::lockFileName("a b"), "a%20b.lock");
    fw::NamedMutex odd("../../escape");
    EXPECT_TRUE(odd.tryEnter());
    EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(lockPath("../../escape"))));
    EXPECT_FALSE(QFile::exists(m_tmp.path() + "/../escape.lock"));
}

TEST_F(NamedMutexTest, HeldByAnotherProcessUntilItDies)
{
    const pid_t child = holdInChild("Muteckssv");
    ASSERT_GT(child, 0);
    fw::NamedMutex m("Muteckssv");
    EXPECT_FALSE(m.tryEnter());
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(m.tryEnter()); // the stale lock file holds nothing
}

TEST_F(NamedMutexTest, EnterWaitsForTheOtherProcess)
{
    const pid_t child = holdInChild("Ridediveda", 300);
    ASSERT_GT(child, 0);
    fw::NamedMutex m("Ridediveda");
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(m.enter());
    EXPECT_GE(elapsed.elapsed(), 100);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(NamedMutexTest, AnotherProcessCannotTakeAHeldMutex)
{
    fw::NamedMutex m("Mutecksvt");
    ASSERT_TRUE(m.tryEnter());
    const QByteArray path = lockPath("Mutecksvt");
    auto childTries = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(path.constData(), O_RDWR);
            ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(childTries());
    m.leave();
    EXPECT_TRUE(childTries());
}

} // namespace
