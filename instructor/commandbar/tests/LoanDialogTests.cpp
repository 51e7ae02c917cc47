/*
 * Tests the lending of remotes, first in LoanModel alone and then through the frmLoan dialog built
 * on it. Course stands in for the class's tables: services() gives the model lambdas that read and
 * change its maps and log the messages and questions. A test fills the maps, calls save() and
 * compares the maps, the logs and the number of writes. The common rule is that a save which is
 * refused, declined or fails to write leaves the maps as they were.
 */
#include "instructor/commandbar/LoanModel.h"
#include "instructor/commandbar/frmLoan.h"

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/ModalHook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>

using commandbar::LoanModel;

namespace {

const QString kR1 = QStringLiteral("#0000ABAB"); // 0x0000AB with its check digits
// In both samples the last byte is the XOR of the three before it: 00 ^ 01 ^ 2D = 2C. For the
// refused 12345678 further down, 12 ^ 34 ^ 56 gives 70 and not 78.
const QString kR2 = QStringLiteral("#00012D2C");

// The course's tables in memory, with what was said and asked.
struct Course {
    // term and loans map a remote to its student, settings a key to its text.
    std::map<QString, QString> term, loans, settings;
    // Setting this or the next flag to false makes the session check or the write fail.
    bool session = true;
    bool writable = true;
    QStringList said, asked;
    std::vector<bool> answers; // taken in turn; none left: yes
    int writes = 0;

    // The lambdas hold a pointer to this Course, so it must stay in place and outlive the model
    // that receives them.
    LoanModel::Services services()
    {
        LoanModel::Services s;
        auto &t = s.tables;
        // Deliberately out of order, so that the sorting test cannot pass by chance.
        const QStringList ids{"S2", "S1", "S3"};
        t.studentCount = [ids] { return int(ids.size()); };
        t.studentID = [ids](int i) { return ids[i]; };
        t.givenName = [](const QString &id) { return id == "S3" ? QString() : QStringLiteral("Ann") + id; };
        t.familyName = [](const QString &id) { return id == "S3" ? QString() : QStringLiteral("Lee"); };
        // A term assignment hides a loan of the same remote. count() is asked first because
        // operator[] would insert an empty entry and spoil the checks for empty maps.
        t.studentForRemote = [this](const QString &r) {
            return term.count(r) ? term[r] : loans.count(r) ? loans[r] : QString();
        };
        // Searches the term assignments and not the loans. With several remotes for one student,
        // the first in key order is returned.
        t.remoteForStudent = [this](const QString &st) {
            for (const auto &[r, who] : term)
                if (who == st)
                    return r;
            return QString();
        };
        t.updateRemote = [this](const QString &r, const QString &st) {
            // An empty student means removal, so no remote is left mapped to an empty ID; lend()
            // below follows the same rule.
            if (st.isEmpty())
                term.erase(r);
            else
                term[r] = st;
        };
        t.lentTo = [this](const QString &r) { return loans.count(r) ? loans[r] : QString(); };
        t.lend = [this](const QString &r, const QString &st) {
            if (st.isEmpty())
                loans.erase(r);
            else
                loans[r] = st;
        };
        t.setting = [this](const QString &k, const QString &d) { return settings.count(k) ? settings[k] : d; };
        t.showMessage = [this](const QString &m, const QString &e) { said << m + (e.isEmpty() ? "" : " | " + e); };
        // Serves both ask and confirm, so asked keeps the two kinds of question in the order they
        // came.
        auto answer = [this](const QString &q) {
            asked << q;
            if (answers.empty())
                return true;
            // front() of a vector<bool> is a proxy into the vector, so the value is copied into a
            // bool before the erase.
            const bool a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        t.ask = answer;
        s.confirm = answer;
        t.saveRemotes = [this] {
            // Counts attempts, failed ones included. A count of 0 therefore proves that the model
            // gave up before trying to write.
            ++writes;
            if (!writable)
                said << QStringLiteral("Error saving remote information.");
            return writable;
        };
        s.haveSession = [this] { return session; };
        return s;
    }
};

TEST(LoanModel, StudentsSortedByNameWithTheirIDs)
{
    Course c;
    LoanModel m(c.services());
    const auto rows = m.students();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "S3"); // no names: the bare ID, sorted by ", S3"
    EXPECT_EQ(rows[1].text, "S1 (AnnS1, Lee)");
    EXPECT_EQ(rows[2].id, "S2");
}

TEST(LoanModel, RefusalsLeaveTheTablesAlone)
{
    using P = LoanModel::Path;
    // An empty optional for the student means that none was chosen.
    struct Row { P path; std::optional<QString> student; const char *remote; const char *period; const char *said; };
    const Row rows[] = {
        {P::SaveButton, "S1", "0000ABAB", "", "Please select a loan period."},
        {P::SaveButton, "S1", "12345678", "The Term (Permanent)", "Not a valid Remote ID\n\nPlease check ID on remote and try again, or cancel."},
        {P::Return, std::nullopt, "0000ABAB", "", "You must enter a Student ID"},
        // The instructor's remote however it is written, here without its leading zeros.
        {P::SaveButton, "S1", " #0000abab ", "The Term (Permanent)", "Please enter a different remote ID. | '#0000abab' is an instructors remote please choose a different remote to be loaned and then try again"},
        {P::Return, "S1", "0000ABAB", "", "Please enter a different remote id. | '0000ABAB' is an instructors remote please choose a different remote to be loaned and then try again"},
    };
    for (const Row &r : rows) {
        // A new Course for each row keeps the messages of one refusal out of the next comparison.
        Course c;
        // This is also the remote of the first and third rows, yet those complain of the period
        // and the student: both checks come before the one for the instructor's remote.
        c.settings["InstructorRemote"] = "ABAB";
        LoanModel m(c.services());
        EXPECT_FALSE(m.save(r.path, r.student, QString::fromLatin1(r.remote), QString::fromLatin1(r.period)));
        EXPECT_EQ(c.said, QStringList{QString::fromLatin1(r.said)}) << r.remote;
        EXPECT_TRUE(c.term.empty() && c.loans.empty() && c.writes == 0);
    }
}

TEST(LoanModel, TermAndLoanAreRecordedAndWritten)
{
    Course c;
    LoanModel m(c.services());
    // The short form is padded to eight digits and given its mark, so "ABAB" is stored under
    // "#0000ABAB".
    EXPECT_TRUE(m.save(LoanModel::Path::Return, QStringLiteral("S1"), QStringLiteral("ABAB"), QString()));
    EXPECT_EQ(c.term[kR1], "S1"); // Return without a period: the term
    EXPECT_TRUE(m.save(LoanModel::Path::SaveButton, QStringLiteral("S2"), kR2, QStringLiteral("One Session (Loan)")));
    EXPECT_EQ(c.loans[kR2], "S2");
    EXPECT_EQ(c.writes, 2);
    // Both remotes and both students were free, so there was nothing to confirm.
    EXPECT_TRUE(c.asked.isEmpty());
}

// A "No" to a later question keeps an earlier accepted one from changing anything.
TEST(LoanModel, AllQuestionsBeforeAnyChange)
{
    Course c;
    // kR1 belongs to S2 and S1 already holds kR2, so giving kR1 to S1 raises both questions.
    c.term[kR1] = "S2";
    c.term[kR2] = "S1";
    c.answers = {true, false}; // reassign: yes; a second remote for S1: no
    LoanModel m(c.services());
    EXPECT_FALSE(m.save(LoanModel::Path::SaveButton, QStringLiteral("S1"), kR1, QStringLiteral("The Term (Permanent)")));
    ASSERT_EQ(c.asked.size(), 2);
    EXPECT_EQ(c.asked[0], kR1 + " is already assigned to S2. Reassign?");
    EXPECT_TRUE(c.asked[1].startsWith("S1 already has a remote registered (#00012D2C)"));
    EXPECT_EQ(c.term[kR1], "S2");
    EXPECT_EQ(c.writes, 0);
}

TEST(LoanModel, AFailedWriteOrNoSessionChangesNothing)
{
    Course c;
    c.loans[kR1] = "S2";
    c.writable = false;
    // No answers are queued, so a question about taking kR1 from S2 gets a yes and the save gets
    // as far as the failing write.
    LoanModel m(c.services());
    EXPECT_FALSE(m.save(LoanModel::Path::SaveButton, QStringLiteral("S1"), kR1, QStringLiteral("One Session (Loan)")));
    EXPECT_EQ(c.said.last(), "Error saving remote information.");
    EXPECT_EQ(c.loans[kR1], "S2");
    EXPECT_TRUE(c.term.empty());

    Course none;
    none.session = false;
    LoanModel m2(none.services());
    EXPECT_FALSE(m2.save(LoanModel::Path::SaveButton, QStringLiteral("S1"), kR1, QStringLiteral("One Session (Loan)")));
    EXPECT_EQ(none.said.size(), 1);
    EXPECT_TRUE(none.loans.empty());
    // The same model without a session accepts a term assignment: the session is needed for a loan
    // alone.
    EXPECT_TRUE(m2.save(LoanModel::Path::SaveButton, QStringLiteral("S1"), kR1, QStringLiteral("The Term (Permanent)")));
}

// The dialog: its lists, the flag while open, Save closing it, the start window after one
// opened from there.
TEST(LoanDialog, SaveRecordsAndClosesTheDialog)
{
    // The links are static and their lambdas refer to these locals, so the last line of the test
    // empties them.
    Course c;
    bool assigning = false;
    int startWindows = 0;
    frmLoan::links().model = c.services();
    frmLoan::links().setAssigningRemote = [&](bool on) { assigning = on; };
    frmLoan::links().showStartWindow = [&] { ++startWindows; };

    frmLoan &shared = frmLoan::shared();
    EXPECT_EQ(&frmLoan::shared(), &shared);
    EXPECT_TRUE(assigning);
    EXPECT_EQ(shared.title(), QStringLiteral("Loan Davider"));
    ASSERT_EQ(shared.cmbRegisterFor->listCount(), 2);
    // -1 means that no student is selected when the dialog opens.
    EXPECT_EQ(shared.cmbStudent->listIndex(), -1);
    shared.txtRemoteID->setText(QStringLiteral("0000ABAB"));
    // The list is sorted as in the model, S3, S1, S2, so row 1 is S1.
    shared.cmbStudent->setListIndex(1);
    // Row 1 is the loan period, as the entry in loans below shows.
    shared.cmbRegisterFor->setListIndex(1);
    // A successful save closes the shared dialog, so the reference is not used after this call.
    shared.bbSave_Action();
    EXPECT_EQ(c.loans[kR1], "S1");
    EXPECT_FALSE(assigning);
    EXPECT_EQ(frmLoan::existing(), nullptr);
    EXPECT_EQ(startWindows, 0);
    frmLoan::closeShared(); // none open: nothing

    // The argument true marks a dialog opened from the start window. Cancelling it brings that
    // window back, while the shared dialog above left the count at 0.
    auto fromStart = fw::ui::Window::create<frmLoan>(true);
    fromStart->show();
    fromStart->bbCancel_Action();
    EXPECT_EQ(startWindows, 1);
    frmLoan::links() = {};
}

} // namespace
