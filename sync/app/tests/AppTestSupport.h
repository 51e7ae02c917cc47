// A Pontivo installation in temporary folders: the program folder with the other programs
// and the settings files, the data folder, a private runtime folder, a virtual clock, a
// memory secret store and a scripted course system.
#pragma once

#include "sync/app/App.h"
#include "sync/app/winGrades.h"
#include "sync/app/winLogin.h"

#include "framework/core/Clock.h"
#include "framework/crypto/SecretStore.h"
#include "framework/rt/Events.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"

#include <gtest/gtest.h>

#include <functional>

namespace pontivo::testing {

// The course system the login thread calls: each answer a function of the test.
class FakeCourseSystem : public CourseSystemLogin
{
public:
    std::function<bool()> authenticate = [] { return true; };
    std::function<bool(const QString &password)> getCourses = [](const QString &) { return true; };
    int authenticateCalls = 0;
    QStringList passwords;
    bool Authenticate() override
    {
        ++authenticateCalls;
        return authenticate();
    }
    bool GetCourses(const QString &password) override
    {
        passwords << password;
        return getCourses(password);
    }
};

class PontivoFixture : public ::testing::Test
{
protected:
    PontivoFixture()
    {
        program.write(QStringLiteral("Vottle"), "#!/bin/sh\n");
        program.write(QStringLiteral("Scorva"), "#!/bin/sh\n");
        writeConfig(QString());
    }
    ~PontivoFixture() override { app.reset(); }

    // "Pontivo.xml" with the given CMS elements.
    void writeRegistry(const QString &entries, const QString &cmsInfo = QStringLiteral("Last_Selected_Index=\"0\" AutoLogin=\"False\""))
    {
        program.write(QStringLiteral("Pontivo.xml"),
                      ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><CmsInfo " + cmsInfo + ">" + entries
                       + "</CmsInfo></Root>\n")
                          .toUtf8());
    }
    void writeConfig(const QString &attributes)
    {
        program.write(QStringLiteral("Config.xml"), ("<Config " + attributes + "/>\n").toUtf8());
    }
    static QString entry(const QString &key, const QString &type, const QString &extra = {})
    {
        return QStringLiteral("<CMS Key=\"%1\" Desc=\"Entry %1\" URL=\"https://lms.example/%1/\" Type=\"%2\" %3/>")
            .arg(key, type, extra);
    }

    App &start()
    {
        App::Hooks h;
        h.programFolder = fw::FolderItem(program.path());
        h.baseFolder = fw::FolderItem(data.path());
        h.quit = [this](int code) { quits << code; };
        h.courseSystem = &cms;
        h.secrets = &secrets;
        h.getEnrolment = getEnrolment;
        h.fetchDataToUpload = fetchDataToUpload;
        app = std::make_unique<App>(std::move(h));
        return *app;
    }
    App &startOpen()
    {
        start();
        EXPECT_TRUE(app->Event_Open());
        return *app;
    }
    winLogin &login() { return app->loginWin(); }

    // Lets the event loop and the threads run until done() (or a bound is reached).
    static bool runUntil(const std::function<bool()> &done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
            fw::doEvents();
        return done();
    }

    fw::testing::TempDir program;
    fw::testing::TempDir data;
    fw::testing::ScopedRuntimeFolder runtime;
    fw::ScopedVirtualClock clock;
    fw::crypto::MemorySecretStore secrets;
    FakeCourseSystem cms;
    std::function<bool(const QString &)> getEnrolment;
    std::function<void()> fetchDataToUpload;
    std::unique_ptr<App> app;
    QList<int> quits;
};

} // namespace pontivo::testing
