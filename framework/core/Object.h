// The common base of framework objects that a Variant can hold (dictionaries, memory blocks,
// and the system's own classes). Objects are shared by std::shared_ptr; a Variant holding an
// object refers to it, it does not copy it.
#pragma once

namespace fw {

class Object
{
public:
    Object() = default;
    Object(const Object &) = default;
    Object &operator=(const Object &) = default;
    virtual ~Object();
};

} // namespace fw
