// A PontivoAdmin installation in temporary folders (the program folder with "Config.xml"),
// the simulated campus on TLS with its administrator, and helpers that walk the pages.
#pragma once

#include "syncadmin/app/App.h"
#include "syncadmin/app/winDetails.h"
#include "syncadmin/app/winDetails_D2L.h"
#include "syncadmin/app/winMessage.h"
#include "syncadmin/app/winWelcome.h"

#include "tools/coursesystem-sim/AdminRoutes.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"
#include "tools/testserver/TestCa.h"

#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

namespace pontivoadmin::testing {

class WizardFixture : public ::testing::Test
{
protected:
    WizardFixture()
    {
        coursesim::installAdminRoutes(sim);
        sim.institution().d2lCallbackPort = testserver::closedLoopbackPort(); // 9080 may be taken
        EXPECT_TRUE(sim.start());
        writeConfig(QString());
    }
    ~WizardFixture() override { app.reset(); }

    void writeConfig(const QString &attributes)
    {
        program.write(QStringLiteral("Config.xml"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config WebServiceURL_OLD=\"%1\" "
                                     "D2L_CallbackPort=\"%2\" %3/>\n")
                          .arg(sim.middlewareUrl())
                          .arg(sim.institution().d2lCallbackPort)
                          .arg(attributes)
                          .toUtf8());
    }

    App &start(int timeoutSeconds = 5)
    {
        App::Hooks h;
        h.programFolder = fw::FolderItem(program.path());
        h.profile.defaultNamespace = coursesim::CourseSystemSim::serviceNamespace();
        h.profile.d2lAuthServiceUrl = QStringLiteral("https://auth.example.com/auth/D2L.asmx");
        h.profile.d2lServiceNamespace = QStringLiteral("urn:example:d2l");
        h.quit = [this](int code) { quits << code; };
        h.web.caFile = trustedCa;
        h.web.unixSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
        h.web.timeoutSeconds = timeoutSeconds;
        h.d2lLogin = d2lLogin;
        app = std::make_unique<App>(std::move(h));
        EXPECT_TRUE(app->Event_Open());
        return *app;
    }

    // From the welcome page, the row with this text, then Next.
    void choose(const QString &rowText)
    {
        winWelcome &w = app->welcomePage();
        for (int i = 0; i < w.popCMSType->listCount(); ++i)
            if (w.popCMSType->list(i) == rowText)
                w.popCMSType->setListIndex(i);
        w.cmdNext->push();
    }
    winDetails &details(const QString &rowText)
    {
        choose(rowText);
        EXPECT_NE(app->openDetailsPage(), nullptr);
        return app->detailsPage();
    }

    QString systemUrl(const QString &path) const { return sim.baseUrl() + u'/' + path + u'/'; }
    QByteArray registry() const { return program.read(QStringLiteral("Pontivo.xml")); }

    fw::testing::TempDir program;
    fw::testing::ScopedRuntimeFolder runtime;
    QString trustedCa = testserver::sharedTestCa().caFile; // the CA the wizard trusts
    coursesim::CourseSystemSim sim{testserver::sharedTestCa().ca};
    std::function<std::unique_ptr<D2LBrowserLogin>()> d2lLogin;
    std::unique_ptr<App> app;
    QList<int> quits;
};

} // namespace pontivoadmin::testing
