// The participant search predicate over remote, student and term-figure criteria.
#include "ReportCourse.h"

#include "gradebook/reports/Unregistered.h"

using gradebooktest::remote;
using reporttest::ReportCourse;

namespace {

// Adds nothing to the shared fixture, so each test calls build() itself before it looks at
// sessions.
class SearchPredicateTest : public ReportCourse
{
};

// Each row gives a participant, a set of criteria and the expected answer. Together the rows pin
// these rules: criterion names and texts ignore case, a blank or unknown criterion excludes
// nobody, and all criteria given must hold. The last row shows this: S1 meets StudentID, but a
// total of 8 is below the minimum of 9.
TEST_F(SearchPredicateTest, CriteriaTable)
{
    build(); // term totals: S1 8 (average 2.67), S2 2, S3 0, the unregistered remote 0
    const QString r5 = remote(5);
    struct Case
    {
        QString id;
        fw::Dictionary criteria;
        bool match;
    };
    // Figures are compared after rounding to two places. S2 passes MinAverage 0.67 although 2
    // divided by 3 is 0.6667, and S1 fails MaxAverage 2.66 because its figure is 2.67.
    const Case cases[] = {
        {QStringLiteral("S1"), {}, true},
        {QStringLiteral("S1"), {{"MinTotal", ""}, {"Remote", ""}}, true},
        {QStringLiteral("S1"), {{"MinTotal", 8}, {"MaxTotal", "8"}}, true},
        {QStringLiteral("S1"), {{"mintotal", "8.01"}}, false},
        {QStringLiteral("S1"), {{"Total", "8"}}, true},
        {QStringLiteral("S1"), {{"Total", 8.004}}, false},   // the value is not rounded, the figure is
        {QStringLiteral("S1"), {{"Average", 2.67}}, true},
        {QStringLiteral("S1"), {{"MaxAverage", 2.66}}, false},
        {QStringLiteral("S2"), {{"MinAverage", 0.67}}, true},
        {QStringLiteral("S1"), {{"MinTotal", "abc"}}, true},     // no number: read as 0
        {r5, {{"Remote", r5.mid(1).toLower()}}, true},
        {QStringLiteral("S1"), {{"Remote", remote(1)}}, false}, // a student never matches a remote criterion
        {r5, {{"RemoteContains", "#0000"}}, true},
        {QStringLiteral("S1"), {{"RemoteContains", "S"}}, false},
        {QStringLiteral("S1"), {{"StudentID", "s1"}}, true},
        {r5, {{"StudentIDContains", "0"}}, false},
        {QStringLiteral("S1"), {{"StudentName", "mary_ann smith_jones"}}, true},
        {QStringLiteral("S1"), {{"StudentNameContains", "SMITH"}}, true},
        {r5, {{"StudentNameContains", ""}}, true},
        {r5, {{"HasRemote", true}, {"IsRemote", true}}, true},
        {QStringLiteral("S2"), {{"HasRemote", true}}, true},
        {QStringLiteral("S3"), {{"HasRemote", "True"}}, false},
        {QStringLiteral("S3"), {{"HasRemote", false}, {"IsRemote", false}}, true},
        {QStringLiteral("S1"), {{"Colour", "blue"}}, true},
        {QStringLiteral("S1"), {{"StudentID", "S1"}, {"MinTotal", 9}}, false},
    };
    for (const Case &c : cases) {
        // The text after the check is built only on a failure. It names the participant and the
        // first criterion of the row.
        EXPECT_EQ(gradebook::Unregistered::IDMatchesDict(sessions, c.id, &c.criteria), c.match)
            << c.id.toStdString() << " " << c.criteria.key(0).toText().toStdString();
    }
    // A null dictionary restricts nothing, just like an empty one.
    EXPECT_TRUE(gradebook::Unregistered::IDMatchesDict(sessions, QStringLiteral("S1"), nullptr));
}

TEST_F(SearchPredicateTest, RemoteSearchNeverTouchesScores)
{
    build();
    // The counter is read first and compared after the whole search, so one score worked out for a
    // remote criterion would fail the test.
    const std::int64_t before = sessions.scores().scoreComputations;
    sessions.scores().reset();
    const fw::Dictionary criteria{{"Remote", remote(5)}, {"RemoteContains", "#"}};
    for (const QString &id : sessions.participants)
        gradebook::Unregistered::IDMatchesDict(sessions, id, &criteria);
    EXPECT_EQ(sessions.scores().scoreComputations, before);
}

} // namespace
