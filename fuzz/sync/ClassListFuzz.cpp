// Class-list documents: saving and the unique-ID pass take any bytes. A document that does
// not read leaves the roster as it was; a saved roster holds no record without a student ID;
// the unique-ID pass gives "" or a document whose every user has a uniqueid.
#include "sync/webservice/ModWebService.h"

#include "framework/crypto/SecretStore.h"
#include "framework/ui/ModalHook.h"
#include "framework/xml/Dom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Fixture
{
    QTemporaryDir dir;
    fw::crypto::MemorySecretStore secrets;
    std::unique_ptr<pontivo::ModXML> settings;
    std::unique_ptr<pontivo::ModGeneralDeclarations> state;
    std::unique_ptr<pontivo::ModWebService> ws;

    Fixture()
    {
        QFile registry(QDir(dir.path()).filePath(QStringLiteral("Pontivo.xml")));
        if (registry.open(QIODevice::WriteOnly))
            registry.write("<CmsRoot><CmsInfo><CMS Key=\"1\" Type=\"Moodle\"/></CmsInfo></CmsRoot>");
        settings = std::make_unique<pontivo::ModXML>(fw::FolderItem(dir.path()));
        settings->setSecretStore(&secrets);
        pontivo::ModGeneralDeclarations::Links links;
        links.baseFolder = fw::FolderItem(dir.path());
        links.settings = settings.get();
        state = std::make_unique<pontivo::ModGeneralDeclarations>(links);
        state->CmsID = QStringLiteral("1");
        state->gCmsType = QStringLiteral("MOODLE");
        state->gURL = QStringLiteral("https://lms.example.edu/");
        pontivo::WebServiceLinks wl;
        wl.state = state.get();
        wl.settings = settings.get();
        ws = std::make_unique<pontivo::ModWebService>(wl);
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
