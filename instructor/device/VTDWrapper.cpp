/*
 * Forwards base-station calls to the plug-in bindings; without bindings or an object the answer is
 * zero, false or null.
 */
#include "instructor/device/VTDWrapper.h"

#include "framework/rt/Thread.h"

std::int32_t VTDWrapper::messagesWaiting() const
{
    return m_bindings && obj ? m_bindings->deviceMessagesWaiting(obj) : 0;
}

bool VTDWrapper::sendMessage(const QByteArray &report) const
{
    return m_bindings && obj && m_bindings->deviceSendMessage(obj, report);
}

QByteArray VTDWrapper::waitForMessage(std::int32_t milliseconds, bool) const
{
    if (!m_bindings || !obj)
        return QByteArray();
    QByteArray message = m_bindings->deviceWaitForMessage(obj, milliseconds);
    // The wait handed out events: a kill of the reading thread recorded meanwhile (its window
    // closed) ends it here, before its code goes on.
    fw::checkpoint();
    return message;
}

VTDMgrWrapper::VTDMgrWrapper(const vottlehid::VottleHidBindings *bindings) : m_bindings(bindings)
{
    if (m_bindings)
        obj = m_bindings->newManager();
}

VTDWrapperRef VTDMgrWrapper::device(std::int32_t index)
{
    if (!m_bindings || !obj)
        return nullptr;
    fw::plugin::ObjectRef device = m_bindings->managerDevice(obj, index);
    // The remembered wrapper stays when no device answers, so the same object returning later
    // still gets it.
    if (!device)
        return nullptr;
    // Only the last wrapper is remembered, so a different device object replaces it.
    if (wrapper && wrapper->obj == device)
        return wrapper;
    // This moves the reference away, so the comparison above has to come first.
    wrapper = std::make_shared<VTDWrapper>(std::move(device), m_bindings);
    return wrapper;
}

std::int32_t VTDMgrWrapper::deviceCount()
{
    return m_bindings && obj ? m_bindings->managerDeviceCount(obj) : 0;
}
