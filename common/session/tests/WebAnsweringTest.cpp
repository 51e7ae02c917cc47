// The web answering ID rules of both programs and the anonymous-answer marker.
#include "common/session/WebAnswering.h"

#include <gtest/gtest.h>

using session::WebIDRule;

// Each row puts one remote through both functions under the same rule, so the yes/no answer and
// the recorded form are held together.
TEST(WebAnswering, EachProgramsRuleTellsWebIDsAndTheirRecordedForm)
{
    struct Case
    {
        const char *remote;
        WebIDRule rule;
        bool web;
        const char *recorded;
    };
    // "A#BCDEFGHIJK#L" has 12 letters once its "#" signs are left out, so both programs take it as
    // a web ID. The instructor's form then drops the second "#" while the gradebook's keeps it.
    // With 13 letters the gradebook's rule says no.
    const Case cases[] = {
        {"ABCDEFGHIJKL", WebIDRule::gradebook(), true, "#ABCDEFGHIJKL"},
        {"#ABCDEFGHIJKL", WebIDRule::gradebook(), true, "#ABCDEFGHIJKL"},
        {"A#BCDEFGHIJK#L", WebIDRule::gradebook(), true, "#ABCDEFGHIJK#L"}, // only the first "#" moves
        {"ABCDEFGHIJKLM", WebIDRule::gradebook(), false, "ABCDEFGHIJKLM"},
        {"A#BCDEFGHIJK#L", WebIDRule::instructor(), true, "#ABCDEFGHIJKL"},
        {"ABCDEFGHIJKLM", WebIDRule::instructor(), true, "#ABCDEFGHIJKLM"}, // 12 or more
        {"#0001234F", WebIDRule::instructor(), false, "#0001234F"},
        {"# ABCDEFGHIJKL", WebIDRule::exactly(), false, "# ABCDEFGHIJKL"},
        {"# ABCDEFGHIJKL", WebIDRule::registration(), true, "# ABCDEFGHIJKL"}, // blanks not counted
        {"", WebIDRule::gradebook(), false, ""},
    };
    for (const Case &c : cases) {
        const QString remote = QString::fromUtf8(c.remote);
        EXPECT_EQ(session::isWebID(remote, c.rule), c.web) << c.remote;
        // A remote that is no web ID comes back unchanged, as "#0001234F" does.
        EXPECT_EQ(session::recordedRemote(remote, c.rule), QString::fromUtf8(c.recorded)) << c.remote;
    }
}

TEST(WebAnswering, AnonymousMarkerIsReadWithoutCaseOrBlanks)
{
    for (const char *text : {"%AP%", "%ap%", " %Ap% "})
        EXPECT_TRUE(session::isAnonymousAnswer(QString::fromUtf8(text))) << text;
    // Blanks are forgiven around the marker but not inside it, and both percent signs are needed.
    for (const char *text : {"%AP", "AP", "% AP%", ""})
        EXPECT_FALSE(session::isAnonymousAnswer(QString::fromUtf8(text))) << text;
}
