/*
 * Judges the outcomes of saving secrets and words the loss. Several outcomes can be folded into
 * one with toTell and handed to notKeptText, which gives words only where notKept holds.
 */
#include "common/base/KeptSecret.h"

namespace KeptSecret {

bool notKept(Outcome outcome)
{
    return outcome == Outcome::NotSaved || outcome == Outcome::Unavailable || outcome == Outcome::Cancelled;
}

Outcome toTell(std::initializer_list<Outcome> outcomes)
{
    Outcome told = Outcome::Done;
    for (const Outcome o : outcomes) {
        if (o == Outcome::NotSaved || o == Outcome::Unavailable)
            return Outcome::NotSaved;
        // No return here: a store failure later in the list outranks a cancelled prompt.
        if (o == Outcome::Cancelled)
            told = Outcome::Cancelled;
    }
    return told;
}

QString notKeptText(Outcome outcome, const QString &what, const QString &afterwards)
{
    if (!notKept(outcome))
        return {};
    const QString why = outcome == Outcome::Cancelled ? QStringLiteral("the secret store's prompt was cancelled")
                                                      : QStringLiteral("no secret store answered");
    return what + QStringLiteral(" could not be kept on this computer (") + why + QStringLiteral("): ") + afterwards;
}

} // namespace KeptSecret
