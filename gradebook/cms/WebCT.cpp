/*
 * Picks by version the system word, file name and total separators in which these exports differ;
 * letter case and blanks count, since Vista's "uploadfile.csv" and the others' "UploadFile.csv"
 * differ in case alone.
 */
#include "gradebook/cms/WebCT.h"

namespace gradebook::cms {

QString WebCT::systemWord() const
{
    switch (m_version) {
    case Version::CE4: return QStringLiteral("Web CT 4");
    case Version::CE6: return QStringLiteral("Web CT 6");
    case Version::Vista: break;
    }
    return QStringLiteral("Web CT Vista");
}

QString WebCT::gradeFileName() const
{
    return m_version == Version::Vista ? QStringLiteral("uploadfile.csv") : QStringLiteral("UploadFile.csv");
}

QString WebCT::headerTotalCell() const
{
    return m_version == Version::CE6 ? QStringLiteral(", Total") : QStringLiteral(",Total");
}

QString WebCT::totalSeparator() const
{
    return m_version == Version::Vista ? QStringLiteral(" ,") : QStringLiteral(",");
}

} // namespace gradebook::cms
