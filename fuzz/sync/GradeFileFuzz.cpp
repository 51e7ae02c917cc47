// Grade files: every reader takes any file without crashing, and whatever document it builds
// is well-formed XML.
#include "sync/upload/ModDataUpload.h"
#include "sync/roster/ModGeneralDeclarations.h"
#include "sync/settings/ModXML.h"

#include "framework/ui/ModalHook.h"
#include "framework/xml/Dom.h"

#include "fuzz/DefaultFlags.h"
#include "fuzz/ScratchFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// The documents already found well-formed, by two hashes of their text. Parsing is a function
// of the text alone, so a document met again (a mutation that changed nothing the readers
// keep) is not parsed again. The table is made once and its slots are overwritten, so that no
// input allocates for it.
class CheckedDocuments
{
public:
    bool contains(const QString &document) const
    {
        const Key k = keyOf(document);
        return m_slots[k.first & kMask] == k;
    }
    void insert(const QString &document)
    {
        const Key k = keyOf(document);
        m_slots[k.first & kMask] = k;
    }

private:
    using Key = std::pair<size_t, size_t>;
    static constexpr size_t kMask = (size_t(1) << 16) - 1;
    static Key keyOf(const QString &document)
    {
        return {qHash(QStringView(document), size_t(0x9e3779b97f4a7c15)), qHash(QStringView(document), size_t(0xc2b2ae3d27d4eb4f))};
    }
    std::vector<Key> m_slots = std::vector<Key>(kMask + 1, Key{0, 0});
};

} // namespace

// libFuzzer's rare-feature list, scanned for every feature an input reaches, is kept short.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::addDefaultFlags(argc, argv, {"-entropic_feature_frequency_threshold=32"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_sync_grade_file";
    static char *argv[] = {name, nullptr};
    // Its message boxes are answered by the hook and shown nowhere: no display is needed.
    static QApplication *app = [] {
        if (QApplication::instance())
            return static_cast<QApplication *>(nullptr);
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    static bool hooked = [] {
        fw::ui::ModalHook::install([](fw::ui::ModalRun &run) { run.pressReturn(); });
        return true;
    }();
    (void)hooked;
    static fuzzing::ScratchFolder dir;
    // An installation as the program meets it: the options beside the registry, and the
    // course chosen in "Classes", whose folder takes the copies of the uploads.
    static const QString copies = [] {
        const auto write = [](const QString &name, const QByteArray &bytes) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).path());
            QFile file(dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        write(QStringLiteral("Config.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config LMS_ConnectionTimeOut=\"30\" ShowSavePasswordOption=\"TRUE\" "
              "ShowPublishedCoursesOnly=\"TRUE\" ActivateSSO=\"\" WebCT=\"S\"/>\n");
        write(QStringLiteral("Classes/Options.csv"), "Vottle,Course\r\n");
        QDir().mkpath(dir.filePath(QStringLiteral("Classes/Course/SessionData")));
        return dir.filePath(QStringLiteral("Classes/Course/Uploaded"));
    }();
    static pontivo::ModXML store{fw::FolderItem(dir.path())};
    static pontivo::ModGeneralDeclarations state{[] {
        pontivo::ModGeneralDeclarations::Links l;
        l.baseFolder = fw::FolderItem(dir.path());
        l.settings = &store;
        return l;
    }()};
    state.gCourseID = QStringLiteral("C&1");
    state.gCmsType = QStringLiteral("BB70");
    static const QString uploadPath = dir.filePath(QStringLiteral("UploadFile.csv"));
    static const fw::FolderItem uploadFile(uploadPath);
    QFile file(uploadPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    // The settings files and the copies' folders stay for the run. A copy is named by the
    // second it was written in, and the inputs of one second write over one another; the
    // copies of earlier seconds go, so that naming the next copy does not list a folder that
    // grows through the run.
    static std::time_t second = 0;
    if (const std::time_t now = std::time(nullptr); now != second) {
        second = now;
        for (const char *sub : {"BB70", "Grades"}) {
            QDir folder(copies + u'/' + QLatin1String(sub));
            for (const QString &copy : folder.entryList(QDir::Files | QDir::Hidden))
                folder.remove(copy);
        }
    }
    pontivo::ModDataUpload::Upload::Links links;
    links.state = &state;
    links.settings = &store;
    pontivo::ModDataUpload::Upload upload(links);
    static CheckedDocuments checked;
    using Reader = QString (pontivo::ModDataUpload::Upload::*)(const fw::FolderItem &);
    const Reader readers[] = {&pontivo::ModDataUpload::Upload::readBlackboard, &pontivo::ModDataUpload::Upload::readAngel,
                              &pontivo::ModDataUpload::Upload::readWebCT,      &pontivo::ModDataUpload::Upload::readMoodle,
                              &pontivo::ModDataUpload::Upload::readSakai,      &pontivo::ModDataUpload::Upload::readD2L,
                              &pontivo::ModDataUpload::Upload::readCanvas};
    for (const Reader reader : readers) {
        const QString document = (upload.*reader)(uploadFile);
        if (document.isEmpty() || checked.contains(document))
            continue;
        const auto parsed = fw::xml::Document::parse(document.toUtf8());
        if (!parsed || !parsed->root())
            std::abort();
        checked.insert(document);
    }
    return 0;
}
