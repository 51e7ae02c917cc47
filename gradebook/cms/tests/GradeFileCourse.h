// The course the grade-file tests export: three registered students (as1, bs2, co3) who
// answered one question worth A 4, B 1.5 and C 3 in the session "Quiz", the grade writers
// registered, and the program folder holding the named file (the sync program's, or not).
#pragma once

#include "gradebook/cms/GradeExporter.h"
#include "gradebook/course/tests/CourseTestSupport.h"
#include "gradebook/reports/Reports_General.h"

namespace gradebooktest {

class GradeFileCourse : public CourseTest
{
protected:
    explicit GradeFileCourse(const QString &programFile) : reports(sessions)
    {
        context.appFolder = fw::FolderItem(dir.file(QStringLiteral("app")));
        dir.write(QStringLiteral("app/") + programFile, "");
        gradebook::cms::registerGradeWriters(reports);
        registration.add(remote(1), QStringLiteral("as1"));
        registration.add(remote(2), QStringLiteral("bs2"));
        registration.add(remote(3), QStringLiteral("co3"));
        quiz.name = QStringLiteral("Q");
        quiz.points = {{QStringLiteral("A"), 4}, {QStringLiteral("B"), 1.5}, {QStringLiteral("C"), 3}};
        quiz.votes = {{remote(1), QStringLiteral("A")}, {remote(2), QStringLiteral("B")}, {remote(3), QStringLiteral("C")}};
        addSession(QStringLiteral("L2403041000"), QStringLiteral("Quiz"), {quiz});
    }

    Question quiz;
    gradebook::Reports_General reports;
};

} // namespace gradebooktest
