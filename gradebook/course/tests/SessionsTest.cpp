// The course's session list: loading, the participant list, display names, the duplicate-
// remote warning, reloading and saving.
#include "CourseTestSupport.h"

#include "gradebook/course/PicMover.h"

#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/io/SharedFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

using gradebooktest::CourseTest;
using gradebooktest::Question;

namespace {

// Builds a question in which only the given answer has a points entry. With the defaults "A" earns
// 2, and a vote for "B" counts as an attempt worth 0.
Question oneQuestion(const QMap<QString, QString> &votes, const QString &answer = QStringLiteral("A"), double points = 2)
{
    Question q;
    q.name = QStringLiteral("Q1");
    q.points.insert(answer, points);
    q.votes = votes;
    return q;
}

class SessionsTest : public CourseTest
{
};

TEST_F(SessionsTest, ParticipantsAreStudentsThenUnregisteredRemotesInTextOrder)
{
    // Text order puts "100" before "20", where a numeric sort would turn them round.
    roster.names = {{QStringLiteral("20"), QStringLiteral("Bo Twenty")}, {QStringLiteral("100"), QStringLiteral("Al Hundred")},
                    {QStringLiteral("S1"), QStringLiteral("Mary Smith")}};
    registration.add(gradebooktest::remote(1), QStringLiteral("s1"));      // a roster student, other case
    registration.add(gradebooktest::remote(4), QStringLiteral("OFFROSTER")); // not on the roster
    registration.add(gradebooktest::remote(2), QStringLiteral("offroster"));  // met later: the first form stays
    addSession(QStringLiteral("L2403041000"), QStringLiteral("One"),
               {oneQuestion({{gradebooktest::remote(1), QStringLiteral("A")},
                             {gradebooktest::remote(5), QStringLiteral("B")},
                             {gradebooktest::remote(4), QStringLiteral("A")}})});
    addSession(QStringLiteral("L2403051000"), QStringLiteral("Two"),
               {oneQuestion({{gradebooktest::remote(1), QStringLiteral("A")},
                             {gradebooktest::remote(2), QStringLiteral("A")},
                             {gradebooktest::remote(5), QStringLiteral("A")}})});
    sessions.loadSessions();
    EXPECT_EQ(sessions.sessionCount(false), 2);
    // "100" and "20" are listed although they never voted, because they are on the roster. Remote
    // 5 voted in both sessions but appears once, after all the students, and "S1" has the roster's
    // spelling, not the registration's "s1".
    EXPECT_EQ(sessions.participants, (QStringList{QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("OFFROSTER"),
                                                  QStringLiteral("S1"), gradebooktest::remote(5)}));
    EXPECT_FALSE(sessions.loading);
    EXPECT_EQ(progressOpen, 0);
    // An index outside the list, below or above, gives a null pointer, so callers can probe
    // without checking the count first.
    EXPECT_EQ(sessions.session(-1), nullptr);
    EXPECT_EQ(sessions.session(2), nullptr);
}

TEST_F(SessionsTest, LoadedSessionsLetGoOfTheirVotesUntilUsed)
{
    // S9 has a registered remote but never votes, which makes the case of a known student without
    // an attempt.
    roster.names = {{QStringLiteral("S1"), QStringLiteral("Mary Smith")}, {QStringLiteral("S9"), QStringLiteral("Al Away")}};
    registration.add(gradebooktest::remote(1), QStringLiteral("S1"));
    registration.add(gradebooktest::remote(9), QStringLiteral("S9"));
    addSession(QStringLiteral("L2403041000"), QStringLiteral("One"),
               {oneQuestion({{gradebooktest::remote(1), QStringLiteral("A")}, {gradebooktest::remote(5), QStringLiteral("B")}})});
    sessions.loadSessions();
    gradebook::Lecture *lecture = sessions.session(0);
    ASSERT_NE(lecture, nullptr);
    EXPECT_TRUE(lecture->votesReleased());
    // The grid's scores come from the cache, and a student who answered nothing needs no votes.
    EXPECT_EQ(sessions.scores().lectureScore(QStringLiteral("S1"), *lecture), 2);
    // -1 means no attempt and differs from 0, the score of someone who answered without earning
    // points.
    EXPECT_EQ(sessions.scores().lectureScore(QStringLiteral("S9"), *lecture), -1);
    EXPECT_TRUE(lecture->votesReleased());
    // With the cache emptied (a session reloaded), the session scores everyone from one
    // reading and lets its votes go again.
    addSession(QStringLiteral("L2403051000"), QStringLiteral("Two"),
               {oneQuestion({{gradebooktest::remote(1), QStringLiteral("B")}})});
    sessions.forceReload();
    // The reload builds the list again, so the pointer taken before it is replaced, not reused.
    lecture = sessions.session(0);
    sessions.reloadSession(sessions.session(1));
    // The counter is read after both reloads, so that scoring done while loading does not count
    // towards the three computations expected below.
    const std::int64_t computed = sessions.scores().scoreComputations;
    EXPECT_EQ(sessions.scores().lectureScore(QStringLiteral("S1"), *lecture), 2);
    EXPECT_EQ(sessions.scores().lectureScore(gradebooktest::remote(5), *lecture), 0);
    EXPECT_EQ(sessions.scores().lectureScore(QStringLiteral("S9"), *lecture), -1);
    // The three are S1, remote 5 and S9, one each. Reading the votes again for every request would
    // still give the right scores, which is why the released state is checked as well.
    EXPECT_EQ(sessions.scores().scoreComputations, computed + 3);
    EXPECT_TRUE(lecture->votesReleased());
    // A removal changes the votes: they are read back first and kept.
    sessions.remove(gradebooktest::remote(5), QString());
    EXPECT_FALSE(lecture->votesReleased());
    // Two votes were recorded, from remotes 1 and 5, and the removal leaves only the one from
    // remote 1.
    EXPECT_EQ(lecture->poll(0)->uniqueVoteCount(), 1);
    // The removal has not been saved at this point, so the votes in memory are the only ones
    // without remote 5. Letting them go would bring the removed vote back at the next reading, so
    // the request has to be refused.
    EXPECT_FALSE(lecture->releaseVotes());
}

// Removing remotes reads again only the sessions they voted in; every score and term figure
// then agrees with a fresh load of the saved files, and the untouched session keeps its record,
// its let-go votes and its scores.
TEST_F(SessionsTest, RemovalRereadsOnlyTheSessionsItChanged)
{
    using gradebooktest::remote;
    roster.names = {{QStringLiteral("S1"), QStringLiteral("Mary Smith")}, {QStringLiteral("S2"), QStringLiteral("Al Jones")}};
    registration.add(remote(1), QStringLiteral("S1"));
    registration.add(remote(2), QStringLiteral("S2"));
    addSession(QStringLiteral("L2403041000"), QStringLiteral("One"),
               {oneQuestion({{remote(1), QStringLiteral("A")}, {remote(2), QStringLiteral("B")},
                             {remote(5), QStringLiteral("A")}, {remote(6), QStringLiteral("A")}})});
    // A remote lent to a student for a session: its votes there are the student's. In "Two"
    // remote 7 is lent to S2, whose own remote answers too, so S2 stays a participant once
    // remote 7 is gone; "Four" (remote 8 lent to S1) empties.
    const auto lentSession = [&](const QString &id, const QString &name, int lentRemote, const QString &student,
                                 const std::vector<std::pair<int, const char *>> &votes) {
        gradebook::Lecture lent(sessionContext, id);
        lent.setLectureName(name);
        gradebook::PollData *p = lent.newPoll(QStringLiteral("Q1|MC|8"), QString());
        p->responsePoints.set(QStringLiteral("A"), 2.0);
        lent.pollIndex = 0;
        // The loan is entered before the votes are recorded and is saved with the session, so a
        // later load finds it in the file.
        lent.loanRemotes.set(remote(lentRemote), student);
        for (const auto &[r, answer] : votes) {
            lent.recordVote(QLatin1String(answer), remote(r), 1);
            p->recordCount(QLatin1String(answer));
        }
        ASSERT_TRUE(lent.Save());
    };
    lentSession(QStringLiteral("L2403051000"), QStringLiteral("Two"), 7, QStringLiteral("S2"),
                {{1, "A"}, {2, "B"}, {5, "A"}, {7, "A"}});
    lentSession(QStringLiteral("L2403071000"), QStringLiteral("Four"), 8, QStringLiteral("S1"), {{8, "A"}});
    // Written last, but its ID sorts between "Two" and "Four", so it loads at index 2. It keeps
    // that index when "Four" at index 3 drops out.
    addSession(QStringLiteral("L2403061000"), QStringLiteral("Three"),
               {oneQuestion({{remote(1), QStringLiteral("A")}, {remote(2), QStringLiteral("A")}})});
    sessions.loadSessions();
    const QStringList ids{QStringLiteral("S1"), QStringLiteral("S2"), remote(5), remote(6), remote(7)};
    // Asking for every term total now fills the cache with figures from before the removal, so any
    // figure that wrongly survives shows up in the comparison with the fresh load.
    for (const QString &id : ids)
        (void)sessions.scores().termTotal(id);
    gradebook::Lecture *untouched = sessions.session(2);

    // Remotes 5, 7 and 8 touch "One", "Two" and "Four" between them; "Three" has votes from
    // remotes 1 and 2 only.
    sessions.remove(QStringList{remote(5), remote(7), remote(8)});
    EXPECT_TRUE(untouched->votesReleased());
    EXPECT_FALSE(sessions.session(0)->votesReleased());
    // The save has to come before the reload, which reads the changed sessions back from their
    // files. In the other order the removed votes would return from disk.
    sessions.save();
    sessions.reloadAfterRemoval();
    EXPECT_EQ(progressOpen, 0);
    ASSERT_EQ(sessions.sessionCount(false), 3);
    // Comparing addresses shows that the same record is still in the list, not an equal one read
    // anew.
    EXPECT_EQ(sessions.session(2), untouched);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sessions.session(i)->votesReleased()) << i;
    // The untouched session and the figures that did not change are not worked out again.
    const std::int64_t computed = sessions.scores().scoreComputations;
    EXPECT_EQ(sessions.scores().termTotal(remote(6)), 2);
    EXPECT_EQ(sessions.scores().lectureScore(QStringLiteral("S2"), *untouched), 2);
    // An unchanged counter proves that both figures above came from the cache.
    EXPECT_EQ(sessions.scores().scoreComputations, computed);

    // A second context and session list over the same folder start with a cache of their own, so
    // their figures come from the saved files alone and serve as the yardstick.
    gradebook::GradebookContext freshContext(sessionContext);
    freshContext.roster = &roster;
    gradebook::Sessions fresh(freshContext);
    fresh.loadSessions();
    ASSERT_EQ(fresh.sessionCount(false), 3);
    EXPECT_EQ(sessions.participants, fresh.participants);
    EXPECT_FALSE(sessions.participants.contains(remote(5)));
    // The list still holds the removed remotes 5 and 7, so the comparison also covers participants
    // who should have no figures left.
    for (const QString &id : ids) {
        EXPECT_EQ(sessions.scores().termTotal(id), fresh.scores().termTotal(id)) << id.toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sessions.scores().lectureScore(id, *sessions.session(i)),
                      fresh.scores().lectureScore(id, *fresh.session(i)))
                << id.toStdString() << ' ' << i;
    }
    // S1 has 2 points in each of "One", "Two" and "Three", which makes 6; the 2 from "Four" went
    // with remote 8.
    EXPECT_EQ(sessions.scores().termTotal(QStringLiteral("S1")), 6);
    // S2 answered "B" in "One" and "Two" for 0 and "A" in "Three" for 2. The "A" given through the
    // lent remote 7 no longer counts.
    EXPECT_EQ(sessions.scores().termTotal(QStringLiteral("S2")), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sessions.scores().lectureSum(*sessions.session(i)), fresh.scores().lectureSum(*fresh.session(i))) << i;
    // Nothing removed since: nothing is read again.
    sessions.reloadAfterRemoval();
    EXPECT_EQ(sessions.session(2), untouched);
}

TEST_F(SessionsTest, CourseWithoutSessionsLoadsNothing)
{
    roster.names = {{QStringLiteral("S1"), QStringLiteral("Mary Smith")}};
    int progressShown = 0;
    // The fixture's own hook would not do here: a show followed by a close leaves its count at 0,
    // just as no show does. This counter only rises.
    context.ui.progressShow = [&] { ++progressShown; };
    sessions.loadSessions();
    EXPECT_EQ(progressShown, 0);
    EXPECT_EQ(sessions.sessionCount(true), 0);
    // A roster student alone does not make a participant; without sessions the list stays empty.
    EXPECT_EQ(sessions.participantCount(), 0);
}

TEST_F(SessionsTest, SessionWithoutDataIsBlackListedAndUnreadableOneIsNamed)
{
    // The question has no votes, so this session has nothing to load.
    addSession(QStringLiteral("L2403041000"), QStringLiteral("Empty"), {oneQuestion({})});
    addSession(QStringLiteral("L2403051000"), QStringLiteral("Locked"),
               {oneQuestion({{gradebooktest::remote(5), QStringLiteral("A")}})});
    addSession(QStringLiteral("L2403061000"), QStringLiteral("Good"),
               {oneQuestion({{gradebooktest::remote(5), QStringLiteral("A")}})});
    {
        // The fault ends with the block, so only this load fails to read the file and the later
        // forceReload finds it readable.
        fw::ScopedIoFault fault(sessionData().child(QStringLiteral("L2403051000.csv")), fw::IoFault::Read);
        sessions.loadSessions();
    }
    // The unreadable one keeps its place, named; the one without data is left out silently.
    ASSERT_EQ(sessions.sessionCount(false), 2);
    EXPECT_EQ(sessions.session(0)->lectureID(), QStringLiteral("L2403051000"));
    EXPECT_EQ(sessions.session(1)->lectureID(), QStringLiteral("L2403061000"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("L2403051000.csv")));
    EXPECT_FALSE(messages.at(0).contains(QStringLiteral("L2403041000.csv")));
    // The empty one stays out of later loads of the run; the other reads once readable.
    EXPECT_EQ(gradebook::Lecture::availableIDs(sessionContext),
              (QStringList{QStringLiteral("L2403051000"), QStringLiteral("L2403061000")}));
    // A read failure does not put a session on the black list, so it gets another chance here and
    // comes back with its real name.
    sessions.forceReload();
    EXPECT_EQ(sessions.sessionCount(false), 2);
    EXPECT_FALSE(sessions.session(0)->damagedFile());
    EXPECT_EQ(sessions.session(0)->lectureName(), QStringLiteral("Locked"));
}

// A session file that cannot be read whole is named with what was kept, keeps its place (the
// sessions after it keep their numbers) and is replaced only with the teacher's say.
TEST_F(SessionsTest, DamagedSessionFilesAreNamedKeptInPlaceAndNotSavedOver)
{
    using gradebooktest::remote;
    const QString damagedFile = QStringLiteral("L2403051000.csv");
    // Each file gets two questions with the same three voters, so a full reading would keep 2
    // questions and 3 students.
    const auto threeQuizzes = [&] {
        for (const char *id : {"L2403041000", "L2403051000", "L2403061000"}) {
            Question first = oneQuestion({{remote(1), QStringLiteral("A")}, {remote(2), QStringLiteral("B")},
                                          {remote(3), QStringLiteral("A")}});
            Question second = first;
            second.name = QStringLiteral("Q2");
            addSession(QLatin1String(id), QStringLiteral("Quiz"), {first, second});
        }
    };
    threeQuizzes();
    const QByteArray whole = fw::readBytes(sessionData().child(damagedFile)).value();
    // Marks where a heading label begins. Cutting five bytes further on ends the file inside that
    // label, before any student line.
    const qsizetype headingEnd = whole.indexOf("Correct Answer");
    // The backward search starts at size - 3 to skip the file's closing line end, which begins at
    // size - 2. It finds the end of the line before, and adding 2 gives the start of the last
    // student line. Keeping the bytes up to there leaves two of the three students.
    const qsizetype lastLine = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
    ASSERT_GT(headingEnd, 0);
    const struct
    {
        const char *what;
        // What is put in the file before the load. The "unreadable" case stores the complete file,
        // since there the fault does the damage and not the content.
        QByteArray bytes;
        const char *said; // the reason and what was kept
        std::optional<fw::IoFault> fault;
    } cases[] = {
        {"cut in a student line", whole.left(lastLine + 12), "it ends in the middle of a line; kept 2 questions and 2 students", {}},
        {"cut in the heading lines", whole.left(headingEnd + 5),
         "it ends in the middle of a line; kept 2 questions and 0 students", {}},
        {"cut after a heading line", whole.left(whole.indexOf("Stop Time")), "it ends within its heading lines; kept 2 "
                                                                              "questions and 0 students", {}},
        {"a tail of NULs", whole.left(lastLine) + QByteArray(40, '\0'),
         "it ends in the middle of a line; kept 2 questions and 2 students", {}},
        {"unreadable", whole, "it could not be read; kept 0 questions and 0 students", fw::IoFault::Read},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        messages.clear();
        // Black-listed sessions stay out of later loads, so the list is emptied to start each case
        // alike.
        sessionContext.folders.blackList.clear();
        ASSERT_TRUE(fw::writeBytes(sessionData().child(damagedFile), k.bytes).ok());
        {
            // The optional lets one code path serve cases with and without a fault. It is
            // destroyed at the end of the block, before the file's bytes are read back further
            // down.
            std::optional<fw::ScopedIoFault> fault;
            if (k.fault)
                fault.emplace(sessionData().child(damagedFile), *k.fault);
            sessions.forceReload();
        }
        ASSERT_EQ(sessions.sessionCount(false), 3);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.at(0).contains(damagedFile + QStringLiteral(": ") + QLatin1String(k.said))) << messages.at(0).toStdString();
        EXPECT_TRUE(sessions.session(1)->damagedFile());
        if (!k.fault) { // (a file that cannot be read at all gives no name to number by)
            // All three sessions are named "Quiz", so the numbers reveal the places: the damaged
            // one still counts as 2 and the one after it stays 3.
            EXPECT_EQ(sessions.displayName(*sessions.session(1), false), QStringLiteral("Quiz-2"));
            EXPECT_EQ(sessions.displayName(*sessions.session(2), false), QStringLiteral("Quiz-3"));
        }

        // The teacher says no: the others are saved, the damaged file stays as it is.
        QStringList asked;
        // The hook refers to this round's list, so it is set anew in every round before anything
        // is saved.
        sessionContext.replaceDamagedFile = [&](const QString &name, const QString &damage) {
            asked << name + QStringLiteral(": ") + damage;
            return false;
        };
        sessions.save(false);
        // One question for three sessions: the two whole ones are saved without asking.
        EXPECT_EQ(asked.size(), 1);
        // Byte equality shows that the refusal left the file exactly as the case wrote it,
        // including the cut or the NULs.
        EXPECT_EQ(fw::readBytes(sessionData().child(damagedFile)).value(), k.bytes);
        EXPECT_TRUE(sessions.session(1)->damagedFile());
    }
    // A class the instructor program writes meanwhile: following it names the damaged file no
    // more.
    ASSERT_TRUE(fw::writeBytes(sessionData().child(damagedFile), cases[0].bytes).ok());
    messages.clear();
    sessions.forceReload();
    ASSERT_EQ(messages.size(), 1);
    addSession(QStringLiteral("L2403071000"), QStringLiteral("Quiz"), {oneQuestion({{remote(4), QStringLiteral("A")}})});
    RemoteTranslation table(RemoteTranslation::Environment{[this] { return sessionData().child(QStringLiteral("RemoteID.csv")).path(); }, [] { return false; }, {}, {}});
    ASSERT_TRUE(sessions.followDisk(table));
    EXPECT_EQ(sessions.sessionCount(false), 4);
    // Still the one message from the reload above, so following the disk added none although the
    // damaged session is in the list.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(sessions.session(1)->damagedFile());

    // With the teacher's say the record replaces the file, once asked.
    int asked = 0;
    // The expression counts the call and answers yes in one go, as the raised count is always
    // above 0.
    sessionContext.replaceDamagedFile = [&](const QString &, const QString &) { return ++asked > 0; };
    ASSERT_TRUE(sessions.session(1)->Save());
    // The first save replaced the file and cleared the damaged mark, so the second has no reason
    // to ask and the count stays at 1.
    ASSERT_TRUE(sessions.session(1)->Save());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(sessions.session(1)->damagedFile());
    // The hook refers to a local variable, while the context lives until the fixture is destroyed,
    // so it is taken out before the variable goes.
    sessionContext.replaceDamagedFile = {};
}

TEST_F(SessionsTest, FailureMidLoadLeavesLaterLoadsWorking)
{
    addSession(QStringLiteral("L2403041000"), QStringLiteral("A"), {oneQuestion({{gradebooktest::remote(5), QStringLiteral("A")}})});
    addSession(QStringLiteral("L2403051000"), QStringLiteral("B"), {oneQuestion({{gradebooktest::remote(6), QStringLiteral("A")}})});
    // The original factory is kept so that the replacements can hand on to it and the last load
    // can use it again.
    const auto normal = sessions.makeLecture;

    // A record that cannot be made: named, left out, the rest loads.
    sessions.makeLecture = [&](session::SessionContext &c, const QString &id) -> std::unique_ptr<gradebook::Lecture> {
        if (id == QStringLiteral("L2403041000"))
            throw std::runtime_error("unreadable");
        return normal(c, id);
    };
    sessions.loadSessions();
    EXPECT_EQ(sessions.sessionCount(false), 1);
    EXPECT_EQ(messages.size(), 1);

    // A failure that the load cannot handle passes on, and the load state is cleared.
    sessions.mLectures.clear();
    sessionContext.folders.blackList.clear();
    progressOpen = 0;
    sessions.makeLecture = [](session::SessionContext &, const QString &) -> std::unique_ptr<gradebook::Lecture> {
        // An int is not a std::exception, so a handler for that type, which would take the
        // runtime_error above, does not catch it.
        throw 42;
    };
    EXPECT_ANY_THROW(sessions.loadSessions());
    // The flag has to be cleared on the way out of a failed load too; if it stayed set, the course
    // would look busy for good.
    EXPECT_FALSE(sessions.loading);
    EXPECT_EQ(progressOpen, 0);
    sessions.makeLecture = normal;
    // The same object loads both sessions once the factory works, so the failure left nothing
    // behind that blocks it.
    sessions.loadSessions();
    EXPECT_EQ(sessions.sessionCount(false), 2);
}

TEST_F(SessionsTest, DisplayNamesNumberRepeatsInListOrder)
{
    const auto votes = QMap<QString, QString>{{gradebooktest::remote(5), QStringLiteral("A")}};
    addSession(QStringLiteral("L2403041000"), QStringLiteral("Forces"), {oneQuestion(votes)});
    addSession(QStringLiteral("L2403041100"), QStringLiteral("forces"), {oneQuestion(votes)});
    addSession(QStringLiteral("L2403041200"), QStringLiteral("Forces"), {oneQuestion(votes)});
    addSession(QStringLiteral("L2403041300"), QString(), {oneQuestion(votes)});
    addSession(QStringLiteral("L2403051000"), QString(), {oneQuestion(votes)});
    sessions.loadSessions();
    ASSERT_EQ(sessions.sessionCount(false), 5);
    // Names repeat regardless of case, and each keeps its own spelling: "forces" becomes
    // "forces-2". A session without a name shows its date, numbered among all four sessions of
    // that day and not only the unnamed ones, hence "3/4/24-4".
    const QStringList byName = {QStringLiteral("Forces"), QStringLiteral("forces-2"), QStringLiteral("Forces-3"),
                                QStringLiteral("3/4/24-4"), QStringLiteral("3/5/24")};
    const QStringList byDate = {QStringLiteral("3/4/24"), QStringLiteral("3/4/24-2"), QStringLiteral("3/4/24-3"),
                                QStringLiteral("3/4/24-4"), QStringLiteral("3/5/24")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sessions.displayName(*sessions.session(i), false), byName.at(i)) << i;
        EXPECT_EQ(sessions.displayName(*sessions.session(i), true), byDate.at(i)) << i;
    }
}

TEST_F(SessionsTest, DuplicateRemoteWarningRowsOncePerGridFillAndOnlyNewOnesWhenFollowingTheDisk)
{
    // Three remotes belong to one student, so any two of them voting in one session make a
    // duplicate.
    registration.add(gradebooktest::remote(1), QStringLiteral("S1"));
    registration.add(gradebooktest::remote(2), QStringLiteral("S1"));
    registration.add(gradebooktest::remote(3), QStringLiteral("S1"));
    const QMap<QString, QString> twoRemotes{{gradebooktest::remote(1), QStringLiteral("A")},
                                            {gradebooktest::remote(2), QStringLiteral("A")}};
    addSession(QStringLiteral("L2403041000"), QStringLiteral("One"), {oneQuestion(twoRemotes)});
    addSession(QStringLiteral("L2403051000"), QStringLiteral("Two"),
               {oneQuestion({{gradebooktest::remote(1), QStringLiteral("A")},
                             {gradebooktest::remote(2), QStringLiteral("A")},
                             {gradebooktest::remote(3), QStringLiteral("A")}})});
    // The rows come from the sessions' duplicate entries (student, tab, remotes).
    const auto normal = sessions.makeLecture;
    // The wrapper puts the duplicate entries in by hand, which fixes their order and content for
    // the rows checked below.
    sessions.makeLecture = [&](session::SessionContext &c, const QString &id) {
        std::unique_ptr<gradebook::Lecture> lecture = normal(c, id);
        // This session, added later, is left without entries so that it brings no new duplicate.
        // Any other ID except the first takes the longer list.
        if (id == QStringLiteral("L2403061000"))
            return lecture;
        // "Two" gets a second entry that repeats remote 1 and adds 3, and a third with a blank
        // student, which must yield no row.
        lecture->multipleDaviderInfo = id == QStringLiteral("L2403041000")
            ? QStringList{QStringLiteral("S1\t") + gradebooktest::remote(1) + QLatin1Char(',') + gradebooktest::remote(2)}
            : QStringList{QStringLiteral("S1\t") + gradebooktest::remote(1) + QLatin1Char(',') + gradebooktest::remote(2), QStringLiteral("S1\t") + gradebooktest::remote(1) + QLatin1Char(',') + gradebooktest::remote(3),
                          QStringLiteral(" \t") + gradebooktest::remote(1)};
        return lecture;
    };
    sessions.loadSessions();
    ASSERT_EQ(dupeWarnings, 1);
    // One row per session: the remotes of the first entry, then only a new remote.
    std::vector<std::tuple<QString, QString, QString>> rows;
    for (const auto &row : lastDupeRows)
        rows.emplace_back(row.student, row.remotes, row.sessionName);
    // Rows show the remotes without their leading "#", hence mid(1). Remote 1 of the second entry
    // is already listed for "Two", so that row holds remote 3 alone.
    const std::vector<std::tuple<QString, QString, QString>> expected = {
        {QStringLiteral("S1"), gradebooktest::remote(1).mid(1) + QLatin1Char(',') + gradebooktest::remote(2).mid(1), QStringLiteral("One")},
        {QStringLiteral("S1"), gradebooktest::remote(1).mid(1) + QLatin1Char(',') + gradebooktest::remote(2).mid(1), QStringLiteral("Two")},
        {QStringLiteral("S1"), gradebooktest::remote(3).mid(1), QStringLiteral("Two")},
    };
    EXPECT_EQ(rows, expected);
    // Remote 2 already has a row for this student and session, so only 9 comes back. Student and
    // session name match in any case.
    EXPECT_EQ(sessions.GetRemotesToAdd(gradebooktest::remote(2) + QLatin1Char(',') + gradebooktest::remote(9), QStringLiteral("s1"), QStringLiteral("one")),
              gradebooktest::remote(9).mid(1));
    EXPECT_EQ(sessions.GetRemotesToAdd(gradebooktest::remote(1), QStringLiteral("S1"), QStringLiteral("Two")), QString());

    sessions.forceReload();
    EXPECT_EQ(dupeWarnings, 1); // not again before the grid is filled
    // Clearing the flag plays the part of a new grid fill; while it is set, a reload does not
    // warn.
    sessions.blnDisplayedDupesWarning = false;
    sessions.forceReload();
    EXPECT_EQ(dupeWarnings, 2);

    // The instructor program writes a class: the course follows it without the same warning
    // again, and warns once more only when the duplicates changed.
    RemoteTranslation table(RemoteTranslation::Environment{[this] { return sessionData().child(QStringLiteral("RemoteID.csv")).path(); }, [] { return false; }, {}, {}});
    addSession(QStringLiteral("L2403061000"), QStringLiteral("Three"),
               {oneQuestion({{gradebooktest::remote(3), QStringLiteral("A")}})});
    // With the flag cleared, it cannot be what keeps the warning away. The count stays at 2
    // because the duplicate rows are the same as before.
    sessions.blnDisplayedDupesWarning = false;
    ASSERT_TRUE(sessions.followDisk(table));
    EXPECT_EQ(sessions.sessionCount(false), 3);
    EXPECT_EQ(dupeWarnings, 2);
    EXPECT_FALSE(sessions.followDisk(table)); // nothing new
    // The same two remotes in another session make rows with a new session name, and that is
    // enough for one more warning.
    addSession(QStringLiteral("L2403071000"), QStringLiteral("Four"), {oneQuestion(twoRemotes)});
    sessions.blnDisplayedDupesWarning = false;
    ASSERT_TRUE(sessions.followDisk(table));
    EXPECT_EQ(dupeWarnings, 3);
}

TEST_F(SessionsTest, ReloadSessionDropsDeletedAndIgnoresStrangers)
{
    addSession(QStringLiteral("L2403041000"), QStringLiteral("A"), {oneQuestion({{gradebooktest::remote(5), QStringLiteral("A")}})});
    addSession(QStringLiteral("L2403051000"), QStringLiteral("B"), {oneQuestion({{gradebooktest::remote(6), QStringLiteral("A")}})});
    sessions.loadSessions();
    ASSERT_EQ(sessions.participantCount(), 2);

    // A record made here and never put in the list. Reloading it, or a null pointer, must leave
    // the list as it was.
    gradebook::Lecture stranger(sessionContext, QStringLiteral("L2403061000"));
    sessions.reloadSession(&stranger);
    sessions.reloadSession(nullptr);
    EXPECT_EQ(sessions.sessionCount(false), 2);

    gradebook::Lecture *second = sessions.session(1);
    ASSERT_TRUE(second->setDeleted(true));
    // The reload finds the session marked deleted and takes it out of the list, so the pointer is
    // not used after this call.
    sessions.reloadSession(second);
    EXPECT_EQ(sessions.sessionCount(false), 1);
    // The participant list is worked out again: remote 6 voted only in the session that has gone.
    EXPECT_EQ(sessions.participants, QStringList{gradebooktest::remote(5)});
}

TEST_F(SessionsTest, SaveStopsAfterTheSessionBeingWrittenWhenCancelled)
{
    // The space in the pattern keeps "%1" apart from the digits after it, since Qt also reads
    // two-digit markers such as "%11". It is removed afterwards, so the first ID is "L2403011000".
    for (int i = 0; i < 5; ++i)
        addSession(QStringLiteral("L24030%1 1000").arg(i + 1).remove(QLatin1Char(' ')), QStringLiteral("S"),
                   {oneQuestion({{gradebooktest::remote(5), QStringLiteral("A")}})});
    sessions.loadSessions();
    ASSERT_EQ(sessions.sessionCount(false), 5);
    // Every session gets a new name so that each has a change to write, and the names on disk
    // later show how far the save got.
    for (auto &lecture : sessions.mLectures)
        lecture->setLectureName(QStringLiteral("Renamed"));
    // The progress hook is the test's way into the middle of a save: it asks for the stop when the
    // value reaches 3, and that session is still written.
    context.ui.progressValue = [&](const QString &, double value, double) {
        if (value == 3)
            context.abortProcess = true;
    };
    sessions.save();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Process aborted.... '3' Session(s) updated.")});
    // Reading the files again shows what reached the disk; the records in memory are all renamed,
    // whether saved or not.
    sessions.forceReload();
    QStringList names;
    for (auto &lecture : sessions.mLectures)
        names.append(lecture->lectureName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Renamed"), QStringLiteral("Renamed"), QStringLiteral("Renamed"),
                                  QStringLiteral("S"), QStringLiteral("S")}));
}

TEST_F(SessionsTest, StrayPicturesMoveIntoImagesAndNoneIsLost)
{
    const fw::FolderItem course = root();
    // The course folder is still empty at this point, and the call must not create "Images" for
    // nothing.
    PicMover::RelocateJPGs(course);
    EXPECT_FALSE(course.child(QStringLiteral("Images")).exists()); // no "SessionData": nothing

    // The set covers two pictures to move, one of them with a lower-case "l" and an upper-case
    // extension, a session file and a picture with another first letter that must stay, and one
    // whose name is already taken in "Images".
    dir.write(QStringLiteral("SessionData/L2403041000_C1.jpg"), "chart");
    dir.write(QStringLiteral("SessionData/l2403041000_Q1.JPG"), "capture");
    dir.write(QStringLiteral("SessionData/L2403041000.csv"), "session");
    dir.write(QStringLiteral("SessionData/X2403041000_C1.jpg"), "other");
    dir.write(QStringLiteral("SessionData/L2403041000_C2.jpg"), "new twin");
    dir.write(QStringLiteral("Images/L2403041000_C2.jpg"), "kept");
    PicMover::RelocateJPGs(course);
    EXPECT_EQ(dir.read(QStringLiteral("Images/L2403041000_C1.jpg")), QByteArray("chart"));
    EXPECT_EQ(dir.read(QStringLiteral("Images/l2403041000_Q1.JPG")), QByteArray("capture"));
    // On a name clash neither picture is lost: the one in "Images" keeps its content and the stray
    // one stays where it was.
    EXPECT_EQ(dir.read(QStringLiteral("Images/L2403041000_C2.jpg")), QByteArray("kept"));
    EXPECT_EQ(dir.read(QStringLiteral("SessionData/L2403041000_C2.jpg")), QByteArray("new twin"));
    EXPECT_TRUE(course.child(QStringLiteral("SessionData")).child(QStringLiteral("L2403041000.csv")).exists());
    EXPECT_TRUE(course.child(QStringLiteral("SessionData")).child(QStringLiteral("X2403041000_C1.jpg")).exists());
    EXPECT_FALSE(course.child(QStringLiteral("SessionData")).child(QStringLiteral("L2403041000_C1.jpg")).exists());
}

} // namespace

// The course's save lock held by another program (a stalled save) for longer than a save
// waits: saving every session of the course waits for it once in all, not once per file, and
// the saves go on without it.
TEST_F(SessionsTest, SavingManySessionsWaitsForALockHeldElsewhereOnceInAll)
{
    constexpr int kSessions = 4;
    for (int i = 0; i < kSessions; ++i)
        addSession(QStringLiteral("L24030") + QString::number(i + 1) + QStringLiteral("1000"), QStringLiteral("S"),
                   {oneQuestion({{gradebooktest::remote(5), QStringLiteral("A")}})});
    sessions.loadSessions();
    ASSERT_EQ(sessions.sessionCount(false), kSessions);
    // The new names make sure that every file has something to write, so each save has a reason to
    // want the lock.
    for (auto &lecture : sessions.mLectures)
        lecture->setLectureName(QStringLiteral("Renamed"));

    // Two pipes keep the processes in step: the child reports over the first whether it holds the
    // lock, and the parent ends the hold by closing the second.
    int held[2];
    int release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child drops the pipe ends it does not use. Its copy of release[1] matters most: with
    // that open, its own read would never see the end of the pipe.
    if (child == 0) {
        close(held[0]);
        close(release[1]);
        // A wait of zero takes the lock at once or not at all, and the answer goes to the parent
        // as 'y' or 'n'.
        const fw::FolderLock lock(root(), std::chrono::milliseconds(0));
        const char c = lock.isHeld() ? 'y' : 'n';
        (void)!write(held[1], &c, 1);
        char done = 0;
        (void)!read(release[0], &done, 1); // until the test closes its end
        // _exit skips the destructors and exit handlers copied by the fork, so the child does not
        // clean up the temporary folder the parent still uses.
        _exit(0);
    }
    // Without closing its own copy, the parent would wait for ever in the read below if the child
    // died before answering.
    close(held[1]);
    close(release[0]);
    char c = 0;
    // The read blocks until the child has answered, so the lock is known to be held before the
    // timing starts.
    ASSERT_EQ(read(held[0], &c, 1), 1);
    close(held[0]);
    ASSERT_EQ(c, 'y');

    const auto started = std::chrono::steady_clock::now();
    sessions.save();
    const auto waited = std::chrono::steady_clock::now() - started;
    // Closing the last write end wakes the child's read, so the child can finish; waitpid would
    // otherwise never return.
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    // One wait is the lock's bound; a wait per file would be four of them.
    EXPECT_LT(waited, 2 * fw::FolderLock::kDefaultWait);
    // Reading the files again proves that every session was written, although the lock was held
    // elsewhere the whole time.
    sessions.forceReload();
    for (auto &lecture : sessions.mLectures)
        EXPECT_EQ(lecture->lectureName(), QStringLiteral("Renamed"));
}

// Saving every session (as a Remove does) on a full disk: a session whose file holds its bytes
// already is not written and tells nothing; one that changed tells that it was not written.
TEST_F(SessionsTest, SavingOnAFullDiskTellsOnlyTheSessionsWithSomethingNew)
{
    const QStringList ids = {QStringLiteral("L2403041000"), QStringLiteral("L2403051000"), QStringLiteral("L2403061000")};
    for (const QString &id : ids)
        addSession(id, QStringLiteral("S"), {oneQuestion({{gradebooktest::remote(5), QStringLiteral("A")}})});
    // This hook belongs to the session context, apart from the gradebook's own message hooks, and
    // the fixture leaves it unset. Messages from a save arrive here.
    sessionContext.showMessage = [this](const QString &text) { messages.append(text); };
    sessions.loadSessions();
    ASSERT_EQ(sessions.sessionCount(false), 3);
    // The files as the gradebook writes them: what it read is what it would write.
    sessions.save();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The records are read again from the files just written, so from here on memory and disk
    // agree.
    sessions.forceReload();

    // The faults are kept in a vector so that all three files refuse writing until the test ends,
    // not just during one loop pass.
    std::vector<std::unique_ptr<fw::ScopedIoFault>> full;
    for (const QString &id : ids)
        full.push_back(std::make_unique<fw::ScopedIoFault>(sessionData().child(id + QStringLiteral(".csv")),
                                                           fw::IoFault::Write, ENOSPC));
    // Any attempt to write would now fail and be told, so silence means that no file was touched.
    sessions.save();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Only the middle session now differs from its file, so the one message expected has to name
    // it and not its neighbours.
    sessions.session(1)->setLectureName(QStringLiteral("Renamed"));
    sessions.save();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("L2403051000.csv"))) << messages.at(0).toStdString();
}
