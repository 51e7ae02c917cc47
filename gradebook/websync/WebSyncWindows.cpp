/*
 * Opens the sync windows, first bringing the registration table up to date with the disk so that a
 * run's snapshot and save start from there.
 */
#include "gradebook/websync/WebSyncWindows.h"

#include "gradebook/websync/frmWebSync.h"
#include "gradebook/websync/winNewWebSync.h"

namespace gradebook::WebSyncWindows {

namespace {

// A sync window works on the registration table as it now stands on disk.
void readRegistrationsAgain(const WebSyncServices &services)
{
    // followDisk comes before the fillData test, so the table is refreshed even when there is no
    // grid to rebuild.
    if (services.table && services.sessions && services.sessions->followDisk(*services.table)
        && services.fillData)
        services.fillData();
}

} // namespace

frmWebSync *openWebSync(const WebSyncServices &services, bool startNow)
{
    readRegistrationsAgain(services);
    auto *w = fw::ui::Window::createReleased<frmWebSync>(services);
    w->show();
    // Pushing the button runs the normal start, including the snapshot.
    if (startNow)
        w->cmdContinue->push();
    return w;
}

winNewWebSync *openBulkWebSync(const WebSyncServices &services)
{
    readRegistrationsAgain(services);
    auto *w = fw::ui::Window::createReleased<winNewWebSync>(services);
    w->show();
    return w;
}

} // namespace gradebook::WebSyncWindows
