/*
 * Checks which paths fw::places gives for the program, its resources, the course data and the
 * temp, log and runtime folders under chosen environment variables. The tests point those
 * variables into a TempDir through ScopedEnv, whose destructor puts the old value back, so inner
 * blocks can try a value and fall back to the outer one. The install root set by setInstallRoot
 * outlives a test's scope and is cleared by hand. The runtime folder test is one sequence: its
 * later steps work on the folder the earlier ones left.
 */
#include "framework/io/Places.h"
#include "framework/testing/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets (or, with nullopt, unsets) an environment variable for one test.
class ScopedEnv
{
public:
    // The initialisers read the old state before the body changes the variable. The name is kept
    // as a bare pointer, so its characters must outlive the object.
    ScopedEnv(const char *name, std::optional<QString> value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        // An unset variable and an empty one both read back as empty bytes, so m_had decides
        // between restoring and unsetting.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Permission bits of the path itself, or -1 when it cannot be examined. lstat reports on a link
// rather than its target; the mask drops the file type, so a folder's 040700 becomes 0700.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(Places, TheProgramFolderIsTheExecutablesWhateverCLASSROOM_ROOTSays)
{
    fw::testing::TempDir tmp;
    tmp.write("Resources/Help_Master.xml", "");
    tmp.write("Scorva", "");
    // Taken before setInstallRoot is used, as the reference for the comparisons below.
    const fw::FolderItem program = fw::places::executableFolder();
    // First with the variable unset, then with it naming the temp folder: the answers must be the
    // same.
    for (const std::optional<QString> &root : {std::optional<QString>(), std::optional<QString>(tmp.path())}) {
        ScopedEnv env(fw::places::rootVariable, root);
        EXPECT_EQ(fw::places::installRoot().path(), QCoreApplication::applicationDirPath());
        EXPECT_EQ(fw::places::installRoot(), program);
        // The program's own files stay beside it, even when the data folder has the same names.
        EXPECT_EQ(fw::places::resourcesFolder().path(), program.child("Resources").path());
    }
    ScopedEnv env(fw::places::rootVariable, tmp.path());
    // The folder exists in lower case, so the expected path has its real spelling, not "Classes".
    tmp.write("classes/x", ""); // found without regard to case
    EXPECT_EQ(fw::places::classesFolder().path(), tmp.file("classes"));

    // A test's own program folder.
    fw::places::setInstallRoot(fw::FolderItem(tmp.file("bin")));
    EXPECT_EQ(fw::places::installRoot().path(), tmp.file("bin"));
    EXPECT_EQ(fw::places::resourcesFolder().path(), tmp.file("bin/Resources"));
    // An empty item clears the override; left in place, it would reach later tests in the same
    // process.
    fw::places::setInstallRoot({});
    EXPECT_EQ(fw::places::installRoot(), program);
}

TEST(Places, CoursesLiveInTheUsersDataFolderAndResourcesBesideTheProgram)
{
    fw::testing::TempDir tmp;
    ScopedEnv root(fw::places::rootVariable, std::nullopt);
    // The fallback paths below start from HOME, so it is moved into the temp folder too.
    ScopedEnv home("HOME", tmp.file("home"));
    {
        ScopedEnv data("XDG_DATA_HOME", tmp.file("data"));
        EXPECT_EQ(fw::places::classesFolder().path(), tmp.file("data/classroom/Classes"));
        EXPECT_EQ(fw::places::deletedClassesFolder().path(), tmp.file("data/classroom/DeletedClasses"));
    }
    ScopedEnv data("XDG_DATA_HOME", "relative/data"); // not absolute: ignored
    // With the relative value refused, the folder comes from HOME.
    EXPECT_EQ(fw::places::dataFolder().path(), tmp.file("home/.local/share/classroom"));
    EXPECT_EQ(fw::places::classesFolder().path(), tmp.file("home/.local/share/classroom/Classes"));
    // Never inside the build tree or beside the program.
    EXPECT_FALSE(fw::places::classesFolder().path().startsWith(fw::places::executableFolder().path() + "/"));
    EXPECT_EQ(fw::places::resourcesFolder().path(), fw::places::executableFolder().child("Resources").path());

    // CLASSROOM_ROOT moves the data only.
    ScopedEnv moved(fw::places::rootVariable, tmp.file("root"));
    // The variable names the data folder itself, so no "classroom" part is added as under
    // XDG_DATA_HOME.
    EXPECT_EQ(fw::places::classesFolder().path(), tmp.file("root/Classes"));
    tmp.write("root/Resources/x.png", "");
    EXPECT_EQ(fw::places::resourcesFolder().path(), fw::places::executableFolder().child("Resources").path());
}

TEST(Places, TempAndLogFolders)
{
    fw::testing::TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path());
    EXPECT_EQ(fw::places::tempFolder().path(), tmp.path());
    {
        ScopedEnv state("XDG_STATE_HOME", tmp.file("state"));
        EXPECT_EQ(fw::places::logFolder().path(), tmp.file("state/classroom/Logs"));
    }
    // From here the log folder has to come from HOME, since XDG_STATE_HOME is unset next.
    ScopedEnv home("HOME", tmp.file("home"));
    ScopedEnv state("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(fw::places::logFolder().path(), tmp.file("home/.local/state/classroom/Logs"));
}

TEST(Places, RuntimeFolderIsPrivate)
{
    fw::testing::TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.file("tmp"));
    ScopedEnv home("HOME", tmp.file("home"));
    // The two files make their folders exist; "none", used below, stays absent.
    tmp.write("tmp/.keep", "");
    tmp.write("run/.keep", "");
    // The user's number is part of the name: for user 1000 it is "tmp/classroom-1000".
    const QString fallback = tmp.file(QStringLiteral("tmp/classroom-%1").arg(::geteuid()));

    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", tmp.file("run"));
        const auto folder = fw::places::runtimeFolder();
        ASSERT_TRUE(folder) << folder.errorMessage().toStdString();
        EXPECT_EQ(folder.value().path(), tmp.file("run/classroom"));
        EXPECT_EQ(modeOf(folder.value().path()), 0700);
    }
    struct Case { std::optional<QString> xdg; };
    // None of these values names an existing absolute folder, so they must all lead to the same
    // fallback.
    for (const Case &c : {Case{std::nullopt}, Case{QString()}, Case{QString("relative")}, Case{tmp.file("none")}}) {
        ScopedEnv xdg("XDG_RUNTIME_DIR", c.xdg);
        const auto folder = fw::places::runtimeFolder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder.value().path(), fallback);
        EXPECT_EQ(modeOf(fallback), 0700);
    }
    // A fallback left open to others is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
    ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    // The call is made for its effect on the mode, from 0777 back to 0700.
    ASSERT_TRUE(fw::places::runtimeFolder());
    EXPECT_EQ(modeOf(fallback), 0700);
    // A link planted in its place is not followed: the folder under the home is used.
    ASSERT_TRUE(fw::FolderItem(fallback).remove());
    // The link leads to a real folder, so following it would succeed and the test would notice.
    ASSERT_TRUE(QFile::link(tmp.file("run"), fallback));
    const auto folder = fw::places::runtimeFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder.value().path(), tmp.file("home/.cache/classroom/runtime"));
    EXPECT_EQ(modeOf(folder.value().path()), 0700);
}

} // namespace
