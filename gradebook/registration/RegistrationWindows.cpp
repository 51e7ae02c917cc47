/*
 * Opens the registration windows over one set of services. The details window lives on in m_detail
 * until the next one or the destructor closes it, while the two modal windows last only for their
 * call. Details and unregistered IDs start from a fresh reading of the registrations; the
 * duplicate warning shows just the rows it is given.
 */
#include "gradebook/registration/RegistrationWindows.h"

#include "gradebook/registration/frmDaviderDetails.h"
#include "gradebook/registration/frmRemote.h"
#include "gradebook/registration/frmStudent.h"
#include "gradebook/registration/winUnregistered.h"

#include "common/ui/UIUtils.h"

#include "framework/core/Text.h"

namespace gradebook {

RegistrationWindows::RegistrationWindows(RegistrationServices services) : m_services(std::move(services)) {}

RegistrationWindows::~RegistrationWindows()
{
    if (m_detail && !m_detail->isClosed())
        m_detail->close();
}

void RegistrationWindows::openDetails(const QString &tag)
{
    const QString t = fw::trim(tag);
    if (t.isEmpty())
        return;
    // The old window goes before the reading below, so whatever its closing saves or reloads comes
    // first.
    if (m_detail && !m_detail->isClosed())
        m_detail->close();
    m_detail.reset();
    // The window shows the registrations as they now stand on disk.
    m_services.readRegistrationsAgain();
    // The tag is passed on with its "#"; frmRemote cuts the first character itself.
    if (t.startsWith(QLatin1Char('#')))
        m_detail = fw::ui::Window::create<frmRemote>(m_services, t);
    else
        m_detail = fw::ui::Window::create<frmStudent>(m_services, t);
    if (showDetails)
        showDetails(*m_detail);
    else
        UIUtils::ShowByScaling(*m_detail, false);
}

void RegistrationWindows::showDuplicateRemotes(const std::vector<DuplicateRemoteRow> &rows)
{
    auto w = fw::ui::Window::create<frmDaviderDetails>(supportEmail);
    w->fill(rows);
    if (runModal)
        runModal(*w);
    else
        w->showModal();
    // A runModal handler may return with the window still open; it is closed before w releases it.
    if (!w->isClosed())
        w->close();
}

void RegistrationWindows::showUnregistered()
{
    m_services.readRegistrationsAgain();
    auto w = fw::ui::Window::create<winUnregistered>(m_services);
    if (runModal)
        runModal(*w);
    else
        w->showModal();
    if (!w->isClosed())
        w->close();
}

} // namespace gradebook
