#pragma once
// The Sakai grade file: a fixed header with a cumulative column and the possible points of
// each session, and one line per roster student (its ID and quoted name).
#include "gradebook/cms/GradeExporter.h"

#include "common/roster/StudentRoster.h"

namespace gradebook::cms {

class Sakai : public GradeExporter
{
public:
    explicit Sakai(Reports_General &reports) : GradeExporter(reports) {}

    bool gotStudentNames(QStringList &names, QString &message) override;
    QString UserName(const QString &element) const override;

protected:
    QString systemWord() const override { return QStringLiteral("Sakai"); }
    QString rosterFileName() const override { return StudentRoster::rosterFileName(StudentRoster::Sakai); }
    QString gradeFileName() const override { return QStringLiteral("uploadfile.csv"); }
    QString uploadWord() const override { return QStringLiteral("Sakai"); }
    int firstStudent() const override { return 0; }
    QString headerLine(const QStringList &names) override;
};

} // namespace gradebook::cms
