// Transmission reports and saved report files: any bytes read into rows (also as the class
// list of the id lookup), and loaded as a history file. Every row has six cells, and a file
// that loads reads into the same rows as its text.
#include "sync/errorreport/ErrorRows.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pontivo::ErrorReport;
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    int fetches = 0;
    const Context context{.courseName = QStringLiteral("Course"),
                          .courseId = QStringLiteral("1"),
                          .enrolment = {},
                          .fetchEnrolment = [&] {
                              ++fetches;
                              return text;
                          }};
    const Reading reading = rowsOf(text, context);
    if (fetches > 1)
        std::abort(); // one roster fetch per reading
    for (const QStringList &row : reading.rows)
        if (row.size() != 6)
            std::abort();
    (void)exportBytes(reading.rows, ExportKind::Csv);

    const QString path = dir.filePath(QStringLiteral("report.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    if (const auto loaded = loadReport(fw::FolderItem(path)))
        if (rowsOf(*loaded, context).rows.size() != reading.rows.size())
            std::abort();
    return 0;
}
