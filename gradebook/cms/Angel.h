#pragma once
// The ANGEL grade file: the roster's header says which identity columns (User ID, Login
// Name) the file carries; each student line starts with the quoted name and those cells.
#include "gradebook/cms/GradeExporter.h"

#include "common/roster/StudentRoster.h"

namespace gradebook::cms {

class Angel : public GradeExporter
{
public:
    explicit Angel(Reports_General &reports) : GradeExporter(reports) {}

    bool gotStudentNames(QStringList &names, QString &message) override;
    QString UserName(const QString &line) const override;

    // Set by the roster read of this export.
    bool blnFoundId = false;
    bool blnFoundLoginName = false;

protected:
    QString systemWord() const override { return QStringLiteral("Angel"); }
    QString rosterFileName() const override { return StudentRoster::rosterFileName(StudentRoster::Angel); }
    QString gradeFileName() const override { return QStringLiteral("uploadfile.csv"); }
    QString uploadWord() const override { return QStringLiteral("Angel"); }
    QString headerLine(const QStringList &names) override;
};

} // namespace gradebook::cms
