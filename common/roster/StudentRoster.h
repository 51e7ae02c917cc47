#pragma once

#include "common/roster/RosterOptions.h"
#include "common/roster/RosterTable.h"

#include "framework/core/Text.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RemoteTranslation;

// Column numbers (from 0) that a roster header names; -1 where it names none.
struct FieldPositions {
    int first = -1;
    int last = -1;
    int user = -1;
    int email = -1;
    bool hasEmail() const { return email >= 0; }
};

// One student as a roster line gives it.
struct RosterEntry {
    QString id;
    QString name;
};

// What kept a roster file from being read whole; the lines are counted from 1 in the file.
struct RosterDamage {
    QList<int> notText;   // lines holding NUL or other control bytes, or bytes that are no UTF-8
    QList<int> openQuote; // lines whose cells are cut at commas a quote never closed
    bool cutCharacter = false; // UTF-16 text whose odd last byte was dropped
    bool isEmpty() const { return notText.isEmpty() && openQuote.isEmpty() && !cutCharacter; }
    // "bytes that are no text on line 1; a quote that is never closed on lines 4 and 9".
    QString describe() const;
    // "line 4", "lines 4 and 9", "lines 1, 2, 3, 4, 5 and 7 more" (the session files' damage
    // names its lines the same way).
    static QString lineList(const QList<int>& lines);
};

// What the reader made of a roster text.
struct RosterReadResult {
    QList<RosterEntry> entries; // one per data line used, in file order
    bool headerRejected = false;
    QString message; // the incomplete-roster message when the header was rejected
    RosterDamage damage;
};

// The course roster: which course system the course uses, where its roster file
// lies, how each system's file is read, and the queries on the loaded roster.
//
// One object per course. The roster file is read on the first query and kept.
class StudentRoster {
public:
    // Course-system kinds, as the "CMS" setting names them.
    enum Kind {
        General = 0,
        WebCTVista = 1,
        Blackboard = 2,
        Angel = 3,
        Moodle = 4,
        WebCTCE4 = 5,
        WebCTCE6 = 6,
        Blackboard73 = 7,
        Blackboard80 = 8,
        Sakai = 9,
        Desire2Learn = 10,
        Canvas = 11,
    };

    // What the roster needs of the program around it.
    struct Environment {
        // The course folder (where the roster files lie).
        std::function<QString()> courseFolder;
        // The course's "CMS" setting, "General" when it is missing.
        std::function<QString()> cmsSetting;
        // Whether the course-system sync program is installed beside the program.
        std::function<bool()> syncProgramInstalled;
        // Shows a message with one OK button; returns when it is closed.
        std::function<void(const QString&)> showMessage;
    };

    explicit StudentRoster(Environment environment, RosterOptions options = {});

    // ---- course system ---------------------------------------------------------------

    // The kind (0 to 11) for a "CMS" value: trimmed, compared whole and case-blind.
    static int typeForSetting(const QString& cms);
    // The display name of a "CMS" value: trimmed, "BB" shown as "BlackBoard".
    static QString cmsNameForSetting(const QString& cms);
    // The name of a kind's roster file in the course folder.
    static QString rosterFileName(int kind);
    // The name of the course system that the incomplete-roster message shows.
    static QString courseSystemName(int kind);

    int type() const;
    QString cmsName() const;
    // The path of the course's roster file, whether or not it exists. The file is
    // found in the course folder without regard to the case of its name.
    QString rosterFile() const;

    // ---- header fields and line reading -------------------------------------------------

    // Case-blind prefix test on the trimmed text; the prefix is counted untrimmed and
    // compared trimmed.
    static bool startsWith(const QString& text, const QString& prefix);
    static bool endsWith(const QString& text, const QString& suffix);
    // Case-blind containment; nothing trimmed.
    static bool contains(const QString& text, const QString& part);

    // The first-name, last-name, user and e-mail columns that a header line names;
    // none when the header has fewer than three fields.
    static std::optional<FieldPositions> fieldPositions(const QString& header);
    // The instructor program's rule: the columns of any header (an empty one included),
    // missing ones at their defaults (last 0, first 1, user 2); a Moodle header is split at
    // its tabs when it has about as many tab-separated pieces as comma-separated cells.
    static FieldPositions fieldPositions(const QString& header, int kind);
    // User ID, first name, last name and e-mail of a line; a line of fewer than three
    // fields gives one empty text. Columns past the end of the line read as "". Given the
    // cell count of the header (three or more), a comma-separated line with more cells has
    // them folded back into its last name, as an unquoted "Ortiz, Jr" leaves it.
    static QStringList readRosterLine(const QString& line, const FieldPositions* positions,
                                      qsizetype headerCells = 0);
    // The whole file as text, trimmed; "" when it is missing or cannot be read.
    static QString readStudentRoster_New(const QString& path);

    // ---- the reader -----------------------------------------------------------------------

    // The comment of a new course's "Roster.txt" that announces its example line, and that
    // example's three fields (surname, first name, ID).
    static const QString& templateExampleComment();
    static const QStringList& templateExampleFields();

    // Reads the roster text of a course system kind. Does not store anything and
    // shows nothing. syncProgramInstalled is asked only when a line needs it. In a general
    // roster, the template's example line after the comment that announces it is no student.
    static RosterReadResult readRoster(const QString& text, int kind, const RosterOptions& options,
                                       const std::function<bool()>& syncProgramInstalled = {});
    // The message that names a roster file read in part: the file's name, what was wrong with
    // it and how many students were kept.
    static QString damageMessage(const QString& fileName, const RosterDamage& damage, int kept, int kind);

    // The roster, read from the roster file on the first call and kept. Never fails:
    // a missing or unreadable file gives an empty roster; a rejected header shows the
    // incomplete-roster message once and gives an empty roster; a file read in part (bytes
    // that are no text, a quote never closed, a cut character) gives what could be read of it
    // and says so once. The file is never written.
    const RosterTable& students();
    bool isLoaded() const { return m_loaded; }

    // ---- queries -----------------------------------------------------------------------------
    //
    // With RosterOptions::listsInNameOrder (the instructor program) the roster is three
    // parallel lists in ascending name order, one entry per roster line (duplicate IDs
    // kept), read again whenever they are empty; positions and lookups work on them.

    int studentCount();
    // The student IDs: in ascending case-blind text order ("100" before "20"), or in the
    // order of the names with listsInNameOrder.
    const QStringList& studentIDs();
    // The names in roster-name form, parallel to studentIDs() (listsInNameOrder only;
    // otherwise the names in the order the IDs were first read).
    const QStringList& studentNames();
    // One remote slot per student, parallel to the lists (empty after a load).
    const QStringList& studentRemoteIDs() const { return m_remoteSlots; }
    // The position of the first entry equal (case-blind, untrimmed) to the ID; -1 when none.
    int indexOfStudent(const QString& id);
    // The number of students that no remote is registered to, less one: -1 when every
    // student has a remote or the roster is empty.
    int remainingStudentsToRegister(RemoteTranslation& registrations);
    // Forgets the roster; the next query reads the roster file of the course then chosen.
    void RemoveRosterFromMemory();
    // The ID at a position of studentIDs(); "" outside it.
    QString studentID(int position);
    static QString sortKeyForID(const QString& id) { return id; }
    QString studentName(const QString& id);
    QString studentFirstName(const QString& id);
    QString studentLastName(const QString& id);
    // Whether a text is the last word of some student's name (case-blind); false for "".
    bool hasLastName(const QString& lastName);

private:
    void loadLists();
    // The roster file's text and reading; tells of damage once per roster object.
    RosterReadResult readFile();
    void tellDamage(const RosterReadResult& result, int kept);

    Environment m_env;
    RosterOptions m_options;
    bool m_loaded = false;
    bool m_damageTold = false;
    QString m_filePath; // the file last read
    RosterTable m_students;
    QStringList m_sortedStudentIDs;
    // The first position of each ID in m_sortedStudentIDs (case-blind), built by the first
    // lookup after the list changed.
    QHash<fw::CaseBlindText, int> m_idPositions;
    QStringList m_listNames;  // listsInNameOrder: names parallel to m_sortedStudentIDs
    QStringList m_remoteSlots;
    bool m_lastNamesBuilt = false;
    QSet<QString> m_lastNames; // case keys
};
