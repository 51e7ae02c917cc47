// A folder's watch: one call for a burst of replaced files, calls while a folder keeps
// changing, and none for a folder that is not there.
#include "framework/rt/FolderWatch.h"

#include "framework/io/FileData.h"
#include "framework/testing/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until `done` holds or the time is up.
bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return done();
}

void pumpFor(int ms)
{
    (void)pumpUntil([] { return false; }, ms);
}

TEST(FolderWatch, ABurstOfSavesIsOneCallAndLaterSavesCallAgain)
{
    fw::testing::TempDir dir;
    // The saves' new files are made beforehand, so that the burst (their renames into the
    // folder) lasts far less than one quiet spell even on a loaded machine.
    for (int i = 0; i < 4; ++i)
        dir.write(QStringLiteral("made/%1").arg(i), QByteArray::number(i));
    const fw::FolderItem folder(dir.file(QStringLiteral("watched")));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    int calls = 0;
    fw::FolderWatch watch(folder, [&] { ++calls; }, 1000);
    ASSERT_TRUE(watch.watching());
    const QByteArray target = folder.child(QStringLiteral("L1.csv")).path().toLocal8Bit();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(std::rename(dir.file(QStringLiteral("made/%1").arg(i)).toLocal8Bit().constData(), target.constData()), 0);
    EXPECT_TRUE(pumpUntil([&] { return calls > 0; }, 20000));
    pumpFor(1500);
    EXPECT_EQ(calls, 1);

    ASSERT_TRUE(fw::writeBytes(folder.child(QStringLiteral("L2.csv")), "x").ok());
    EXPECT_TRUE(pumpUntil([&] { return calls > 1; }, 20000));
}

TEST(FolderWatch, AFolderThatKeepsChangingStillGetsItsCall)
{
    fw::testing::TempDir dir;
    const fw::FolderItem folder(dir.path());
    int calls = 0;
    // A quiet spell far longer than the gaps between the saves.
    fw::FolderWatch watch(folder, [&] { ++calls; }, 1000);
    QElapsedTimer t;
    t.start();
    for (int i = 0; calls == 0 && t.elapsed() < 30000; ++i) {
        ASSERT_TRUE(fw::writeBytes(folder.child(QStringLiteral("L%1.csv").arg(i % 3)), QByteArray::number(i)).ok());
        pumpFor(50);
    }
    EXPECT_GT(calls, 0);
}

TEST(FolderWatch, AMissingFolderIsNotWatched)
{
    fw::testing::TempDir dir;
    fw::FolderWatch watch(fw::FolderItem(dir.file(QStringLiteral("none"))), [] {});
    EXPECT_FALSE(watch.watching());
}

} // namespace
