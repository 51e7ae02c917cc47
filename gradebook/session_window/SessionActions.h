#pragma once
// The session window's exits over plain values: Cancel puts the snapshot back, Set and Close
// takes the page's last values into the question and writes the session file, Delete Session
// asks and marks the session deleted; closing the window decides between the cancel steps
// and a reload of the session. A failed write keeps the window open with its edits.
#include "gradebook/session_window/QuestionScoring.h"

#include <QString>

#include <functional>

namespace gradebook::sessionwindow {

// What the exits ask of the window and the program around it (unset: nothing to do, and a
// removal is not confirmed).
struct ExitServices
{
    std::function<void()> closeViewers;                        // chart and screen capture viewers
    std::function<bool(const QString &question)> confirmRemove; // true for "Yes"
    std::function<void(bool visible)> showWait;                 // "Please wait." and the wheel
    std::function<void()> updateAll;                            // redraw header and page
};

class SessionActions
{
public:
    enum Type { Cancel = 0, Save = 1, Remove = 2 };
    enum class Closing { Cancelled, Reload };

    SessionActions(Lecture &lecture, ExitServices services) : m_lecture(lecture), m_services(std::move(services)) {}

    // Takes the Cancel snapshot (once, when the window opens).
    void open() { m_snapshot.take(m_lecture); }

    // Runs an exit on the page of question `qIndex` whose title field reads `title`; true when
    // the window closes. `displayName` names the session in the removal question.
    bool selfAction(Type type, QuestionPage &page, int qIndex, const QString &title, const QString &displayName);
    // The window closes: the cancel steps unless Save or Remove acted, else the caller reloads
    // the session and refreshes the main grid.
    Closing closing(QuestionPage &page, int qIndex, const QString &title);

    int iIndex() const { return m_iIndex; }
    const CancelSnapshot &snapshot() const { return m_snapshot; }

    // The removal question for a session's display name.
    static QString removeQuestion(const QString &displayName);

private:
    Lecture &m_lecture;
    ExitServices m_services;
    CancelSnapshot m_snapshot;
    int m_iIndex = 0;
};

} // namespace gradebook::sessionwindow
