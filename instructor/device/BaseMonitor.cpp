/*
 * Polls the device table and turns what it finds into a state and a text for the window's
 * callback. start() looks once and then arms a timer whose ticks run check(), which takes the
 * first device, has the link set it up and reports the result. State changes go through
 * setState(), which passes on what differs from the state or text shown last.
 */
#include "instructor/device/BaseMonitor.h"

#include "instructor/device/DaviderExtensions.h"

BaseMonitor::BaseMonitor(DaviderExtensions &link, std::function<void(State, const QString &)> show, bool simulated)
    : m_link(link), m_show(std::move(show)), m_simulated(simulated)
{
}

BaseMonitor::~BaseMonitor() = default;

void BaseMonitor::start()
{
    setState(State::Looking);
    check();
    // The first check runs before the timer exists; a second start() looks again but keeps the one
    // timer.
    if (!m_timer)
        m_timer = std::make_unique<fw::Timer>(fw::Timer::Mode::Multiple, kIntervalMs, [this] { check(); });
}

void BaseMonitor::check()
{
    if (m_busy || m_link.quiting)
        return;
    auto manager = m_link.DeviceManager();
    const VTDWrapperRef candidate = manager->deviceCount() > 0 ? manager->device(0) : nullptr;
    if (!candidate) {
        // The link keeps the base it set up last: one was in use and is gone.
        setState(m_link.lastBase && m_searched ? State::Unplugged : State::NotFound);
        m_searched = true;
        return;
    }
    if (candidate == m_link.lastBase && m_state == State::Ready)
        return;
    if (m_searched)
        setState(State::SettingUp);
    m_busy = true;
    // With false a lost base gives null here instead of opening the link's alert, so a later tick
    // can look again.
    const VTDWrapperRef base = m_link.DaviderBase(false);
    m_busy = false;
    m_searched = true;
    if (m_link.quiting)
        return;
    setState(base ? State::Ready : State::NotFound);
}

QString BaseMonitor::readyText() const
{
    QString text = QStringLiteral("Base station ready") + (m_simulated ? QStringLiteral(" (simulated)") : QString());
    // Setting the base up read its status already; asking again would repeat the whole
    // status exchange and the frequency check (several seconds).
    if (!m_link.baseFirmware.isEmpty())
        text += QStringLiteral(", firmware ") + m_link.baseFirmware;
    text += QLatin1Char('.');
    if (!m_link.app().strDuplicateBase.isEmpty())
        text += QStringLiteral(" Another base is using this frequency!");
    return text;
}

void BaseMonitor::setState(State state)
{
    QString text;
    switch (state) {
    case State::Looking: text = QStringLiteral("Looking for the base station..."); break;
    case State::SettingUp: text = QStringLiteral("Base station found: setting it up..."); break;
    case State::Ready: text = readyText(); break;
    case State::NotFound: text = QStringLiteral("No base station found. Plug one in: it is set up when it arrives."); break;
    case State::Unplugged: text = QStringLiteral("The base station was unplugged. Plug it in again to go on."); break;
    }
    // m_text starts empty, so the first Looking gets through although m_state already has that
    // value.
    if (state == m_state && text == m_text)
        return;
    // Stored before the callback, so state() and text() already agree with what it is given.
    m_state = state;
    m_text = text;
    if (m_show)
        m_show(state, text);
}
