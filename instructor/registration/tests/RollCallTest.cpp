/*
 * Drives RollCallModel from outside, with a fake class in place of the real services and a tick
 * counter that moves only when a test adds to it. Data goes in through the roster, term, loan and
 * setting containers and through processVote() calls. It comes out through the model's rows and
 * labels, and through changes the model makes to those same containers. Time passes for the model
 * only when a test raises the ticks and then calls tmrBlink_Action() or sends a press, so the
 * order of those two steps matters. The cases cover paging, naming, registering, clearing, the
 * countdown and the placing of the command bar.
 */
#include "instructor/registration/RollCall.h"

#include "framework/core/Text.h"

#include <gtest/gtest.h>

#include <map>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload must sit in the namespace
// QString lives in. These macros open it when Qt is built inside one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using registration::RollCallModel;
using registration::RollCallRow;

namespace {

// A roster (ID, stored name "Family Given"), the term table, this session's loans, settings
// and a tick counter the test moves.
struct Class
{
    std::vector<std::pair<QString, QString>> roster;
    std::map<QString, QString> term;  // remote -> student
    std::map<QString, QString> loans; // remote -> student
    std::map<QString, QString> settings;
    std::int32_t ticks = 1000;
    QStringList messages;

    QString name(const QString &id) const
    {
        // The first matching roster entry wins; an unknown ID gives an empty string, which the
        // name services turn into empty names.
        for (const auto &[sid, stored] : roster)
            if (fw::equals(sid, id))
                return stored;
        return {};
    }
    // Searches the term table alone, so a student who merely holds a loan has no remote here and
    // still counts as unregistered.
    QString remoteFor(const QString &student) const
    {
        for (const auto &[remote, sid] : term)
            if (fw::equals(sid, student))
                return remote;
        return {};
    }
    int remaining() const
    {
        int n = 0;
        for (const auto &[id, stored] : roster)
            if (fw::trim(remoteFor(fw::trim(id))).isEmpty())
                ++n;
        // One less than the number of unregistered entries: 2 for three unregistered students, 0
        // for one, -1 when nobody is left or the roster is empty. Entries are counted, not
        // distinct IDs, so a student listed twice counts twice.
        return n - 1;
    }

    // The lambdas keep a pointer to this Class, so it must outlive the model and stay at the same
    // address. That is why tests hold it as a local and pass it by reference.
    RollCallModel::Services services()
    {
        RollCallModel::Services s;
        s.studentCount = [this] { return int(roster.size()); };
        // The index is zero-based, and at() throws on a bad one, so a model that runs past the
        // roster fails the test instead of reading stray memory.
        s.studentID = [this](int i) { return roster.at(std::size_t(i)).first; };
        s.familyName = [this](const QString &id) { return fw::nthField(fw::trim(name(id)), QStringLiteral(" "), 1); };
        s.givenName = [this](const QString &id) {
            QStringList words = fw::trim(name(id)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The family name is dropped only if something remains after it: "Lee Pat" gives
            // "Pat", while a one-word name serves as both family and given name.
            if (words.size() > 1)
                words.removeFirst();
            return words.join(QLatin1Char(' '));
        };
        s.remainingStudentsToRegister = [this] { return remaining(); };
        s.remoteForStudent = [this](const QString &id) { return remoteFor(id); };
        // Registrations come before loans. Unlike remoteForStudent, this also resolves a lent
        // remote, which is what lets the holder of a loan use the clear dialogue.
        s.studentForRemote = [this](const QString &remote) {
            auto t = term.find(remote);
            if (t != term.end())
                return t->second;
            auto l = loans.find(remote);
            return l != loans.end() ? l->second : QString();
        };
        s.updateRemote = [this](const QString &remote, const QString &student) { term[remote] = student; };
        s.freeRemote = [this](const QString &remote) { term.erase(remote); };
        s.endLoan = [this](const QString &remote) { loans.erase(remote); };
        s.setting = [this](const QString &key, const QString &def) {
            auto it = settings.find(key);
            return it != settings.end() ? it->second : def;
        };
        s.studentNamePreference = [](const QString &id) { return fw::trim(id); };
        s.showMessage = [this](const QString &m) { messages << m; };
        s.ticks = [this] { return ticks; };
        return s;
    }
};

Class students(int n)
{
    Class c;
    for (int i = 1; i <= n; ++i)
        c.roster.push_back({QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Family%1 Given%1").arg(i)});
    return c;
}

// A tag is the bare ID until a remote claims the row; after that it also carries the letter and
// the remote, so these lists read as plain IDs only for unclaimed pages.
QStringList ids(const std::vector<RollCallRow> &rows)
{
    QStringList out;
    for (const RollCallRow &r : rows)
        out << r.tag;
    return out;
}

QStringList codes(const RollCallModel &m)
{
    QStringList out;
    for (std::size_t k = 0; k < m.display().size(); ++k)
        out << m.display()[k].cells[1] + m.secondletters.value(int(k));
    return out;
}

// One countdown step, as the blink timer gives it.
void step(Class &c, RollCallModel &m)
{
    // The ticks must move before the blink action, since the model compares the counter with the
    // time it noted earlier.
    c.ticks += 60;
    m.tmrBlink_Action();
}

// Uses the same order as the window's opening: the countdown starts, then the first page is
// filled. The model holds callbacks into c, so c has to stay alive as long as the returned model.
RollCallModel opened(Class &c)
{
    RollCallModel m(c.services());
    m.startCountdown();
    m.FillList();
    m.tmrBlink_Action(); // the first blink tick only notes the time
    return m;
}

} // namespace

TEST(RollCallPages, PagesCodesAndUpNextFollowTheRosterAndTheRegistrations)
{
    {
        Class c = students(3);
        RollCallModel m(c.services());
        m.FillList();
        EXPECT_EQ(ids(m.display()), (QStringList{"S01", "S02", "S03"}));
        EXPECT_EQ(codes(m), (QStringList{"AC", "BD", "CE"}));
        // Up Next starts with the current page's last student and wraps round the roster; the next
        // FillList shows exactly this list.
        EXPECT_EQ(ids(m.next()), (QStringList{"S03", "S01", "S02"}));
        EXPECT_EQ(m.display()[0].cells, (QStringList{"  S01", "A", "", " "}));
        m.FillList();
        EXPECT_EQ(ids(m.display()), (QStringList{"S03", "S01", "S02"}));
        EXPECT_EQ(codes(m), (QStringList{"AB", "BE", "CD"}));
    }
    {
        Class c = students(20);
        RollCallModel m(c.services());
        m.FillList();
        EXPECT_EQ(ids(m.display()), (QStringList{"S01", "S02", "S03", "S04", "S05", "S06"}));
        // Five first letters serve six rows, so the sixth reuses A with another second letter. AC
        // and AB share a first press, and the second press tells them apart.
        EXPECT_EQ(codes(m), (QStringList{"AC", "BD", "CE", "DA", "EB", "AB"}));
        // Neighbouring pages overlap by one student: S06 closes the first page and opens the
        // second.
        EXPECT_EQ(ids(m.next()), (QStringList{"S06", "S07", "S08", "S09", "S10", "S11"}));
        m.FillList();
        EXPECT_EQ(ids(m.display()), (QStringList{"S06", "S07", "S08", "S09", "S10", "S11"}));
        EXPECT_EQ(codes(m), (QStringList{"AC", "BD", "CE", "DA", "EB", "AB"}));
    }
    {
        Class c = students(20);
        for (int i = 1; i <= 20; ++i)
            if (i != 5 && i != 10)
                c.term[QStringLiteral("#R%1").arg(i)] = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        c.loans[QStringLiteral("#LOAN")] = QStringLiteral("S05"); // a loan is no registration
        RollCallModel m(c.services());
        m.FillList();
        EXPECT_EQ(ids(m.display()), (QStringList{"S05", "S10"}));
        EXPECT_EQ(codes(m), (QStringList{"AC", "BD"}));
        EXPECT_EQ(ids(m.next()), (QStringList{"S10", "S05"}));
        m.FillList();
        EXPECT_EQ(ids(m.display()), (QStringList{"S10", "S05"}));
        EXPECT_EQ(codes(m), (QStringList{"AB", "BE"}));
    }
    {
        // One student listed twice: the page cannot reach the promised size and the scan ends.
        Class c = students(3);
        // remaining() now gives 3 for four entries, though only three distinct IDs exist to fill
        // rows.
        c.roster.push_back(c.roster[0]);
        RollCallModel m(c.services());
        m.FillList();
        EXPECT_EQ(ids(m.display()), (QStringList{"S01", "S02", "S03"}));
    }
}

TEST(RollCallPages, AnEmptyRosterSaysSoOnceAndEverybodyRegisteredLeavesBothListsEmpty)
{
    Class empty;
    RollCallModel m(empty.services());
    m.FillList();
    m.FillList();
    EXPECT_EQ(empty.messages, QStringList{"No students found in the roster for roll call."});
    EXPECT_TRUE(m.display().empty());

    // remaining() is -1 here just as for the empty roster, so that value alone cannot decide
    // whether the message is shown.
    Class done = students(2);
    done.term = {{"#A", "S01"}, {"#B", "S02"}};
    RollCallModel all(done.services());
    all.FillList();
    EXPECT_TRUE(all.display().empty());
    EXPECT_TRUE(all.next().empty());
    EXPECT_TRUE(done.messages.isEmpty());
}

TEST(RollCallNames, DisplayNameFormsAndNamesakesToldApartByID)
{
    Class c;
    c.roster = {{"P1", "Lee Pat"}, {"P2", "LEE PAT"}, {"X9", "Van_Dyke Ann"}};
    c.term[QStringLiteral("#0000AB12")] = QStringLiteral("X9");
    RollCallModel m(c.services());
    struct Case
    {
        int form;
        QString text;
        QString expected;
    } cases[] = {
        {2, " P1 ", "  P1"},
        {2, "X9", "  X9, #0000AB12"},
        {0, "NOPE", "  , , NOPE"},
        {0, "X9", "  Van_Dyke, Ann, X9, #0000AB12"},
        {1, "P1", "  Lee, Pat"},
        {3, "P1", ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(m.dupe_Check(k.form, k.text), k.expected) << k.form << " " << qPrintable(k.text);

    // Form 1 in the pages: the second Lee Pat rewrites the first row and gets its own ID.
    c.settings[QStringLiteral("CLASSREGISTRATION")] = QStringLiteral("1");
    // X9 must be unregistered again to appear on the page as its third student.
    c.term.clear();
    m.FillList();
    ASSERT_GE(m.display().size(), 2u);
    EXPECT_EQ(m.display()[0].cells[0], "  Lee, Pat, P1");
    EXPECT_EQ(m.display()[1].cells[0], "  LEE, PAT, P2");
    // Up Next is named against the page too: its first row is the page's last student.
    EXPECT_EQ(m.display()[2].cells[0], "  Van_Dyke, Ann, X9");

    // The name flags build the row's text; "_" shows as a blank there.
    c.settings = {{"CLASSREGISTRATIONFirst", "true"}, {"CLASSREGISTRATIONLast", "TRUE"}};
    // This second fill starts with the earlier page's last student, X9, so row 0 is now the
    // Van_Dyke row. The flag values "true" and "TRUE" both count as set.
    m.FillList();
    EXPECT_EQ(m.display()[0].cells[0], "  Van Dyke, Ann");
}

TEST(RollCallPresses, FirstLetterClaimsSecondLetterBindsOnlyOnceShown)
{
    Class c = students(20); // codes AC BD CE DA EB AB
    RollCallModel m = opened(c);
    // Sets the number and its label together, so that the claim below is made at a known second.
    m.TimeLeft = 10;
    m.txtTimeLeft = QStringLiteral("10");
    const QString r = QStringLiteral("#00000101");
    const QString q = QStringLiteral("#00000202");

    m.processVote(1, r); // A: rows 0 (AC) and 5 (AB)
    EXPECT_EQ(m.display()[0].tag, "S01,A," + r);
    EXPECT_EQ(m.display()[5].tag, "S06,A," + r);
    EXPECT_EQ(m.display()[0].marks[1], RollCallModel::kOrange);
    // The claim records the seconds left, 10, and the second letter appears three later, at 7.
    EXPECT_EQ(m.secondsfirsthit[0], 10);

    c.ticks += 100;
    m.processVote(1, q); // every A row is taken
    // Button 3 is C, which is row 0's second letter but also row 2's first. S03's bare tag shows
    // that a remote already holding a claim does not claim another row.
    m.processVote(3, r); // its second letter is not shown yet: dropped
    EXPECT_EQ(m.display()[2].tag, "S03");
    EXPECT_TRUE(c.term.empty());

    // The first of these steps comes 160 ticks after the last blink tick, yet takes off just one
    // second: a late tick is not caught up.
    for (int i = 0; i < 3; ++i)
        step(c, m); // 9, 8, 7: shown at s - 3
    EXPECT_EQ(m.txtTimeLeft, "7");
    EXPECT_EQ(m.display()[0].cells[2], "C");
    EXPECT_EQ(m.display()[5].cells[2], "B");
    c.ticks += 50;
    // B is also row 1's first letter, but r has a claim pending, so the press is matched against
    // the second letters of its own rows, C and B.
    m.processVote(2, r); // B: binds row 5 only
    EXPECT_EQ(c.term[r], "S06");
    EXPECT_EQ(m.display()[5].cells[0], "  S06, " + r);
    EXPECT_EQ(m.display()[5].marks, (std::array<QString, 3>{"FF8000", "FF8000", "FF8000"}));
    EXPECT_EQ(m.display()[0].tag, "S01,A," + r); // stays claimed, closed to others

    // Registered now: letters other than D do nothing, not even blank the prompt.
    m.lblClear = QStringLiteral("kept");
    c.ticks += 50;
    m.processVote(3, r);
    EXPECT_EQ(m.lblClear, "kept");
    // An unregistered remote's press blanks it, matched or not.
    m.processVote(5, q);
    EXPECT_EQ(m.lblClear, "");
}

TEST(RollCallPresses, RepeatFilterAndTheClearDialogueTimings)
{
    Class c = students(3);
    const QString r = QStringLiteral("#00000101");
    const QString lent = QStringLiteral("#00000303");
    c.term[r] = QStringLiteral("S02");
    c.loans[lent] = QStringLiteral("S03");
    RollCallModel m = opened(c);

    // The buttons number the letters from 1 for A, so 4 is D.
    m.processVote(4, r); // D: prompt
    EXPECT_EQ(m.lblClear, RollCallModel::kClearPrompt);
    EXPECT_EQ(m.lblBlink, "S02");
    c.ticks += 20;
    m.processVote(4, r); // the repeat filter
    c.ticks += 30;      // 50 after the first D: confirmed
    m.processVote(4, r);
    EXPECT_EQ(m.lblClear, "S02 cleared!");
    EXPECT_EQ(m.lblBlink, "");
    EXPECT_EQ(c.term.count(r), 0u);

    // A lent remote's clear ends the loan too.
    c.ticks += 100;
    m.processVote(4, lent);
    c.ticks += 60;
    m.processVote(4, lent);
    EXPECT_EQ(c.loans.count(lent), 0u);

    // Past 400 ticks the second D is a new prompt; another remote waits while one is pending.
    const QString q = QStringLiteral("#00000404");
    c.term[r] = QStringLiteral("S02");
    c.term[q] = QStringLiteral("S01");
    c.ticks += 100;
    m.processVote(4, r);
    c.ticks += 50;
    m.processVote(4, q);
    EXPECT_EQ(m.clearID, r);
    // The second D comes 451 ticks after the prompt. No blink tick runs in between, so the press
    // itself has to notice that the prompt has lapsed.
    c.ticks += 401;
    m.processVote(4, r);
    EXPECT_EQ(m.lblClear, RollCallModel::kClearPrompt);
    EXPECT_EQ(c.term.count(r), 1u);
}

TEST(RollCallPresses, NamesAreClippedInThePromptAndTheConfirmation)
{
    Class c = students(1);
    RollCallModel::Services s = c.services();
    QString name;
    // Captures the name by reference, so each round's new name reaches the model that was built
    // before the loop.
    s.studentNamePreference = [&name](const QString &) { return name; };
    const QString r = QStringLiteral("#00000101");
    c.term[r] = QStringLiteral("S01");
    RollCallModel m(s);
    struct Case
    {
        int length;
        QString blink;
        QString cleared;
    } cases[] = {
        {17, QString(17, 'n'), QString(17, 'n') + " cleared!"},
        {18, QString(17, 'n') + "...", QString(18, 'n') + " cleared!"},
        {26, QString(17, 'n') + "...", QString(25, 'n') + "... cleared!"},
    };
    for (const Case &k : cases) {
        name = QString(k.length, 'n');
        // The confirmed clear in the previous round erased this registration, and without one a D
        // would open no prompt.
        c.term[r] = QStringLiteral("S01");
        // Moves far past the repeat filter and the 400-tick limit, so a round's first D is not
        // read as belonging to the round before.
        c.ticks += 1000;
        m.processVote(4, r);
        EXPECT_EQ(m.lblBlink, k.blink);
        c.ticks += 60;
        m.processVote(4, r);
        EXPECT_EQ(m.lblClear, k.cleared);
    }
}

TEST(RollCallCountdown, PagesRotateAndTheLastSecondsChangeColour)
{
    Class c = students(20);
    RollCallModel m = opened(c);
    m.txtSec_TextChange(QStringLiteral("2")); // below 3: unchanged
    EXPECT_EQ(m.TimeBetweenScreenChanges, 15);
    QStringList shown;
    for (int i = 0; i < 15; ++i) {
        step(c, m);
        shown << m.txtTimeLeft;
        if (m.txtTimeLeft == "4") {
            EXPECT_EQ(*m.cellBackground(0), QColor(217, 238, 249));
        }
        if (m.txtTimeLeft == "3") {
            EXPECT_EQ(*m.cellBackground(0), QColor(195, 229, 167));
            EXPECT_EQ(*m.cellBackground(1), QColor(254, 252, 181));
            m.txtSec_TextChange(QStringLiteral("5")); // counts from the next rotation
        }
    }
    // Zero never shows while pages rotate: the step after 1 turns the page and shows the new
    // length at once. The 5 typed at 3 leaves 2 and 1 to run out first.
    EXPECT_EQ(shown.join(' '), "14 13 12 11 10 9 8 7 6 5 4 3 2 1 5");
    EXPECT_EQ(m.display()[0].tag, "S06");
    EXPECT_EQ(*m.cellBackground(1), QColor(255, 255, 255));
    // The page has six rows, 0 to 5. For a row without a student there is no colour, and the
    // window's paint handler then fills nothing.
    EXPECT_FALSE(m.cellBackground(6).has_value());
    for (int i = 0; i < 5; ++i)
        step(c, m);
    EXPECT_EQ(m.txtTimeLeft, "5");
    EXPECT_EQ(m.display()[0].tag, "S11");
}

TEST(RollCallCountdown, CompletionShowsUntilARegistrationIsCleared)
{
    Class c = students(2);
    const QString r = QStringLiteral("#00000101");
    // With S01 registered, the page holds S02 alone, with code AC, hence the presses 1 and 3
    // below.
    c.term[QStringLiteral("#00000505")] = QStringLiteral("S01");
    RollCallModel m = opened(c);
    m.txtTimeLeft = QStringLiteral("10");
    m.TimeLeft = 10;
    m.processVote(1, r);
    for (int i = 0; i < 3; ++i)
        step(c, m);
    m.processVote(3, r); // the last student binds
    // Completion is noticed by the next countdown step, not by the press that binds the last
    // student.
    step(c, m);
    ASSERT_EQ(m.display().size(), 1u);
    EXPECT_EQ(m.display()[0].cells[0], RollCallModel::kCompletion);
    EXPECT_FALSE(m.display()[0].hasTag);
    EXPECT_EQ(m.txtTimeLeft, "0");
    EXPECT_EQ(*m.cellBackground(0), QColor(195, 229, 167));

    c.ticks += 100;
    m.processVote(4, r);
    c.ticks += 60;
    m.processVote(4, r); // cleared: the next step brings the page back
    step(c, m);
    EXPECT_EQ(m.display()[0].tag, "S02");
    EXPECT_EQ(m.txtTimeLeft, "15");
}

TEST(RollCallCountdown, TheClearPromptBlinksAndLapses)
{
    Class c = students(2);
    const QString r = QStringLiteral("#00000101");
    c.term[r] = QStringLiteral("S01");
    RollCallModel m = opened(c);
    m.processVote(4, r);
    // The prompt's colour changes after 12 ticks, much sooner than the 60 of a countdown step.
    c.ticks += 12;
    m.tmrBlink_Action();
    EXPECT_EQ(m.lblBlinkColour, QColor(255, 0, 0));
    c.ticks += 12;
    m.tmrBlink_Action();
    EXPECT_EQ(m.lblBlinkColour, QColor(0, 0, 255));
    // Now 424 ticks after the D, so the blink action itself drops the prompt without another
    // press.
    c.ticks += 400;
    m.tmrBlink_Action();
    EXPECT_EQ(m.lblBlink, "");
    EXPECT_EQ(m.lblClear, "");
    EXPECT_EQ(m.clearID, "");
}

TEST(RollCallWindow, TheCommandBarMovesOnlyWhenItsCornerIsStrictlyInside)
{
    // The arguments are the window's left, top, width and height, then the bar's left, top and
    // height. Moved to 20, the 40-high bar ends at 60, above the window's top at 100.
    EXPECT_EQ(registration::commandBarTopOutOfTheWay(100, 100, 681, 518, 200, 300, 40), 20);
    // The bar's left equals the window's left, 100, and an edge does not count as inside.
    EXPECT_FALSE(registration::commandBarTopOutOfTheWay(100, 100, 681, 518, 100, 300, 40).has_value());
    // 618 is the window's bottom edge, 100 + 518, so the bar stays where it is.
    EXPECT_FALSE(registration::commandBarTopOutOfTheWay(100, 100, 681, 518, 200, 618, 40).has_value());
}
