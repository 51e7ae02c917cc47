#include "framework/rt/FolderWatch.h"

#include <QFileSystemWatcher>

namespace fw {

namespace {

// The longest wait for a folder that keeps changing, in quiet spells.
constexpr int kMostSpells = 5;

} // namespace

FolderWatch::FolderWatch(const FolderItem &folder, std::function<void()> changed, int settleMs)
    : m_changed(std::move(changed))
    , m_settleMs(std::max(1, settleMs))
    , m_settle(Timer::Mode::Off, m_settleMs)
    , m_watcher(std::make_unique<QFileSystemWatcher>())
{
    m_settle.setAction([this] { settled(); });
    if (!folder.isNull() && folder.isFolder())
        (void)m_watcher->addPath(folder.path());
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(), [this] { noticed(); });
}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::watching() const { return !m_watcher->directories().isEmpty(); }

void FolderWatch::noticed()
{
    // Each change starts the quiet spell again, until the spells since the first add up to
    // the longest wait.
    if (m_settle.isRunning() && ++m_spells >= kMostSpells)
        return;
    if (!m_settle.isRunning())
        m_spells = 0;
    m_settle.setMode(Timer::Mode::Single);
    m_settle.reset();
}

void FolderWatch::settled()
{
    m_spells = 0;
    if (m_changed)
        m_changed();
}

} // namespace fw
