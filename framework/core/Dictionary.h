// The framework's dictionary: Variant keys to Variant values.
//
// - Text keys are case-blind: "Timer" and "TIMER" are one key. The key keeps the spelling
//   under which it was first stored; storing under another spelling replaces the value
//   only. Keys of different families stay distinct: the text "1" and the number 1 are two
//   keys, while the numbers 1 and 1.0 are one (see Variant's operator==).
// - Entries keep the order in which their keys were first stored; key(i) and value(i) read
//   them by position, from 0 to count() - 1. Replacing a value keeps the entry's position;
//   removing an entry moves the later ones up by one.
// - Lookup by key is a hash lookup (on the case-folded text for text keys): O(1) on
//   average. Removal is O(n) in the number of entries, since positions stay dense.
// - A Dictionary is an Object (a Variant can hold one by shared_ptr, as the framework's
//   dictionaries were references); copying a Dictionary object copies its entries
//   (values that hold objects still refer to the same objects).
#pragma once

#include "framework/core/Object.h"
#include "framework/core/Variant.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace fw {

class Dictionary : public Object
{
public:
    Dictionary() = default;
    Dictionary(std::initializer_list<std::pair<Variant, Variant>> entries);

    qsizetype count() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    bool hasKey(const Variant &key) const;
    // The value under the key, or `defaultValue` when the key is absent.
    Variant value(const Variant &key, const Variant &defaultValue = Variant()) const;
    // The value under the key, or nullptr when absent (a pointer into the dictionary, valid
    // until it is next changed).
    const Variant *find(const Variant &key) const;
    // Stores the value: a new key goes to the end; an existing one keeps its position and
    // its first spelling.
    void setValue(const Variant &key, const Variant &value);
    // False when the key was absent.
    bool remove(const Variant &key);
    void clear();

    // By position (0-based); a position out of range gives Nil. (value(0) is a lookup of the
    // key 0, not a position.)
    Variant key(qsizetype index) const;
    Variant valueAt(qsizetype index) const;
    // The position of a key, or -1.
    qsizetype indexOf(const Variant &key) const;

    std::vector<Variant> keys() const;
    std::vector<Variant> values() const;

    // Same keys (case-blind) in the same order with equal values.
    friend bool operator==(const Dictionary &a, const Dictionary &b);

private:
    std::vector<std::pair<Variant, Variant>> m_entries;
    std::unordered_map<Variant, qsizetype, VariantKeyHash> m_index;
};

} // namespace fw
