#include "tools/coursesystem-sim/CourseSystemSim.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using coursesim::CourseSystemSim;
using coursesim::parseFault;

TEST(CourseSystemSim, FaultsReadFromTheirTextForm)
{
    const auto f = parseFault(QStringLiteral("canvas-courses=status:503,delay:250,pagesize:3,times:2"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->first, "canvas-courses");
    EXPECT_EQ(f->second.status, 503);
    EXPECT_EQ(f->second.delayMs, 250);
    EXPECT_EQ(f->second.pageSize, 3);
    EXPECT_EQ(f->second.times, 2);
    const auto b = parseFault(QStringLiteral("moodle-login=body:SSL_REQUIRED"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->second.body.value_or(""), "SSL_REQUIRED");
    EXPECT_TRUE(parseFault(QStringLiteral("keys=silence,cut,malformed")));
    QString error;
    EXPECT_FALSE(parseFault(QStringLiteral("no-equals"), &error));
    EXPECT_FALSE(parseFault(QStringLiteral("keys=explode"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CourseSystemSim, SetupWritesOnlyMissingFilesAndNamesEverySystem)
{
    CourseSystemSim sim;
    ASSERT_TRUE(sim.start());
    QTemporaryDir dir;
    QFile keep(QDir(dir.path()).filePath(QStringLiteral("config.xml")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("<Config/>");
    keep.close();
    const QStringList written = sim.writeSetup(dir.path());
    ASSERT_EQ(written.size(), 2); // "config.xml" already there (names case-blind)
    QSettings ini(written.last(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Sync/KeyServiceClient")).toString(),
              QString::fromLatin1(coursesim::CourseSystemSim::sampleKeyServiceClient));
    QFile registry(written.first());
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    const QByteArray text = registry.readAll();
    for (const char *type : {"BB91", "Moodle", "Sakai", "Canvas", "ANGEL7.2", "BB70", "WebCtVista", "D2L"})
        EXPECT_TRUE(text.contains(QByteArray("Type=\"") + type + '"')) << type;
    EXPECT_TRUE(text.contains(sim.keyServiceUrl().toUtf8()));
    EXPECT_TRUE(sim.writeSetup(dir.path()).isEmpty());
}
