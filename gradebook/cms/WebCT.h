#pragma once
// The WebCT grade files (WebCT 4, WebCT 6, WebCT Vista): the frame as it stands, with the
// members' own file name, total cell, total separator and system word.
#include "gradebook/cms/GradeExporter.h"

#include "common/roster/StudentRoster.h"

namespace gradebook::cms {

class WebCT : public GradeExporter
{
public:
    enum class Version { CE4, CE6, Vista };
    WebCT(Reports_General &reports, Version version) : GradeExporter(reports), m_version(version) {}

protected:
    QString systemWord() const override;
    QString rosterFileName() const override { return StudentRoster::rosterFileName(StudentRoster::WebCTCE4); }
    QString gradeFileName() const override;
    QString uploadWord() const override { return QStringLiteral("WebCT"); }
    QString headerTotalCell() const override;
    QString totalSeparator() const override;

private:
    Version m_version;
};

} // namespace gradebook::cms
