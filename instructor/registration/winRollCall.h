#pragma once
// "Roll Call Registration": the window over RollCallModel. One at a time: instance() gives the
// open one or makes one (its open sequence tells the base to accept votes and switches the
// command bar's register timer on). Close (or any other close while the roll call runs) stops
// the base, switches the timer off and saves "RemoteID.csv"; a base that does not stop or a
// save that fails keeps the window open.
#include "framework/rt/Timer.h"
#include "framework/ui/Window.h"
#include "instructor/registration/RollCall.h"

#include <functional>
#include <memory>
#include <optional>

namespace fw::ui {
class BevelButton;
class Canvas;
class Label;
class ListBox;
class TextField;
} // namespace fw::ui

class winRollCall : public fw::ui::Window {
    Q_OBJECT
public:
    // What the window needs of the program (set once by the program; tests set fakes).
    struct Links
    {
        registration::RollCallModel::Services model;
        // Finds the base and tells it to accept votes; false: no base, or it refused.
        std::function<bool()> startAccepting;
        // Tells an accepting base to stop; false only when a base did not confirm.
        std::function<bool()> stopAccepting;
        // The command bar's register timer on (its counter from 0) or off.
        std::function<void(bool on)> registerTimer;
        // Roll call is open (vote routing hands presses to the window).
        std::function<void(bool on)> setRegistering;
        // The lost-base alert's "found again" flag is lowered.
        std::function<void()> clearBaseFoundAgain;
        // False (after saying so) when "RemoteID.csv" cannot be written now.
        std::function<bool(fw::ui::Window *over)> checkRemotesFile;
        // Writes the registrations; false (after saying so) when the write failed.
        std::function<bool()> saveRemotes;
        // The command bar (none while it is not open), its return and its bring-to-front flag.
        std::function<fw::ui::Window *()> commandBar;
        std::function<void()> showCommandBar;
        std::function<void(bool)> setBringToFront;
        std::function<void(const QString &)> logAction;
        std::function<void(const QString &topic)> showHelp;
        // Where the window goes on the second display (nullopt: centred on the main one).
        std::function<std::optional<QPoint>(const fw::ui::Window &)> secondScreenPlace;
    };
    static Links &links();

    // The open roll call, or a new one (opened; it may have closed itself when the base
    // could not start).
    static winRollCall *instance();
    static winRollCall *existing();
    // A roll call is on its way: its window runs its open sequence (hidden while the base
    // starts) and is not shown yet.
    static bool opening();

    winRollCall();
    ~winRollCall() override;

    registration::RollCallModel &model() { return *m_model; }

    // Steps of the window.
    bool finishStartingRegistration();
    void btnClose_Action();
    void tmrBlink_Action();
    void processVote(int choice, const QString &remoteID) { m_model->processVote(choice, remoteID); }

    // The window to show again when it closes (the command bar when opened from its menu).
    fw::ui::Window *winFrom = nullptr;
    std::int32_t CommandBarLeft = -1;
    std::int32_t CommandBarTop = -1;

    fw::ui::ListBox *lstDisplay = nullptr;
    fw::ui::ListBox *lstNext = nullptr;
    fw::ui::Label *txtTimeLeft = nullptr;
    fw::ui::TextField *txtSec = nullptr;
    fw::ui::BevelButton *btnClose = nullptr;
    fw::ui::Label *lblClear = nullptr;
    fw::ui::Label *lblBlink = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;
    fw::Timer tmrBlink;

protected:
    void Open() override;
    void Close() override;
    bool CancelClose(bool appQuitting) override;
    bool KeyDown(const QString &key) override;

private:
    void showModel();
    // Ends the roll call: base stopped, timer off, registrations saved. False keeps it open.
    bool endRollCall();

    std::unique_ptr<registration::RollCallModel> m_model;
    bool m_ending = false;   // Close's own steps run
    bool m_stopping = false; // the base's stop at the end runs (its waits let the events through)
    bool m_startFailed = false;
};
