/*
 * Runs the ways out of the session window, with selfAction telling the caller whether it may
 * close. The chosen exit is kept in m_iIndex and goes back to Cancel when a write fails, so
 * closing() then restores the snapshot instead of asking for a reload. open() must run before any
 * edit, or Cancel has no opening state to return to.
 */
#include "gradebook/session_window/SessionActions.h"

#include "common/base/MoreStringStuff.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace gradebook::sessionwindow {

QString SessionActions::removeQuestion(const QString &displayName)
{
    return QStringLiteral("Are you sure you want to remove session '") + displayName + QStringLiteral("' ?\n\n");
}

bool SessionActions::selfAction(Type type, QuestionPage &page, int qIndex, const QString &title,
                                const QString &displayName)
{
    if (m_services.closeViewers)
        m_services.closeViewers();
    m_iIndex = type;

    if (type == Cancel) {
        m_snapshot.restore(m_lecture);
        return true;
    }

    if (type == Save) {
        if (PollData *poll = m_lecture.poll(qIndex); poll && qIndex >= 0) {
            poll->setCorrectAnswer(MoreStringStuff::VoteNumber(page.answerText));
            poll->Name = fw::trim(title);
            for (int i = 0; i < kGridRows; ++i) {
                const double points = fw::val(page.rows[size_t(i)].points);
                double &stored = poll->Points[size_t(i + 1)];
                // Grid row 0 belongs to Points[1], row 1 to Points[2]. Scores are reset only when
                // a value differs, so saving unchanged points does not reset them here.
                if (points != stored) {
                    stored = points;
                    poll->resetScores();
                }
            }
        }
        if (m_services.updateAll)
            m_services.updateAll();
        if (m_services.showWait)
            m_services.showWait(true);
        if (!m_lecture.Save()) {
            // The message has been shown; the window stays open with its edits.
            if (m_services.showWait)
                m_services.showWait(false);
            m_iIndex = Cancel;
            return false;
        }
        return true;
    }

    if (!m_services.confirmRemove || !m_services.confirmRemove(removeQuestion(displayName)))
        return false;
    // Written under the deleted ID first; the old file goes only once that is done.
    if (!m_lecture.setDeleted(true)) {
        m_iIndex = Cancel;
        return false;
    }
    return true;
}

SessionActions::Closing SessionActions::closing(QuestionPage &page, int qIndex, const QString &title)
{
    // Zero means no exit was chosen, Cancel ran or a write failed. Restoring again after a Cancel
    // is harmless, because the snapshot is not used up.
    if (m_iIndex <= 0) {
        selfAction(Cancel, page, qIndex, title, QString());
        return Closing::Cancelled;
    }
    return Closing::Reload;
}

} // namespace gradebook::sessionwindow
