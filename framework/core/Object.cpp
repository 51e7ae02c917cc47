#include "framework/core/Object.h"

namespace fw {

Object::~Object() = default;

} // namespace fw
