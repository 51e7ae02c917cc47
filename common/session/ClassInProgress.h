// The mark of a class in progress: the instructor program holds it for a session from the
// first save of its class (or from resuming it) until the class ends, its record goes or the
// program ends (the system lets go of a dead program's mark). The gradebook asks for it before
// it changes what the instructor program would write again from its own copy (a remote's
// votes, a loan) or marks the session deleted: it leaves such a session as it is and says why.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/rt/NamedMutex.h"

#include <QString>

namespace session {

class ClassInProgress
{
public:
    // Takes the mark of the session (its ID in the course's "SessionData" folder) without
    // waiting; isHeld() says whether it was taken.
    ClassInProgress(const fw::FolderItem &sessionData, const QString &id);
    bool isHeld() const { return m_mark.isHeld(); }

    // Whether another holder (another program, or another record of this one) has the mark.
    static bool isOpenElsewhere(const fw::FolderItem &sessionData, const QString &id);

    // The name of a session's mark: the same for every path to the same folder.
    static QString markName(const fw::FolderItem &sessionData, const QString &id);

private:
    fw::NamedMutex m_mark;
};

} // namespace session
