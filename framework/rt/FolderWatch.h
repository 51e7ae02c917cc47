// Tells when the entries of a folder change: a file added, removed, or replaced by a rename
// (as the programs' saves replace theirs). One call once the changes have settled, however
// many came: the action runs a quiet spell after the last one, or, where changes keep coming,
// one spell after the fifth, so that a folder that never stops changing still gets its calls.
//
// The action runs on the GUI thread, never while it is still running. A folder that cannot
// be watched (missing, no watch left in the system) gives no call: watching() tells.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/rt/Timer.h"

#include <functional>
#include <memory>

class QFileSystemWatcher;

namespace fw {

class FolderWatch
{
public:
    FolderWatch(const FolderItem &folder, std::function<void()> changed, int settleMs = 300);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    bool watching() const;

private:
    void noticed();
    void settled();

    std::function<void()> m_changed;
    int m_settleMs;
    int m_spells = 0;
    Timer m_settle;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};

} // namespace fw
