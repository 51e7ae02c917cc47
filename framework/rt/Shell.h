#pragma once
// Shell commands run through /bin/sh: one command waited for, or lines written to a long-lived
// shell. Values reach the commands only as environment variables, never inside the command
// text. A command runs in its own process group, so a time-out ends everything it started.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fw::rt {

using Environment = std::vector<std::pair<QString, QString>>;

struct ShellResult
{
    int status = -1;      // the exit status; -1 when it could not run or was stopped
    QByteArray output;    // standard output then standard error, at most the cap
    bool outputCut = false; // more came than the cap: output holds only its first part
    bool timedOut = false;
    bool ended = false;   // the caller's wait ended first (status -1)
};

// Whether the caller's wait has to end now (its time is up, or it was stopped).
using WaitEnded = std::function<bool()>;

// Runs `/bin/sh -c command` with the variables added to the program's environment and waits,
// letting the event loop run meanwhile. Past the time limit, or once `ended` answers true, the
// whole process group is killed (status -1); output past the cap is dropped.
ShellResult runShellCommand(const QString &command, const Environment &variables, int timeLimitMs = 120000,
                            qsizetype outputCap = 4 * 1024 * 1024, const WaitEnded &ended = {});

// A long-lived "sh" reading its commands from its input: the lines run one after another in one
// process (a "cd" holds for the lines after it). Its output is read and dropped.
class LongLivedShell
{
public:
    explicit LongLivedShell(const Environment &variables);
    ~LongLivedShell();
    LongLivedShell(const LongLivedShell &) = delete;
    LongLivedShell &operator=(const LongLivedShell &) = delete;

    // Writes the line and a line end, waiting at most a second (less once `ended` answers true)
    // for the shell to take it (the rest goes at the event loop's turns); false when the shell
    // has ended.
    bool writeLine(const QString &line, const WaitEnded &ended = {});
    bool running() const;

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace fw::rt
