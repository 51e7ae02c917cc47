#pragma once
// The in-place sorts of answer texts and result bins: one partition scheme with a middle
// pivot (taken once per call), scans that pass over entries before and after the pivot,
// exchanges of the two entries that stop them, then the two parts in turn. Entries of equal
// key are split between the parts as the exchanges leave them, so their order is that of
// the scheme, not of a stable sort; the functions keep that order exactly.
//
// Keys are read once per entry, not at every comparison, and a part that the scheme would
// split badly more than about 2 log2(n) times in a row is finished by a stable sort on the
// same key: whatever the input, the cost stays n log n (only the order of equal keys inside
// such a part can differ from the scheme's).
#include "instructor/session/InstructorContext.h"

#include <QStringList>

#include <vector>

namespace instructor::results {

// Sorts texts[low..high] ascending by the framework's text comparison (case ignored).
void QuickSortAlpha(QStringList &texts, int low, int high);
// Sorts bins[low..high] by Count, highest first. Does nothing when bins is empty.
void QuickSortbyAggregateCount(std::vector<PollingAggregates> &bins, int low, int high);
// Sorts the three lists together over low..high, ascending by the number pair
// (value of the mantissa text, whole value of the exponent text), compared as numbers
// beyond the range of a double; companions move along unread.
void QuickSortNumeric(QStringList &mantissas, QStringList &exponents, QStringList &companions, int low, int high);
// The variant for large lists; the same order as QuickSortNumeric.
void QuickSortNumericLargeGroup(QStringList &mantissas, QStringList &exponents, QStringList &companions, int low,
                                int high);

} // namespace instructor::results
