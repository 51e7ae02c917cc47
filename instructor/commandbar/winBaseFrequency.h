#pragma once
// The "Base Frequency" notice: before a question is polled it tells the students how to tune
// their remotes to the base's frequency pair, counts down when the course wants it to close
// by itself, and asks whether to warn again. Poll control waits for it (its frequencyWarning
// service) and starts the poll when it closes; the instructor remote's start key closes it.
#include "framework/rt/Timer.h"
#include "framework/ui/Window.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace fw::ui {
class CheckBox;
class Label;
class PushButton;
class Rectangle;
} // namespace fw::ui

class winBaseFrequency : public fw::ui::Window {
    Q_OBJECT
public:
    // first, second: the letters of the pair; closeAfterSeconds 0: stays until closed.
    winBaseFrequency(const QString &first, const QString &second, int closeAfterSeconds);
    ~winBaseFrequency() override;

    // Shows the notice modally and returns the check box's state when it has closed.
    static bool run(const QString &frequencyPair, int closeAfterSeconds);
    // Closes the notice on screen, if any (the remote's start key).
    static void closeOpen();
    static winBaseFrequency *displayed();

    // The instructions with the pair's letters filled in.
    static QString instructions(const QString &first, const QString &second);
    // The countdown label for the ticks left (60 a second): "0:04", "0:15", empty at 0 or less.
    static QString countdownText(std::int32_t ticksLeft);

    fw::ui::Label *txtTitle = nullptr;
    fw::ui::Rectangle *Rectangle1 = nullptr;
    fw::ui::Label *txtMain = nullptr;
    fw::ui::Label *lblCloseTime = nullptr;
    fw::ui::CheckBox *chkWarn = nullptr;
    fw::ui::PushButton *clkClose = nullptr;
    fw::Timer tmrUpdate;
    fw::Timer tmrClose;
    std::int32_t closeTime = 0;
    bool warnAgain = true; // the check box as it stood when the notice closed

    void tmrUpdate_Action();
    void clkClose_Action();

protected:
    void Close() override;
};
