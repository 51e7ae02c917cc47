// A course layout in a temporary folder, a fake course window and a settings store for the
// roster tests.
#pragma once

#include "sync/roster/CourseWindow.h"
#include "sync/roster/ModGeneralDeclarations.h"
#include "sync/settings/ModXML.h"

#include "framework/crypto/SecretStore.h"
#include "framework/testing/TempDir.h"

#include "framework/ui/ModalHook.h"

#include <QFile>

#include <functional>
#include <memory>

namespace rostertest {

class FakeCourseWindow : public pontivo::CourseWindow
{
public:
    bool visible = false;
    int value = 0;
    int maximum = 0;
    bool barVisible = false;
    int steps = 0; // progress changes while the bar was shown
    QStringList messages;
    QString course;
    bool relaunchStarted = false;
    bool ended = false;

    bool isVisible() const override { return visible; }
    fw::ui::Window *window() override { return nullptr; }
    int progressValue() const override { return value; }
    void setProgressValue(int v) override
    {
        if (barVisible)
            ++steps;
        value = v;
    }
    int progressMaximum() const override { return maximum; }
    void setProgressMaximum(int m) override { maximum = m; }
    void setProgressVisible(bool v) override { barVisible = v; }
    void updateMessage(const QString &text) override { messages << text; }
    QString courseText() const override { return course; }
    void startRelaunchTimer() override { relaunchStarted = true; }
    void endProgram() override { ended = true; }
};

// base/                    the base folder (holds Classes/)
// base/Classes/Options.csv "SelectedClass","Biology"
// base/Classes/Biology/    the course folder
// app/Pontivo.xml          one entry, Key 1, of the type given
struct Course
{
    explicit Course(const QString &type = QStringLiteral("Moodle"))
    {
        dir.write("base/Classes/Options.csv", "\"SelectedClass\",\"Biology\"\r\n");
        dir.write("base/Classes/Biology/SessionData/Config.csv", "\"CMS\",\"MOODLE\"\r\n");
        setType(type);
        store.setSecretStore(&secrets);
        state.CmsID = QStringLiteral("1");
    }
    void setType(const QString &type)
    {
        dir.write("app/Pontivo.xml", "<CmsRoot wsURL=\"\" wsNameSpace=\"\"><CmsInfo Last_Selected_Index=\"0\" AutoLogin=\"False\">"
                                     "<CMS Key=\"1\" Type=\"" + type.toUtf8() + "\" URL=\"https://lms.example\"/></CmsInfo></CmsRoot>");
    }
    QString coursePath(const QString &name) const { return dir.file("base/Classes/Biology/" + name); }
    QByteArray read(const QString &relative) const { return dir.read(relative); }
    bool exists(const QString &relative) const { return QFile::exists(dir.file(relative)); }

    fw::testing::ScopedRuntimeFolder runtime; // markers and named mutexes of the test
    fw::testing::TempDir dir;
    fw::crypto::MemorySecretStore secrets;
    pontivo::ModXML store{fw::FolderItem(dir.file("app"))};
    FakeCourseWindow window;
    // What runs while the merge lets other work run (another program's save, say).
    std::function<void()> onYield;
    pontivo::ModGeneralDeclarations state{links()};

private:
    pontivo::ModGeneralDeclarations::Links links()
    {
        pontivo::ModGeneralDeclarations::Links l;
        l.baseFolder = fw::FolderItem(dir.file("base"));
        l.settings = &store;
        l.courseWindow = &window;
        l.yield = [this] {
            if (onYield)
                onYield();
        };
        return l;
    }
};

} // namespace rostertest
