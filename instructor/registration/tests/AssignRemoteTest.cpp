/*
 * Checks AssignRemoteModel and placeBesideCommandBar without a window, using an in-memory Course
 * in place of the roster, the registrations and the teacher. Course::services() gives the model
 * functions that read and write the Course's own members. A save test prepares those members,
 * calls save(), then compares the result, the recorded messages or questions and the maps.
 */
#include "instructor/registration/AssignRemote.h"

#include "framework/core/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Googletest finds PrintTo by argument-dependent lookup, so it has to sit in QString's own
// namespace, which these macros open when Qt is built with one. Failures then show readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using registration::AssignRemoteModel;

namespace {

// Remote numbers with their check digits: 0x0000AB gives "#0000ABAB".
const QString kR1 = QStringLiteral("#0000ABAB");
const QString kR2 = QStringLiteral("#00012D2C"); // 0x00012D: 00 ^ 01 ^ 2D = 2C

struct Course
{
    // Names are stored family name first. The third student has no name and an ID starting with #,
    // which exercises the sorting of nameless students.
    std::vector<std::pair<QString, QString>> roster{{"S1", "Zed Amy"}, {"S2", "Adams Bo"}, {"#S3", ""}};
    // Both maps go from remote to student and are keyed by the normalised ID, such as #0000ABAB.
    std::map<QString, QString> term;
    std::map<QString, QString> loans;
    std::map<QString, QString> settings;
    QStringList said;
    QStringList asked;
    QList<bool> answers; // the teacher's answers, in order ("Yes" when none left)
    bool locked = false;
    bool writeFails = false;
    int saves = 0;

    // The lambdas capture this, so declare the Course before the model that uses it and do not
    // copy or move it afterwards.
    AssignRemoteModel::Services services()
    {
        AssignRemoteModel::Services s;
        s.studentCount = [this] { return int(roster.size()); };
        s.studentID = [this](int i) { return roster.at(std::size_t(i)).first; };
        s.familyName = [this](const QString &id) {
            // nthField counts from 1: "Zed Amy" gives Zed here and Amy in givenName.
            for (auto &[sid, name] : roster)
                if (sid == id)
                    return fw::nthField(name, QStringLiteral(" "), 1);
            return QString();
        };
        s.givenName = [this](const QString &id) {
            for (auto &[sid, name] : roster)
                if (sid == id)
                    return fw::nthField(name, QStringLiteral(" "), 2);
            return QString();
        };
        s.studentForRemote = [this](const QString &r) {
            // The term registration wins, so a remote present in both maps reports its term
            // student.
            if (term.count(r))
                return term[r];
            return loans.count(r) ? loans[r] : QString();
        };
        s.remoteForStudent = [this](const QString &student) {
            // Walks the map in key order, so a student with several remotes gets the first of
            // them.
            for (auto &[r, sid] : term)
                if (fw::equals(sid, student))
                    return r;
            return QString();
        };
        s.updateRemote = [this](const QString &r, const QString &student) {
            // An empty student removes the entry, so a freed remote is absent from the map and
            // count() can test for it.
            if (student.isEmpty())
                term.erase(r);
            else
                term[r] = student;
        };
        s.lentTo = [this](const QString &r) { return loans.count(r) ? loans[r] : QString(); };
        s.lend = [this](const QString &r, const QString &student) {
            if (student.isEmpty())
                loans.erase(r);
            else
                loans[r] = student;
        };
        s.setting = [this](const QString &key, const QString &def) {
            return settings.count(key) ? settings[key] : def;
        };
        s.showMessage = [this](const QString &m, const QString &e) { said << (e.isEmpty() ? m : m + " | " + e); };
        // Records the question before answering. With no answers left the reply is Yes, so a test
        // lists answers only when it needs a No.
        s.ask = [this](const QString &q) {
            asked << q;
            return answers.isEmpty() ? true : answers.takeFirst();
        };
        s.checkRemotesFile = [this] { return !locked; };
        s.saveRemotes = [this] {
            // Counts attempts, so a write that fails is counted too.
            ++saves;
            return !writeFails;
        };
        return s;
    }
};

AssignRemoteModel::StudentRow row(const QString &id)
{
    return {id + " (x)", id};
}

} // namespace

TEST(AssignRemote, ListsKeysAndPlacement)
{
    Course c;
    AssignRemoteModel fromBar(c.services(), false);
    AssignRemoteModel fromStart(c.services(), true);
    EXPECT_EQ(fromStart.periods(), QStringList{"The Term (Permanent)"});
    EXPECT_EQ(fromBar.periods(), (QStringList{"The Term (Permanent)", "One Session (Loan)"}));
    QStringList rows;
    for (const auto &r : fromBar.students())
        rows << r.text;
    // Sorted by family name, given name, ID; a student without names sorts as ",".
    EXPECT_EQ(rows, (QStringList{"#S3", "S2 (Adams, Bo)", "S1 (Zed, Amy)"}));

    // Hex digits in either case pass, as do backspace and delete. # is swallowed when typed,
    // although the normalised ID begins with it.
    for (const char *key : {"a", "F", "9", "\b", "\x7f"})
        EXPECT_FALSE(AssignRemoteModel::swallowsRemoteKey(QString::fromLatin1(key))) << key;
    for (const char *key : {"g", "#", " ", "-"})
        EXPECT_TRUE(AssignRemoteModel::swallowsRemoteKey(QString::fromLatin1(key))) << key;
    // Character 200, which the form answers with help, is let through.
    EXPECT_FALSE(AssignRemoteModel::swallowsRemoteKey(QString(QChar(200))));

    // Below the bar; above it when below would leave the screen; the second screen's height
    // when the bar lies past the main screen.
    EXPECT_EQ(registration::placeBesideCommandBar(10, 100, 40, 158, 1920, {1080}).top, 140);
    // 900 + 40 + 158 = 1098 is past 1080, so the window goes above the bar at 900 - 158 = 742. At
    // left 2000, beyond the width of 1920, the limit is 1600, so 900 + 40 = 940 stands.
    EXPECT_EQ(registration::placeBesideCommandBar(10, 900, 40, 158, 1920, {1080}).top, 742);
    EXPECT_EQ(registration::placeBesideCommandBar(2000, 900, 40, 158, 1920, {1080, 1600}).top, 940);
}

TEST(AssignRemote, SaveRefusesBadInputWithTheMessagesAndFocus)
{
    Course c;
    // Stored without #, so the last two cases match only once the typed ID has been brought to one
    // form: ABAB becomes 0000ABAB.
    c.settings["InstructorRemote"] = "0000ABAB";
    AssignRemoteModel m(c.services(), false);
    using F = AssignRemoteModel::Focus;
    // The first case lacks a student and has a bad remote, which fixes the order: the student is
    // checked first. 12345678 fails on its check digits, since 12 ^ 34 ^ 56 = 70 in hex, not 78.
    struct Case
    {
        std::optional<AssignRemoteModel::StudentRow> student;
        QString remote;
        QString said;
        F focus;
    } cases[] = {
        {std::nullopt, "12", "Please select a student from the list", F::Student},
        {row("S1"), "  ", "Invalid remote id", F::RemoteID},
        {row("S1"), "12345678", "Not a valid Remote ID\n\nPlease check ID on remote and try again, or cancel.",
         F::RemoteID},
        {AssignRemoteModel::StudentRow{"# (x)", "#"}, kR2, "You must select a Student", F::Student},
        // The instructor's remote however it is typed, leading zeros dropped included.
        {row("S1"), " #0000abab ",
         "Please enter a different remote ID. | '#0000abab' is the designated Instructor's Remote for this course. "
         "Please choose a different remote to be loaned and try again.",
         F::Unchanged},
        {row("S1"), "ABAB", "", F::Unchanged},
    };
    for (const Case &k : cases) {
        // Emptied for each case, so that value(0) below is this case's own message.
        c.said.clear();
        const auto result = m.save(k.student, k.remote, "The Term (Permanent)");
        EXPECT_FALSE(result.saved);
        // A case with an empty text compares only the opening of the message. value(0) yields an
        // empty string when nothing was said, so the check fails without a crash.
        if (!k.said.isEmpty())
            EXPECT_EQ(c.said.value(0), k.said);
        else
            EXPECT_TRUE(c.said.value(0).startsWith("Please enter a different remote ID."));
        EXPECT_EQ(result.focus, k.focus);
    }
    // Refused input must reach neither the registrations nor the file.
    EXPECT_TRUE(c.term.empty());
    EXPECT_EQ(c.saves, 0);
}

TEST(AssignRemote, SaveAsksEverythingFirstThenRegistersOrLends)
{
    {
        // Registered to S2 and lent to S1: both questions, then "No" at the last changes nothing.
        Course c;
        c.term[kR1] = "S2";
        c.loans[kR1] = "S2";
        c.term[kR2] = "S1";
        // kR1 is registered and lent to S2, and S1 already has kR2, so three questions arise. The
        // two Yes answers must change nothing by themselves, because the third is No.
        c.answers = {true, true, false};
        AssignRemoteModel m(c.services(), false);
        EXPECT_FALSE(m.save(row("S1"), "ABAB", "The Term (Permanent)").saved);
        EXPECT_EQ(c.asked, (QStringList{"#0000ABAB is already assigned to S2. Reassign?",
                                        "#0000ABAB is already loaned to S2. Reassign?",
                                        "S1 already has a remote registered (#00012D2C)\n\nDo you want to register "
                                        "this one too so that the student may use either remote?"}));
        EXPECT_EQ(c.term[kR1], "S2");
        EXPECT_EQ(c.loans[kR1], "S2");
    }
    {
        // "Yes" throughout: the registration goes, the loan goes, the remote is lent to S1.
        Course c;
        c.term[kR1] = "S2";
        AssignRemoteModel m(c.services(), false);
        EXPECT_TRUE(m.save(row("S1"), kR1, "One Session (Loan)").saved);
        // count() is used because term[kR1] would insert an empty entry for a missing key.
        EXPECT_EQ(c.term.count(kR1), 0u);
        EXPECT_EQ(c.loans[kR1], "S1");
        EXPECT_EQ(c.saves, 1);
    }
    {
        // The student's own remote written differently asks nothing; the ID comes from the row.
        Course c;
        c.term[kR1] = "S3";
        AssignRemoteModel m(c.services(), false);
        // The tag #S3 and the registered S3 count as the same student, so no question is asked and
        // the entry still reads S3 afterwards.
        EXPECT_TRUE(m.save(AssignRemoteModel::StudentRow{"S3 (Someone Else)", "#S3"}, "0000abab", "Term").saved);
        EXPECT_TRUE(c.asked.isEmpty());
        EXPECT_EQ(c.term[kR1], "S3");
    }
    {
        // A locked file or a failed write keeps the window open.
        Course c;
        c.locked = true;
        AssignRemoteModel m(c.services(), true);
        // The same model is tried three times: once the lock and the write failure are gone, the
        // same input must save.
        EXPECT_FALSE(m.save(row("S1"), kR1, "The Term (Permanent)").saved);
        c.locked = false;
        c.writeFails = true;
        EXPECT_FALSE(m.save(row("S1"), kR1, "The Term (Permanent)").saved);
        c.writeFails = false;
        EXPECT_TRUE(m.save(row("S1"), kR1, "The Term (Permanent)").saved);
    }
}
