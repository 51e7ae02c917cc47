#pragma once
// The registration windows of one open course as the main window reaches them: the remote
// or student details window opened from the grade grid (at most one, the last one opened;
// opening another closes it), the unregistered IDs window shown modally, and the duplicate
// remote warning at the end of a load.
#include "gradebook/registration/RegistrationServices.h"

#include "framework/ui/Window.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace gradebook {

class RegistrationWindows
{
public:
    explicit RegistrationWindows(RegistrationServices services);
    ~RegistrationWindows();

    // A grid row's tag: "#" and a remote opens the remote details, a student ID the
    // student details; the window shows without waiting.
    void openDetails(const QString &tag);
    // The unregistered IDs window, modally.
    void showUnregistered();
    // The duplicate remote warning with its rows, modally.
    void showDuplicateRemotes(const std::vector<DuplicateRemoteRow> &rows);

    // The details window opened last while it is open.
    fw::ui::Window *wRemote() const { return m_detail && !m_detail->isClosed() ? m_detail.get() : nullptr; }

    // Shows a details window (unset: grown out of its place by UIUtils::ShowByScaling).
    std::function<void(fw::ui::Window &window)> showDetails;
    // Runs a modal window (unset: showModal).
    std::function<void(fw::ui::Window &window)> runModal;
    QString supportEmail;

private:
    RegistrationServices m_services;
    std::unique_ptr<fw::ui::Window> m_detail;
};

} // namespace gradebook
