// The simulated campus of the sync program's tests: the simulator on TLS, its set-up files in
// a temporary folder, the settings store, the run state and fake login and course windows.
#pragma once

#include "sync/webservice/ModWebService.h"

#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/crypto/SecretStore.h"
#include "framework/net/Encoding.h"
#include "framework/ui/ModalHook.h"
#include "framework/rt/Thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace campustest {

using namespace pontivo;
using coursesim::CourseSystemSim;

struct FakeLogin : LoginWindow
{
    QString user, password, status;
    bool autoLogin = false;
    bool saveLogin = false;
    bool closed = false;
    QString userNameText() const override { return user; }
    QString passwordText() const override { return password; }
    bool autoLoginChecked() const override { return autoLogin; }
    bool saveLoginChecked() const override { return saveLogin; }
    void showMessage(const QString &text) override { status = text; }
    void closeWindow() override { closed = true; }
};

struct FakeCourses : CourseListWindow
{
    QList<QPair<QString, QString>> rows;
    bool isVisible() const override { return true; }
    fw::ui::Window *window() override { return nullptr; }
    int progressValue() const override { return 0; }
    void setProgressValue(int) override {}
    int progressMaximum() const override { return 0; }
    void setProgressMaximum(int) override {}
    void setProgressVisible(bool) override {}
    QStringList messages;
    int filled = 0;
    void coursesFilled() override { ++filled; }
    void updateMessage(const QString &text) override { messages << text; }
    QString courseText() const override { return {}; }
    void startRelaunchTimer() override {}
    void endProgram() override {}
    void clearCourses() override { rows.clear(); }
    void addCourse(const QString &text, const QString &tag) override { rows.append({text, tag}); }
    int courseCount() const override { return int(rows.size()); }
    QString courseTextAt(int row) const override { return rows.value(row).first; }
    QString courseTagAt(int row) const override { return rows.value(row).second; }
};

struct FakeWindows : SyncWindows
{
    FakeLogin login;
    FakeCourses courses;
    LoginWindow *loginWindow() override { return &login; }
    CourseListWindow *courseWindow() override { return &courses; }
};

// Entry keys as the simulator's set-up writes them.
enum Entry { BB91 = 1, Moodle, Sakai, Canvas, Angel, BB70, WebCtVista, D2L };

inline const QString clientValue = QString::fromLatin1(fw::net::base64Encode("simclnt1"));

// An upload document of (id, [(session, points, score)]) users.
inline QString uploadDocument(const QString &courseId, const QList<QPair<QString, QList<QStringList>>> &users)
{
    QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><coursegradebook courseid=\"%1\">").arg(courseId);
    for (const auto &[id, items] : users) {
        doc += QStringLiteral("<user id=\"%1\" usertype=\"S\">").arg(id);
        for (const QStringList &i : items)
            doc += QStringLiteral("<lineitem name=\"%1\" pointspossible=\"%2\" type=\"Quiz\" score=\"%3\"/>").arg(i[0], i[1], i[2]);
        doc += QStringLiteral("</user>");
    }
    return doc + QStringLiteral("</coursegradebook>");
}

class Campus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The browser login's return address on a port of its own (9080 may be taken).
        sim.institution().d2lCallbackPort = testserver::closedLoopbackPort();
        ASSERT_TRUE(sim.start());
        sim.writeSetup(dir.path());
        caFile = testserver::sharedTestCa().caFile;
        StoreProfile profile;
        profile.defaultNamespace = CourseSystemSim::serviceNamespace();
        profile.keyServiceClient = clientValue;
        settings = std::make_unique<ModXML>(fw::FolderItem(dir.path()), profile);
        settings->setSecretStore(&secrets);
        ModGeneralDeclarations::Links links;
        links.baseFolder = fw::FolderItem(dir.path());
        links.settings = settings.get();
        state = std::make_unique<ModGeneralDeclarations>(links);
        remake();
    }

    void remake(int timeout = 5)
    {
        WebServiceLinks links;
        links.state = state.get();
        links.settings = settings.get();
        links.windows = &windows;
        links.connectionTimeOutSeconds = timeout;
        links.caFile = caFile;
        // The plug-ins take a time-stamped key of the real time, also under a virtual clock.
        links.unixSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
        ws = std::make_unique<ModWebService>(links);
    }

    void setConfig(const QString &attributes)
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("Config.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("<Config WebServiceURL_OLD=\"%1\" D2L_CallbackPort=\"%2\" %3/>")
                    .arg(sim.middlewareUrl())
                    .arg(sim.institution().d2lCallbackPort)
                    .arg(attributes)
                    .toUtf8());
    }

    // What the login thread sets before the calls.
    void choose(int key, const QString &user, const QString &secret, bool sso = false)
    {
        const QString k = QString::number(key);
        state->CmsID = k;
        state->gCmsType = settings->FetchCMSType(k);
        state->gURL = settings->FetchURL(k);
        state->gUserName = user;
        state->strAdminSSOKey = settings->FetchAdminSSOKey(k);
        state->gPassword = secret;
        state->ssoKey = secret;
        state->strCMSError.clear();
        windows.login.user = user;
        windows.login.password = sso ? QString() : secret;
    }

    bool login()
    {
        if (!ws->Authenticate())
            return false;
        return ws->GetCourses(state->gPassword.trimmed());
    }

    // Runs the posting on a thread of its own, as the upload thread does.
    bool post(const QString &document)
    {
        bool done = false, posted = false;
        fw::Thread thread([&] {
            posted = ws->PostGrades(document);
            done = true;
        });
        thread.run();
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(done);
        return posted;
    }
    // Import Roster, its messages answered.
    bool import(const QString &courseId)
    {
        fw::ui::ScriptedAnswers answers;
        answers.then("OK").then("OK").then("OK");
        return ws->GetEnrolment(courseId);
    }

    QStringList rowTexts() const
    {
        QStringList out;
        for (const auto &r : windows.courses.rows)
            out.append(r.first);
        return out;
    }

    QTemporaryDir dir;
    CourseSystemSim sim{testserver::sharedTestCa().ca};
    fw::crypto::MemorySecretStore secrets;
    std::unique_ptr<ModXML> settings;
    std::unique_ptr<ModGeneralDeclarations> state;
    FakeWindows windows;
    std::unique_ptr<ModWebService> ws;
    QString caFile;
};

} // namespace campustest
