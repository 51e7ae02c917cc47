// Generated gradebook sessions against golden files: each seed makes a session through the
// gradebook's own calls (odd answers, web IDs, loans, self-paced keys, anonymous and deleted
// questions, removed remotes), saves it, and compares the file with its golden copy; the
// golden copy is then read back, and the scores and the file written back are compared with
// theirs. The instructor program's side reads these files in its own tests.
#include "GeneratedSessions.h"
#include "SessionTestSupport.h"

#include "common/session/Lecture.h"

#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"

#include <QHash>

#include <memory>

namespace {

using generated::exact;
using generated::Random;

// Builds a course and a session from each seed, saves the session and compares the bytes with
// stored golden files, then reads the golden copy back, scores it and saves it again. Course and
// generate() draw from one Random in turn, so the order and number of draws decide the content of
// every golden file. placeGolden() puts the stored files under the course's own IDs for the
// reading half. Further tests let a session's votes go and check that scoring, saving and
// reloading still give the same data. The text that scoresOf() and votesOf() produce is what gets
// compared.
const QString kFolder = QStringLiteral(TEST_DATA_DIR "/generated");
// Seeds 0 to 11, so gb-00 to gb-11. A further seed needs its golden files written first, and
// CourseReadingTest expects at least ten of the .csv files.
constexpr int kSeeds = 12;

// Seed 7 gives L1301151007, the ID for 10:07 on 15 January 2013.
QString idOf(int seed) { return QStringLiteral("L13011%1").arg(51000 + seed); }
// Two digits padded with a zero: seed 7 gives gb-07. CourseReadingTest looks for the same names.
QString prefixOf(int seed) { return QStringLiteral("gb-%1").arg(seed, 2, 10, QLatin1Char('0')); }

// The course of one seed: its settings and registrations.
struct Course : generated::SeedCourse
{
    // Each draw moves the sequence that generate() carries on with, so adding, dropping or
    // reordering one here changes the whole session and calls for new golden files.
    explicit Course(Random &random)
    {
        settings["PerformanceAnyChoice"] = random.pick({"0", "1", "0.5"});
        settings["PerformanceCorrectChoice"] = random.pick({"0", "1", "2"});
        settings["ParticipationRequirement"] = QString::number(random.below(6));
        settings["ParticipationPoints"] = random.pick({"0", "1", "2.5"});
        // "Sum" is listed twice so that it comes up about two times in three.
        settings["SessionPoints"] = random.pick({"Sum", "Max", "Sum"});
        settings["PerformanceMaxPoints"] = random.pick({"0", "3"});
        // Between 4 and 23 remotes. The pool can hold one remote twice, in different letter case.
        remotes = generated::remotePool(random, 4 + random.below(20));
        for (int i = 0; i < remotes.size(); ++i) {
            if (!random.chance(55))
                continue;
            // The comma in "Doe, J3" tests quoting in the file. The other IDs run only from S100
            // to S111, so several remotes can share a student.
            const QString student = random.chance(10) ? QStringLiteral("Doe, J%1").arg(i)
                                                      : QStringLiteral("S%1").arg(100 + random.below(12));
            registration.add(remotes.at(i), student);
            if (!students.contains(student))
                students.append(student);
        }
    }
};

// Makes the session of the seed in the context's course and saves it.
void generate(Random &random, Course &course, session::SessionContext &context, const QString &id)
{
    gradebook::Lecture lecture(context, id);
    if (random.chance(60))
        lecture.setLectureName(random.pick(generated::oddNames()));
    // Setting -1 means no cap of its own, which gives the "Sum" limit.
    if (random.chance(30))
        lecture.setMaximumPerformancePoints(random.pick({-1.0, 2.0, 4.5}));
    if (random.chance(25))
        lecture.setMinimumParticipation(random.below(4));
    lecture.minimumCorrect = random.below(3);
    const bool selfPaced = random.chance(35);
    // Has to be in place before the questions, whose headers say "key*0"; the one entry made here
    // is the AnswerKeyFiles[0] filled in after them.
    if (selfPaced) {
        lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
        lecture.SelfPacedObject->AnswerKeyFiles.resize(1);
    }

    const QStringList &answers = generated::oddAnswers();
    const int questions = 2 + random.below(7);
    for (int q = 0; q < questions; ++q) {
        static const char *types[] = {"MC", "NU", "AN"};
        // One draw per statement: the order of the draws must not depend on the compiler.
        QString header = random.pick(generated::oddNames()) + QLatin1Char('|');
        header += QLatin1String(random.pick(types)) + QLatin1Char('|');
        header += QString::number(random.pick({4, 8, 16}));
        if (random.chance(12))
            header += QStringLiteral("|YY");
        if (random.chance(15))
            header += QStringLiteral("|AP");
        // When the session isn't self-paced, the && skips the draw. How many numbers a seed uses
        // depends on its path, but the path is the same on every run.
        const bool keyed = selfPaced && random.chance(60);
        if (keyed)
            header += random.chance(50) ? QStringLiteral("|SPP|key*0") : QStringLiteral("|key*0");
        // Stays empty for about three questions in ten. Otherwise it is one answer, or two joined
        // by a bar as in "Paris|42"; a single pick can hold a bar too, since "a|b" is among the
        // answers.
        QString correct;
        if (!random.chance(30)) {
            correct = random.pick(answers);
            if (random.chance(20))
                correct += QLatin1Char('|') + random.pick(answers);
        }
        gradebook::PollData *p = lecture.newPoll(header, correct);
        // Start seconds run from 0 to 59 and stop seconds from 30 to 59 in the same minute, so a
        // question can stop before it starts: draws of 50 and 5 give 10:01:50 and 10:01:35.
        if (random.chance(85))
            p->StartDate = fw::Date(2013, 1, 15, 10, q, random.below(60));
        if (random.chance(80))
            p->StopDate = fw::Date(2013, 1, 15, 10, q, 30 + random.below(30));
        // The starting value is drawn once, giving 0 to 3 rounds.
        for (int k = random.below(4); k > 0; --k) {
            const QString label = random.pick(answers);
            // One third has no finite decimal form, so it shows whether points keep their digits
            // through the file.
            p->responsePoints.set(label, random.pick({1.0, 2.5, 1.0 / 3, 0.0}));
        }

        for (const QString &remote : course.remotes) {
            if (!random.chance(70))
                continue;
            // Zero tries leave the remote without a vote, and more than one makes it answer again.
            const int tries = random.below(4);
            QString last;
            for (int t = 0; t < tries; ++t) {
                last = random.pick(answers);
                // A keyed answer carries a version after the bar, so " Rome " becomes "Rome|2".
                // The "x" covers a version that isn't a number.
                if (keyed)
                    last = fw::trim(last) + QLatin1Char('|')
                           + random.pick({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("x")});
                // Either sixtieths below 120, where 100 / 60.0 gives 1.6666666666666667, or
                // thousandths below 100. The sixtieths mostly need every digit of a double.
                const double time = random.chance(70) ? random.below(7200) / 60.0 : random.below(100000) / 1000.0;
                // The call names no question, so a question's votes have to be recorded before the
                // next newPoll().
                lecture.recordVote(last, remote, time);
            }
            // Counted in about four cases out of five, so the tallies and the recorded votes can
            // disagree. None of the answers is empty, so an empty text means there were no tries.
            if (!last.isEmpty() && random.chance(80))
                p->recordCount(last);
        }
    }
    if (selfPaced) {
        // Fills only the versions and rows that exist by now, which is why it follows the last
        // question.
        for (session::AnswerKey &version : lecture.SelfPacedObject->AnswerKeyFiles[0].Versions) {
            for (session::AnswerRow &row : version.Answers) {
                // The rest keep a null text, a row without an answer.
                row.AnswerText = random.chance(85) ? fw::trim(random.pick(answers)) : QString();
                row.AnswerPoints = random.below(4);
                row.blnRemoveThis = random.chance(10);
            }
        }
    }

    // The lender is any remote of the pool, whether it voted or not.
    for (int k = random.below(4); k > 0; --k) {
        const QString remote = random.pick(course.remotes);
        lecture.loanRemotes.set(remote, random.chance(20) ? QStringLiteral("Lent, %1").arg(k)
                                                          : QStringLiteral("S%1").arg(200 + random.below(5)));
    }
    // The draw is made only if something was lent, and front() needs a non-empty list.
    if (!lecture.loanRemotes.isEmpty() && random.chance(40))
        lecture.loanRemotes.remove(lecture.loanRemotes.entries().front().first);
    // S201 is among the IDs lent above (S200 to S204) and never among the registered ones (S100 to
    // S111), so this can only touch a loan.
    if (random.chance(30))
        lecture.changeStudentID(QStringLiteral("S201"), QStringLiteral("S299"));
    if (random.chance(35)) {
        const QString remote = random.pick(course.remotes);
        // An empty student is passed in about half the cases, and whenever the course has no
        // registered student.
        const QString student = random.chance(50) && !course.students.isEmpty() ? random.pick(course.students) : QString();
        lecture.remove(remote, student);
    }
    ASSERT_TRUE(lecture.Save());
}

// Everything the gradebook reads out of a session: scores of every remote and student,
// session and question totals.
QByteArray scoresOf(gradebook::Lecture &lecture, const QStringList &students)
{
    QString out;
    auto line = [&](const QString &text) { out += text + QLatin1Char('\n'); };
    // Remotes come first, then registered students, then borrowers. Repeats are kept and scored
    // again, so the order of these three steps is part of the golden text.
    QStringList ids = lecture.participants.list();
    ids += students;
    for (const auto &loan : lecture.loanRemotes.entries())
        ids.append(loan.second);
    for (const QString &id : ids) {
        // The score has a statement of its own because the participation figure is read afterwards
        // from currentPartPoints, a value shared through the context. Asking for another ID in
        // between could change what the line shows.
        const double s = lecture.score(id, -1);
        line(QStringLiteral("score %1 %2 attempts %3 correct %4 participation %5")
                 .arg(id, exact(s))
                 .arg(lecture.numAttempts(id))
                 .arg(lecture.numCorrect(id))
                 .arg(exact(lecture.context().currentPartPoints)));
    }
    line(QStringLiteral("session sum %1 average %2 max %3 available %4 total %5 min %6")
             .arg(exact(lecture.sumScore()), exact(lecture.averageScore()), exact(lecture.maxScore()),
                  exact(lecture.availablePerformancePoints()), exact(lecture.totalPoints()))
             .arg(lecture.minimumParticipation(false)));
    for (int i = 0; i < lecture.pollCount(); ++i) {
        const gradebook::PollData &p = *lecture.poll(i);
        line(QStringLiteral("poll %1 total %2 average %3 max %4 min %5 votes %6 raw %7 unique %8")
                 .arg(i)
                 .arg(exact(p.totalScore()), exact(p.averageScore()), exact(p.maximumPoints()),
                      exact(p.getMinimumStudentScore()))
                 .arg(p.iTotalVotes)
                 .arg(p.rawVoteCount())
                 .arg(p.uniqueVoteCount()));
    }
    if (lecture.SelfPacedObject)
        line(QStringLiteral("answer keys %1").arg(lecture.SelfPacedObject->AnswerKeyFiles.size()));
    return out.toUtf8();
}

// Puts the seed's golden session file and answer keys into the course's "SessionData".
void placeGolden(session::SessionContext &context, int seed)
{
    // For seed 7, gb-07.csv becomes L1301151007.csv and gb-07-0.key becomes L1301151007-0.key. An
    // ASSERT here leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    const QString id = idOf(seed);
    const QString prefix = prefixOf(seed);
    const fw::FolderItem data = session::LectureCore::lectureLogsFolder(context);
    ASSERT_TRUE(fw::writeBytes(data.child(id + QStringLiteral(".csv")),
                               generated::readGolden(kFolder, prefix + QStringLiteral(".csv")))
                    .ok());
    // Key files count up from 0, and the first missing number ends the loop. A seed without key
    // files copies none.
    for (int k = 0; generated::goldenExists(kFolder, QStringLiteral("%1-%2.key").arg(prefix).arg(k)); ++k)
        ASSERT_TRUE(fw::writeBytes(data.child(QStringLiteral("%1-%2.key").arg(id).arg(k)),
                                   generated::readGolden(kFolder, QStringLiteral("%1-%2.key").arg(prefix).arg(k)))
                        .ok());
}

class GeneratedGradebookSession : public ::testing::TestWithParam<int>
{
protected:
    // Fixed so that anything a session takes from the clock matches the golden files on any day.
    fw::ScopedVirtualClock clock{fw::VirtualClock::defaultStartMicroseconds,
                                 fw::Date(2013, 1, 15, 10, 30, 0).totalSeconds()};
};

// The writing half has to run first: when the golden files are being regenerated, it writes the
// .csv that the reading half then loads.
TEST_P(GeneratedGradebookSession, WritesReadsAndScoresAsItsGoldenFiles)
{
    const int seed = GetParam();
    const QString id = idOf(seed);
    const QString prefix = prefixOf(seed);

    // The writer: the session made from the seed is written as its golden file.
    Random random{std::uint64_t(seed)};
    // Must come before generate(), which goes on with the same Random where this left off.
    Course course(random);
    {
        // The block gives the writing half its own folder, so the reading half starts from an
        // empty one and can only load the golden copy.
        fw::testing::TempDir dir;
        session::SessionContext context;
        course.attach(context, dir.path());
        generate(random, course, context, id);
        const fw::FolderItem data = session::LectureCore::lectureLogsFolder(context);
        generated::expectGolden(kFolder, prefix + QStringLiteral(".csv"),
                                fw::readBytes(data.child(id + QStringLiteral(".csv"))).valueOr(QByteArray()));
        for (int k = 0; data.child(QStringLiteral("%1-%2.key").arg(id).arg(k)).exists(); ++k)
            generated::expectGolden(kFolder, QStringLiteral("%1-%2.key").arg(prefix).arg(k),
                                    fw::readBytes(data.child(QStringLiteral("%1-%2.key").arg(id).arg(k)))
                                        .valueOr(QByteArray()));
    }

    // The reader: the golden file read back scores as it did and is written back as it was.
    fw::testing::TempDir dir;
    session::SessionContext context;
    course.attach(context, dir.path());
    ASSERT_NO_FATAL_FAILURE(placeGolden(context, seed));
    const fw::FolderItem data = session::LectureCore::lectureLogsFolder(context);
    gradebook::Lecture lecture(context, id);
    // The scores are taken before the save, so the save also shows that scoring leaves the stored
    // session as it was.
    generated::expectGolden(kFolder, prefix + QStringLiteral(".scores"), scoresOf(lecture, course.students));
    ASSERT_TRUE(lecture.Save());
    // The gb-07.gb.csv file exists only where the rewritten file differs from gb-07.csv; without
    // it, gb-07.csv itself is expected.
    generated::expectRewritten(kFolder, prefix + QStringLiteral(".csv"), prefix + QStringLiteral(".gb.csv"),
                               fw::readBytes(data.child(id + QStringLiteral(".csv"))).valueOr(QByteArray()));
}

// Every vote a session holds, field by field: each question's records in their order and its
// raw log.
QByteArray votesOf(const gradebook::Lecture &lecture)
{
    // Answers such as "%AP%" pass through the chained arg() calls unharmed, because no digit
    // follows the percent sign.
    QString out;
    for (int i = 0; i < lecture.pollCount(); ++i) {
        const gradebook::PollData &p = *lecture.poll(i);
        out += QStringLiteral("poll %1\n").arg(i);
        for (const session::VoteRecord &r : p.Participants)
            out += QStringLiteral("record [%1] [%2] %3 %4 %5 [%6] %7 %8\n")
                       .arg(r.remoteID, r.firstVote, exact(r.firstTime))
                       .arg(r.nTries)
                       .arg(r.version ? QString::number(*r.version) : QStringLiteral("none"), r.vote,
                            r.score ? exact(*r.score) : QStringLiteral("none"), exact(r.time));
        // Remote, Vote and Time run in step: entry k of each describes the same vote.
        for (qsizetype k = 0; k < p.Remote.size(); ++k)
            out += QStringLiteral("log [%1] [%2] %3\n").arg(p.Remote.at(k), p.Vote.at(k), exact(p.Time[size_t(k)]));
    }
    return out.toUtf8();
}

// One session keeps its votes as the reference while the other lets them go, so each later step
// can be compared with the untouched one.
TEST_P(GeneratedGradebookSession, VotesLetGoReadBackAsTheyWere)
{
    const int seed = GetParam();
    const QString id = idOf(seed);
    Random random{std::uint64_t(seed)};
    Course course(random);
    fw::testing::TempDir dir;
    session::SessionContext context;
    course.attach(context, dir.path());
    ASSERT_NO_FATAL_FAILURE(placeGolden(context, seed));
    const fw::FolderItem file = session::LectureCore::lectureLogsFolder(context).child(id + QStringLiteral(".csv"));
    // Both are read before the file is removed and overwritten below, so they start from the same
    // bytes.
    gradebook::Lecture held(context, id);
    gradebook::Lecture lazy(context, id);
    const QByteArray votes = votesOf(held);
    const QByteArray bytes = held.sessionBytes();

    ASSERT_TRUE(lazy.releaseVotes());
    EXPECT_EQ(lazy.participantCount(), held.participantCount());
    // An ID that answered nothing is scored without the votes.
    EXPECT_EQ(lazy.score(QStringLiteral("S999"), -7), -7);
    // Shows that the score above came back without loading the votes.
    EXPECT_TRUE(lazy.votesReleased());
    // Written while let go: the same file, and the votes let go again.
    ASSERT_TRUE(file.remove());
    // With the old file gone, the bytes compared next can only come from this save.
    ASSERT_TRUE(lazy.Save());
    EXPECT_EQ(fw::readBytes(file).valueOr(QByteArray()), bytes);
    EXPECT_TRUE(lazy.votesReleased());
    // Read back from the bytes first read (the file has changed since).
    ASSERT_TRUE(fw::writeBytes(file, QByteArray("changed on disk")).ok());
    lazy.ensureVotes();
    EXPECT_FALSE(lazy.votesReleased());
    EXPECT_EQ(votesOf(lazy), votes);
    EXPECT_EQ(lazy.sessionBytes(), bytes);
    // Votes handed out for changes are never let go again.
    lazy.holdVotes();
    EXPECT_FALSE(lazy.releaseVotes());
}

TEST(GradebookSessionVotes, OnlyVotesReadFromAFileAreLetGo)
{
    fw::testing::TempDir dir;
    session::SessionContext context;
    context.rootFolder = fw::FolderItem(dir.path());
    // Made in memory, not read from a file, so there is nothing to fetch its votes from again and
    // letting go is refused.
    gradebook::Lecture made(context, QStringLiteral("L1301151030"));
    made.newPoll(QStringLiteral("Q1|MC|8"), QStringLiteral("A"));
    made.recordVote(QStringLiteral("A"), QStringLiteral("#00000101"), 1);
    EXPECT_FALSE(made.releaseVotes());
    ASSERT_TRUE(made.Save());

    gradebook::Lecture read(context, QStringLiteral("L1301151030"));
    ASSERT_TRUE(read.releaseVotes());
    // A vote recorded while let go joins the votes read back.
    read.recordVote(QStringLiteral("B"), QStringLiteral("#00000202"), 2);
    // The vote from the file plus the new one make 2; a count of 1 would mean that one had
    // replaced the other.
    EXPECT_EQ(read.poll(0)->uniqueVoteCount(), 2);
    // The session now holds a vote that the file it was read from doesn't have, so letting go
    // would lose it.
    EXPECT_FALSE(read.releaseVotes());
}

// The end of Range is left out, so seeds 0 to 11 each run both parameterised tests.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedGradebookSession, ::testing::Range(0, kSeeds));

} // namespace
