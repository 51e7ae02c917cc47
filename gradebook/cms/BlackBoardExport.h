#pragma once
// The Blackboard grade files: the classic layout (the roster's header and each student's
// roster cell quoted) and the Blackboard 8 layout (fixed quoted headings, quoted numbers).
#include "gradebook/cms/GradeExporter.h"

#include "common/roster/StudentRoster.h"

namespace gradebook::cms {

class BlackBoardExport : public GradeExporter
{
public:
    BlackBoardExport(Reports_General &reports, bool version8) : GradeExporter(reports), m_version8(version8) {}

    bool gotStudentNames(QStringList &names, QString &message) override;
    QString UserName(const QString &line) const override;
    // The third comma-separated part, trimmed (a quoted first part is one part).
    static QString UserName8(const QString &element);

protected:
    QString systemWord() const override { return QStringLiteral("Blackboard"); }
    QString rosterFileName() const override { return StudentRoster::rosterFileName(StudentRoster::Blackboard); }
    QString gradeFileName() const override { return QStringLiteral("uploadfile.csv"); }
    QString uploadWord() const override { return QStringLiteral("BlackBoard"); }
    QString headerLine(const QStringList &names) override;
    QString studentLine(const QString &element) override;

private:
    bool m_version8;
};

} // namespace gradebook::cms
