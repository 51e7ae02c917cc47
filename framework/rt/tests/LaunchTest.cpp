#include "framework/rt/Launch.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

class LaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = fw::setOpenUrlHook([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void TearDown() override { fw::setOpenUrlHook(m_previous); }

    fw::OpenUrlHook m_previous;
    QList<QUrl> m_opened;
};

TEST_F(LaunchTest, OnlyWebMailAndFileAddressesAreOpened)
{
    fw::testing::TempDir tmp;
    const QString doc = tmp.write("Guide.pdf", "%PDF");
    struct Case { QString address; bool opened; };
    const Case cases[] = {
        {"https://example.org/support?a=1&b=2", true},
        {"  http://example.org/  ", true},
        {"mailto:help@example.org?subject=Bug", true},
        {QUrl::fromLocalFile(doc).toString(), true},
        {QUrl::fromLocalFile(tmp.file("missing.pdf")).toString(), false},
        {"", false},
        {"example.org/no-scheme", false},
        {"javascript:alert(1)", false},
        {"ssh://host/", false},
        {"http://exa mple.org/", false}, // not a valid address
    };
    for (const Case &c : cases) {
        m_opened.clear();
        EXPECT_EQ(fw::openUrl(c.address), c.opened) << c.address.toStdString();
        EXPECT_EQ(m_opened.size(), c.opened ? 1 : 0) << c.address.toStdString();
    }
    m_opened.clear();
    EXPECT_TRUE(fw::launchDocument(fw::FolderItem(doc)));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].toLocalFile(), doc);
    EXPECT_FALSE(fw::launchDocument(fw::FolderItem(tmp.file("none.pdf"))));
}

TEST(StartProgram, ArgumentsArePassedAsTheyAreWithoutAShell)
{
    fw::testing::TempDir tmp;
    // Run by a shell in this folder, the argument would make a file "injected".
    const QString weird = tmp.file("a b; touch injected $(touch injected2)");
    const auto pid = fw::startProgram(fw::FolderItem("/usr/bin/touch"), {weird}, fw::FolderItem(tmp.path()));
    ASSERT_TRUE(pid) << pid.errorMessage().toStdString();
    EXPECT_GT(pid.value(), 0);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!QFile::exists(weird) && elapsed.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(weird));
    EXPECT_FALSE(QFile::exists(tmp.file("injected")));
    EXPECT_FALSE(QFile::exists(tmp.file("injected2")));

    EXPECT_FALSE(fw::startProgram(fw::FolderItem(tmp.file("missing-program"))));
    EXPECT_FALSE(fw::startProgram(fw::FolderItem(tmp.write("not-executable", "#!/bin/sh\n"))));
    EXPECT_FALSE(fw::startProgram(fw::FolderItem()));
}

TEST(StartProgram, TestsCanCatchTheStart)
{
    QStringList seen;
    auto previous = fw::setStartProgramHook([&](const QString &program, const QStringList &args, const QString &) {
        seen << program << args;
        return fw::IoResult<qint64>(qint64(42));
    });
    const auto pid = fw::startProgram(fw::FolderItem("/opt/classroom/Pontivo"), {"--upload"});
    fw::setStartProgramHook(previous);
    ASSERT_TRUE(pid);
    EXPECT_EQ(pid.value(), 42);
    EXPECT_EQ(seen, QStringList({"/opt/classroom/Pontivo", "--upload"}));
}

} // namespace
