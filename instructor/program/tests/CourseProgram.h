#pragma once
// The instructor program over one course in a temporary folder, for the wiring tests: the
// course's "Config.csv" as given, the program's settings store on it, the application object
// with its UI installed and running without a base. Undone when it goes.
#include "common/base/Preferences.h"
#include "framework/testing/TempDir.h"
#include "instructor/app/App.h"
#include "instructor/ui/InstructorUI.h"

#include <memory>

struct CourseProgram
{
    fw::testing::TempDir dir;
    QString root;
    instructor::InstructorContext context;
    std::unique_ptr<App> app;

    explicit CourseProgram(const QByteArray &config)
    {
        dir.write("Course/SessionData/Config.csv", config);
        root = dir.file("Course");
        const QString course = root;
        Preferences::configure(Preferences::SettingsProfile::instructor(),
                               [course] { return fw::FolderItem(course + "/SessionData/Config.csv"); });
        app = std::make_unique<App>();
        app->setState(&context);
        InstructorUI::install(*app);
        context.RunBaseless = true;
        app->RootFolder = fw::FolderItem(root);
        context.rootFolder = app->RootFolder;
    }
    ~CourseProgram()
    {
        app->setState(nullptr);
        Preferences::configure(Preferences::SettingsProfile::gradebook(), [] { return fw::FolderItem(); });
    }
    QByteArray config() const { return dir.read("Course/SessionData/Config.csv"); }
};
