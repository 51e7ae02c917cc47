/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so the one for
 * Registration stands in that type's own namespace.
 */
#pragma once
// Readable values in test failure messages.

#include "common/roster/RegistrationFile.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    // A blank follows the last item too: a and b print as {"a" "b" }.
    for (const QString& s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}

namespace RegistrationFile {
inline void PrintTo(const Registration& r, std::ostream* os)
{
    *os << '(' << r.remote.toStdString() << ", " << r.student.toStdString() << ')';
}
} // namespace RegistrationFile
