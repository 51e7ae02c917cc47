#pragma once
// Another program's save of a file the course's programs share, in a process of its own: it
// takes the folder's save lock (fw::FolderLock), reads the file, and holds the lock for a while
// before it writes what it read with its own bytes after it, as a program that checks the file
// under the lock would. A test starts it, lets the program under test save meanwhile and
// then checks that both saves are in the file. Header-only: the tests that use it link fw_io.
#include "framework/io/FileData.h"
#include "framework/io/SharedFile.h"

#include <QByteArray>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

namespace fw::testing {

class OtherProgramSave
{
public:
    // Returns once the child holds the lock (or has failed to take it: started() is false).
    OtherProgramSave(const FolderItem &lockFolder, const FolderItem &file, const QByteArray &added,
                     std::chrono::milliseconds hold = std::chrono::milliseconds(300))
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            int code = 1;
            {
                const FolderLock lock(lockFolder, std::chrono::milliseconds(0));
                const auto read = readBytes(file);
                const char c = lock.isHeld() && read.ok() ? 'y' : 'n';
                (void)!::write(fds[1], &c, 1);
                ::usleep(useconds_t(hold.count()) * 1000);
                if (c == 'y' && writeBytes(file, read.value() + added).ok())
                    code = 0;
            }
            ::_exit(code);
        }
        ::close(fds[1]);
        char c = 0;
        if (m_pid > 0)
            (void)!::read(fds[0], &c, 1);
        ::close(fds[0]);
        m_started = c == 'y';
    }
    ~OtherProgramSave() { (void)finished(); }
    OtherProgramSave(const OtherProgramSave &) = delete;
    OtherProgramSave &operator=(const OtherProgramSave &) = delete;

    bool started() const { return m_started; }
    // Waits for the child; true when it wrote its save.
    bool finished()
    {
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_wrote = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            m_pid = -1;
        }
        return m_wrote;
    }

private:
    pid_t m_pid = -1;
    bool m_started = false;
    bool m_wrote = false;
};

} // namespace fw::testing
