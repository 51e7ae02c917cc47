/*
 * Sets up the course the report tests share: the constructor prepares the reports object, and
 * build() fills the settings, roster, registration and session files of the base fixture, then
 * loads the sessions. A test may override single strings through Texts, or skip build() and fill
 * the same members itself. Expected figures and golden pages follow from the votes and points
 * given here, so a change to one calls for a change to the other.
 */
#pragma once
// A small course for the report tests: three students (one of them in no session), an
// unregistered remote, two sessions of the same name and one without a name, with
// multiple-choice, numeric, anonymous and deleted questions and the pictures of one question.
#include "gradebook/course/tests/CourseTestSupport.h"
#include "gradebook/reports/Reports_General.h"

#include <QDir>
#include <QDirIterator>

namespace reporttest {

using gradebooktest::Question;
using gradebooktest::remote;

// Names, votes and titles given here go into the pages.
struct Texts
{
    QString course = QStringLiteral("Physics 101");
    QString firstTitle = QStringLiteral("Newton's first law");
    QString sessionName = QStringLiteral("Forces");
    // Underscores are blanks inside one part of the name: first name Mary Ann, last name Smith
    // Jones.
    QString studentName = QStringLiteral("Mary_Ann Smith_Jones");
    QString vote = QStringLiteral("Waves");
    // '|' separates accepted answers, so 343 and 340 are both right.
    QString correct = QStringLiteral("343|340");
};


class ReportCourse : public gradebooktest::CourseTest
{
protected:
    ReportCourse() : reports(sessions)
    {
        // A fixed version keeps the generator line of the pages equal to the golden files.
        context.format = gradebook::ReportFormatter::framework(QStringLiteral("6.2.4"));
        reports.blnLastName = true;
        reports.blnFirstName = true;
        reports.blnStudentID = true;
    }

    void build(const Texts &t = {})
    {
        settings.insert(QStringLiteral("CourseName"), t.course);
        roster.names = {{QStringLiteral("S1"), t.studentName},
                        {QStringLiteral("S2"), QStringLiteral("Bob Lee")},
                        {QStringLiteral("S3"), QStringLiteral("Cher")}};
        // S3 gets no remote, and remote(5) votes below without being registered, so the tests
        // cover both gaps.
        registration.add(remote(1), QStringLiteral("S1"));
        registration.add(remote(2), QStringLiteral("S2"));
        const QString r1 = remote(1), r2 = remote(2), r5 = remote(5);

        Question q1;
        q1.name = t.firstTitle;
        q1.correct = QStringLiteral("B");
        q1.points = {{QStringLiteral("B"), 2}};
        q1.votes = {{r1, QStringLiteral("B")}, {r2, QStringLiteral("A")}, {r5, QStringLiteral("C")}};
        Question q2;
        q2.name = QStringLiteral("Speed of sound");
        q2.type = QStringLiteral("NU");
        q2.correct = t.correct;
        q2.points = {{QStringLiteral("343"), 3}, {QStringLiteral("340"), 3}};
        q2.votes = {{r1, QStringLiteral("343")}, {r5, QStringLiteral("12")}};
        Question q3;
        q3.name = QStringLiteral("Scrapped");
        q3.deleted = true;
        q3.votes = {{r1, QStringLiteral("A")}};
        Question q4;
        q4.name = QStringLiteral("Opinion");
        q4.type = QStringLiteral("AN");
        q4.anonymous = true;
        q4.votes = {{r2, QStringLiteral("YES")}};
        Question q5;
        q5.name = QStringLiteral("Free text");
        q5.type = QStringLiteral("AN");
        q5.votes = {{r1, t.vote}, {r2, QStringLiteral("Light")}};
        // S1 earns 2 + 3 points here. Only this session passes a last argument, and only here do
        // the expected exports include participation credit.
        addSession(QStringLiteral("L2403041000"), t.sessionName, {q1, q2, q3, q4, q5}, 1);

        Question b1;
        b1.name = QStringLiteral("Warm-up");
        b1.points = {{QStringLiteral("A"), 1}};
        b1.votes = {{r2, QStringLiteral("A")}, {r5, QStringLiteral("B")}};
        // The repeated name makes the reports call this session Forces-2.
        addSession(QStringLiteral("L2403051000"), t.sessionName, {b1});

        Question c1;
        c1.name = QStringLiteral("Review");
        c1.correct = QStringLiteral("A");
        c1.points = {{QStringLiteral("A"), 2}};
        c1.votes = {{r1, QStringLiteral("A")}};
        addSession(QStringLiteral("L2403061000"), QString(), {c1});

        dir.write(QStringLiteral("Images/L2403041000_Q1.jpg"), "capture");
        dir.write(QStringLiteral("Images/L2403041000_C1.jpg"), "chart");
        // Comes last because it loads what the lines above set up.
        sessions.loadSessions();
    }

    // Every page of the course folder, by path relative to it.
    QMap<QString, QByteArray> pages() const
    {
        // QMap sorts by path, so the keys can be compared with a fixed list.
        QMap<QString, QByteArray> found;
        QDirIterator it(dir.path(), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.insert(QDir(dir.path()).relativeFilePath(path), dir.read(QDir(dir.path()).relativeFilePath(path)));
        }
        return found;
    }

    gradebook::Reports_General reports;
};

} // namespace reporttest
