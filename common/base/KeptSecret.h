#pragma once
// What the teacher is told when a password or key they asked this computer to keep was not
// kept by the desktop's secret store. The programs word it alike; each says what was to be
// kept and what happens instead.
#include "framework/crypto/SecretStore.h"

#include <QString>

#include <initializer_list>

namespace KeptSecret {

using Outcome = fw::crypto::SecretStore::Outcome;

// Whether a save's outcome means the secret was not kept: no store answered (NotSaved,
// Unavailable) or the teacher dismissed the store's own prompt (Cancelled). Done and
// NotFound (an item removed that was not there) are no loss.
bool notKept(Outcome outcome);

// Of several saves made together, the outcome to tell: a store that did not answer, else a
// prompt that was cancelled, else Done.
Outcome toTell(std::initializer_list<Outcome> outcomes);

// "<what> could not be kept on this computer (<why>): <afterwards>", why being "the secret
// store's prompt was cancelled" or "no secret store answered"; "" when the outcome is no loss.
QString notKeptText(Outcome outcome, const QString &what, const QString &afterwards);

} // namespace KeptSecret
