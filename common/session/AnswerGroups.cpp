/*
 * Maps a stored answer to the group it is counted under, and a group to its row's label.
 */
#include "common/session/AnswerGroups.h"

#include "framework/core/Text.h"

#include <algorithm>

namespace session {

QString answerGroup(AnswerKind kind, int figures, const QString &answer)
{
    switch (kind) {
    case AnswerKind::Numeric: {
        const QString trimmed = fw::trim(answer);
        // Blanks around 8 digits are dropped; 9 digits with blanks keep them.
        return trimmed.isEmpty() || trimmed.size() > 8 ? answer : trimmed;
    }
    case AnswerKind::Alphanumeric:
        return fw::left(answer, std::max(figures, 0));
    case AnswerKind::Choice:
        break;
    }
    return answer;
}

QString rowLabel(const QString &group)
{
    return fw::upper(fw::trim(group));
}

} // namespace session
