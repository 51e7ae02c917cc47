/*
 * Answers the gradebook's roster questions by passing each call straight to the roster object
 * given at construction. Nothing is cached here and the pointer is not owned, so that roster must
 * outlive the adapter.
 */
#include "gradebook/course/StudentRosterSource.h"

#include "common/roster/StudentRoster.h"

namespace gradebook {

QStringList StudentRosterSource::studentIDs() { return m_roster->studentIDs(); }
QString StudentRosterSource::studentName(const QString &id) { return m_roster->studentName(id); }
QString StudentRosterSource::studentFirstName(const QString &id) { return m_roster->studentFirstName(id); }
QString StudentRosterSource::studentLastName(const QString &id) { return m_roster->studentLastName(id); }
int StudentRosterSource::type() { return m_roster->type(); }
QString StudentRosterSource::cmsName() { return m_roster->cmsName(); }

} // namespace gradebook
