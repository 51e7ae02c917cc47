#pragma once
// The sync program without a campus, for the benchmarks and fuzz targets that feed its web
// service answers directly: a course window that only counts its rows, the windows interface
// over it, and the program's settings, run state and web service built in a temporary folder
// that holds the given "Pontivo.xml" (and "Config.xml", when given).
#include "framework/crypto/SecretStore.h"
#include "sync/webservice/ModWebService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace pontivo::offline {

struct CountingCourses : CourseListWindow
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

struct CountingWindows : SyncWindows
{
    CountingCourses courses;
    LoginWindow *login = nullptr;
    LoginWindow *loginWindow() override { return login; }
    CourseListWindow *courseWindow() override { return &courses; }
};

struct OfflineProgram
{
    QTemporaryDir dir;
    fw::crypto::MemorySecretStore secrets;
    std::unique_ptr<ModXML> settings;
    std::unique_ptr<ModGeneralDeclarations> state;
    CountingWindows windows;
    std::unique_ptr<ModWebService> ws;

    // withWindows false leaves the web service without windows, as a program that shows none.
    explicit OfflineProgram(const QByteArray &registry, const QByteArray &config = {}, bool withWindows = true)
    {
        write(QStringLiteral("Pontivo.xml"), registry);
        if (!config.isEmpty())
            write(QStringLiteral("Config.xml"), config);
        settings = std::make_unique<ModXML>(fw::FolderItem(dir.path()));
        settings->setSecretStore(&secrets);
        ModGeneralDeclarations::Links links;
        links.baseFolder = fw::FolderItem(dir.path());
        links.settings = settings.get();
        state = std::make_unique<ModGeneralDeclarations>(links);
        WebServiceLinks wl;
        wl.state = state.get();
        wl.settings = settings.get();
        if (withWindows)
            wl.windows = &windows;
        ws = std::make_unique<ModWebService>(wl);
    }

private:
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(dir.path()).filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

} // namespace pontivo::offline
