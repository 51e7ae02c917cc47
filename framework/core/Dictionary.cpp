#include "framework/core/Dictionary.h"

namespace fw {

Dictionary::Dictionary(std::initializer_list<std::pair<Variant, Variant>> entries)
{
    for (const auto &[key, value] : entries)
        setValue(key, value);
}

bool Dictionary::hasKey(const Variant &key) const
{
    return m_index.find(key) != m_index.end();
}

const Variant *Dictionary::find(const Variant &key) const
{
    const auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &m_entries[static_cast<size_t>(it->second)].second;
}

Variant Dictionary::value(const Variant &key, const Variant &defaultValue) const
{
    const Variant *v = find(key);
    return v ? *v : defaultValue;
}

void Dictionary::setValue(const Variant &key, const Variant &value)
{
    const auto [it, inserted] = m_index.try_emplace(key, count());
    if (inserted)
        m_entries.emplace_back(key, value);
    else
        m_entries[static_cast<size_t>(it->second)].second = value;
}

bool Dictionary::remove(const Variant &key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return false;
    const qsizetype pos = it->second;
    m_index.erase(it);
    m_entries.erase(m_entries.begin() + pos);
    for (auto &[k, index] : m_index) {
        if (index > pos)
            --index;
    }
    return true;
}

void Dictionary::clear()
{
    m_entries.clear();
    m_index.clear();
}

Variant Dictionary::key(qsizetype index) const
{
    return index >= 0 && index < count() ? m_entries[static_cast<size_t>(index)].first : Variant();
}

Variant Dictionary::valueAt(qsizetype index) const
{
    return index >= 0 && index < count() ? m_entries[static_cast<size_t>(index)].second : Variant();
}

qsizetype Dictionary::indexOf(const Variant &key) const
{
    const auto it = m_index.find(key);
    return it == m_index.end() ? -1 : it->second;
}

std::vector<Variant> Dictionary::keys() const
{
    std::vector<Variant> result;
    result.reserve(m_entries.size());
    for (const auto &entry : m_entries)
        result.push_back(entry.first);
    return result;
}

std::vector<Variant> Dictionary::values() const
{
    std::vector<Variant> result;
    result.reserve(m_entries.size());
    for (const auto &entry : m_entries)
        result.push_back(entry.second);
    return result;
}

bool operator==(const Dictionary &a, const Dictionary &b)
{
    if (a.count() != b.count())
        return false;
    for (size_t i = 0; i < a.m_entries.size(); ++i) {
        if (!(a.m_entries[i].first == b.m_entries[i].first) || !(a.m_entries[i].second == b.m_entries[i].second))
            return false;
    }
    return true;
}

} // namespace fw
