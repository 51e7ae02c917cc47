#pragma once
// The Canvas grade file: the roster's leading columns up to "Section", one column per
// session, "Current Score" and "Final Score", a points-possible line, then one line per
// student; a session a student missed is an empty quoted cell.
#include "gradebook/cms/GradeExporter.h"

#include "common/roster/StudentRoster.h"

namespace gradebook::cms {

class Canvas : public GradeExporter
{
public:
    explicit Canvas(Reports_General &reports) : GradeExporter(reports) {}

    bool gotStudentNames(QStringList &names, QString &message) override;
    QString UserName(const QString &line) const override;
    // The file's whole text, trimmed, as it stands; "" when missing or unreadable.
    static QString readCanvasRoster(const fw::FolderItem &file);

    // Set by the roster read of this export.
    QString strHeader;
    int iStudentIdn = -1;

protected:
    QString systemWord() const override { return QStringLiteral("Canvas"); }
    QString rosterFileName() const override { return StudentRoster::rosterFileName(StudentRoster::Canvas); }
    QString gradeFileName() const override { return QStringLiteral("uploadfile.csv"); }
    QString uploadWord() const override { return QStringLiteral("Canvas"); }
    int firstStudent() const override { return 0; }
    QString headerLine(const QStringList &names) override;
    QString studentLine(const QString &element) override;
    void beforeWriting(int lineCount, int lastIndex) override;
};

} // namespace gradebook::cms
