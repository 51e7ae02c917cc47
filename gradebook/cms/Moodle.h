#pragma once
// The Moodle grade file "MoodleUpload.xls" (from the Moodle roster) and the Sapling Learning
// file "uploadfile_sapling.txt" (from the gradebook's roster): tab-separated, one line per
// student from the first, the third column the e-mail address or the student ID.
#include "gradebook/cms/GradeExporter.h"

#include "common/roster/StudentRoster.h"

namespace gradebook::cms {

class Moodle : public GradeExporter
{
public:
    // fileName: "MoodleUpload.xls" or "uploadfile_sapling.txt" (any case, blanks around).
    Moodle(Reports_General &reports, const QString &fileName);

    bool gotStudentNames(QStringList &names, QString &message) override;
    bool gotStudentNames_Sapling(QStringList &names, QString &message);
    QString UserName(const QString &line) const override;

    // Set by the roster read of this export: the surname column is headed "Last Name".
    bool blnFoundLastName = false;

protected:
    QString systemWord() const override { return QStringLiteral("Moodle"); }
    QString rosterFileName() const override { return StudentRoster::rosterFileName(StudentRoster::Moodle); }
    QString gradeFileName() const override { return m_fileName; }
    QString uploadWord() const override { return QStringLiteral("Moodle"); }
    QString writeFailureName() const override { return m_fileName; }
    QString progressText() const override;
    int firstStudent() const override { return 0; }
    QString headerLine(const QStringList &names) override;
    QString studentLine(const QString &element) override;

private:
    bool moodleFile() const;
    QString m_fileName;
};

} // namespace gradebook::cms
