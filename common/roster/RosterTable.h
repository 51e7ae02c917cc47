#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The class roster: student ID to display name. IDs match without regard to
// letter case; lookups are hash lookups. An ID keeps the spelling under which it
// was first stored.
class RosterTable {
public:
    int size() const { return int(m_ids.size()); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    bool contains(const QString& id) const;
    // The display name stored under the ID; "" when the ID is not in the roster.
    QString name(const QString& id) const;
    // Stores a name under an ID, replacing the name stored earlier under the same ID.
    void insert(const QString& id, const QString& name);
    // The IDs in the order they were first stored.
    const QStringList& ids() const { return m_ids; }
    const QStringList& names() const { return m_names; }
    void clear();

private:
    QStringList m_ids;
    QStringList m_names;
    QHash<QString, int> m_index; // case key of the ID -> position
};
