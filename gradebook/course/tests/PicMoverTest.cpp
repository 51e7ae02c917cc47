// Stray pictures on a disk where "Images" cannot be made: they stay where they are, whole,
// and move once it can be.
#include "gradebook/course/PicMover.h"

#include "framework/io/FolderItem.h"
#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"

#include <QDir>

#include <cerrno>

#include <gtest/gtest.h>

TEST(PicMover, PicturesStayPutWhileImagesCannotBeMade)
{
    fw::testing::TempDir dir;
    const fw::FolderItem course(dir.path());
    dir.write(QStringLiteral("SessionData/L2403041000_C1.jpg"), "chart");
    {
        const fw::ScopedIoFault full(course.child(QStringLiteral("Images")), fw::IoFault::MakeFolder, ENOSPC);
        PicMover::RelocateJPGs(course);
    }
    EXPECT_EQ(dir.read(QStringLiteral("SessionData/L2403041000_C1.jpg")), QByteArray("chart"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("SessionData")});

    PicMover::RelocateJPGs(course);
    EXPECT_EQ(dir.read(QStringLiteral("Images/L2403041000_C1.jpg")), QByteArray("chart"));
}
