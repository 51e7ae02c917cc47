#pragma once
// Shallow copies of dictionaries: values that are objects (nested dictionaries included)
// are shared between the copies.
#include "framework/core/Dictionary.h"

#include <memory>

namespace DictionaryUtils {
// A new dictionary with the source's entries (an empty one for a null source).
std::shared_ptr<fw::Dictionary> dictionaryCopy(const fw::Dictionary *source);
// Refills destination from source, in the source's key order. Nothing happens when either
// is null (the destination is not emptied).
void dictionaryCopy(const fw::Dictionary *source, fw::Dictionary *destination);
} // namespace DictionaryUtils
