#include "instructor/ui/DateParsing.h"

#include "framework/core/Number.h"

#include <QStringList>

namespace DateUtils {

namespace {
int number(const QString &field) { return int(fw::val(field)); }
} // namespace

bool ParseStdDateTime(const QString &text, std::optional<fw::Date> &date)
{
    QString t = text.trimmed();
    for (QChar c : {QChar(9), QChar(10), QChar(13), QChar(',')})
        t.replace(c, QLatin1Char(' '));
    while (t.contains(QLatin1String("  ")))
        t.replace(QLatin1String("  "), QLatin1String(" "));
    t = t.trimmed();

    const QStringList fields = t.split(QLatin1Char(' '));
    const QString datePart = fields.first().trimmed();
    const QString timePart = fields.last().trimmed();
    const QStringList d = datePart.split(QLatin1Char('-'));
    const QStringList h = timePart.split(QLatin1Char(':'));
    const bool foundDate = datePart.size() == 10 && d.size() == 3;
    const bool foundTime = timePart.size() >= 2 && timePart.size() <= 8 && (h.size() == 2 || h.size() == 3);

    if (!date)
        date.emplace();
    date->setTotalSeconds(0);
    if (foundDate) {
        date->setYear(number(d[0]));
        date->setMonth(number(d[1]));
        date->setDay(number(d[2]));
    }
    if (foundTime) {
        date->setHour(number(h[0]));
        date->setMinute(number(h[1]));
        date->setSecond(h.size() == 3 ? number(h[2]) : 0);
    }
    return foundDate || foundTime;
}

std::optional<fw::Date> DateForString(const QString &text)
{
    std::optional<fw::Date> date;
    if (ParseStdDateTime(text, date))
        return date;
    return std::nullopt;
}

} // namespace DateUtils
