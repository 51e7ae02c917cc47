/*
 * Fills two sets of callbacks so that poll control, the base link and the voting code can call one
 * another through stored functions. Commands go out from poll control through the services to the
 * link, which is asked for the base afresh on each call; the instructor remote's commands come in
 * through the voting hooks to poll control. Nothing runs while binding, and the closures keep
 * plain pointers, so the link and poll control must outlive the callbacks that use them.
 */
#include "instructor/polling/PollControlLink.h"

#include "instructor/device/DaviderExtensions.h"
#include "instructor/polling/Voting.h"

#include "framework/core/Text.h"

void bindBaseLink(PollControl::Services &s, DaviderExtensions &link)
{
    // Each closure copies this pointer, so none of them refers to a local of this function after
    // it returns.
    DaviderExtensions *l = &link;
    s.baseConnected = [l] { return l->DaviderBase(true) != nullptr; };
    s.alertNoBase = [l] { l->AlertNoBase(true); };
    s.quitting = [l] { return l->quiting; };
    s.startAcceptingVotes = [l] {
        const VTDWrapperRef base = l->DaviderBase(true);
        // No base gives false without sending anything, so a caller can't tell a missing base from
        // a failed command.
        return base && l->startedAcceptingVotes(base);
    };
    s.answerModeRefused = [l] { return l->answerModeRefused; };
    s.enableMultipleChoice = [l] {
        // With no base the command is dropped, and the void result tells the caller nothing.
        if (const VTDWrapperRef base = l->DaviderBase(true))
            l->EnableMultiplechoice(base);
    };
    s.stopAcceptingVotes = [l] {
        const VTDWrapperRef base = l->DaviderBase(true);
        return base && l->stoppedAcceptingVotes(base);
    };
    s.lcdWrite = [l](const QString &text, int line) {
        const VTDWrapperRef base = l->DaviderBase(true);
        return base && l->LCDWrite(base, text, line);
    };
    s.stopPollKill = [l] {
        if (const VTDWrapperRef base = l->DaviderBase(true))
            l->SentPollStopKill(base);
    };
    s.baseLogin = [l] {
        if (const VTDWrapperRef base = l->DaviderBase(true))
            l->BaseLogin(base);
    };
    s.sendWelcome = [l](const QString &text) {
        if (const VTDWrapperRef base = l->DaviderBase(true))
            l->RemoteWelcomeMessage(base, text);
    };
    s.setInstructorRemote = [l](const QString &remote) {
        if (const VTDWrapperRef base = l->DaviderBase(true))
            l->SetInstructorRemote(base, remote);
    };
    s.requestVotes = [l] {
        const VTDWrapperRef base = l->DaviderBase(true);
        return base && l->RequestVotes(base);
    };
    s.readVotes = [l] {
        const VTDWrapperRef base = l->DaviderBase(true);
        return base && l->ReadVotes(base);
    };
    s.restartBase = [l] { l->ResetBase(); };
    s.readingVotes = [l] { return l->readingVotes(); };
    s.baseExchangeHeld = [l] { return l->exchangeHeld(); };
    // Reports a read under way will take wait for nobody else.
    s.reportsWaiting = [l] {
        // Zero also ends a caller's loop that reads while reports wait.
        if (l->readingVotes())
            return 0;
        const VTDWrapperRef base = l->DaviderBase(false);
        // The cast keeps both returns int, as the lambda's deduced type requires.
        return base ? int(l->messagesWaiting(base)) : 0;
    };
    s.acceptingVotes = [l] {
        const VTDWrapperRef base = l->DaviderBase(false);
        return base && l->acceptingVotes(base);
    };
}

void bindInstructorRemote(Voting &voting, PollControl &control)
{
    PollControl *c = &control;
    Voting::Hooks &h = voting.hooks;
    // Read when the hook is called, so later changes to the control's state are seen.
    h.startButtonEnabled = [c] { return c->playEnabled; };
    h.commandBarMode = [c] { return c->mode; };
    h.playFromRemote = [c] { c->PlayFromRemote(); };
    h.clkOKPush = [c] { c->clkOKPush(); };
    h.btnStopClick = [c] { c->btnStopClick(); };
    h.btnDisplayHistogramClick = [c] { c->btnDisplayHistogramClick(); };
    h.pushClkInc = [c] { c->stepCountdown(true); };
    h.scrollButton = [c](bool forward) { c->ScrollButton(forward); };
    h.setLetterSelected = [c](const QString &letter) { c->LetterSelected = letter; };
    h.frequencyNoticeOpen = [c] { return c->frequencyWarningOpen; };
    h.closeFrequencyNotice = [c] { c->closeFrequencyWarning(); };
}
