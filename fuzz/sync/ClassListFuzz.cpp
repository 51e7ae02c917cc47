// Class-list documents: saving and the unique-ID pass take any bytes. A document that does
// not read leaves the roster as it was; a saved roster holds no record without a student ID;
// the unique-ID pass gives "" or a document whose every user has a uniqueid.
#include "sync/webservice/ModWebService.h"
#include "sync/webservice/tests/OfflineProgram.h"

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
    Fixture()
        : OfflineProgram("<CmsRoot><CmsInfo><CMS Key=\"1\" Type=\"Moodle\"/></CmsInfo></CmsRoot>", {}, false)
    {
        state->CmsID = QStringLiteral("1");
        state->gCmsType = QStringLiteral("MOODLE");
        state->gURL = QStringLiteral("https://lms.example.edu/");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fixture f;
    fw::ui::ScriptedAnswers answers; // every message closes at once
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    f.state->Roster = {{QStringLiteral("Kept"), QStringLiteral("Record"), QStringLiteral("kept1"), {}, {}}};
    if (!f.ws->SaveRoster(text)) {
        check(f.state->Roster.size() == 1 && f.state->Roster.front().StudentID == u"kept1");
    } else {
        for (const pontivo::clsRoster &r : f.state->Roster)
            check(!r.StudentID.trimmed().isEmpty());
    }

    const QString withIds = f.ws->addUniqueId(text);
    if (!withIds.isEmpty()) {
        const auto doc = fw::xml::Document::parse(withIds.toUtf8());
        check(doc && doc->root());
        check(doc->root()->attribute(QStringLiteral("URL")) == u"https://lms.example.edu/");
        for (const auto &user : doc->root()->elements())
            check(user->hasAttribute(QStringLiteral("uniqueid")));
    }
    return 0;
}
