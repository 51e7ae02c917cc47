/*
 * Gives a test a course that lives partly in memory and partly on disk. The test fills the roster
 * and registrations, has addSession write real session files, and then loads them through the
 * sessions object. The contexts point at the fixture's own members, and the hooks write to its
 * message list and counters, where the test reads the outcome.
 */
#pragma once
// A gradebook course for tests: a temporary course folder, the session context and the
// gradebook context over it, settings, roster and registrations held in memory, the hooks
// recording what they are asked, and a builder of session files.
#include "gradebook/course/GradebookContext.h"
#include "gradebook/course/Sessions.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"

#include "framework/core/Text.h"
#include "framework/io/FolderItem.h"
#include "framework/testing/TempDir.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds PrintTo through the argument's own namespace, so for QString it has to stand in
// the global one.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace gradebooktest {

// A valid handheld remote ID ("#", six digits, two check digits) of the number.
inline QString remote(int number) { return DaviderChecksum::normalisedRemoteID(std::int32_t(number)); }

class MemoryRegistration : public session::RegistrationLookup
{
public:
    void add(const QString &remote, const QString &student)
    {
        // Both maps use case-folded keys, so "S1" and "s1" meet. Adding a remote again gives it to
        // the later student here, while the earlier student's list keeps it.
        m_students.insert(fw::caseKey(remote), student);
        m_remotes[fw::caseKey(student)].append(remote);
    }
    QString studentForRemote(const QString &remote) const override { return m_students.value(fw::caseKey(remote)); }
    QStringList remotesForStudent(const QString &student) const override { return m_remotes.value(fw::caseKey(student)); }

private:
    QHash<QString, QString> m_students;
    QHash<QString, QStringList> m_remotes;
};

class MemoryRoster : public gradebook::CourseRoster
{
public:
    // id -> name, first name first ("Mary_Ann Smith_Jones").
    QMap<QString, QString> names;
    int kind = 0;
    QString cms = QStringLiteral("General");

    QStringList studentIDs() override { return names.keys(); }
    QString studentName(const QString &id) override { return names.value(id); }
    // The first word is the whole first name, so "Mary_Ann Smith_Jones" gives "Mary_Ann".
    QString studentFirstName(const QString &id) override { return fw::nthField(fw::trim(names.value(id)), QStringLiteral(" "), 1); }
    QString studentLastName(const QString &id) override
    {
        const QStringList words = fw::trim(names.value(id)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A single-word name is its own last name, and an unknown ID or blank name gives an empty
        // string.
        if (words.size() <= 1)
            return words.value(0);
        return words.mid(1).join(QLatin1Char(' '));
    }
    int type() override { return kind; }
    QString cmsName() override { return cms; }
};

// One question of a built session.
struct Question
{
    QString name;
    QString type = QStringLiteral("MC");
    QString correct;              // "|"-joined accepted answers
    QMap<QString, double> points; // answer label -> points
    QMap<QString, QString> votes; // remote -> answer
    bool anonymous = false;
    bool deleted = false;
};

class CourseTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so sessionContext has to stay declared before
    // context, and context before sessions.
    CourseTest() : context(sessionContext), sessions(context)
    {
        sessionContext.rootFolder = fw::FolderItem(dir.path());
        settings.insert(QStringLiteral("SessionPoints"), QStringLiteral("Sum"));
        sessionContext.settings = [this](const QString &key) -> std::optional<QString> {
            // The scan compares keys with fw::equals instead of the map's own lookup. A missing
            // key gives nullopt, which callers can tell from a setting that is empty.
            for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
                if (fw::equals(it.key(), key))
                    return it.value();
            }
            return std::nullopt;
        };
        sessionContext.registration = &registration;
        context.roster = &roster;
        context.ui.msgBox = [this](const QString &text) { messages.append(text); };
        context.ui.showMessage = [this](const QString &m, const QString &t, const QString &e) {
            messages.append(m + QLatin1Char('|') + t + QLatin1Char('|') + e);
        };
        context.ui.progressShow = [this] { ++progressOpen; };
        // Closing resets the count instead of lowering it, so 0 means that no show followed the
        // last close, not that shows and closes were equal in number.
        context.ui.progressClose = [this] { progressOpen = 0; };
        context.ui.showDuplicateRemotes = [this](const std::vector<gradebook::DuplicateRemoteRow> &rows) {
            ++dupeWarnings;
            lastDupeRows = rows;
        };
    }

    fw::FolderItem root() const { return sessionContext.rootFolder; }
    fw::FolderItem sessionData() { return session::LectureCore::lectureLogsFolder(sessionContext); }

    // Writes a session file with the questions; every voting remote takes part.
    void addSession(const QString &id, const QString &name, const QList<Question> &questions,
                    double participationPoints = 0)
    {
        gradebook::Lecture lecture(sessionContext, id);
        lecture.setLectureName(name);
        lecture.participationPoints = participationPoints;
        for (int q = 0; q < questions.size(); ++q) {
            const Question &question = questions.at(q);
            gradebook::PollData *p = lecture.newPoll(question.name + QLatin1Char('|') + question.type + QStringLiteral("|8"),
                                                     question.correct);
            for (auto it = question.points.constBegin(); it != question.points.constEnd(); ++it)
                p->responsePoints.set(it.key(), it.value());
            p->AnonymousPolling = question.anonymous;
            // recordVote is given no question, so the index has to name the current one before its
            // votes go in.
            lecture.pollIndex = q;
            for (auto it = question.votes.constBegin(); it != question.votes.constEnd(); ++it) {
                lecture.recordVote(it.value(), it.key(), 1);
                p->recordCount(it.value());
            }
            p->Deleted = question.deleted;
        }
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(lecture.Save());
    }

    // Declared first and so destroyed last: the folder outlasts the members that work in it.
    fw::testing::TempDir dir;
    QMap<QString, QString> settings;
    MemoryRegistration registration;
    MemoryRoster roster;
    session::SessionContext sessionContext;
    gradebook::GradebookContext context;
    gradebook::Sessions sessions;
    QStringList messages;
    int progressOpen = 0;
    int dupeWarnings = 0;
    std::vector<gradebook::DuplicateRemoteRow> lastDupeRows;
};

} // namespace gradebooktest
