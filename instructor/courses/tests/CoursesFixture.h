#pragma once
// A private data folder for the course windows: CLASSROOM_ROOT at a temporary folder with its
// own "Resources", a fresh application object with the program's settings store, help
// recorded, and no start window until a test registers its double.
#include "instructor/app/tests/ShellTestSupport.h"

#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "instructor/courses/winDebugOptions.h"
#include "instructor/ui/WindowLinks.h"
#include "instructor/web/modGeneralFunctions.h"

#include <QFile>
#include <gtest/gtest.h>

struct CoursesTest : ::testing::Test {
    std::unique_ptr<ShellEnv> env;
    QStringList help;
    std::vector<int> quits;

    void SetUp() override
    {
        env = std::make_unique<ShellEnv>();
        QDir().mkpath(env->dir.file("Resources"));
        env->app->services.showHelp = [this](const QString &t) { help << t; };
        env->app->services.quit = [this](int code) { quits.push_back(code); };
        WindowLinks::setStartWindow({});
        WindowLinks::setEditCourse({});
        modGeneralFunctions::setService(nullptr);
    }
    void TearDown() override
    {
        WindowLinks::setStartWindow({});
        WindowLinks::setEditCourse({});
        modGeneralFunctions::setService(nullptr);
        env.reset();
    }
    QString path(const QString &name) const { return env->dir.file(name); }
    QByteArray read(const QString &name) const { return env->dir.read(name); }
    bool exists(const QString &name) const { return QFileInfo::exists(path(name)) || QFileInfo(path(name)).isSymLink(); }
    fw::FolderItem course(const QString &name, bool web = false)
    {
        return env->course(name, web ? QByteArray("\"EnableWebVoting\",\"TRUE\"\r\n") : QByteArray("\"CMS\",\"General\"\r\n"));
    }
    static QStringList rows(const winDebugOptions &w)
    {
        QStringList out;
        for (int i = 0; i < w.lstClasses->listCount(); ++i)
            out << w.lstClasses->list(i);
        return out;
    }
};
