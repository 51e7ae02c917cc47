#pragma once
// Gives a test process folders of its own for everything the programs keep per user: the
// runtime folder (markers, named mutexes, the simulators' CA files), state (logs), data
// (courses), config and cache, each in one temporary folder that is removed when the object
// goes. A test never reaches the user's own places, whatever it leaves behind. Children the
// process forks inherit the places; only the process that made them removes them.
// Plain C++ (no Qt), so that the fuzz replay driver can use it too.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fw::testing {

class PrivatePlaces {
public:
    PrivatePlaces()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/test-places-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        root_ = pattern;
        owner_ = ::getpid();
        const struct
        {
            const char *variable;
            const char *folder;
        } places[] = {{"XDG_RUNTIME_DIR", "runtime"}, {"XDG_STATE_HOME", "state"}, {"XDG_DATA_HOME", "data"},
                      {"XDG_CONFIG_HOME", "config"},  {"XDG_CACHE_HOME", "cache"}};
        for (const auto &p : places) {
            const std::filesystem::path folder = root_ / p.folder;
            std::error_code ignored;
            std::filesystem::create_directory(folder, ignored);
            ::chmod(folder.c_str(), 0700);
            ::setenv(p.variable, folder.c_str(), 1);
        }
        // The course data's own override would lead past the data folder above.
        ::unsetenv("CLASSROOM_ROOT");
    }
    ~PrivatePlaces()
    {
        if (root_.empty() || ::getpid() != owner_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PrivatePlaces(const PrivatePlaces &) = delete;
    PrivatePlaces &operator=(const PrivatePlaces &) = delete;

    const std::filesystem::path &root() const { return root_; }

private:
    std::filesystem::path root_;
    pid_t owner_ = 0;
};

} // namespace fw::testing
