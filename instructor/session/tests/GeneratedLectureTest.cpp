// Generated instructor sessions against golden files, as the gradebook's generated sessions
// are tested: each seed makes a session through this program's own calls (every question
// type, repeated and odd answers, web IDs, loans, anonymous, deleted and self-paced
// questions, answer bins, a vote transfer), saves it and compares the file with its golden
// copy; the golden copy is read back by both programs, and the scores and the files they
// write back are compared with theirs. The gradebook's generated files are read here too.
#include "LectureTestSupport.h"

#include "common/session/Lecture.h"
#include "common/session/tests/GeneratedSessions.h"

#include "framework/testing/TempDir.h"

#include <memory>

namespace {

using generated::exact;
using generated::Random;

const QString kFolder = QStringLiteral(TEST_DATA_DIR "/generated");
const QString kGradebookFolder = QStringLiteral(TEST_DATA_DIR "/../../../../common/session/tests/data/generated");
constexpr int kSeeds = 12;
constexpr int kGradebookSeeds = 12;

// Seed 0 gives L1103151000 and seed 11 gives L1103151011; the ID is also the name of the session
// file in the course folder.
QString idOf(int seed) { return QStringLiteral("L11031%1").arg(51000 + seed); }
QString gradebookIdOf(int seed) { return QStringLiteral("L13011%1").arg(51000 + seed); }
// The seed is padded to two digits, as in "in-03" or "gb-11", and the prefix is shared by all
// golden files of that seed.
QString prefixOf(const char *program, int seed)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(program)).arg(seed, 2, 10, QLatin1Char('0'));
}

// The settings, remotes and registrations of one seed. Each value is drawn from the shared
// generator in a fixed order, so adding, removing or moving a draw changes everything drawn after
// it, the session included, and with it the golden files.
struct Course : generated::SeedCourse
{
    explicit Course(Random &random)
    {
        settings["PerformanceAnyChoice"] = random.pick({"0", "1", "0"});
        settings["PerformanceCorrectChoice"] = random.pick({"0", "1", "2"});
        settings["ParticipationRequirement"] = QString::number(random.below(6));
        settings["ParticipationPoints"] = random.pick({"0", "1", "2"});
        settings["SessionPoints"] = random.pick({"Sum", "Max", "Sum"});
        settings["PerformanceMaxPoints"] = random.pick({"0", "3"});
        // When the chance fails the setting is not written here at all, which differs from the
        // empty text that is one of the picks.
        if (random.chance(60))
            settings["AlphaSig"] = random.pick({"3", "15", ""});
        settings["NumSig"] = random.pick({"7", "2"});
        settings["ResultsNum"] = random.pick({"categorized", "exact"});
        settings["OnlyRegistered"] = random.pick({"TRUE", "FALSE", "FALSE"});
        remotes = generated::remotePool(random, 4 + random.below(20));
        for (int i = 0; i < remotes.size(); ++i) {
            if (!random.chance(55))
                continue;
            // Only twelve student IDs are possible, so several remotes can belong to one student;
            // the check below keeps each student once in the list that is scored later.
            const QString student = QStringLiteral("S%1").arg(100 + random.below(12));
            registration.add(remotes.at(i), student);
            if (!students.contains(student))
                students.append(student);
        }
    }

    // Registers every second remote of the student lines of a session file instead.
    void registerRemotesOf(const QByteArray &file)
    {
        // Both the registration and the student list drawn by the constructor are dropped, while
        // the drawn settings stay. The test calls this before it attaches the course to a context.
        registration = sessiontest::MemoryRegistration();
        students.clear();
        const QList<QByteArray> lines = file.split('\n');
        // Starts at the sixth line and takes every second one; the remote is the text before the
        // first comma. Line index 5 gives S105, 7 gives S100 and 19 gives S105 again, so students
        // with more than one remote occur here too.
        for (qsizetype i = 5; i < lines.size(); i += 2) {
            const QString remote = QString::fromUtf8(lines.at(i).split(',').first()).trimmed();
            if (remote.isEmpty() || remote.startsWith(QStringLiteral("Response")))
                continue;
            const QString student = QStringLiteral("S%1").arg(100 + i % 7);
            registration.add(remote, student);
            if (!students.contains(student))
                students.append(student);
        }
    }
};

// Builds one session in the order of a real one: settings of the lecture, then all questions, then
// votes, loans and a transfer, and last the save. It draws from the same generator as the course,
// after it, so the order of the draws matters here as well.
void generate(Random &random, Course &course, instructor::InstructorContext &context, const QString &id)
{
    instructor::Lecture lecture(context, id);
    // The callback holds a reference to the local lecture, so it must be cleared before this
    // function returns.
    context.currentSession = [&lecture](bool) { return &lecture; };
    if (random.chance(60))
        lecture.setLectureName(random.pick(generated::oddNames()));
    if (random.chance(30))
        lecture.setMaximumPerformancePoints(random.pick({-1.0, 2.0, 4.5}));
    if (random.chance(25))
        lecture.setMinimumParticipation(random.below(4));
    lecture.minimumCorrect = random.below(3);
    // Drawn here but switched on only after all questions have been made.
    const bool selfPaced = random.chance(25);

    const QStringList &answers = generated::oddAnswers();
    // Includes digits, lower case and values beyond the five choices, such as "6", "F" and "x".
    static const char *choices[] = {"A", "B", "C", "D", "E", "1", "2", "5", "6", "F", "b", "x"};
    const int questions = 2 + random.below(7);
    for (int q = 0; q < questions; ++q) {
        static const char *types[] = {"|MC", "|AN|", "|NU|", ""};
        QString name = random.pick(generated::oddNames());
        const QString type = QLatin1String(random.pick(types));
        // A type that ends in a bar gets a number, as in "|AN|8". The test is on the type and not
        // on the whole name, so an odd name that itself ends in a bar gets none.
        name += type;
        if (type.endsWith(QLatin1Char('|')))
            name += QString::number(random.pick({4, 8, 16}));
        instructor::PollData *p = lecture.newPoll(name, QString());
        // Start and stop are drawn apart and either can stay unset. Within the same minute the
        // stop can even lie before the start, as with seconds 50 and 35.
        if (random.chance(85))
            p->StartDate = fw::Date(2011, 3, 15, 10, q, random.below(60));
        if (random.chance(80))
            p->StopDate = fw::Date(2011, 3, 15, 10, q, 30 + random.below(30));
        if (random.chance(12))
            p->Deleted = true;
        if (random.chance(10))
            p->AnonymousPolling = true;
        // Independent of the flag on the poll above, so a question can carry one mark, both or
        // neither.
        if (random.chance(10))
            context.setAnonymousFlag(q);
        if (p->isMultipleChoice()) {
            p->setCorrectAnswer(random.below(7));
        } else {
            // The number of rounds is drawn once, in the loop's first part; drawn in the condition
            // it would use up a value on every round. Answers and points are parallel lists and
            // must grow together.
            for (int k = 1 + random.below(2); k > 0; --k) {
                p->CorrectAnswersV2.append(random.pick(answers));
                p->CorrectAnswersV2Points.push_back(random.pick({0.0, 1.0, 2.0}));
            }
            if (p->isNumeric() && random.chance(30))
                p->PollTypeChartType = QStringLiteral("DISTRIBUTED");
            // The bins are filled in directly, with counts unrelated to the votes recorded further
            // down.
            for (int k = random.below(4); k > 0; --k) {
                instructor::PollingAggregates bin;
                bin.VoteValue = random.pick(answers);
                bin.Count = random.below(5);
                bin.boolCorrect = random.chance(40);
                for (int e = random.below(3); e > 0; --e)
                    bin.EquivalentVotes.append(random.pick(answers));
                p->PollingAggregatesA.push_back(bin);
            }
        }
    }

    context.blnSelfPacedRunning = selfPaced;
    for (int q = 0; q < questions; ++q) {
        // The current question has to follow the loop, because the votes are recorded for question
        // q + 1, counted from one, while pollIndex counts from zero.
        lecture.pollIndex = q;
        const bool multiple = lecture.poll(q)->isMultipleChoice();
        for (const QString &remote : course.remotes) {
            if (!random.chance(70))
                continue;
            // No vote up to three votes from one remote on one question, which gives the repeated
            // answers.
            for (int t = random.below(4); t > 0; --t) {
                // The chance is drawn only for multiple choice questions, because && stops early
                // for the others. Swapping the two operands would shift all later draws.
                const QString vote = multiple && random.chance(85) ? QString::fromLatin1(random.pick(choices))
                                                                   : random.pick(answers);
                // Mixes sixtieths, such as 100 / 60 = 1.666..., which have no finite decimal form,
                // with thousandths such as 12.345.
                const double time = random.chance(70) ? random.below(7200) / 60.0 : random.below(100000) / 1000.0;
                lecture.recordVote(vote, remote, time, -1, q + 1, random.below(3));
            }
        }
    }

    for (int k = random.below(4); k > 0; --k) {
        const QString remote = random.pick(course.remotes);
        // The comma in "Lent, 1" puts the separator of the file inside a name. The plain IDs start
        // at S200, clear of the course's own students, S100 to S111.
        lecture.loanRemotes.set(remote, random.chance(20) ? QStringLiteral("Lent, %1").arg(k)
                                                          : QStringLiteral("S%1").arg(200 + random.below(5)));
    }
    if (random.chance(25)) {
        // Two named values fix the order of the draws; as arguments of one call they could be
        // evaluated in either order. Both come from the same list, so source and target can be the
        // same remote.
        const QString source = random.pick(course.remotes);
        const QString target = random.pick(course.remotes);
        lecture.transferVotes(source, target);
    }
    ASSERT_TRUE(lecture.Save());
    context.blnSelfPacedRunning = false;
    context.currentSession = nullptr;
}

// Turns everything the instructor program computes for a session into text that can be compared
// byte for byte. Remotes, students and loan holders are all scored by ID; the lists are simply
// joined, so an ID found in two of them appears twice.
QByteArray instructorScores(instructor::Lecture &lecture, const QStringList &students)
{
    QString out;
    auto line = [&](const QString &text) { out += text + QLatin1Char('\n'); };
    QStringList ids = lecture.participants.list();
    ids += students;
    for (const auto &loan : lecture.loanRemotes.entries())
        ids.append(loan.second);
    for (const QString &id : ids) {
        line(QStringLiteral("score %1 %2 attempts %3 correct %4")
                 .arg(id, exact(lecture.score(id)))
                 .arg(lecture.numAttempts(id))
                 .arg(lecture.numCorrect(id)));
    }
    line(QStringLiteral("session sum %1 average %2 max %3 available %4 total %5 min %6")
             .arg(exact(lecture.sumScore()), exact(lecture.averageScore()), exact(lecture.maxScore()),
                  exact(lecture.availablePerformancePoints()), exact(lecture.totalPoints()))
             .arg(lecture.minimumParticipation()));
    for (int i = 0; i < lecture.pollCount(); ++i) {
        const instructor::PollData &p = *lecture.poll(i);
        QString counts;
        // The counts computed now are printed beside the two stored ones, as stored/chart/computed
        // for choices 1 to 5, so a difference between them is visible in the golden file.
        const auto computed = p.voteCounts();
        for (int c = 1; c <= 5; ++c)
            counts += QStringLiteral(" %1/%2/%3").arg(p.Counts[size_t(c)]).arg(p.CountsForCharts[size_t(c)]).arg(computed[size_t(c)]);
        QString points;
        for (double v : p.CorrectAnswersV2Points)
            points += QLatin1Char(' ') + exact(v);
        // Each arg() call fills the lowest place markers still open, so the calls must keep the
        // order of the numbers. Qt reads %10 and %11 as two-digit markers, and the two last texts
        // bring their own leading spaces.
        line(QStringLiteral("poll %1 %2 total %3 average %4 max %5 raw %6 unique %7 registered %8 bins %9 counts%10 "
                            "points%11")
                 .arg(i)
                 .arg(p.PollType, exact(p.totalScore()), exact(p.averageScore()), exact(p.maximumPoints()))
                 .arg(p.rawVoteCount())
                 .arg(p.uniqueVoteCount())
                 .arg(p.uniqueVoteCountOnlyRegistered())
                 .arg(p.PollingAggregatesA.size())
                 .arg(counts, points));
    }
    return out.toUtf8();
}

// A shorter report than the instructor's: no loan holders and no lines for single polls, and
// score() takes a second argument here.
QByteArray gradebookScores(gradebook::Lecture &lecture, const QStringList &students)
{
    QString out;
    QStringList ids = lecture.participants.list();
    ids += students;
    for (const QString &id : ids)
        out += QStringLiteral("score %1 %2 attempts %3 correct %4\n")
                   .arg(id, exact(lecture.score(id, -1)))
                   .arg(lecture.numAttempts(id))
                   .arg(lecture.numCorrect(id));
    out += QStringLiteral("session sum %1 available %2\n")
               .arg(exact(lecture.sumScore()), exact(lecture.availablePerformancePoints()));
    return out.toUtf8();
}

// A course folder holding the golden file under the session's ID.
struct CopiedCourse
{
    // Kept as a member so that the folder stays with the copy while a lecture reads from it and
    // saves into it.
    fw::testing::TempDir dir;
    fw::FolderItem file;

    CopiedCourse(const QString &folder, const QString &golden, const QString &id)
    {
        const fw::FolderItem data = fw::FolderItem(dir.path()).child(QStringLiteral("SessionData"));
        (void)data.createFolder();
        // The golden file has a name like "in-03.csv", but a lecture is opened by its ID, so the
        // copy is renamed to match.
        file = data.child(id + QStringLiteral(".csv"));
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(fw::writeBytes(file, generated::readGolden(folder, golden)).ok());
    }
    // Reads the disk on each call, so after a save it gives what the program wrote back. A failed
    // read gives empty bytes, which then go into the comparison.
    QByteArray bytes() const { return fw::readBytes(file).valueOr(QByteArray()); }
};

class GeneratedLecture : public lecturetest::LectureFixture, public ::testing::WithParamInterface<int>
{
};

// Three stages: generate and save, read and save with the instructor program, read and save with
// the gradebook. The last two each start from a new copy of the golden file, so what one writes
// back cannot reach the other.
TEST_P(GeneratedLecture, WritesReadsAndScoresAsItsGoldenFiles)
{
    const int seed = GetParam();
    const QString id = idOf(seed);
    const QString prefix = prefixOf("in", seed);
    // The offset keeps these seeds, 1000 to 1011, apart from those of the gradebook test, 2000 to
    // 2011.
    Random random{std::uint64_t(seed) + 1000};
    Course course(random);
    {
        fw::testing::TempDir dir;
        instructor::InstructorContext made;
        course.attach(made, dir.path());
        made.keepsBackupCopy = true;
        generate(random, course, made, id);
        const fw::FolderItem file =
            session::LectureCore::lectureLogsFolder(made).child(id + QStringLiteral(".csv"));
        generated::expectGolden(kFolder, prefix + QStringLiteral(".csv"), fw::readBytes(file).valueOr(QByteArray()));
    }

    {
        CopiedCourse copy(kFolder, prefix + QStringLiteral(".csv"), id);
        instructor::InstructorContext read;
        course.attach(read, copy.dir.path());
        instructor::Lecture lecture(read, id);
        // Scored before the save, so the text depends on the file as it was read.
        generated::expectGolden(kFolder, prefix + QStringLiteral(".scores"), instructorScores(lecture, course.students));
        ASSERT_TRUE(lecture.Save());
        generated::expectRewritten(kFolder, prefix + QStringLiteral(".csv"), prefix + QStringLiteral(".in.csv"),
                                   copy.bytes());
    }

    CopiedCourse copy(kFolder, prefix + QStringLiteral(".csv"), id);
    session::SessionContext read;
    course.attach(read, copy.dir.path());
    gradebook::Lecture lecture(read, id);
    generated::expectGolden(kFolder, prefix + QStringLiteral(".gb.scores"), gradebookScores(lecture, course.students));
    ASSERT_TRUE(lecture.Save());
    generated::expectGolden(kFolder, prefix + QStringLiteral(".gb.csv"), copy.bytes());
}

// The end of the range is excluded: seeds 0 to 11.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedLecture, ::testing::Range(0, kSeeds));

// The gradebook's generated sessions read here.
class GeneratedGradebookFile : public lecturetest::LectureFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(GeneratedGradebookFile, ReadsAndScoresAsItsGoldenFiles)
{
    const int seed = GetParam();
    const QString id = gradebookIdOf(seed);
    const QString source = prefixOf("gb", seed) + QStringLiteral(".csv");
    // Stops the test at once if the source is missing, before its content is used for the
    // registration and the copy.
    ASSERT_TRUE(generated::goldenExists(kGradebookFolder, source));
    // A course of its own for the seed, with every second remote of the file registered.
    Random random{std::uint64_t(seed) + 2000};
    Course course(random);
    course.registerRemotesOf(generated::readGolden(kGradebookFolder, source));
    CopiedCourse copy(kGradebookFolder, source, id);
    instructor::InstructorContext read;
    course.attach(read, copy.dir.path());
    instructor::Lecture lecture(read, id);
    const QString prefix = prefixOf("gb", seed);
    // Only the source comes from the gradebook's folder; the expected results belong to this
    // program and lie in its own, marked ".in".
    generated::expectGolden(kFolder, prefix + QStringLiteral(".in.scores"), instructorScores(lecture, course.students));
    ASSERT_TRUE(lecture.Save());
    generated::expectGolden(kFolder, prefix + QStringLiteral(".in.csv"), copy.bytes());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedGradebookFile, ::testing::Range(0, kGradebookSeeds));

} // namespace
