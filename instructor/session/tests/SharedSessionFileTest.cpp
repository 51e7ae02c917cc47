// A session file written by both programs: the instructor program saving a class in progress
// and the gradebook editing the same session meanwhile (each with its own context, as two
// processes would be). Each save keeps what the other program wrote since it last read the
// file, a change that cannot be applied writes nothing and says so, and two saves at once are
// kept apart by the course's save lock.
#include "LectureTestSupport.h"

#include "instructor/device/InstructorRemoteID.h"

#include "common/base/CourseFileLock.h"
#include "common/session/Lecture.h"
#include "common/session/SessionFileFormat.h"

#include "framework/io/IoFault.h"
#include "framework/io/SharedFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {

using instructor::Lecture;

const QString kId = QStringLiteral("L1103151030");

// A remote's ID as the base link hands it on.
QString remote(std::int32_t number)
{
    return DaviderChecksum::instructor::normalisedRemoteID(number);
}

class SharedSessionFileTest : public lecturetest::LectureFixture
{
protected:
    SharedSessionFileTest()
    {
        settings["PerformanceCorrectChoice"] = "1";
        gradebook.rootFolder = fw::FolderItem(dir.path());
        gradebook.settings = context.settings;
        gradebook.registration = &registration;
        gradebook.showMessage = [this](const QString &text) { gradebookMessages.append(text); };
    }

    // The instructor's class: one poll of three votes, saved.
    Lecture &classWithOnePoll()
    {
        Lecture &lecture = newSession(kId);
        askedPoll(lecture, "Q1|MC", fw::Date(2011, 3, 15, 10, 31, 0), fw::Date(2011, 3, 15, 10, 32, 0));
        lecture.recordVote("A", remote(0x65), 1, -1, 0, 0);
        lecture.recordVote("B", remote(0x66), 2, -1, 0, 0);
        lecture.recordVote("C", remote(0x67), 3, -1, 0, 0);
        EXPECT_TRUE(lecture.Save());
        return lecture;
    }
    // The next poll of the class, saved.
    static void secondPoll(Lecture &lecture)
    {
        askedPoll(lecture, "Q2|MC", fw::Date(2011, 3, 15, 10, 35, 0), fw::Date(2011, 3, 15, 10, 36, 0));
        lecture.recordVote("D", remote(0x65), 1, -1, 0, 0);
        lecture.recordVote("D", remote(0x66), 2, -1, 0, 0);
        lecture.recordVote("E", remote(0x68), 3, -1, 0, 0);
        ASSERT_TRUE(lecture.Save());
    }
    // The gradebook's edits of the session window and the session settings.
    static void editInGradebook(gradebook::Lecture &session)
    {
        gradebook::PollData *q1 = session.poll(0);
        ASSERT_NE(q1, nullptr);
        q1->setQCorrectAnswer("A");
        q1->responsePoints.set("A", 1.0);
        q1->Name = "First question";
        session.setLectureName("Lecture X");
        session.participationPoints = 4;
    }
    // The file as the gradebook reads it now.
    std::unique_ptr<gradebook::Lecture> fileNow()
    {
        readers.push_back(std::make_unique<session::SessionContext>());
        session::SessionContext &reader = *readers.back();
        reader.rootFolder = fw::FolderItem(dir.path());
        reader.settings = context.settings;
        reader.registration = &registration;
        return std::make_unique<gradebook::Lecture>(reader, kId);
    }
    static QString voteOf(gradebook::Lecture &session, int poll, const QString &remote)
    {
        const gradebook::PollData *p = session.poll(poll);
        return p ? p->voteForRemote(remote) : QString();
    }
    fw::FolderItem sessionFile() { return sessionData().child(kId + QStringLiteral(".csv")); }

    session::SessionContext gradebook;
    QStringList gradebookMessages;
    std::vector<std::unique_ptr<session::SessionContext>> readers;
};

TEST_F(SharedSessionFileTest, EachProgramKeepsWhatTheOtherWroteSinceItRead)
{
    // The instructor program goes on with its class after the gradebook saved its edits.
    {
        Lecture &lecture = classWithOnePoll();
        gradebook::Lecture session(gradebook, kId);
        editInGradebook(session);
        ASSERT_TRUE(session.Save());
        secondPoll(lecture);
    }
    // The backup copy is the file as written, both programs' changes in it.
    EXPECT_EQ(readSessionFile(kId + ".raw"), readSessionFile(kId + ".csv"));
    std::unique_ptr<gradebook::Lecture> read = fileNow();
    ASSERT_EQ(read->pollCount(), 2);
    EXPECT_EQ(read->poll(0)->qCorrectAnswer(), "A");
    EXPECT_EQ(read->poll(0)->Name, "First question");
    EXPECT_EQ(read->storedName(), "Lecture X");
    EXPECT_EQ(read->participationPoints, 4);
    EXPECT_EQ(voteOf(*read, 1, remote(0x68)), "E");
    EXPECT_EQ(voteOf(*read, 0, remote(0x67)), "C");

    // The gradebook saves over a file the class wrote a poll to since it read it.
    ASSERT_TRUE(sessionFile().remove());
    {
        Lecture &lecture = classWithOnePoll();
        gradebook::Lecture session(gradebook, kId);
        secondPoll(lecture);
        editInGradebook(session);
        ASSERT_TRUE(session.Save());
        // The record holds what it wrote: the other program's poll too.
        EXPECT_EQ(session.pollCount(), 2);
    }
    read = fileNow();
    ASSERT_EQ(read->pollCount(), 2);
    EXPECT_EQ(read->poll(0)->qCorrectAnswer(), "A");
    EXPECT_EQ(read->storedName(), "Lecture X");
    EXPECT_EQ(voteOf(*read, 1, remote(0x68)), "E");
    EXPECT_TRUE(gradebookMessages.isEmpty()) << gradebookMessages.join('\n').toStdString();
}

TEST_F(SharedSessionFileTest, VotesRemovedFromASessionWhoseClassIsInProgressAreLeftAndSaid)
{
    Lecture &lecture = classWithOnePoll();
    gradebook::Lecture session(gradebook, kId);
    secondPoll(lecture);
    session.remove(remote(0x66), QString());
    const QByteArray before = readSessionFile(kId + ".csv");
    EXPECT_FALSE(session.Save());
    EXPECT_EQ(readSessionFile(kId + ".csv"), before);
    ASSERT_EQ(gradebookMessages.size(), 1);
    EXPECT_TRUE(gradebookMessages.at(0).contains("in use by a class in progress")) << gradebookMessages.at(0).toStdString();

    // Once the class has ended, the removal goes into the file as it now stands.
    owned.reset();
    current = nullptr;
    ASSERT_TRUE(session.Save());
    std::unique_ptr<gradebook::Lecture> read = fileNow();
    ASSERT_EQ(read->pollCount(), 2);
    EXPECT_EQ(voteOf(*read, 0, remote(0x66)), "");
    EXPECT_EQ(voteOf(*read, 1, remote(0x66)), "");
    EXPECT_EQ(voteOf(*read, 1, remote(0x68)), "E");
}

TEST_F(SharedSessionFileTest, ASessionIsMarkedDeletedOnlyOnceItsClassHasEnded)
{
    Lecture &lecture = classWithOnePoll();
    gradebook::Lecture session(gradebook, kId);
    secondPoll(lecture);
    EXPECT_FALSE(session.setDeleted(true));
    EXPECT_FALSE(session.Deleted());
    EXPECT_TRUE(sessionFile().exists());
    EXPECT_FALSE(sessionData().child("x" + kId + ".csv").exists());
    ASSERT_EQ(gradebookMessages.size(), 1);
    EXPECT_TRUE(gradebookMessages.at(0).contains("in use by a class in progress")) << gradebookMessages.at(0).toStdString();

    // Once the class has ended: the file as the class left it, under the deleted ID.
    owned.reset();
    current = nullptr;
    ASSERT_TRUE(session.setDeleted(true));
    EXPECT_FALSE(sessionFile().exists());
    const QByteArray deleted = readSessionFile("x" + kId + ".csv");
    EXPECT_TRUE(deleted.contains("\"Q2|MC") && deleted.contains(remote(0x68).toUtf8())) << deleted.toStdString();
}

TEST_F(SharedSessionFileTest, AChangeToAQuestionNoLongerInTheFileWritesNothing)
{
    Lecture &lecture = classWithOnePoll();
    const QByteArray onePoll = readSessionFile(kId + ".csv");
    secondPoll(lecture);
    owned.reset();
    gradebook::Lecture session(gradebook, kId);
    ASSERT_EQ(session.pollCount(), 2);
    session.poll(1)->setQCorrectAnswer("D");
    session.poll(1)->responsePoints.set("D", 1.0);
    // Another program puts back a file without the second question.
    writeSessionFile(kId + ".csv", onePoll);
    EXPECT_FALSE(session.Save());
    EXPECT_EQ(readSessionFile(kId + ".csv"), onePoll);
    ASSERT_EQ(gradebookMessages.size(), 1);
    const QString &said = gradebookMessages.at(0);
    EXPECT_TRUE(said.contains(sessionFile().absolutePath())) << said.toStdString();
    EXPECT_TRUE(said.contains("make the change again")) << said.toStdString();
}

// Every heading field that the gradebook's session window edits, both ways. Changed by the
// gradebook between two saves of the class, the field is taken into the instructor's record
// (and so kept in the file at its next saves). Written back unchanged by the gradebook (which
// writes some cells its own way: blank points for 0, the points a typed answer scores) while
// the instructor program changed it, the instructor's value stands, as it does where both
// programs changed it.
TEST_F(SharedSessionFileTest, EachHeadingFieldTheGradebookEditsIsKeptAndOneWrittenBackUnchangedIsNoEdit)
{
    using Edit = std::function<void(gradebook::Lecture &)>;
    using Own = std::function<void(Lecture &)>;
    using Value = std::function<QString(Lecture &)>;
    const auto choices = [](int poll) {
        return Value([poll](Lecture &l) {
            const instructor::PollData &p = *l.poll(poll);
            QString text = QStringLiteral("correct=") + QString::number(p.correctAnswer());
            for (int c = 1; c <= 5; ++c)
                text += QLatin1Char(' ') + QString::number(p.scoreForVote(c));
            return text;
        });
    };
    const Value typed = [](Lecture &l) {
        const instructor::PollData &p = *l.poll(2);
        return p.CorrectAnswersV2.join('|') + QStringLiteral(" PARIS=") + QString::number(p.scoreForVoteV2("PARIS"))
               + QStringLiteral(" LUTETIA=") + QString::number(p.scoreForVoteV2("LUTETIA"));
    };
    struct Field
    {
        const char *name;
        Edit inGradebook;
        QString gradebookValue;
        Own inInstructor;
        QString instructorValue;
        Value value;
        // The gradebook's second edit of the field, to another value.
        Edit againInGradebook;
        QString againValue;
    };
    const std::vector<Field> fields = {
        {"question title", [](gradebook::Lecture &s) { s.poll(0)->Name = "Renamed"; }, "Renamed",
         [](Lecture &l) { l.poll(0)->Name = "Retitled"; }, "Retitled", [](Lecture &l) { return l.poll(0)->Name; },
         [](gradebook::Lecture &s) { s.poll(0)->Name = "Renamed again"; }, "Renamed again"},
        {"deleted mark", [](gradebook::Lecture &s) { s.poll(1)->Deleted = true; }, "1",
         [](Lecture &l) { l.poll(1)->Deleted = true; }, "1",
         [](Lecture &l) { return QString::number(l.poll(1)->Deleted); },
         [](gradebook::Lecture &s) { s.poll(1)->Deleted = false; }, "0"},
        {"correct choice",
         [](gradebook::Lecture &s) {
             s.poll(0)->setQCorrectAnswer("C");
             s.poll(0)->responsePoints.set("C", 1.0);
         },
         "correct=3 0 0 1 0 0", [](Lecture &l) { l.poll(0)->setCorrectAnswer(1); }, "correct=1 1 0 0 0 0", choices(0),
         [](gradebook::Lecture &s) {
             s.poll(0)->setQCorrectAnswer("D");
             s.poll(0)->responsePoints.set("C", 0.0);
             s.poll(0)->responsePoints.set("D", 1.0);
         },
         "correct=4 0 0 0 1 0"},
        {"choice points",
         [](gradebook::Lecture &s) {
             s.poll(1)->setQCorrectAnswer("B");
             s.poll(1)->responsePoints.set("A", 2.0);
             s.poll(1)->responsePoints.set("B", 3.0);
         },
         "correct=2 2 3 0 0 0", [](Lecture &l) { l.poll(1)->setCorrectAnswer(2); }, "correct=2 0 1 0 0 0", choices(1),
         [](gradebook::Lecture &s) {
             s.poll(1)->responsePoints.set("A", 1.0);
             s.poll(1)->responsePoints.set("B", 4.0);
         },
         "correct=2 1 4 0 0 0"},
        {"accepted answers and their points",
         [](gradebook::Lecture &s) {
             s.poll(2)->setQCorrectAnswer("PARIS|LUTETIA");
             s.poll(2)->responsePoints.set("LUTETIA", 2.0);
         },
         "PARIS|LUTETIA PARIS=1 LUTETIA=2",
         [](Lecture &l) {
             l.poll(2)->CorrectAnswersV2 = {"PARIS", "LUTETIA"};
             l.poll(2)->CorrectAnswersV2Points = {0, 0};
         },
         "PARIS|LUTETIA PARIS=1 LUTETIA=1", typed,
         [](gradebook::Lecture &s) { s.poll(2)->responsePoints.set("LUTETIA", 3.0); }, "PARIS|LUTETIA PARIS=1 LUTETIA=3"},
        {"significant characters", [](gradebook::Lecture &s) { s.poll(2)->qSigChars = 3; }, "3",
         [](Lecture &l) { l.poll(2)->SignificantDigits = 5; }, "5",
         [](Lecture &l) { return QString::number(l.poll(2)->SignificantDigits); },
         [](gradebook::Lecture &s) { s.poll(2)->qSigChars = 4; }, "4"},
        {"session name", [](gradebook::Lecture &s) { s.setLectureName("Lecture X"); }, "Lecture X",
         [](Lecture &l) { l.setLectureName("Lecture Y"); }, "Lecture Y", [](Lecture &l) { return l.storedName(); },
         [](gradebook::Lecture &s) { s.setLectureName("Lecture Z"); }, "Lecture Z"},
        {"participation points", [](gradebook::Lecture &s) { s.participationPoints = 4; }, "4",
         [](Lecture &l) { l.participationPoints = 6; }, "6",
         [](Lecture &l) { return QString::number(l.participationPoints); },
         [](gradebook::Lecture &s) { s.participationPoints = 3; }, "3"},
        {"minimum responses", [](gradebook::Lecture &s) { s.setMinimumParticipation(2); }, "2",
         [](Lecture &l) { l.setMinimumParticipation(1); }, "1",
         [](Lecture &l) { return QString::number(l.minimumParticipation()); },
         [](gradebook::Lecture &s) { s.setMinimumParticipation(3); }, "3"},
        {"minimum correct", [](gradebook::Lecture &s) { s.minimumCorrect = 1; }, "1",
         [](Lecture &l) { l.minimumCorrect = 2; }, "2", [](Lecture &l) { return QString::number(l.minimumCorrect); },
         [](gradebook::Lecture &s) { s.minimumCorrect = 3; }, "3"},
        {"point cap", [](gradebook::Lecture &s) { s.setMaximumPerformancePoints(5); }, "5",
         [](Lecture &l) { l.setMaximumPerformancePoints(7); }, "7",
         [](Lecture &l) { return QString::number(l.maximumPerformancePoints()); },
         [](gradebook::Lecture &s) { s.setMaximumPerformancePoints(9); }, "9"},
    };

    // The class: two choice questions, a typed one (PARIS accepted, at the course's points)
    // and a fourth, D correct, that only the gradebook renames, saved.
    const auto startClass = [this]() -> Lecture & {
        (void)sessionFile().remove();
        Lecture &lecture = newSession(kId);
        askedPoll(lecture, "Q1|MC", fw::Date(2011, 3, 15, 10, 31, 0), fw::Date(2011, 3, 15, 10, 32, 0));
        lecture.recordVote("A", remote(0x65), 1, -1, 0, 0);
        lecture.recordVote("B", remote(0x66), 2, -1, 0, 0);
        askedPoll(lecture, "Q2|MC", fw::Date(2011, 3, 15, 10, 33, 0), fw::Date(2011, 3, 15, 10, 34, 0));
        lecture.recordVote("A", remote(0x65), 1, -1, 0, 0);
        lecture.recordVote("B", remote(0x67), 2, -1, 0, 0);
        typedPoll(lecture, "Q3|AN", "PARIS", 0, fw::Date(2011, 3, 15, 10, 35, 0), fw::Date(2011, 3, 15, 10, 36, 0));
        lecture.recordVote("PARIS", remote(0x65), 1, -1, 0, 0);
        lecture.recordVote("LONDON", remote(0x66), 2, -1, 0, 0);
        askedPoll(lecture, "Q4|MC", fw::Date(2011, 3, 15, 10, 37, 0), fw::Date(2011, 3, 15, 10, 38, 0))->setCorrectAnswer(4);
        lecture.recordVote("D", remote(0x65), 1, -1, 0, 0);
        EXPECT_TRUE(lecture.Save());
        return lecture;
    };
    // The class's next poll and its save; then one more save, as the next Stop makes.
    int polls = 0;
    const auto nextPolls = [&polls](Lecture &lecture) {
        for (int k = 0; k < 2; ++k, ++polls) {
            const fw::Date start(2011, 3, 15, 11, polls, 0);
            askedPoll(lecture, "Next|MC", start, fw::Date(2011, 3, 15, 11, polls, 30));
            lecture.recordVote("E", remote(0x68), 1, -1, 0, 0);
            EXPECT_TRUE(lecture.Save());
        }
    };
    const auto gradebookSaves = [this](const Edit &edit) {
        readers.push_back(std::make_unique<session::SessionContext>());
        session::SessionContext &other = *readers.back();
        other.rootFolder = fw::FolderItem(dir.path());
        other.settings = context.settings;
        other.registration = &registration;
        other.showMessage = [this](const QString &text) { gradebookMessages.append(text); };
        gradebook::Lecture session(other, kId);
        ASSERT_GE(session.pollCount(), 4); // and the polls the class saved since
        edit(session);
        ASSERT_TRUE(session.Save());
    };

    for (const Field &field : fields) {
        SCOPED_TRACE(field.name);
        {
            Lecture &lecture = startClass();
            gradebookSaves(field.inGradebook);
            nextPolls(lecture);
            EXPECT_EQ(field.value(lecture), field.gradebookValue) << "changed by the gradebook";
        }
        {
            Lecture &lecture = startClass();
            const QString before = field.value(lecture);
            gradebookSaves([](gradebook::Lecture &s) { s.poll(3)->Name = "Renamed in the gradebook"; });
            field.inInstructor(lecture);
            ASSERT_NE(field.value(lecture), before);
            nextPolls(lecture);
            EXPECT_EQ(field.value(lecture), field.instructorValue) << "changed by the instructor program";
            EXPECT_EQ(lecture.poll(3)->Name, "Renamed in the gradebook");
        }
        // Changed by both between two saves: the program that saves second keeps its own.
        {
            Lecture &lecture = startClass();
            gradebookSaves(field.inGradebook);
            field.inInstructor(lecture);
            nextPolls(lecture);
            EXPECT_EQ(field.value(lecture), field.instructorValue) << "changed by both";
        }
        // Changed by the gradebook twice, with a save of the class between that took the first
        // edit in and then could not write (a full disk), or that wrote: either way the second
        // edit is taken, never the first written back over it.
        for (const bool failed : {true, false}) {
            SCOPED_TRACE(failed ? "a failed save between" : "a save between");
            Lecture &lecture = startClass();
            gradebookSaves(field.inGradebook);
            {
                std::optional<fw::ScopedIoFault> full;
                if (failed)
                    full.emplace(sessionFile(), fw::IoFault::Write, ENOSPC);
                askedPoll(lecture, "Next|MC", fw::Date(2011, 3, 15, 11, 50, 0), fw::Date(2011, 3, 15, 11, 50, 30));
                lecture.recordVote("E", remote(0x68), 1, -1, 0, 0);
                EXPECT_EQ(lecture.Save(), !failed);
            }
            EXPECT_EQ(field.value(lecture), field.gradebookValue) << "taken in before the write";
            gradebookSaves(field.againInGradebook);
            nextPolls(lecture);
            EXPECT_EQ(field.value(lecture), field.againValue) << "changed by the gradebook again";
        }
    }
    EXPECT_TRUE(gradebookMessages.isEmpty()) << gradebookMessages.join('\n').toStdString();
}

// The rows of a typed question as the gradebook's session window leaves them (its answers
// grouped at the question's significant characters, points typed on any row, a row ticked
// correct) are kept by the class's saves on each road: the class going on after the
// gradebook's save, the gradebook saving over a file the class wrote meanwhile, and a class
// resumed from the file. The votes the class takes meanwhile are counted into the rows; a
// choice question's points are kept beside them. A change of the question's scoring made in
// the class lets the rows go.
TEST_F(SharedSessionFileTest, TheGradebooksRowsOfATypedQuestionAreKeptByTheClassesSaves)
{
    using Edit = std::function<void(gradebook::PollData &)>;
    const auto regroup = [](gradebook::PollData &q, int figures) {
        q.qSigChars = figures;
        q.groupAnswers();
    };
    struct Case
    {
        const char *name;
        const char *question; // the class's typed question
        QString accepted;     // in the class
        Edit edit;
        int figures;          // in the file at the end
        QString correct;      // the file's accepted answers at the end
        std::map<QString, double> points;  // the gradebook's points per row, read at the end
        std::map<QString, QString> counts; // the file's count per row
    };
    const std::vector<Case> cases = {
        {"points on rows, none accepted", "Q2|AN|16", "",
         [](gradebook::PollData &q) {
             q.responsePoints.set("PARIS", "5");
             q.responsePoints.set("ROME", "2");
         },
         16, "", {{"PARIS", 5}, {"ROME", 2}, {"PARK", 0}}, {{"PARIS", "1"}, {"ROME", "1"}}},
        {"points on a row beside an accepted answer", "Q2|AN|16", "PARIS",
         [](gradebook::PollData &q) { q.responsePoints.set("ROME", "2"); }, 16, "PARIS",
         {{"PARIS", 1}, {"ROME", 2}}, {{"ROME", "1"}}},
        {"rows regrouped at fewer figures", "Q2|AN|16", "",
         [&regroup](gradebook::PollData &q) {
             regroup(q, 3);
             q.responsePoints.set("PAR", "5");
             q.responsePoints.set("ROM", "2");
         },
         3, "", {{"PAR", 5}, {"ROM", 2}, {"LUT", 0}}, {{"PAR", "3"}, {"ROM", "1"}}},
        {"rows regrouped at more figures", "Q2|AN|3", "",
         [&regroup](gradebook::PollData &q) {
             regroup(q, 5);
             q.responsePoints.set("PARIS", "4");
             q.responsePoints.set("LUTEC", "1.5");
         },
         5, "", {{"PARIS", 4}, {"LUTEC", 1.5}, {"PAR", 0}}, {{"PARIS", "1"}, {"LUTEC", "1"}}},
        {"a row ticked correct at fewer figures", "Q2|AN|16", "",
         [&regroup](gradebook::PollData &q) {
             regroup(q, 3);
             q.setQCorrectAnswer("PAR");
             q.responsePoints.set("PAR", 1.0);
             q.responsePoints.set("LUT", "0.5");
         },
         3, "PAR", {{"PAR", 1}, {"LUT", 0.5}}, {{"PAR", "3"}, {"LUT", "1"}}},
        {"an accepted answer's points raised", "Q2|AN|16", "PARIS",
         [](gradebook::PollData &q) { q.responsePoints.set("PARIS", "2.5"); }, 16, "PARIS", {{"PARIS", 2.5}},
         {{"PARIS", "1"}}},
    };

    // The class: a choice question, then the typed one, which goes on taking votes.
    const auto startClass = [this](const Case &c) -> Lecture & {
        (void)sessionFile().remove();
        Lecture &lecture = newSession(kId);
        askedPoll(lecture, "Q1|MC", fw::Date(2011, 3, 15, 10, 31, 0), fw::Date(2011, 3, 15, 10, 32, 0));
        lecture.recordVote("B", remote(0x65), 1, -1, 0, 0);
        lecture.recordVote("C", remote(0x66), 2, -1, 0, 0);
        instructor::PollData *typed =
            askedPoll(lecture, c.question, fw::Date(2011, 3, 15, 10, 33, 0), fw::Date(2011, 3, 15, 10, 34, 0));
        if (!c.accepted.isEmpty()) {
            typed->CorrectAnswersV2 = {c.accepted};
            typed->CorrectAnswersV2Points = {0};
        }
        const char *votes[] = {"PARIS", "LUTECE", "ROME", "PARK"};
        for (int k = 0; k < 4; ++k)
            lecture.recordVote(votes[k], remote(0x65 + k), k + 1, -1, 0, 0);
        EXPECT_TRUE(lecture.Save());
        return lecture;
    };
    // The gradebook's Set and Close: the typed question's rows, and a choice question's
    // correct answer and partial credit.
    const auto edited = [](const Case &c) {
        return [&c](gradebook::Lecture &s) {
            gradebook::PollData &choice = *s.poll(0);
            choice.setQCorrectAnswer("C");
            choice.responsePoints.set("C", 1.0);
            choice.responsePoints.set("B", "2");
            c.edit(*s.poll(1));
        };
    };
    const auto gradebookSession = [this]() {
        readers.push_back(std::make_unique<session::SessionContext>());
        session::SessionContext &other = *readers.back();
        other.rootFolder = fw::FolderItem(dir.path());
        other.settings = context.settings;
        other.registration = &registration;
        other.showMessage = [this](const QString &text) { gradebookMessages.append(text); };
        return std::make_unique<gradebook::Lecture>(other, kId);
    };
    // The typed question's next vote, saved; then the class's next poll, saved.
    const auto nextVote = [](Lecture &lecture) {
        lecture.participants.add(remote(0x6a));
        lecture.poll(1)->recordVote("PARMA", remote(0x6a), 5, -1, 0);
    };
    const auto classGoesOn = [&nextVote](Lecture &lecture) {
        nextVote(lecture);
        EXPECT_TRUE(lecture.Save());
        askedPoll(lecture, "Q3|MC", fw::Date(2011, 3, 15, 10, 40, 0), fw::Date(2011, 3, 15, 10, 41, 0));
        lecture.recordVote("E", remote(0x65), 1, -1, 0, 0);
        EXPECT_TRUE(lecture.Save());
    };
    const auto expectKept = [this](const Case &c) {
        std::unique_ptr<gradebook::Lecture> read = fileNow();
        ASSERT_EQ(read->pollCount(), 3);
        const gradebook::PollData &choice = *read->poll(0);
        EXPECT_EQ(choice.qCorrectAnswer(), "C");
        EXPECT_EQ(choice.responsePoints.number("B"), 2);
        EXPECT_EQ(choice.responsePoints.number("C"), 1);
        const gradebook::PollData &typed = *read->poll(1);
        EXPECT_EQ(typed.qSigChars, c.figures);
        EXPECT_EQ(typed.qCorrectAnswer(), c.correct);
        for (const auto &[label, points] : c.points)
            EXPECT_EQ(typed.responsePoints.number(label), points) << label.toStdString();
        const session::SessionFile::HeadingEdits file =
            session::SessionFile::readHeadingEdits(readSessionFile(kId + ".csv"), CSV::CsvDialect::instructor());
        ASSERT_EQ(file.questions.size(), 3u);
        for (const auto &[label, count] : c.counts) {
            const auto &rows = file.questions[1].rows;
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.label == label; });
            ASSERT_NE(row, rows.end()) << label.toStdString();
            EXPECT_EQ(row->count, count) << label.toStdString();
        }
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("the class goes on after the gradebook's save");
            Lecture &lecture = startClass(c);
            std::unique_ptr<gradebook::Lecture> session = gradebookSession();
            edited(c)(*session);
            ASSERT_TRUE(session->Save());
            classGoesOn(lecture);
            expectKept(c);
        }
        {
            SCOPED_TRACE("the gradebook saves over the class's save");
            Lecture &lecture = startClass(c);
            std::unique_ptr<gradebook::Lecture> session = gradebookSession();
            nextVote(lecture);
            ASSERT_TRUE(lecture.Save());
            edited(c)(*session);
            ASSERT_TRUE(session->Save());
            askedPoll(lecture, "Q3|MC", fw::Date(2011, 3, 15, 10, 40, 0), fw::Date(2011, 3, 15, 10, 41, 0));
            lecture.recordVote("E", remote(0x65), 1, -1, 0, 0);
            EXPECT_TRUE(lecture.Save());
            expectKept(c);
        }
        {
            SCOPED_TRACE("the class resumed from the file");
            startClass(c);
            std::unique_ptr<gradebook::Lecture> session = gradebookSession();
            edited(c)(*session);
            ASSERT_TRUE(session->Save());
            owned = reread(kId);
            current = owned.get();
            ASSERT_EQ(owned->pollCount(), 2);
            classGoesOn(*owned);
            expectKept(c);
        }
    }

    // The class marks an answer correct itself after taking the rows: its own lines stand.
    Lecture &lecture = startClass(cases[0]);
    std::unique_ptr<gradebook::Lecture> session = gradebookSession();
    edited(cases[0])(*session);
    ASSERT_TRUE(session->Save());
    nextVote(lecture);
    ASSERT_TRUE(lecture.Save());
    lecture.poll(1)->CorrectAnswersV2 = {"LUTECE"};
    lecture.poll(1)->CorrectAnswersV2Points = {3};
    ASSERT_TRUE(lecture.Save());
    std::unique_ptr<gradebook::Lecture> read = fileNow();
    EXPECT_EQ(read->poll(1)->qCorrectAnswer(), "LUTECE");
    EXPECT_EQ(read->poll(1)->responsePoints.number("LUTECE"), 3);
    EXPECT_EQ(read->poll(1)->responsePoints.number("PARIS"), 0);
    EXPECT_EQ(read->poll(0)->responsePoints.number("B"), 2);
    EXPECT_TRUE(gradebookMessages.isEmpty()) << gradebookMessages.join('\n').toStdString();
}

// The changes that the instructor program would write back from its own copy are refused
// while the session's class is open there, also where the gradebook's copy of the file is
// current; the file stays byte for byte, and the box names the session. Once the class has
// ended, each goes through.
TEST_F(SharedSessionFileTest, ChangesTheClassWouldUndoAreRefusedWhileItIsOpenWhateverTheGradebooksCopy)
{
    struct Change
    {
        const char *name;
        std::function<bool(gradebook::Lecture &)> make;
    };
    const std::vector<Change> changes = {
        {"votes removed",
         [](gradebook::Lecture &s) {
             s.remove(remote(0x66), QString());
             return s.Save();
         }},
        {"loan changed",
         [](gradebook::Lecture &s) {
             s.loanRemotes.set(remote(0x67), "S3");
             return s.Save();
         }},
        {"session deleted", [](gradebook::Lecture &s) { return s.setDeleted(true); }},
    };
    const QString said = "Session 3/15/11 (" + kId + ".csv) is in use by a class in progress in Vottle: it was left "
                                                      "as it is.\n\nMake this change again once the class has ended.";
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        (void)sessionData().child("x" + kId + ".csv").remove();
        classWithOnePoll();
        const QByteArray before = readSessionFile(kId + ".csv");
        gradebookMessages.clear();
        {
            gradebook::Lecture session(gradebook, kId);
            EXPECT_FALSE(change.make(session));
            EXPECT_EQ(readSessionFile(kId + ".csv"), before);
            EXPECT_FALSE(sessionData().child("x" + kId + ".csv").exists());
            EXPECT_EQ(gradebookMessages, QStringList{said});
            EXPECT_FALSE(session.Deleted());
        }
        owned.reset();
        current = nullptr;
        gradebook::Lecture session(gradebook, kId);
        EXPECT_TRUE(change.make(session));
        EXPECT_EQ(gradebookMessages.size(), 1);
    }
    EXPECT_FALSE(sessionFile().exists());
    EXPECT_TRUE(sessionData().child("x" + kId + ".csv").exists());
}

// The gradebook's save in another process holds the course's lock across its read-check-write
// while the class saves a poll here: the class's save waits for it and then keeps both.
TEST_F(SharedSessionFileTest, TwoSavesAtOnceInTwoProcessesLoseNeither)
{
    Lecture &lecture = classWithOnePoll();
    askedPoll(lecture, "Q2|MC", fw::Date(2011, 3, 15, 10, 35, 0), fw::Date(2011, 3, 15, 10, 36, 0));
    lecture.recordVote("E", remote(0x68), 3, -1, 0, 0);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // The other program's read-check-write: the file read under the lock, and its edit
        // written a while later.
        session::SessionContext other;
        other.rootFolder = fw::FolderItem(dir.path());
        other.settings = context.settings;
        const CourseFileLock::Lock lock(sessionFile());
        gradebook::Lecture session(other, kId);
        const char byte = lock.isHeld() ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        session.setLectureName("Lecture X");
        _exit(fw::writeBytes(sessionFile(), session.sessionBytes()).ok() ? 0 : 1);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, 1);
    EXPECT_TRUE(lecture.Save());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::unique_ptr<gradebook::Lecture> read = fileNow();
    EXPECT_EQ(read->storedName(), "Lecture X");
    ASSERT_EQ(read->pollCount(), 2);
    EXPECT_EQ(voteOf(*read, 1, remote(0x68)), "E");
}

} // namespace
