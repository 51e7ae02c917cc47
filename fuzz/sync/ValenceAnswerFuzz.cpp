// Desire2Learn answers: a class list, a page of enrolments, grade values and a clock-skew
// answer take any bytes. Nothing ends the program: what does not read ends its step with a
// message (NotExpected); a roster built is "" or a document of student users that reads, and
// a course list is "" or a document that reads.
#include "sync/d2l/D2LValence.h"
#include "sync/helpers/Json.h"
#include "sync/webservice/AnswerReading.h"
#include "sync/webservice/D2LClient.h"
#include "sync/webservice/tests/OfflineProgram.h"

#include "framework/core/Exceptions.h"
#include "framework/ui/ModalHook.h"
#include "framework/xml/Dom.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Fixture : pontivo::offline::OfflineProgram
{
    std::unique_ptr<pontivo::D2LClient> client;

    Fixture()
        : OfflineProgram("<CmsRoot><CmsInfo><CMS Key=\"1\" Type=\"D2L\" URL=\"https://lms.example.edu/\"/></CmsInfo></CmsRoot>",
                         {}, false)
    {
        state->CmsID = QStringLiteral("1");
        state->gCmsType = QStringLiteral("D2L");
        state->gURL = QStringLiteral("https://lms.example.edu/");
        state->gCourseID = QStringLiteral("6606");
        client = std::make_unique<pontivo::D2LClient>(*ws);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fixture f;
    fw::ui::ScriptedAnswers answers; // every message closes at once
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    f.ws->D2L_Student_RoleID.clear(); // no enrolment requests
    try {
        const QString roster = f.client->convert_ToRosterXML(text);
        if (!roster.isEmpty()) {
            const auto doc = fw::xml::Document::parse(roster.toUtf8());
            check(doc && doc->root());
            for (const auto &user : doc->root()->elements())
                check(user->attribute(QStringLiteral("usertype")) == u"S" && !user->attribute(QStringLiteral("id")).isEmpty());
        }
    } catch (const pontivo::answers::NotExpected &) {
    }

    try {
        (void)pontivo::D2LClient::getExistingScore_D2L(text, QStringLiteral("Session 1"));
    } catch (const pontivo::answers::NotExpected &) {
    }

    // A first page of enrolments that names no further page (further pages would go out).
    try {
        const auto page = pontivo::modJSON_parser::parse(text);
        const auto paging = page->value("PagingInfo").objectAs<fw::Dictionary>();
        if (paging && !paging->value("HasMoreItems").toBool()) {
            const QString list = f.client->convert_ToCourseXml(*page);
            if (!list.isEmpty())
                check(fw::xml::Document::parse(list.toUtf8()).has_value());
        }
    } catch (const fw::UnsupportedFormatException &) {
    } catch (const pontivo::answers::NotExpected &) {
    }

    D2LValence::SDK sdk;
    sdk.unixSeconds = [] { return qint64(1700000000); };
    if (!sdk.SkewDetected(text))
        check(sdk.timeSkew == 0);
    return 0;
}
