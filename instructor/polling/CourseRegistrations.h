#pragma once
// The instructor program's roster and term registrations of the course that is open: the
// shared roster reader and registration table with the instructor program's options, made for
// the course on first use and dropped (after a save into that course) when the teacher
// changes course, so a new course never sees the previous course's table. Both belong to the
// course they were made for: a table is saved into its own course's file, and the first use
// after another course has opened saves and drops them, whatever road changed the course.
//
// It is also the session records' registration lookup (table only; the sessions add their
// own loans).
#include "common/roster/RemoteTranslation.h"
#include "common/roster/StudentRoster.h"
#include "common/session/SessionContext.h"

#include "framework/io/IoResult.h"

#include <functional>
#include <memory>

class CourseRegistrations : public session::RegistrationLookup
{
public:
    struct Environment
    {
        // The open course's folder ("" while none is open).
        std::function<QString()> courseFolder;
        // The course's "CMS" setting ("General" when absent).
        std::function<QString()> cmsSetting;
        // Whether the course-system sync program is installed beside the program.
        std::function<bool()> syncProgramInstalled;
        // The student the current session lends a remote to ("" when none); makes no session.
        std::function<QString(const QString &remote)> lentTo;
        // A message with one "OK" button: the roster reader's header message (title empty), or
        // a message with a title and an explanation.
        std::function<void(const QString &message, const QString &title, const QString &explanation)> showMessage;
    };

    explicit CourseRegistrations(Environment environment);
    ~CourseRegistrations() override;

    // The open course's table and roster (made on first use).
    RemoteTranslation &remotes();
    StudentRoster &roster();

    // "RemoteID.csv" in the open course's "SessionData" folder (made when missing).
    QString remotesFile() const;
    // Writes this run's registration changes (kept with what other programs wrote meanwhile).
    fw::IoStatus saveRemotes();
    // False, after telling the user, when "RemoteID.csv" cannot be written; true otherwise (a
    // missing file included).
    bool checkRemotesFile();
    // The teacher changed course: saves the registrations of the course left (when they were
    // read), then forgets them and its roster. The save's result.
    fw::IoStatus changeCourse();

    // session::RegistrationLookup
    QString studentForRemote(const QString &remote) const override;
    QStringList remotesForStudent(const QString &student) const override;

private:
    QString openCourse() const;
    static QString remotesFileOf(const QString &course);
    // Saves and drops the table and roster of a course that is no longer open.
    void follow();

    Environment m_env;
    QString m_course; // the course folder the table and roster were made for
    std::unique_ptr<RemoteTranslation> m_remotes;
    std::unique_ptr<StudentRoster> m_roster;
};
