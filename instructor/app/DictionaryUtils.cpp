#include "instructor/app/DictionaryUtils.h"

namespace DictionaryUtils {

// A Dictionary's own copy keeps its key order and shares the values that are objects: the
// shallow copy these operations promise.
std::shared_ptr<fw::Dictionary> dictionaryCopy(const fw::Dictionary *source)
{
    return source ? std::make_shared<fw::Dictionary>(*source) : std::make_shared<fw::Dictionary>();
}

void dictionaryCopy(const fw::Dictionary *source, fw::Dictionary *destination)
{
    if (!source || !destination || source == destination)
        return;
    *destination = *source;
}

} // namespace DictionaryUtils
