#pragma once
// The Desire2Learn grade file: an identifier column (user name, or the organisation's ID),
// one "Points Grade" column per session and an end-of-line column holding "#".
#include "gradebook/cms/GradeExporter.h"

#include "common/roster/StudentRoster.h"

namespace gradebook::cms {

class D2L : public GradeExporter
{
public:
    explicit D2L(Reports_General &reports) : GradeExporter(reports) {}

    bool gotStudentNames(QStringList &names, QString &message) override;
    QString UserName(const QString &line) const override;
    // The file's whole text, trimmed, as it stands (no byte-order mark looked for); "" when
    // the file is missing or unreadable.
    static QString ReadD2LRoster(const fw::FolderItem &file);

    // Set by the roster read of this export.
    QString strUserNameHeader;
    bool blnUsePoundInExport = false;

protected:
    QString systemWord() const override { return QStringLiteral("Desire2Learn"); }
    QString rosterFileName() const override { return StudentRoster::rosterFileName(StudentRoster::Desire2Learn); }
    QString gradeFileName() const override { return QStringLiteral("uploadfile.csv"); }
    QString uploadWord() const override { return QStringLiteral("Desire2Learn"); }
    int firstStudent() const override { return 0; }
    QString headerLine(const QStringList &names) override;
    QString studentLine(const QString &element) override;
};

} // namespace gradebook::cms
