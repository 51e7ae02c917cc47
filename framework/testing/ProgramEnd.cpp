#include "framework/testing/ProgramEnd.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace fw::testing {

namespace {

constexpr const char *askedVariable = "FW_TEST_PROGRAM_END";

std::map<std::string, std::function<void()>> &ends()
{
    static std::map<std::string, std::function<void()>> registered;
    return registered;
}

} // namespace

bool registerProgramEnd(const std::string &name, std::function<void()> work)
{
    ends()[name] = std::move(work);
    return true;
}

std::string endProgram(const std::string &name)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(askedVariable), QString::fromStdString(name));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(10000))
        return "not started";
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        return "timeout";
    }
    // After a crash QProcess's exit code is the signal's number.
    if (child.exitStatus() == QProcess::CrashExit)
        return "signal " + std::to_string(child.exitCode());
    return "exit " + std::to_string(child.exitCode());
}

namespace detail {

bool programEndAsked() { return std::getenv(askedVariable) != nullptr; }

int runAskedProgramEnd()
{
    const auto found = ends().find(std::getenv(askedVariable));
    if (found == ends().end()) {
        std::fprintf(stderr, "no program end named \"%s\"\n", std::getenv(askedVariable));
        return 3;
    }
    found->second();
    return 0;
}

} // namespace detail

} // namespace fw::testing
