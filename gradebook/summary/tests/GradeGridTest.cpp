// The grade grid over a small course: labels in both modes, "Ab", averages and totals, the
// session headings, the class average, the row and session edges of the layout, and sorting
// that keeps both lists in one order.
#include "gradebook/summary/tests/SummaryTestSupport.h"

#include "framework/core/Number.h"

using gradebooktest::Question;
using gradebooktest::remote;

namespace {

class GradeGridTest : public summarytest::SummaryTest
{
protected:
    // Ann Zed (s1, remote 1), Bob Young (s10, remote 2), Cy Adams (s9, no remote) and the
    // unregistered remote 3; sessions "Quiz" (A 4, B 1), "Quiz" (A 2) and " Final " (A 3).
    void smallCourse()
    {
        roster.names = {{QStringLiteral("s1"), QStringLiteral("Ann Zed")},
                        {QStringLiteral("s10"), QStringLiteral("Bob Young")},
                        {QStringLiteral("s9"), QStringLiteral("Cy Adams")}};
        registration.add(remote(1), QStringLiteral("s1"));
        registration.add(remote(2), QStringLiteral("s10"));
        Question a;
        a.name = QStringLiteral("Q");
        a.points = {{QStringLiteral("A"), 4}, {QStringLiteral("B"), 1}};
        a.votes = {{remote(1), QStringLiteral("A")}, {remote(2), QStringLiteral("B")}, {remote(3), QStringLiteral("A")}};
        addSession(QStringLiteral("L2403041000"), QStringLiteral("Quiz"), {a});
        Question b;
        b.name = QStringLiteral("Q");
        b.points = {{QStringLiteral("A"), 2}};
        b.votes = {{remote(1), QStringLiteral("A")}};
        addSession(QStringLiteral("L2403051000"), QStringLiteral("Quiz"), {b});
        Question c;
        c.name = QStringLiteral("Q");
        c.points = {{QStringLiteral("A"), 3}};
        c.votes = {{remote(2), QStringLiteral("A")}, {remote(3), QStringLiteral("A")}};
        addSession(QStringLiteral("L2403061000"), QStringLiteral(" Final "), {c});
    }

    static QStringList rowsOf(const fw::ui::ListBox &list)
    {
        QStringList rows;
        for (int r = 0; r < list.listCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list.columnCount(); ++c)
                cells << list.cell(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    static QStringList tagsOf(const fw::ui::ListBox &list)
    {
        QStringList tags;
        for (int r = 0; r < list.listCount(); ++r)
            tags << std::any_cast<QString>(list.rowTag(r));
        return tags;
    }
};

TEST_F(GradeGridTest, RowsLabelsAndAveragesInBothModes)
{
    smallCourse();
    gradebook::winNewSummary &w = window();
    const QString r3 = remote(3);
    const QStringList byName = {
        QStringLiteral("Adams, Cy|0.00|0.00|Ab|Ab|Ab"),
        QStringLiteral("Young, Bob|1.33|4.00|1.00|Ab|3.00"),
        QStringLiteral("Zed, Ann|2.00|6.00|4.00|2.00|Ab"),
        r3 + QStringLiteral("|2.33|7.00|4.00|Ab|3.00"),
    };
    EXPECT_EQ(rowsOf(*w.lstFix), byName);
    EXPECT_EQ(rowsOf(*w.lstGrade), byName);
    EXPECT_EQ(tagsOf(*w.lstFix), (QStringList{QStringLiteral("s9"), QStringLiteral("s10"), QStringLiteral("s1"), r3}));
    EXPECT_EQ(w.lstFix->heading(0), QStringLiteral("Name"));
    EXPECT_EQ((QStringList{w.lstGrade->heading(3), w.lstGrade->heading(4), w.lstGrade->heading(5)}),
              (QStringList{QStringLiteral("Quiz"), QStringLiteral("Quiz-2"), QStringLiteral("Final")}));
    EXPECT_EQ(w.lblAverage->text(), QStringLiteral("Class Average : 5.67")); // (6 + 4 + 7) / 3: Cy never answered
    EXPECT_EQ(w.lstFix->columnWidths(), QStringLiteral("55%,25%,*,0,0,0"));
    EXPECT_EQ(w.lstGrade->columnWidths(), QStringLiteral("0,0,0,25%,25%,25%"));
    EXPECT_FALSE(w.vScroll->visible());

    // IDs: text order (s10 before s9), remotes after the students.
    w.chooseLabelMode(QStringLiteral(" id "));
    EXPECT_EQ(w.lblSortOption->text(), QStringLiteral("Student ID"));
    EXPECT_EQ(w.lstFix->heading(0), QStringLiteral("ID"));
    EXPECT_EQ(tagsOf(*w.lstFix), (QStringList{QStringLiteral("s1"), QStringLiteral("s10"), QStringLiteral("s9"), r3}));
    EXPECT_EQ(w.lstFix->cell(0, 0), QStringLiteral("s1"));
    EXPECT_EQ(w.lstFix->cell(3, 0), r3); // an unregistered remote has no student ID
}

TEST_F(GradeGridTest, EveryHeadingPressLeavesBothListsInOneOrder)
{
    smallCourse();
    gradebook::winNewSummary &w = window();
    const QString r3 = remote(3);
    // Each press: the list pressed, the column, the row tags expected after it.
    const struct { bool grade; int column; QStringList tags; } presses[] = {
        // Quiz: Ab (0) first; the tie at 4 goes by participant ID ("#..." before "s1").
        {true, 3, {QStringLiteral("s9"), QStringLiteral("s10"), r3, QStringLiteral("s1")}},
        {true, 3, {QStringLiteral("s1"), r3, QStringLiteral("s10"), QStringLiteral("s9")}},
        // Quiz-2: three "Ab" rows tie at 0 and keep the ID order.
        {true, 4, {r3, QStringLiteral("s10"), QStringLiteral("s9"), QStringLiteral("s1")}},
        {false, 2, {QStringLiteral("s9"), QStringLiteral("s10"), QStringLiteral("s1"), r3}},
        {false, 0, {r3, QStringLiteral("s9"), QStringLiteral("s10"), QStringLiteral("s1")}},
    };
    for (const auto &p : presses) {
        (p.grade ? w.lstGrade : w.lstFix)->pressHeader(p.column);
        EXPECT_EQ(tagsOf(*w.lstFix), p.tags) << p.column;
        EXPECT_EQ(rowsOf(*w.lstFix), rowsOf(*w.lstGrade)) << p.column;
        EXPECT_EQ(w.lstFix->sortedColumn(), p.column);
        EXPECT_EQ(w.lstGrade->sortedColumn(), p.column);
        EXPECT_EQ(w.lstFix->columnSortDirection(p.column), w.lstGrade->columnSortDirection(p.column));
    }
}

TEST_F(GradeGridTest, RowAndSessionEdgesOfTheLayout)
{
    // Rows from the roster alone (no session): 10 rows keep the scroll bar hidden, 11 show it.
    for (int students : {10, 11}) {
        roster.names.clear();
        for (int i = 0; i < students; ++i)
            roster.names.insert(QStringLiteral("id%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("S%1 Name").arg(i));
        m_window.reset();
        gradebook::winNewSummary &w = window();
        EXPECT_EQ(w.vScroll->visible(), students == 11);
        if (students == 11) {
            EXPECT_EQ(w.vScroll->maximum(), 1);
            EXPECT_EQ(w.vScroll->value(), 0);
        }
        EXPECT_EQ(w.lblCMSType->left(), students == 11 ? 353 : 336);
        EXPECT_EQ(w.cmdSync->left(), students == 11 ? 600 : 583);
        EXPECT_EQ(w.lblAverage->text(), QStringLiteral("Class Average : 0.00"));
        // The wheel: moves the bar when it shows, else the list scrolls itself.
        EXPECT_EQ(w.listMouseWheel(3), students == 11);
    }
}

TEST_F(GradeGridTest, EveryFillLetsTheNextLoadWarnAboutDuplicateRemotes)
{
    smallCourse();
    gradebook::winNewSummary &w = window();
    sessions.blnDisplayedDupesWarning = true; // a load has just shown the warning
    w.FillData();
    EXPECT_FALSE(sessions.blnDisplayedDupesWarning);
}

TEST_F(GradeGridTest, SevenSessionsShortenTheNameList)
{
    // 6 sessions: both lists equally high; 7: the name list 15 pixels shorter.
    Question q;
    q.name = QStringLiteral("Q");
    q.points = {{QStringLiteral("A"), 1}};
    q.votes = {{remote(1), QStringLiteral("A")}};
    for (int i = 0; i < 7; ++i) {
        addSession(QStringLiteral("L24030%1").arg(i + 1) + QStringLiteral("1000"), QStringLiteral("S"), {q});
        sessions.forceReload();
        m_window.reset();
        gradebook::winNewSummary &w = window();
        if (i == 5) {
            EXPECT_EQ(w.lstFix->height(), w.lstGrade->height());
        } else if (i == 6) {
            EXPECT_EQ(w.lstFix->height(), w.lstGrade->height() - 15);
        }
    }
}

TEST_F(GradeGridTest, ScrollWheelClampsToTheBar)
{
    for (int i = 0; i < 15; ++i)
        roster.names.insert(QStringLiteral("id%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("S Name"));
    gradebook::winNewSummary &w = window();
    ASSERT_EQ(w.vScroll->maximum(), 5);
    const std::pair<int, int> steps[] = {{3, 3}, {4, 5}, {-2, 3}, {-7, 0}, {0, 0}};
    for (const auto &[delta, value] : steps) {
        w.handleScrollWheel(delta);
        EXPECT_EQ(w.vScroll->value(), value) << delta;
    }
    // Selecting row 12 sets the bar to 2 without moving the lists again; row 7 to 0.
    w.lstFix->setListIndex(12);
    EXPECT_EQ(w.vScroll->value(), 2);
    EXPECT_EQ(w.lstGrade->listIndex(), 12);
    w.lstFix->setListIndex(7);
    EXPECT_EQ(w.vScroll->value(), 0);
}

// The class average has the base of the reports' session averages: every participant who
// answered, whatever the score; one who never answered does not count.
TEST(GradeGridClassAverage, CountsEveryoneWhoAnsweredAsTheSessionAveragesDo)
{
    struct Course
    {
        const char *name;
        // Per session, each remote's answer: "A" scores 2, "B" scores 0.
        std::vector<std::vector<std::pair<int, const char *>>> sessions;
        const char *average;
    };
    const Course courses[] = {
        {"no session", {}, "0.00"},
        {"everyone answered and scored 0", {{{1, "B"}, {2, "B"}, {3, "B"}}}, "0.00"},
        {"one of three scored", {{{1, "A"}, {2, "B"}, {3, "B"}}}, "0.67"},
        {"all scored", {{{1, "A"}, {2, "A"}}}, "2.00"},
        {"a zero session, then one score", {{{1, "B"}, {2, "B"}, {3, "B"}}, {{1, "A"}}}, "0.67"},
        {"a student who never answered", {{{1, "A"}, {2, "B"}}}, "1.00"},
    };
    for (const Course &course : courses) {
        struct Fixture : summarytest::SummaryTest
        {
            using SummaryTest::addSession;
            using SummaryTest::registration;
            using SummaryTest::roster;
            using SummaryTest::sessions;
            using SummaryTest::window;
            void TestBody() override {}
        } f;
        // Three roster students on remotes 1-3 and a fourth without a remote.
        for (int r = 1; r <= 4; ++r) {
            const QString id = QStringLiteral("s%1").arg(r);
            f.roster.names.insert(id, QStringLiteral("Student %1").arg(r));
            if (r <= 3)
                f.registration.add(remote(r), id);
        }
        int day = 4;
        for (const auto &answers : course.sessions) {
            Question q;
            q.name = QStringLiteral("Q");
            q.points = {{QStringLiteral("A"), 2}};
            for (const auto &[r, answer] : answers)
                q.votes.insert(remote(r), QString::fromLatin1(answer));
            f.addSession(QStringLiteral("L24030") + QString::number(day++) + QStringLiteral("1000"), QStringLiteral("S"), {q});
        }
        gradebook::winNewSummary &w = f.window();
        EXPECT_EQ(w.lblAverage->text(), QStringLiteral("Class Average : ") + QString::fromLatin1(course.average)) << course.name;
        // One session: the class average is that session's average on its summary page.
        if (course.sessions.size() == 1) {
            EXPECT_EQ(fw::format(f.sessions.scores().lectureAverage(*f.sessions.session(0)), QStringLiteral("0.00")),
                      QString::fromLatin1(course.average))
                << course.name;
        }
    }
}

} // namespace
