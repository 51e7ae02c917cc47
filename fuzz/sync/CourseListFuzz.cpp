// Course-list documents: FillCourses and the published filter take any bytes; a document
// that is refused leaves the popup as it was.
#include "sync/webservice/ModWebService.h"
#include "sync/webservice/tests/OfflineProgram.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Fixture : pontivo::offline::OfflineProgram
{
    Fixture()
        : OfflineProgram("<CmsRoot><CmsInfo><CMS Key=\"1\" Type=\"Sakai\"/><CMS Key=\"2\" Type=\"WebCtVista\"/></CmsInfo></CmsRoot>",
                         "<Config ShowPublishedCoursesOnly=\"TRUE\" WebCT=\"SC\"/>")
    {
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fixture f;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *key : {"1", "2"}) {
        f.state->CmsID = QString::fromLatin1(key);
        f.windows.courses.rows = -1;
        if (!f.ws->FillCourses(text) && f.windows.courses.rows != -1)
            std::abort(); // a refused list must not touch the popup
        f.ws->checkPublished(text);
    }
    return 0;
}
