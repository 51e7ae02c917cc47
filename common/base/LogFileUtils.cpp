/*
 * Numbers actions into a fixed ring in memory and offers log texts to an observer. LogError,
 * LogComms and LogAction meet in LogToFile, which does nothing more without an observer. Ring and
 * observer are function statics, made on first use.
 */
#include "common/base/LogFileUtils.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <array>

namespace LogFileUtils {

namespace {

constexpr int kRingSize = 101;

struct Ring
{
    std::array<QString, kRingSize> entries;
    std::int64_t count = 0;
};

Ring &ring()
{
    static Ring r;
    return r;
}

Observer &observer()
{
    static Observer o;
    return o;
}

} // namespace

void LogToFile(const QString &kind, const QString &text, bool stamped)
{
    // File logging is off: nothing below this point may touch the disk.
    if (observer())
        observer()(kind, text, stamped);
}

void LogError(const QString &text)
{
    LogToFile(QStringLiteral("Errors"), text, !text.isEmpty());
}

void LogComms(const QString &text)
{
    LogToFile(QStringLiteral("Comms"), text, !text.isEmpty());
}

void LogToFileBug(const QString &)
{
}

void LogAction(const QString &text)
{
    Ring &r = ring();
    ++r.count;
    // The count rises first, so action 1 takes slot 1 and action 101 slot 0; action 102 then
    // replaces action 1.
    r.entries[static_cast<std::size_t>(r.count % kRingSize)] =
        fw::format(static_cast<double>(r.count), QStringLiteral("00000")) + QLatin1Char(' ') + text;
    LogToFile(QStringLiteral("Actions"), text, !text.isEmpty());
}

QString RecentActions(const QString &separator)
{
    const QString sep = separator.isEmpty() ? QStringLiteral("\n") : separator;
    QStringList parts;
    parts.reserve(kRingSize);
    // Slot order is not age order: after 102 actions the join starts 00101, 00102, 00003.
    for (const QString &slot : ring().entries)
        parts << slot;
    return fw::trim(parts.join(sep));
}

void resetRecentActions()
{
    ring() = Ring{};
}

void setObserver(Observer o)
{
    observer() = std::move(o);
}

} // namespace LogFileUtils
