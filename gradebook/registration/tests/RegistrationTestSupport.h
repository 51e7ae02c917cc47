#pragma once
// A course for the registration windows: the course tests' folder, roster and session builder,
// with a real registration table ("RemoteID.csv" in the course) that the sessions look
// remotes up in, and services that count the main window's refills.
#include "gradebook/course/tests/CourseTestSupport.h"
#include "gradebook/registration/RegistrationServices.h"

#include "common/session/SessionServices.h"

#include "framework/io/FileData.h"
#include "framework/ui/ModalHook.h"

namespace regtest {

using gradebooktest::remote;

class RegistrationTest : public gradebooktest::CourseTest
{
protected:
    RegistrationTest()
        : table(RemoteTranslation::Environment{
              [this] { return remotesFile().path(); }, [] { return false; },
              [this](const QString &id) { return sessions.participants.contains(id, Qt::CaseInsensitive); },
              {}}),
          lookup(table)
    {
        sessionContext.registration = &lookup;
        services.sessions = &sessions;
        services.table = &table;
        services.fillData = [this] { ++fills; };
        services.netvottleEnabled = [this] { return webEnabled; };
        services.showHelp = [this](const QString &topic) { helpTopics << topic; };
    }

    fw::FolderItem remotesFile() { return sessionData().child(QStringLiteral("RemoteID.csv")); }
    void writeRemotes(const QByteArray &bytes)
    {
        (void)sessionData().createFolder(true);
        ASSERT_TRUE(fw::writeBytes(remotesFile(), bytes));
    }
    QByteArray remotesBytes() { auto r = fw::readBytes(remotesFile());
        return r ? r.value() : QByteArray(); }
    // A session in which the remotes answered A to one question worth 1 point.
    void addVotes(const QString &day, const QStringList &remotes)
    {
        const QString id = QStringLiteral("L2403") + day + QStringLiteral("1000");
        gradebooktest::Question q;
        q.name = QStringLiteral("Q1");
        q.correct = QStringLiteral("A");
        q.points.insert(QStringLiteral("A"), 1);
        for (const QString &r : remotes)
            q.votes.insert(r, QStringLiteral("A"));
        addSession(id, QStringLiteral("Class ") + day, {q});
    }

    RemoteTranslation table;
    session::RemoteTranslationLookup lookup;
    gradebook::RegistrationServices services;
    int fills = 0;
    bool webEnabled = false;
    QStringList helpTopics;
};

// What a modal run showed, as one line: title, message and explanation.
inline QString shownText(const fw::ui::ScriptedAnswers::Shown &s)
{
    return s.title + QLatin1Char('|') + s.message + QLatin1Char('|') + s.explanation;
}

} // namespace regtest
