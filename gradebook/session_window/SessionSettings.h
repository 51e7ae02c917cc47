#pragma once
// The session window's header figures and "Session Settings" tab as plain values: filling
// them from the session, the session-name field, the point-limit check box, and the check and
// store before a save (IsValidData).
#include "gradebook/session_window/QuestionScoring.h"

#include <QString>

namespace gradebook::sessionwindow {

struct SessionSettings
{
    // Header (the course title, date and time are the window's).
    QString average;       // "0.00"
    QString totalPoints;   // "Total Points Available:"
    QString students;      // "Number of Students:"
    QString questions;     // "Number of Questions:" (active questions)
    QString performance;   // "Total performance points for this session:"
    // The tab's fields.
    QString nameText;      // the session name as the course lists it
    bool useMax = false;   // "Not to exceed"
    QString maxPointsText;
    bool maxPointsEnabled = false;
    QString minResponseText;
    QString participationText;
    bool settingsTabInFront = false; // set by a refused check
};

// The names a session-name field is compared with: as shown when the window opened, and the
// session's date name as the course lists it.
struct SessionNames
{
    QString opened;
    QString dateName;
};

// Fills the header and the tab from the session (updateAll's header and tab steps), with the
// session's name as the course lists it. A minimum of 0 becomes 1 while a question is active.
void fillSettings(Lecture &lecture, SessionSettings &settings, const QString &displayName);

// The name field loses the focus: its trimmed text becomes the session's name unless it is
// the name shown at opening or the session's own; the date name clears the name.
void sessionNameLostFocus(Lecture &lecture, SessionSettings &settings, const SessionNames &names);

// The point-limit check box changed: "Max" (the field enabled), or "Sum" with the cap -1.
void useMaxChanged(Lecture &lecture, SessionSettings &settings);

// The check before a save: commits the enabled points fields, the name, the title and the
// typed answers, then refuses a minimum of required responses above the active questions
// (`message` gets the text, the field its previous value, the tab comes to the front); else
// stores the point limit, the minimum and the participation points. True when valid.
bool isValidData(Lecture &lecture, int qIndex, QuestionPage &page, SessionSettings &settings,
                 const QString &titleText, const SessionNames &names, QString *message);

} // namespace gradebook::sessionwindow
