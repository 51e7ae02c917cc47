/*
 * Joins the question editor and the question viewer to the command bar by filling their shared
 * service tables and the poll control's window openers. Two program-wide pointers hold the open
 * editor and the kept viewer, and each change to them is copied to the bar and the poll control. A
 * menu command hides the bar, runs the editor modally and then brings the bar back. The poll
 * control and the voting object are captured by address, so both must outlive these services.
 */
#include "instructor/program/OnTheFlyWiring.h"

#include "common/base/Preferences.h"
#include "common/ui/modHelp.h"
#include "instructor/app/App.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/questionwindows/frmQuestionOnTheFly.h"
#include "instructor/questionwindows/frmQuestionViewer.h"
#include "instructor/session/Lecture.h"

#include <QPointer>

namespace {
// A QPointer turns null when its window is destroyed, so the pointer kept here cannot dangle.
// Wrapping it in a function puts off its creation until first use.
QPointer<frmQuestionViewer> &held()
{
    static QPointer<frmQuestionViewer> viewer;
    return viewer;
}
QPointer<frmQuestionOnTheFly> &editor()
{
    static QPointer<frmQuestionOnTheFly> window;
    return window;
}
} // namespace

frmQuestionViewer *heldQuestionViewer()
{
    // A closed window may still exist as an object, so being non-null is not enough.
    frmQuestionViewer *v = held().data();
    return v && !v->isClosed() ? v : nullptr;
}

void bindQuestionOnTheFly(PollControl &pollControl, Voting &voting)
{
    PollControl *pc = &pollControl;
    // Has to run after each change to held() or editor(), because the bar and questionWindowOpen
    // hold copies that do not follow by themselves.
    const auto barSees = [pc] {
        pc->questionWindowOpen = editor() || heldQuestionViewer();
        if (frmCommand *bar = frmCommand::existing()) {
            bar->flyWin = editor().data();
            bar->QuestionViewer = heldQuestionViewer();
        }
    };

    frmQuestionViewer::Services &viewers = frmQuestionViewer::sharedServices();
    viewers.setting = [](const QString &key, const QString &fallback) {
        return Preferences::PrefsValue(key, fw::Variant(fallback)).toText();
    };
    viewers.saveSetting = [](const QString &key, int value) {
        Preferences::PrefsSaveSingleValue(key, fw::Variant(value));
    };
    viewers.onSecondScreen = [] { return App::instance().blnDisplayedOnSecondScreen; };
    viewers.closeEditor = [] {
        if (frmQuestionOnTheFly *e = editor().data(); e && !e->isClosed())
            e->close();
    };
    viewers.setPollKind = [pc, &voting](const QString &focusedbutton, const QString &voteType) {
        pc->focusedbutton = focusedbutton;
        voting.context().VoteType = voteType;
        if (pc->view.refresh)
            pc->view.refresh();
    };
    viewers.mouseOver = [pc] { pc->blnBringToFront() = false; };

    frmQuestionOnTheFly::Services &fly = frmQuestionOnTheFly::services();
    fly.anonymousPolling = [pc] { return pc->blnAnonymousPolling; };
    fly.onSecondScreen = [] { return App::instance().blnDisplayedOnSecondScreen; };
    fly.closed = [pc, barSees] {
        editor().clear();
        pc->blnBringToFront() = true;
        barSees();
    };
    fly.heldViewer = [] { return heldQuestionViewer(); };
    fly.holdViewer = [barSees](frmQuestionViewer *viewer) {
        held() = viewer;
        barSees();
    };
    fly.newViewer = [barSees] {
        frmQuestionViewer::Services own;
        // Closing any viewer empties the bar's QuestionViewer.
        own.closed = [barSees] {
            held().clear();
            barSees();
        };
        return fw::ui::Window::createReleased<frmQuestionViewer>(own);
    };
    fly.pollIndex = [&voting] {
        // Asking for the index makes a session if there is none yet.
        instructor::Lecture *session = voting.CurrentSession(true);
        return session ? session->pollIndex : 0;
    };
    fly.showHelp = [](const QString &topic) { modHelp::showHelp(topic); };

    // The function menu's question-on-the-fly commands: the editor in place of the bar.
    const auto openEditor = [pc, barSees](const QString &) {
        // An editor that was closed but not yet destroyed is let go, so that the command opens a
        // new one.
        if (editor() && editor()->isClosed())
            editor().clear();
        if (!editor())
            editor() = fw::ui::Window::createReleased<frmQuestionOnTheFly>();
        editor()->SetType(pc->QOTFtype);
        barSees();
        pc->blnBringToFront() = false;
        frmCommand *bar = frmCommand::existing();
        if (bar)
            bar->hide();
        // Display's alert hides the editor for a moment, which ends a modal run: the editor
        // that shows itself again is run modally again, until it closes.
        while (editor() && !editor()->isClosed()) {
            editor()->showModal();
            // If the modal run ends with the editor hidden but not closed, it is closed here; the
            // loop would otherwise run it modally again.
            if (editor() && !editor()->isClosed() && !editor()->visible())
                editor()->close();
        }
        pc->blnBringToFront() = true;
        // The bar may have gone during the modal run. Only if it is still the existing one may the
        // old pointer be used.
        if (bar && frmCommand::existing() == bar)
            bar->show();
        pc->QOTFtype.clear();
        barSees();
    };
    for (const char *tag : {"AE", "123", "ABC"})
        pollControl.setWindowOpener(QLatin1String(tag), openEditor);

    pollControl.services.viewerQuestion = []() -> std::optional<PollControl::Services::ViewerQuestion> {
        frmQuestionViewer *viewer = heldQuestionViewer();
        if (!viewer)
            return std::nullopt;
        return PollControl::Services::ViewerQuestion{viewer->lblTitle->text(), viewer->txtCorrectAnswer->text(),
                                                     viewer->visible()};
    };
}
