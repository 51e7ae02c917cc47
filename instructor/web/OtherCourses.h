// The "other web-enabled courses" list, widget-free: the account's courses on the service but
// the open one, and disabling the ticked ones, telling which were not disabled.
#pragma once

#include <QString>
#include <QStringList>

namespace modGeneralFunctions {

// The courses of a course-details text (unreadable: none), the current course left out.
QStringList otherWebCourses(const QString &details, const QString &currentCourse);

// Disables each course on the service, one after the other; the courses the service did not
// disable, in order.
QStringList disableWebCourses(const QStringList &courses);

// The one message naming the courses not disabled ("" when all were).
QString notDisabledMessage(const QStringList &notDisabled);

} // namespace modGeneralFunctions
