#pragma once
// The base link's services that talk to the teacher, over the vote routing's services: the
// lost-base alert (over the start window or the command bar), the base search's progress
// label (App::StaticTextPointer), the busy pointer while the base is looked for again,
// notices and quitting.
#include "instructor/polling/VotingDeviceServices.h"
#include "instructor/start/winLookingForBase.h"

#include <memory>

namespace fw::ui {
class Label;
}

class StartDeviceServices : public VotingDeviceServices
{
public:
    using VotingDeviceServices::VotingDeviceServices;

    bool lostBaseAlert(AlertKind kind, bool overCommandBar) override;
    void notice(const QString &message, const QString &explanation) override;
    void quit(int code) override;
    void setBusyPointer(bool busy) override;
    // The "Looking for the Base..." window, its dots the set-up's progress label meanwhile.
    void lookingForBase(bool shown) override;
    QString progressLabel() override;
    void setProgressLabel(const QString &text) override;
    // A satellite station's votes go to the host's session through the web polling client.
    void sendSatelliteVotes(const QString &question, const QString &session, const QString &votes) override;

private:
    bool m_busy = false;
    std::unique_ptr<winLookingForBase> m_looking;
    fw::ui::Label *m_labelBefore = nullptr;
};
