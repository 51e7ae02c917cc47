#pragma once
// A target's own libFuzzer defaults, called from its LLVMFuzzerInitialize. They go in front of
// the command line's flags, and libFuzzer lets a later flag win, so a flag given on the command
// line still decides.
#include <initializer_list>
#include <vector>

namespace fuzzing {

inline void addDefaultFlags(int *argc, char ***argv, std::initializer_list<const char *> flags)
{
    static std::vector<char *> args;
    args.assign(*argv, *argv + 1);
    for (const char *flag : flags)
        args.push_back(const_cast<char *>(flag));
    args.insert(args.end(), *argv + 1, *argv + *argc);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}

} // namespace fuzzing
