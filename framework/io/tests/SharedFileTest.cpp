#include "framework/io/FileData.h"
#include "framework/io/SharedFile.h"
#include "framework/testing/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QString lockFile(const fw::testing::TempDir &tmp)
{
    return tmp.file(QLatin1String(fw::FolderLock::kLockFileName));
}

// A child process that takes the folder's lock, says so through the pipe and then holds it
// for `holdMs` (or until killed) before it leaves the lock as the object's end does.
pid_t holdInChild(const QString &folder, int holdMs, int &readySignal)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        {
            fw::FolderLock lock{fw::FolderItem(folder), 0ms};
            const char c = lock.isHeld() ? 'y' : 'n';
            (void)!::write(pipeFds[1], &c, 1);
            ::usleep(useconds_t(holdMs) * 1000);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char c = 0;
    (void)!::read(pipeFds[0], &c, 1);
    ::close(pipeFds[0]);
    readySignal = c;
    return pid;
}

TEST(FolderLock, OneHolderAtATimeAcrossProcessesAndNoneLeftByAKilledOne)
{
    fw::testing::TempDir tmp;
    int ready = 0;
    // Held elsewhere: a short wait ends without the lock, a longer one gets it once let go.
    pid_t child = holdInChild(tmp.path(), 300, ready);
    ASSERT_GT(child, 0);
    ASSERT_EQ(ready, 'y');
    {
        const fw::FolderLock refused{fw::FolderItem(tmp.path()), 20ms};
        EXPECT_FALSE(refused.isHeld());
        EXPECT_EQ(refused.status().code(), EWOULDBLOCK);
    }
    {
        const fw::FolderLock waited{fw::FolderItem(tmp.path()), 30s};
        EXPECT_TRUE(waited.isHeld());
        EXPECT_TRUE(QFile::exists(lockFile(tmp)));
    }
    EXPECT_FALSE(QFile::exists(lockFile(tmp))); // removed by the holder that let go
    int status = 0;
    ::waitpid(child, &status, 0);

    // A holder killed while it holds the lock leaves its file, but nothing that holds.
    child = holdInChild(tmp.path(), 60000, ready);
    ASSERT_EQ(ready, 'y');
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(QFile::exists(lockFile(tmp)));
    {
        const fw::FolderLock after{fw::FolderItem(tmp.path()), 0ms};
        EXPECT_TRUE(after.isHeld());
        // Re-entrant in the process that holds it.
        const fw::FolderLock inner{fw::FolderItem(tmp.path()), 0ms};
        EXPECT_TRUE(inner.isHeld());
    }
    EXPECT_FALSE(QFile::exists(lockFile(tmp)));
}

TEST(FolderLock, ALockFileThatIsNoPlainFileIsNeitherFollowedNorWaitedOn)
{
    for (const char *kind : {"link", "fifo"}) {
        SCOPED_TRACE(kind);
        fw::testing::TempDir tmp;
        const QString target = tmp.write("elsewhere.txt", "keep");
        if (QByteArray(kind) == "link")
            ASSERT_TRUE(QFile::link(target, lockFile(tmp)));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(lockFile(tmp)).constData(), 0600), 0);
        const fw::FolderLock lock{fw::FolderItem(tmp.path()), 30s};
        EXPECT_FALSE(lock.isHeld());
        EXPECT_FALSE(lock.status().ok());
        EXPECT_EQ(tmp.read("elsewhere.txt"), "keep");
    }
}

TEST(FileVersion, TellsContentAndAbsenceApart)
{
    fw::testing::TempDir tmp;
    const fw::FolderItem file(tmp.file("a.csv"));
    EXPECT_TRUE(fw::readFileNow(file).version.isMissing());
    EXPECT_FALSE(fw::FileVersion().isKnown());
    tmp.write("a.csv", "one");
    const fw::FileNow now = fw::readFileNow(file);
    EXPECT_TRUE(now.exists());
    EXPECT_EQ(now.version, fw::FileVersion::of("one"));
    EXPECT_NE(now.version, fw::FileVersion::of("onE"));
    EXPECT_NE(now.version, fw::FileVersion::missing());
    EXPECT_EQ(now.bytes, "one");
}

} // namespace
