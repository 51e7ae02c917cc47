#include "instructor/app/DictionaryUtils.h"

namespace DictionaryUtils {

std::shared_ptr<fw::Dictionary> dictionaryCopy(const fw::Dictionary *source)
{
    auto copy = std::make_shared<fw::Dictionary>();
    dictionaryCopy(source, copy.get());
    return copy;
}

void dictionaryCopy(const fw::Dictionary *source, fw::Dictionary *destination)
{
    if (!source || !destination || source == destination)
        return;
    destination->clear();
    for (qsizetype i = 0; i < source->count(); ++i)
        destination->setValue(source->key(i), source->valueAt(i));
}

} // namespace DictionaryUtils
