// The course-system login and course list that the login window's thread calls: a login
// against the chosen entry's system from the shared login state, then the instructor's
// course list into the course window. The course-system code implements it; tests fake it.
#pragma once

#include <QString>

namespace pontivo {

class CourseSystemLogin
{
public:
    virtual ~CourseSystemLogin() = default;
    // True when the course system accepted the login; else the reason in strCMSError.
    virtual bool Authenticate() = 0;
    // True when the course list was fetched and shown in the course window.
    virtual bool GetCourses(const QString &password) = 0;
    // Whether this course system downloads rosters; those that do not leave the roster button
    // saying so.
    virtual bool hasRosterDownload() const { return false; }
    // The roster download of a course (its id): true when the roster was saved; else the
    // reason in strCMSError, or none when the course lists no students.
    virtual bool GetEnrolment(const QString &courseId)
    {
        (void)courseId;
        return false;
    }
    // Whether this course system takes grade uploads ("Upload Scores").
    virtual bool hasGradeUpload() const { return false; }
    // One whole grade upload of the chosen course (the course window's upload thread).
    virtual void FetchDataToUpload() {}
    // The chosen course's class list as the upload's error report reads it ("" when none).
    virtual QString GetEnrolmentReport() { return {}; }
};

} // namespace pontivo
