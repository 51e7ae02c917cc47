#pragma once
// The web registration sync as the main window starts it: a new window for every sync, the
// one-by-one sync (started at once when asked) or the bulk sync. Each window lives until it
// closes.
#include "gradebook/websync/WebSyncServices.h"

namespace gradebook {

class frmWebSync;
class winNewWebSync;

namespace WebSyncWindows {

frmWebSync *openWebSync(const WebSyncServices &services, bool startNow);
winNewWebSync *openBulkWebSync(const WebSyncServices &services);

} // namespace WebSyncWindows
} // namespace gradebook
