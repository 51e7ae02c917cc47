// The Desire2Learn and Canvas roster files: found case-blind, read raw and trimmed.
#include "common/roster/CourseRosterFiles.h"

#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

TEST(CourseRosterFiles, FoundWithoutRegardToCaseAndReadRaw)
{
    fw::testing::TempDir dir;
    const fw::FolderItem course(dir.path());
    // With no such file in the folder, the default name still comes back, and reading it gives
    // empty text.
    EXPECT_EQ(D2L::RosterFile(course).name(), QStringLiteral("gradesexport.csv"));
    EXPECT_EQ(D2L::ReadD2LRoster(D2L::RosterFile(course)), QString());

    dir.write(QStringLiteral("Roster_Canvas.CSV"), "\r\n Student,ID \r\nx\r\n\r\n");
    EXPECT_EQ(modCanvas::RosterFile(course).name(), QStringLiteral("Roster_Canvas.CSV"));
    // Only the outer ends are trimmed: the blank after "ID" and the inner line break stay.
    EXPECT_EQ(modCanvas::readCanvasRoster(modCanvas::RosterFile(course)), QStringLiteral("Student,ID \r\nx"));
}
