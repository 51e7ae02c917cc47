// The roster files written here are read by the gradebook and the instructor program: each
// one, as stored, goes through their shared roster reader and gives back every student.
#include "RosterTestSupport.h"

#include "common/roster/StudentRoster.h"

#include "framework/core/Text.h"

#include <gtest/gtest.h>

using namespace pontivo;
using rostertest::Course;

// Guards the agreement between writers and reader: a change to a header, separator or column order
// on one side only makes a case fail here.
TEST(RosterInterop, EveryWrittenRosterReadsBackInTheProgramsReader)
{
    Course c;
    // The alternate IDs differ from the StudentIDs, so a Canvas row read from the wrong column
    // would return 101 instead of as1.
    c.state.Roster = {{"Ann", "Smith", "as1", "", "101"}, {"Bob", "Jones", "bj2", "", "202"}};
    const struct { QString (ModGeneralDeclarations::*writer)(); int kind; QStringList ids; } cases[] = {
        {&ModGeneralDeclarations::FormatForBB, StudentRoster::Blackboard, {"as1", "bj2"}},
        {&ModGeneralDeclarations::FormatForAngel, StudentRoster::Angel, {"as1", "bj2"}},
        {&ModGeneralDeclarations::FormatForWebCT, StudentRoster::WebCTVista, {"as1", "bj2"}},
        {&ModGeneralDeclarations::FormatForMoodle, StudentRoster::Moodle, {"as1", "bj2"}},
        {&ModGeneralDeclarations::formatForSakai, StudentRoster::Sakai, {"as1", "bj2"}},
        {&ModGeneralDeclarations::formatForD2L, StudentRoster::Desire2Learn, {"as1", "bj2"}},
        {&ModGeneralDeclarations::formatForCanvas, StudentRoster::Canvas, {"as1", "bj2"}},
    };
    for (const auto &k : cases) {
        // WriteToFile stores the text trimmed, so the reader must cope without the last line end.
        const QString stored = fw::trim((c.state.*k.writer)());
        const RosterReadResult read = StudentRoster::readRoster(stored, k.kind, RosterOptions{}, [] { return true; });
        EXPECT_FALSE(read.headerRejected) << stored.toStdString();
        QStringList ids;
        for (const RosterEntry &e : read.entries) {
            ids << e.id;
            // Formats order first and last name differently, so only the first name is looked for.
            EXPECT_TRUE(e.name.contains("Ann") || e.name.contains("Bob")) << e.name.toStdString();
        }
        // Comparing the whole list also catches a header or the Canvas points line being taken for
        // a student.
        EXPECT_EQ(ids, k.ids) << stored.toStdString();
    }
}
