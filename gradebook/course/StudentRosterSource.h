#pragma once
// The course roster of the roster library as the gradebook reads it.
#include "gradebook/course/GradebookContext.h"

class StudentRoster;

namespace gradebook {

class StudentRosterSource : public CourseRoster
{
public:
    explicit StudentRosterSource(StudentRoster &roster) : m_roster(&roster) {}
    QStringList studentIDs() override;
    QString studentName(const QString &id) override;
    QString studentFirstName(const QString &id) override;
    QString studentLastName(const QString &id) override;
    int type() override;
    QString cmsName() override;

private:
    StudentRoster *m_roster;
};

} // namespace gradebook
