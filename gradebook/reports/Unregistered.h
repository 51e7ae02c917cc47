#pragma once
// The search predicate over participants: whether one participant meets every criterion of
// a search dictionary (remote, student and term-figure criteria, keyed by name).
#include "framework/core/Dictionary.h"

#include <QString>

namespace gradebook {

class Sessions;

namespace Unregistered {

// True when the participant passes every criterion of the dictionary (none: true). A value
// whose text is empty sets no criterion; a value that is no number reads as the number its
// text begins with (0 if none).
bool IDMatchesDict(Sessions &sessions, const QString &id, const fw::Dictionary *criteria);

} // namespace Unregistered
} // namespace gradebook
