#pragma once
// What the sync program's benchmarks share: the simulated campus with the program's settings,
// run state, counting windows and web service built over it in a temporary folder.
#include "framework/crypto/SecretStore.h"
#include "sync/webservice/ModWebService.h"
#include "sync/webservice/tests/OfflineProgram.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"
#include "tools/testserver/TestCa.h"

#include <QTemporaryDir>

#include <memory>

namespace pontivo::bench {

struct SyncBenchCampus
{
    QTemporaryDir dir;
    coursesim::CourseSystemSim sim;
    fw::crypto::MemorySecretStore secrets;
    std::unique_ptr<ModXML> settings;
    std::unique_ptr<ModGeneralDeclarations> state;
    offline::CountingWindows windows;
    std::unique_ptr<ModWebService> ws;

    explicit SyncBenchCampus(coursesim::Institution institution = coursesim::Institution::sample())
        : sim(testserver::sharedTestCa().ca, std::move(institution))
    {
    }

    // Starts the simulator (configure it first) and builds the program over it.
    void open(int timeoutSeconds = 30, StoreProfile profile = {}, bool stateKnowsCourseWindow = false)
    {
        sim.start();
        sim.writeSetup(dir.path());
        profile.defaultNamespace = coursesim::CourseSystemSim::serviceNamespace();
        settings = std::make_unique<ModXML>(fw::FolderItem(dir.path()), profile);
        settings->setSecretStore(&secrets);
        ModGeneralDeclarations::Links links;
        links.baseFolder = fw::FolderItem(dir.path());
        links.settings = settings.get();
        if (stateKnowsCourseWindow)
            links.courseWindow = &windows.courses;
        state = std::make_unique<ModGeneralDeclarations>(links);
        WebServiceLinks wl;
        wl.state = state.get();
        wl.settings = settings.get();
        wl.windows = &windows;
        wl.connectionTimeOutSeconds = timeoutSeconds;
        wl.caFile = testserver::sharedTestCa().caFile;
        ws = std::make_unique<ModWebService>(wl);
    }
};

} // namespace pontivo::bench
