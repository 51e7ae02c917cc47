/*
 * Tests one participant against a search dictionary, walking the entries in order and answering
 * false at the first that fails. A leading '#' in the id marks a remote; any other id is taken as
 * a student, and the identity criteria can hold for one kind only. Term figures come from the
 * session scores when a key first needs them and are kept for the rest of the call.
 */
#include "gradebook/reports/Unregistered.h"

#include "gradebook/course/Sessions.h"

#include "common/roster/DaviderChecksum.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <optional>

namespace gradebook::Unregistered {

namespace {

// A figure as the grid shows it: two decimals.
double shown(double value) { return fw::val(fw::format(value, QStringLiteral("0.00"))); }

// Both sides of the Remote comparison pass through here, so '#', outer blanks and letter case do
// not count: " #ab12" and "AB12" both become "AB12".
QString remoteForm(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char('#'));
    return fw::upper(fw::trim(plain));
}

} // namespace

bool IDMatchesDict(Sessions &sessions, const QString &id, const fw::Dictionary *criteria)
{
    if (!criteria)
        return true;
    GradebookContext &ctx = sessions.context();
    const bool isRemote = id.startsWith(QLatin1Char('#'));
    // Empty means not fetched yet, which a real figure of 0 could not express.
    std::optional<double> total;
    std::optional<double> average;
    for (qsizetype i = 0; i < criteria->count(); ++i) {
        const QString key = criteria->key(i).toText();
        const fw::Variant value = criteria->valueAt(i);
        const QString text = value.toText();
        if (text.isEmpty())
            continue;
        // The ending catches Total, MinTotal and MaxTotal alike, so the dereferences of total
        // below find a value. The figure is compared as shown, so a total of 7.996 meets the
        // criterion 8.
        if (!total && fw::equals(fw::right(key, 5), QStringLiteral("Total")))
            total = shown(sessions.scores().termTotal(id));
        if (!average && fw::equals(fw::right(key, 7), QStringLiteral("Average")))
            average = shown(sessions.scores().termAverage(id));
        const double number = value.isNumber() ? value.toDouble() : fw::val(text);
        // Stays true for a key that none of the branches knows, so such an entry rejects nobody.
        bool pass = true;
        if (fw::equals(key, QStringLiteral("IsRemote")))
            pass = value.toBool() == isRemote;
        else if (fw::equals(key, QStringLiteral("HasRemote")))
            pass = value.toBool() == (isRemote || !ctx.remotesForStudent(id).isEmpty());
        else if (fw::equals(key, QStringLiteral("Average")))
            pass = *average == number;
        else if (fw::equals(key, QStringLiteral("MinAverage")))
            pass = *average >= number;
        else if (fw::equals(key, QStringLiteral("MaxAverage")))
            pass = *average <= number;
        else if (fw::equals(key, QStringLiteral("Total")))
            pass = *total == number;
        else if (fw::equals(key, QStringLiteral("MinTotal")))
            pass = *total >= number;
        else if (fw::equals(key, QStringLiteral("MaxTotal")))
            pass = *total <= number;
        else if (fw::equals(key, QStringLiteral("Remote")))
            pass = isRemote && remoteForm(id) == remoteForm(DaviderChecksum::normalisedRemoteID(text));
        else if (fw::equals(key, QStringLiteral("RemoteContains")))
            pass = isRemote && fw::contains(id, text);
        else if (fw::equals(key, QStringLiteral("StudentID")))
            pass = !isRemote && fw::equals(id, text);
        else if (fw::equals(key, QStringLiteral("StudentIDContains")))
            pass = !isRemote && fw::contains(id, text);
        else if (fw::equals(key, QStringLiteral("StudentName")))
            pass = !isRemote && fw::equals(ctx.studentName(id), text);
        else if (fw::equals(key, QStringLiteral("StudentNameContains")))
            pass = !isRemote && fw::contains(ctx.studentName(id), text);
        if (!pass)
            return false;
        ctx.yield();
    }
    return true;
}

} // namespace gradebook::Unregistered
