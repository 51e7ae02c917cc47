/*
 * Keeps one name per ID in order of first insertion; m_index maps an ID's case key to its position
 * in both m_ids and m_names, so the three must change together.
 */
#include "common/roster/RosterTable.h"

#include "framework/core/Text.h"

bool RosterTable::contains(const QString& id) const
{
    return m_index.contains(fw::caseKey(id));
}

QString RosterTable::name(const QString& id) const
{
    const auto it = m_index.constFind(fw::caseKey(id));
    return it == m_index.cend() ? QString() : m_names.at(*it);
}

void RosterTable::insert(const QString& id, const QString& name)
{
    const QString key = fw::caseKey(id);
    const auto it = m_index.constFind(key);
    if (it != m_index.cend()) {
        // The ID keeps its first spelling and position.
        m_names[*it] = name;
        return;
    }
    m_index.insert(key, int(m_ids.size()));
    m_ids.append(id);
    m_names.append(name);
}

void RosterTable::clear()
{
    m_ids.clear();
    m_names.clear();
    m_index.clear();
}
