// The framework's collection: values in the order added, numbered from 1. Held by a Variant
// as an object (std::shared_ptr<Collection>).
#pragma once

#include "framework/core/Object.h"
#include "framework/core/Variant.h"

#include <vector>

namespace fw {

class Collection : public Object
{
public:
    qsizetype count() const { return static_cast<qsizetype>(m_items.size()); }
    void add(const Variant &value) { m_items.push_back(value); }
    // The item at a 1-based position; Nil outside 1..count().
    Variant item(qsizetype index) const
    {
        return index >= 1 && index <= count() ? m_items[static_cast<size_t>(index - 1)] : Variant();
    }
    void remove(qsizetype index)
    {
        if (index >= 1 && index <= count())
            m_items.erase(m_items.begin() + (index - 1));
    }

private:
    std::vector<Variant> m_items;
};

} // namespace fw
