/*
 * Checks the small empty files that fw::markers uses as flags: creating, testing and removing
 * them, their private mode, and which names are accepted. The tests go through the markers
 * functions, then look straight into the runtime folder to confirm what was made.
 */
#include "framework/io/Markers.h"
#include "framework/testing/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class Markers : public ::testing::Test
{
protected:
    // Starts without the marker. One test plants a link directly in m_folder, so that folder must
    // exist once this returns.
    void SetUp() override { ASSERT_TRUE(fw::markers::remove("restart.socket").ok()); }

    fw::testing::ScopedRuntimeFolder m_runtime;
    fw::testing::TempDir m_tmp;
    // Built from m_runtime, which must therefore stay declared above it.
    QString m_folder = m_runtime.path() + "/classroom";
};

} // namespace

TEST_F(Markers, CreateTestRemove)
{
    EXPECT_FALSE(fw::markers::exists("restart.socket"));
    ASSERT_TRUE(fw::markers::create("restart.socket").ok());
    EXPECT_TRUE(fw::markers::exists("restart.socket"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(m_folder + "/restart.socket").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    ASSERT_TRUE(fw::markers::create("restart.socket").ok()); // again: replaced, still empty
    ASSERT_TRUE(fw::markers::remove("restart.socket").ok());
    EXPECT_FALSE(fw::markers::exists("restart.socket"));
    // Removing a missing marker succeeds, which SetUp relies on.
    EXPECT_TRUE(fw::markers::remove("restart.socket").ok());
}

TEST_F(Markers, PlantedLinkIsReplacedNotFollowed)
{
    const QString victim = m_tmp.write("victim.txt", "keep me");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(m_folder + "/restart.socket").constData()), 0);
    // The link's target exists, so a check that followed links would say true here.
    EXPECT_FALSE(fw::markers::exists("restart.socket"));
    ASSERT_TRUE(fw::markers::create("restart.socket").ok());
    EXPECT_TRUE(fw::markers::exists("restart.socket"));
    // Opening the marker through the link and emptying it would have wiped this text.
    EXPECT_EQ(m_tmp.read("victim.txt"), "keep me");
}

TEST_F(Markers, OnlyPlainNames)
{
    // Names with a slash, the parent folder and the empty name are refused.
    for (const char *bad : {"../x", "a/b", "..", ""})
        EXPECT_FALSE(fw::markers::create(bad).ok()) << bad;
}
