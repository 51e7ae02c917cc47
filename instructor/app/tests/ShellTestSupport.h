#pragma once
// A private program folder for a test: the program folder (fw::places::setInstallRoot),
// CLASSROOM_ROOT and XDG_RUNTIME_DIR point into a temporary folder, a fresh application object is current, and the program's settings store
// is installed over it.
#include "framework/io/Places.h"
#include "framework/testing/TempDir.h"
#include "instructor/app/App.h"
#include "instructor/app/PrefsHelpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <memory>

class ShellEnv {
public:
    ShellEnv()
    {
        saveEnv("CLASSROOM_ROOT", root_);
        saveEnv("XDG_RUNTIME_DIR", runtime_);
        QDir().mkpath(dir.file(QStringLiteral("run")));
        QFile::setPermissions(dir.file(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("CLASSROOM_ROOT", dir.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir.file(QStringLiteral("run")).toUtf8());
        fw::places::setInstallRoot(fw::FolderItem(dir.path()));
        app = std::make_unique<App>();
        PrefsHelpers::installSettingsStore();
    }
    ~ShellEnv()
    {
        app.reset();
        fw::places::setInstallRoot({});
        restoreEnv("CLASSROOM_ROOT", root_);
        restoreEnv("XDG_RUNTIME_DIR", runtime_);
        PrefsHelpers::installSettingsStore();
    }

    // A course folder in "Classes" (with its "SessionData" and, when given, its settings).
    fw::FolderItem course(const QString &name, const QByteArray &config = {})
    {
        const QString path = QStringLiteral("Classes/") + name;
        QDir().mkpath(dir.file(path + QStringLiteral("/SessionData")));
        if (!config.isNull())
            dir.write(path + QStringLiteral("/SessionData/Config.csv"), config);
        return fw::FolderItem(dir.file(path));
    }

    fw::testing::TempDir dir;
    std::unique_ptr<App> app;

private:
    static void saveEnv(const char *name, std::optional<QByteArray> &slot)
    {
        if (qEnvironmentVariableIsSet(name))
            slot = qgetenv(name);
    }
    static void restoreEnv(const char *name, const std::optional<QByteArray> &slot)
    {
        if (slot)
            qputenv(name, *slot);
        else
            qunsetenv(name);
    }
    std::optional<QByteArray> root_, runtime_;
};
