// The system's words for an error code, as the file functions put them into their messages
// ("Cannot write <path>: <reason>"), in the locale the test runs under.
#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

namespace fw::testing {

inline QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace fw::testing
