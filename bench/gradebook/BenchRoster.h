#pragma once
// The course roster the gradebook benchmarks open their courses with: the student IDs given,
// each named after its ID.
#include "gradebook/course/GradebookContext.h"

#include <QString>
#include <QStringList>

namespace gradebookbench {

class Roster : public gradebook::CourseRoster
{
public:
    QStringList ids;
    QStringList studentIDs() override { return ids; }
    QString studentName(const QString &id) override { return QStringLiteral("Pat ") + id; }
    QString studentFirstName(const QString &) override { return QStringLiteral("Pat"); }
    QString studentLastName(const QString &id) override { return id; }
    int type() override { return 0; }
    QString cmsName() override { return QStringLiteral("General"); }
};

} // namespace gradebookbench
