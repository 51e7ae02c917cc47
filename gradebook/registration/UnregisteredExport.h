#pragma once
// The two files of the unregistered IDs window: the students without a remote (comma- or
// tab-separated) and the unregistered remotes. Each line ends with CR LF. In the comma file a
// cell holding a comma, a double quote, CR or LF is quoted (quotes doubled), so a name with a
// comma keeps its columns; the tab file is written as the cells stand.
#include "gradebook/course/GradebookContext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gradebook::UnregisteredExport {

// Header "Student ID", "Last Name", "First Name", then one line per student ID.
QByteArray studentList(GradebookContext &context, const QStringList &studentIDs, QChar separator);
// "Unregistered Vottle remotes:", then "#" and each remote without its marks, trimmed.
QByteArray remoteList(const QStringList &remoteIDs);

} // namespace gradebook::UnregisteredExport
