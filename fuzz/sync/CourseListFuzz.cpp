// Course-list documents: FillCourses and the published filter take any bytes; a document
// that is refused leaves the popup as it was.
#include "sync/webservice/ModWebService.h"

#include "framework/crypto/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Popup : pontivo::CourseListWindow
{
    int rows = 0;
    bool isVisible() const override { return true; }
    fw::ui::Window *window() override { return nullptr; }
    int progressValue() const override { return 0; }
    void setProgressValue(int) override {}
    int progressMaximum() const override { return 0; }
    void setProgressMaximum(int) override {}
    void setProgressVisible(bool) override {}
    void updateMessage(const QString &) override {}
    QString courseText() const override { return {}; }
    void startRelaunchTimer() override {}
    void endProgram() override {}
    void clearCourses() override { rows = 0; }
    void addCourse(const QString &, const QString &) override { ++rows; }
    int courseCount() const override { return rows; }
    QString courseTextAt(int) const override { return {}; }
    QString courseTagAt(int) const override { return {}; }
};

struct Windows : pontivo::SyncWindows
{
    Popup popup;
    pontivo::LoginWindow *loginWindow() override { return nullptr; }
    pontivo::CourseListWindow *courseWindow() override { return &popup; }
};

struct Fixture
{
    QTemporaryDir dir;
    fw::crypto::MemorySecretStore secrets;
    std::unique_ptr<pontivo::ModXML> settings;
    std::unique_ptr<pontivo::ModGeneralDeclarations> state;
    Windows windows;
    std::unique_ptr<pontivo::ModWebService> ws;

    Fixture()
    {
        QFile config(QDir(dir.path()).filePath(QStringLiteral("Config.xml")));
        if (config.open(QIODevice::WriteOnly))
            config.write("<Config ShowPublishedCoursesOnly=\"TRUE\" WebCT=\"SC\"/>");
        QFile registry(QDir(dir.path()).filePath(QStringLiteral("Pontivo.xml")));
        if (registry.open(QIODevice::WriteOnly))
            registry.write("<CmsRoot><CmsInfo><CMS Key=\"1\" Type=\"Sakai\"/><CMS Key=\"2\" Type=\"WebCtVista\"/></CmsInfo></CmsRoot>");
        settings = std::make_unique<pontivo::ModXML>(fw::FolderItem(dir.path()));
        settings->setSecretStore(&secrets);
        pontivo::ModGeneralDeclarations::Links links;
        links.baseFolder = fw::FolderItem(dir.path());
        links.settings = settings.get();
        state = std::make_unique<pontivo::ModGeneralDeclarations>(links);
        pontivo::WebServiceLinks wl;
        wl.state = state.get();
        wl.settings = settings.get();
        wl.windows = &windows;
        ws = std::make_unique<pontivo::ModWebService>(wl);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fixture f;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *key : {"1", "2"}) {
        f.state->CmsID = QString::fromLatin1(key);
        f.windows.popup.rows = -1;
        if (!f.ws->FillCourses(text) && f.windows.popup.rows != -1)
            std::abort(); // a refused list must not touch the popup
        f.ws->checkPublished(text);
    }
    return 0;
}
