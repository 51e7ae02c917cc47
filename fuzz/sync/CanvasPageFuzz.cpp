// Canvas course-list pages: any page reads or is refused, and the course-list document built
// from whatever it held is always well-formed and lists every course.
#include "sync/webservice/ModWebService.h"

#include "framework/xml/Dom.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<pontivo::ModWebService::CanvasCourse> courses;
    if (!pontivo::ModWebService::readCanvasCourses(page, courses))
        return 0;
    const QString doc = pontivo::ModWebService::canvasCourseListDocument(page.left(40), courses);
    const auto parsed = fw::xml::Document::parse(doc.toUtf8());
    if (!parsed || !parsed->root() || parsed->root()->elementCount() != qsizetype(courses.size()))
        std::abort();
    return 0;
}
