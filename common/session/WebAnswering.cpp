/*
 * Recognises web answering IDs and anonymous-answer markers in session records; recordedRemote and
 * namesRemote both defer to isWebID, so the caller's rule governs each.
 */
#include "common/session/WebAnswering.h"

#include "common/roster/DaviderChecksum.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>

namespace session {

bool isAnonymousAnswer(const QString &text)
{
    // Compared in place, as fw::equals compares (case-blind).
    return QStringView(text).trimmed().compare(kAnonymousAnswer, Qt::CaseInsensitive) == 0;
}

bool isWebID(const QString &id, const WebIDRule &rule)
{
    // Marks go before the trim, so blanks between a leading "#" and the ID can be dropped too.
    QString characters = DaviderChecksum::withoutMarks(id);
    if (rule.blanksIgnored)
        characters = characters.trimmed();
    return rule.longerIDsToo ? characters.size() >= kWebIDLength : characters.size() == kWebIDLength;
}

QString recordedRemote(const QString &remote, const WebIDRule &rule)
{
    if (!isWebID(remote, rule))
        return remote;
    if (!rule.keepsLaterMarks)
        return QLatin1Char('#') + DaviderChecksum::withoutMarks(remote);
    // Only the first "#" goes, wherever it stands: "AB#CDEFGHIJKL" becomes "#ABCDEFGHIJKL", while
    // "#AB#CDEFGHIJKL" comes back unchanged.
    QString rest = remote;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('#')); mark >= 0)
        rest.remove(mark, 1);
    return QLatin1Char('#') + rest;
}

bool namesRemote(QStringView cell, const WebIDRule &rule)
{
    const QStringView digits = cell.startsWith(u'#') ? cell.mid(1) : cell;
    // The empty check matters because all_of accepts an empty range, which would let a bare "#"
    // pass.
    if (!digits.isEmpty() && digits.size() <= 8
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return fw::hexDigit(c) >= 0; }))
        return true;
    return isWebID(cell.toString(), rule);
}

} // namespace session
