#include "gradebook/websync/WebSyncWindows.h"

#include "gradebook/websync/frmWebSync.h"
#include "gradebook/websync/winNewWebSync.h"

namespace gradebook::WebSyncWindows {

frmWebSync *openWebSync(const WebSyncServices &services, bool startNow)
{
    auto *w = fw::ui::Window::createReleased<frmWebSync>(services);
    w->show();
    if (startNow)
        w->cmdContinue->push();
    return w;
}

winNewWebSync *openBulkWebSync(const WebSyncServices &services)
{
    auto *w = fw::ui::Window::createReleased<winNewWebSync>(services);
    w->show();
    return w;
}

} // namespace gradebook::WebSyncWindows
