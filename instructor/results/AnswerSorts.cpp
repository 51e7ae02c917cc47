/*
 * Sorts answer texts, number pairs and result bins in place through one shared partition routine.
 * The text and number sorts first copy the range into a vector of items whose keys are worked out
 * once, sort that vector, and then write the result back over the same positions; bins are sorted
 * where they stand. A range that does not fit the list, or holds fewer than two entries, leaves
 * the input as it was.
 */
#include "instructor/results/AnswerSorts.h"

#include "instructor/results/HugeNumber.h"
#include "instructor/results/NumberForms.h"

#include "framework/core/Text.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace instructor::results {

namespace {

// The partition scheme over items[low..high]. KeyOf gives an item's key (copied for the
// pivot); precedes(a, b) is true when key a sorts strictly before key b.
template <class Item, class KeyOf, class Precedes>
void partitionSort(std::vector<Item> &items, int low, int high, KeyOf keyOf, Precedes precedes)
{
    if (low < 0 || high >= int(items.size()) || low >= high)
        return;
    struct Range
    {
        int low, high, depth;
    };
    // The limit grows with the length of the range: for 1000 entries bit_width gives 10, so a part
    // may lie up to 36 splits deep before the stable sort takes it over.
    const int depthLimit = 2 * int(std::bit_width(unsigned(high - low + 1))) + 16;
    std::vector<Range> pending{{low, high, 0}};
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        if (r.depth > depthLimit) {
            std::stable_sort(items.begin() + r.low, items.begin() + r.high + 1,
                             [&](const Item &a, const Item &b) { return precedes(keyOf(a), keyOf(b)); });
            continue;
        }
        const auto pivot = keyOf(items[size_t((r.low + r.high) / 2)]);
        int i = r.low;
        int j = r.high;
        while (i <= j) {
            // The comparison is strict, so an entry equal to the pivot stops the scan and is
            // exchanged. That splits a long run of equal keys between both parts instead of
            // leaving it in one.
            while (i <= r.high && precedes(keyOf(items[size_t(i)]), pivot))
                ++i;
            while (j >= r.low && precedes(pivot, keyOf(items[size_t(j)])))
                --j;
            if (i <= j) {
                std::swap(items[size_t(i)], items[size_t(j)]);
                ++i;
                --j;
            }
        }
        // Both parts are independent; the order in which they are done changes nothing.
        if (r.low < j)
            pending.push_back({r.low, j, r.depth + 1});
        if (i < r.high)
            pending.push_back({i, r.high, r.depth + 1});
    }
}

struct NumericItem
{
    ScaledNumber key;
    int index;
};

} // namespace

void QuickSortAlpha(QStringList &texts, int low, int high)
{
    struct Item
    {
        QString key;
        QString text;
    };
    if (low < 0 || high >= texts.size() || low >= high)
        return;
    std::vector<Item> items;
    items.reserve(size_t(high - low + 1));
    for (int k = low; k <= high; ++k)
        items.push_back({fw::caseKey(texts.at(k)), texts.at(k)});
    partitionSort(
        items, 0, int(items.size()) - 1, [](const Item &item) -> const QString & { return item.key; },
        [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    for (int k = low; k <= high; ++k)
        texts[k] = std::move(items[size_t(k - low)].text);
}

void QuickSortbyAggregateCount(std::vector<PollingAggregates> &bins, int low, int high)
{
    if (bins.empty())
        return;
    // The comparison is turned round, so that a larger count "precedes" a smaller one and the
    // highest bin comes first.
    partitionSort(
        bins, low, high, [](const PollingAggregates &bin) { return bin.Count; },
        [](std::int32_t a, std::int32_t b) { return a > b; });
}

void QuickSortNumeric(QStringList &mantissas, QStringList &exponents, QStringList &companions, int low, int high)
{
    const int n = int(mantissas.size());
    // The lists are parallel, so all three must have the same length; otherwise none of them is
    // touched.
    if (low < 0 || low >= high || high >= n || exponents.size() != n || companions.size() != n)
        return;
    std::vector<NumericItem> items;
    items.reserve(size_t(high - low + 1));
    for (int k = low; k <= high; ++k) {
        const ScaledNumber key = ScaledNumber::of(valueOf(mantissas.at(k)), wholeValueOf(exponents.at(k)));
        items.push_back({key, k});
    }
    partitionSort(
        items, 0, int(items.size()) - 1, [](const NumericItem &item) { return item.key; },
        [](const ScaledNumber &a, const ScaledNumber &b) { return b.greaterThan(a); });
    // The rows are read from copies, because the loop below overwrites positions that a later row
    // may still have to come from.
    const QStringList m = mantissas, e = exponents, c = companions;
    for (int k = low; k <= high; ++k) {
        const int from = items[size_t(k - low)].index;
        mantissas[k] = m.at(from);
        exponents[k] = e.at(from);
        companions[k] = c.at(from);
    }
}

void QuickSortNumericLargeGroup(QStringList &mantissas, QStringList &exponents, QStringList &companions, int low,
                                int high)
{
    QuickSortNumeric(mantissas, exponents, companions, low, high);
}

} // namespace instructor::results
