/*
 * Maps an answer number from 0 to 4 to the matching text or voter list of a question.
 */
#include "instructor/questions/clsDemographic.h"

namespace {
// A named object, so that answer can return a reference that outlives the call.
const QString kNone;
}

const QString &clsDemographic::answer(int k) const
{
    switch (k) {
    case 0: return A;
    case 1: return B;
    case 2: return C;
    case 3: return D;
    case 4: return E;
    default: return kNone;
    }
}

QStringList &clsDemographic::votes(int k)
{
    switch (k) {
    case 1: return B_Votes;
    case 2: return C_Votes;
    case 3: return D_Votes;
    case 4: return E_Votes;
    default: return A_Votes;
    }
}

const QStringList &clsDemographic::votes(int k) const
{
    // The cast reuses the other overload, which picks a list and changes nothing.
    return const_cast<clsDemographic *>(this)->votes(k);
}
