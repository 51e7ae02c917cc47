// The framework's error classes that the system's code raises and catches by kind.
#pragma once

#include <stdexcept>

namespace fw {

// Input in a form the reader does not support (a malformed answer, a bad file).
class UnsupportedFormatException : public std::runtime_error
{
public:
    UnsupportedFormatException() : std::runtime_error("unsupported format") {}
};

} // namespace fw
