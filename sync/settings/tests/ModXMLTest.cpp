/*
 * Checks the settings store against real files in a temporary folder. The tests put exact bytes on
 * disk, call the store's accessors or saves, and compare both the answers and the bytes left
 * behind. A shared fixture supplies the folder, an in-memory secret store and a list of reported
 * messages; the last two tests build their own objects. The options file is mostly written under a
 * spelling that differs in case from the profile's, so reading it also exercises the case-blind
 * look-up. Several tests change a file between two calls on one store, so a stale reading would
 * show up as a wrong answer.
 */
#include "sync/settings/ModXML.h"

#include "framework/io/IoFault.h"
#include "framework/testing/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

using namespace pontivo;
using fw::crypto::MemorySecretStore;
using fw::crypto::SecretStore;

namespace {

// The base registry, irregular on purpose: blanks around values, two entries whose Key trims to 2,
// and no ssoKey on the D2L entry. It has plain line feeds and no blank before "/>", whereas a save
// writes CRLF and " />", so byte equality proves that nothing was rewritten. Tests alter it by
// replacing exact substrings; a replace that finds nothing does nothing, so a change of spelling
// here can leave such a test running on the unaltered text.
const QByteArray kRegistry =
    "<?xml version=\"1.0\"?>\n"
    "<CmsRoot wsURL=\"https://svc.example/ws.asmx\" wsNameSpace=\"  urn:ns  \" AuthUser=\"dXNlcg==\" AuthPwd=\" cHc= \" AuthFlag=\" true \">\n"
    "  <CmsInfo Last_Selected_Index=\"1\" Last_Used=\"\" AutoLogin=\"False\" PointsPossible=\"\">\n"
    "    <CMS Key=\"1\" Type=\" Moodle \" ssoKey=\"YWRtaW4=\" Desc=\" Moodle at State \" UserName=\" ann \" Pwd=\"\" URL=\" https://moodle.example/ \" RosterFileName=\"\" UploadFileName=\"\" instSSOKey=\"\"/>\n"
    "    <CMS Key=\" 2 \" Type=\"D2L\" D2L_Userid=\"\" D2L_Userkey=\"\" D2L_StudentRoleId=\"MTEw\" Desc=\"D2L\" UserName=\"\" Pwd=\"\" URL=\"https://d2l.example\" RosterFileName=\"\" UploadFileName=\"\"/>\n"
    "    <CMS Key=\"2\" Type=\"Sakai\" Desc=\"shadowed\" URL=\"https://sakai.example\"/>\n"
    "  </CmsInfo>\n"
    "</CmsRoot>\n";

// GoogleTest builds a new fixture object for each test, so folder, secrets and reports start empty
// every time.
class Store : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this the store would use the default secret store, and the tests would read and
        // write the user's own.
        store.setSecretStore(&secrets);
        // Messages are collected rather than shown, so a test can count them and see which file
        // each one names.
        store.setUnreadableReporter([this](const QString &m) { reports << m; });
    }
    QByteArray registryBytes() const { return dir.read("Pontivo.xml"); }
    void writeRegistry(const QByteArray &bytes) { dir.write("Pontivo.xml", bytes); }
    // The attributes go in as raw XML, so the caller supplies quotes and escapes. The child
    // element is there to show that a rewrite of the root's attribute keeps the rest of the
    // document.
    void writeConfig(const QByteArray &rootAttributes)
    {
        dir.write("config.XML", "<?xml version=\"1.0\"?><Settings " + rootAttributes + "><Other x=\"1\">t</Other></Settings>");
    }

    fw::testing::ScopedRuntimeFolder runtime; // the save lock's file
    fw::testing::TempDir dir;
    MemorySecretStore secrets;
    // Recognisable values, so that an answer which fell back to the profile can be told from one
    // read in a file.
    StoreProfile profile{.defaultNamespace = "urn:default", .d2lAppId = "installAppId", .d2lAppKey = "installAppKey"};
    // Members are built in the order they are declared: the folder and profile must stand above
    // the store that is made from them, and the secret store, held by plain pointer, must outlive
    // it.
    ModXML store{fw::FolderItem(dir.path()), profile};
    QStringList reports;
};

} // namespace

TEST_F(Store, MissingFileReadsAsTheDefaultDocumentAndIsWrittenOnlyBySaving)
{
    EXPECT_EQ(store.FetchKeys(), "");
    // The default document has the attribute but leaves it empty, which reads as 0. An absent
    // attribute or an unreadable registry reads as -1 in later tests.
    EXPECT_EQ(store.FetchLastSelectedIndex(), 0);
    EXPECT_FALSE(store.FetchAutoLogin());
    // The default document's wsNameSpace is empty, so the profile's namespace answers instead.
    EXPECT_EQ(store.FetchNameSpace(), "urn:default");
    EXPECT_EQ(store.FetchHostAddress(), "");
    EXPECT_FALSE(QFile::exists(dir.file("Pontivo.xml"))); // the program folder is left alone
    // The value equals what the store already answered, yet the save must still create the file.
    ASSERT_TRUE(store.SaveAutoLogin(QStringLiteral("False")).ok());
    // The whole file is compared: CRLF line ends, two-space indent, and no AuthUser, AuthPwd or
    // AuthFlag because the profile does not ask for the wizard's document.
    EXPECT_EQ(registryBytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CmsRoot wsURL=\"\" wsNameSpace=\"\">\r\n"
                               "  <CmsInfo Last_Selected_Index=\"\" Last_Used=\"\" AutoLogin=\"False\" />\r\n</CmsRoot>\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("Pontivo.xml")).constData(), &st), 0);
    // The mask drops the file-type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Store, AMissingFileThatCannotBeWrittenIsToldByTheSavesReason)
{
    // Writes to this path fail with "no space left" until the object goes out of scope at the end
    // of the test.
    fw::ScopedIoFault fault(fw::FolderItem(dir.file("Pontivo.xml")), fw::IoFault::Write, ENOSPC);
    // Reading a missing registry writes nothing, so the fault must not disturb it.
    EXPECT_EQ(store.FetchLastSelectedIndex(), 0);
    const SaveResult saved = store.SaveSelectedIndex(3);
    EXPECT_FALSE(saved.ok());
    // The system's error code has to reach the caller unchanged, since that is how the reason can
    // be told to the user.
    EXPECT_EQ(saved.file.code(), ENOSPC);
    EXPECT_FALSE(QFile::exists(dir.file("Pontivo.xml")));
}

TEST_F(Store, EntriesAreFoundByTrimmedCaseBlindKeyFirstMatchOnly)
{
    writeRegistry(kRegistry);
    // Keys come back exactly as stored, blanks and duplicates included, each followed by "|". The
    // three entries therefore give "1|", " 2 |" and "2|".
    EXPECT_EQ(store.FetchKeys(), "1| 2 |2|");
    EXPECT_EQ(store.FetchDescription(" 1 "), "Moodle at State");
    // Both " 2 " and "2" match once trimmed. The first in document order wins, so the Sakai entry
    // is never reached through its Key.
    EXPECT_EQ(store.FetchDescription("2"), "D2L");
    EXPECT_EQ(store.FetchURL("1"), "https://moodle.example/");
    EXPECT_EQ(store.FetchUserName("1"), "ann");
    EXPECT_EQ(store.FetchCMSType("1"), "Moodle");
    EXPECT_EQ(store.FetchDescription("9"), "");
    EXPECT_EQ(store.FetchLastSelectedIndex(), 1);
    // The namespace keeps its surrounding blanks, unlike the trimmed texts around it.
    EXPECT_EQ(store.FetchNameSpace(), "  urn:ns  ");
    EXPECT_EQ(store.FetchHostAddress(), "https://svc.example/ws.asmx");
    // User and password for Basic authentication are handed out still encoded, only trimmed; the
    // administrator's key further down is decoded.
    EXPECT_EQ(store.FetchIISAuthUser(), "dXNlcg==");
    EXPECT_EQ(store.FetchIISAuthPwd(), "cHc=");
    EXPECT_TRUE(store.FetchIISAuthFlag());
    EXPECT_EQ(store.FetchWelcomeCaption(), "");
    EXPECT_EQ(store.FetchAdminSSOKey("1"), "admin");
    EXPECT_EQ(store.fetch_D2L_StudentRoleID("2"), "110");
    EXPECT_EQ(store.FetchSSOKey("2"), ""); // no such attribute on the D2L entry
}

TEST_F(Store, SavesKeepAttributeOrderAndLeaveUnknownKeysByteIdentical)
{
    writeRegistry(kRegistry);
    // Only the file status is asked for, because ok() also requires a found entry. An unknown Key
    // is not a write failure, and the registry must stay as it was, byte for byte.
    ASSERT_TRUE(store.SaveLoginInfo("bob", "pw", "7").file.ok());
    EXPECT_EQ(registryBytes(), kRegistry);
    EXPECT_FALSE(store.SaveInstructorSSOKey("k", "7").entryFound);
    EXPECT_EQ(registryBytes(), kRegistry);

    ASSERT_TRUE(store.SaveAutoLogin(" True ").ok());
    ASSERT_TRUE(store.SaveSelectedIndex(0).ok());
    // Value and Key are both trimmed: " 2 " finds the first entry for Key 2, and the key is read
    // back below without its blanks.
    ASSERT_TRUE(store.SaveInstructorSSOKey(" mykey ", " 2 ").ok());
    const QByteArray saved = registryBytes();
    EXPECT_TRUE(saved.contains("<CmsInfo Last_Selected_Index=\"0\" Last_Used=\"\" AutoLogin=\"True\" PointsPossible=\"\">"));
    // The D2L entry had no instSSOKey, so the save adds one at the end of its attributes. It is
    // empty because the value itself went to the secret store. The second entry with Key 2 follows
    // unchanged.
    EXPECT_TRUE(saved.contains("RosterFileName=\"\" UploadFileName=\"\" instSSOKey=\"\" />\r\n    <CMS Key=\"2\" Type=\"Sakai\""));
    EXPECT_EQ(store.FetchSSOKey("2"), "mykey");
    EXPECT_FALSE(saved.contains("mykey"));
    EXPECT_TRUE(store.FetchAutoLogin());

    QByteArray noIndex = kRegistry;
    noIndex.replace("Last_Selected_Index=\"1\" ", "");
    writeRegistry(noIndex);
    // With the attribute gone altogether the answer is -1, not the 0 that an empty one gives.
    EXPECT_EQ(store.FetchLastSelectedIndex(), -1);
}

TEST_F(Store, SavedPasswordLivesInTheSecretStoreForItsUrlOnly)
{
    writeRegistry(kRegistry);
    // User name and password are trimmed before they are kept, as the two readings below show.
    ASSERT_TRUE(store.SaveLoginInfo(" carol ", " s3cret ", "1").ok());
    EXPECT_EQ(store.FetchUserName("1"), "carol");
    EXPECT_EQ(store.FetchPassword("1"), "s3cret");
    EXPECT_FALSE(registryBytes().contains("s3cret"));
    // Base64 is only an encoding, so the encoded form must be absent from the file as well.
    EXPECT_FALSE(registryBytes().contains(QByteArray("s3cret").toBase64()));

    // the administrator hands out a fresh file: same Key, same URL: still found
    writeRegistry(kRegistry);
    EXPECT_EQ(store.FetchPassword("1"), "s3cret");
    // a re-issued file whose entry 1 names another server never gets the password
    QByteArray other = kRegistry;
    // Only the URL changes; Key 1 stays. The stored item records the URL it was saved for, so
    // matching the Key alone is not enough.
    other.replace("https://moodle.example/", "https://evil.example/");
    writeRegistry(other);
    EXPECT_EQ(store.FetchPassword("1"), "");

    writeRegistry(kRegistry);
    // A password of blanks trims to nothing, and saving it removes the stored item instead of
    // keeping an empty one; the store's size of 0 below proves it.
    ASSERT_TRUE(store.SaveLoginInfo("carol", "  ", "1").file.ok());
    EXPECT_EQ(store.FetchPassword("1"), "");
    EXPECT_EQ(secrets.size(), 0u);
}

TEST_F(Store, PasswordOnlyInTheFileIsStillRead)
{
    QByteArray withPwd = kRegistry;
    // a long password, written over two lines of Base64 (76)
    const QString longPassword(70, u'p');
    // Only entry 1 has a blank before "https", so the pattern hits that entry alone. The 70 bytes
    // become 96 Base64 characters, a line of 76 and one of 20. XML reads a raw line break inside
    // an attribute as blank space, so decoding has to pass over it.
    withPwd.replace("Pwd=\"\" URL=\" https", "Pwd=\"" + ModXML::encode76(longPassword).toUtf8() + "\" URL=\" https");
    writeRegistry(withPwd);
    EXPECT_EQ(store.FetchPassword("1"), longPassword);
}

TEST_F(Store, WithoutASecretServiceNothingIsKeptInTheClear)
{
    writeRegistry(kRegistry);
    secrets.setAvailable(false);
    const SaveResult r = store.SaveLoginInfo("dave", "pw-dave", "1");
    // The refusal concerns the password only: the user name is still written to the registry, as
    // the reading below shows, while ok() is false for the save as a whole.
    EXPECT_EQ(r.secret, SecretStore::Outcome::NotSaved);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(registryBytes().contains("pw-dave"));
    EXPECT_FALSE(registryBytes().contains(QByteArray("pw-dave").toBase64()));
    EXPECT_EQ(store.FetchUserName("1"), "dave");
    EXPECT_EQ(store.FetchPassword("1"), "");
}

TEST_F(Store, AutoLoginReadsTrueOnlyForTrue)
{
    // The text is trimmed and compared without regard to case, and only "true" counts. Other
    // customary forms of yes, such as "1", leave automatic login off.
    const struct { const char *value; bool expected; } cases[] = {
        {"TRUE", true}, {" tRuE ", true}, {"False", false}, {"yes", false}, {"", false}, {"1", false}};
    for (const auto &c : cases) {
        QByteArray bytes = kRegistry;
        bytes.replace("AutoLogin=\"False\"", QByteArray("AutoLogin=\"") + c.value + "\"");
        writeRegistry(bytes);
        EXPECT_EQ(store.FetchAutoLogin(), c.expected) << c.value;
    }
}

TEST_F(Store, CourseMappings)
{
    writeRegistry(kRegistry);
    // A course without a mapping answers the text "-1", not an empty string.
    EXPECT_EQ(store.FetchGradeLastIndex("Bio 101"), "-1");
    ASSERT_TRUE(store.SaveGradeLastIndex("1234", "Bio 101").ok());
    EXPECT_EQ(store.FetchGradeLastIndex("Bio 101"), "1234");
    ASSERT_TRUE(store.SaveGradeLastIndex("5678", "Bio 101").ok());
    // Course names are case-sensitive, unlike file names and type codes: this adds a second
    // mapping beside "Bio 101" rather than changing it.
    ASSERT_TRUE(store.SaveGradeLastIndex("9", "bio 101").ok());
    // Double quotes are dropped from the name when saving and the apostrophe stays, so the mapping
    // is found below as O'Neil Chem.
    ASSERT_TRUE(store.SaveGradeLastIndex("42", "O'Neil \"Chem\"").ok());
    EXPECT_EQ(store.FetchGradeLastIndex("Bio 101"), "5678");
    EXPECT_EQ(store.FetchGradeLastIndex("bio 101"), "9");
    EXPECT_EQ(store.FetchGradeLastIndex("O'Neil Chem"), "42");
    const QByteArray bytes = registryBytes();
    EXPECT_EQ(bytes.count("CourseName=\"Bio 101\""), 1);
    // The second save for "Bio 101" changed MapWith where the element stood, so it still comes
    // before the later "bio 101".
    EXPECT_TRUE(bytes.contains("<C CourseName=\"Bio 101\" MapWith=\"5678\" />\r\n    <C CourseName=\"bio 101\""));
    EXPECT_LT(bytes.indexOf("<CmsInfo"), bytes.indexOf("<LastSelectedCourse"));
}

TEST_F(Store, UnparsableFilesAreNeverWrittenOverAndReportedOnce)
{
    const QByteArray broken = "<CmsRoot><CmsInfo>";
    writeRegistry(broken);
    writeConfig("LMS_ConnectionTimeOut=\"90\"");
    // The tag is never closed, so the file cannot be parsed. The 90 in its text must not leak into
    // the answer, which is the default of 30.
    dir.write("config.XML", "<Settings LMS_ConnectionTimeOut=\"90\"");
    EXPECT_EQ(store.FetchKeys(), "");
    EXPECT_EQ(store.FetchLastSelectedIndex(), -1);
    EXPECT_FALSE(store.SaveLoginInfo("a", "b", "1").entryFound);
    EXPECT_FALSE(store.SaveGradeLastIndex("1", "x").entryFound);
    EXPECT_EQ(store.getConfig_ConnectionTimeOut(), 30);
    EXPECT_TRUE(store.GetConfigShowPasswordOption());
    // With no readable options file there is nothing to change, and that counts as success, not as
    // an error. The bytes are compared below to show the file was left alone.
    EXPECT_TRUE(store.setConfig_ShowSavePasswordOption(false).ok());
    EXPECT_EQ(registryBytes(), broken);
    EXPECT_EQ(dir.read("config.XML"), "<Settings LMS_ConnectionTimeOut=\"90\"");
    // Many calls touched both files, yet each file is reported once, in the order they were first
    // read.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(dir.file("Pontivo.xml")));
    // The message names the file as it is spelled on disk, not as the profile spells it.
    EXPECT_TRUE(reports[1].contains(dir.file("config.XML")));
}

TEST_F(Store, ConfigDefaultsWithoutAFile)
{
    writeRegistry(kRegistry);
    EXPECT_EQ(store.getConfig_ConnectionTimeOut(), 30);
    EXPECT_TRUE(store.GetConfigShowPasswordOption());
    EXPECT_FALSE(store.GetShowPublishedCourseOption());
    EXPECT_EQ(store.GetConfigWebCTOption(), "");
    // Entry 1 does have an administrator key, but without an options file no type is listed as
    // active.
    EXPECT_FALSE(store.CheckActivateSSO("MOODLE", "1"));
    EXPECT_EQ(store.fetchD2L_appID(), "installAppId");
    EXPECT_EQ(store.fetchD2L_appKey(), "installAppKey");
    EXPECT_EQ(store.GetConfig_D2L_CourseOfferingOption(), "");
    EXPECT_EQ(store.getConfig_D2L_CallbackPort(), 9080);
    EXPECT_EQ(store.GetConfig_D2L_Instructor_DisplayName(), "Instructor");
    EXPECT_EQ(store.GetConfig_D2L_Student_DisplayName(), "Student");
    EXPECT_EQ(store.fetchURL_OLD(), "");
    EXPECT_EQ(store.FetchPointsPossible(), ""); // present but empty in the registry
    EXPECT_EQ(store.FetchCategory(), "");
    // Success again although nothing is written: the options file is never created by this call,
    // as the next line checks.
    EXPECT_TRUE(store.setConfig_ShowSavePasswordOption(true).ok());
    EXPECT_FALSE(store.configFile().exists());
}

TEST_F(Store, ConfigRules)
{
    writeRegistry(kRegistry);
    // Fractions are cut off and 30 is the lower limit: "45.9" gives 45, while "12.7" gives 12 and
    // is raised to 30. Text that is no number gives 30, and a value too large for an int is held
    // at its maximum, 2147483647.
    const struct { const char *timeout; int expected; } timeouts[] = {
        {"30", 30}, {"31", 31}, {" 120 ", 120}, {"12.7", 30}, {"45.9", 45}, {"-5", 30}, {"abc", 30}, {"99999999999", 2147483647}};
    for (const auto &t : timeouts) {
        writeConfig(QByteArray("LMS_ConnectionTimeOut=\"") + t.timeout + "\"");
        EXPECT_EQ(store.getConfig_ConnectionTimeOut(), t.expected) << t.timeout;
    }
    // The Desire2Learn login's return port: a whole port number, else the Trusted URL's 9080.
    const struct { const char *port; int expected; } ports[] = {
        {" 8443 ", 8443}, {"65535", 65535}, {"0", 9080}, {"65536", 9080}, {"80.5", 9080}, {"-1", 9080}, {"", 9080}};
    // Unlike the timeout, a port is neither cut nor limited to the range: "80.5" does not become
    // 80 and "65536" does not become 65535; both fall back to 9080.
    for (const auto &p : ports) {
        writeConfig(QByteArray("D2L_CallbackPort=\"") + p.port + "\"");
        EXPECT_EQ(store.getConfig_D2L_CallbackPort(), p.expected) << p.port;
    }
    writeConfig("ShowSavePasswordOption=\"false \" ShowPublishedCoursesOnly=\"\" WebCT=\" cs \" "
                "ActivateSSO=\" bb91 , Moodle \" D2L_appID=\"  \" D2L_appKey=\" k \" "
                "D2L_ShowCourseOffering=\"true| - \" D2L_Student_DisplayName=\"\" AngelPointsPossible=\"10\" "
                "AngelCategory=\" Clicker \" WebServiceURL_OLD=\" https://old.example/ws \"");
    EXPECT_FALSE(store.GetConfigShowPasswordOption());
    // The attribute is present but empty, which counts as yes here. Only its absence gave no in
    // the test without an options file.
    EXPECT_TRUE(store.GetShowPublishedCourseOption());
    EXPECT_EQ(store.GetConfigWebCTOption(), "cs");
    // Two conditions must hold: the type is in the comma-separated list, compared trimmed and
    // case-blind, and the entry has an administrator key. The next two lines break one condition
    // each.
    EXPECT_TRUE(store.CheckActivateSSO(" MOODLE ", "1"));
    EXPECT_FALSE(store.CheckActivateSSO("SAKAI", "1"));
    EXPECT_FALSE(store.CheckActivateSSO("MOODLE", "2")); // blank administrator key
    // A value of blanks counts as not given, so the installation's ID is used; the key beside it
    // is given and only trimmed.
    EXPECT_EQ(store.fetchD2L_appID(), "installAppId");
    EXPECT_EQ(store.fetchD2L_appKey(), "k");
    // The part after "|" is the answer, trimmed, provided the part before it reads true. The loop
    // further down covers a false first part, an empty second part and a text without "|".
    EXPECT_EQ(store.GetConfig_D2L_CourseOfferingOption(), "-");
    // An empty display name is respected; "Student" stands in only when the attribute is absent.
    EXPECT_EQ(store.GetConfig_D2L_Student_DisplayName(), "");
    EXPECT_EQ(store.fetchURL_OLD(), "https://old.example/ws");
    EXPECT_EQ(store.FetchPointsPossible(), ""); // the registry's empty PointsPossible wins
    EXPECT_EQ(store.FetchCategory(), "Clicker");
    for (const char *offering : {"FALSE|-", "TRUE|", "TRUE"}) {
        writeConfig(QByteArray("D2L_ShowCourseOffering=\"") + offering + "\"");
        EXPECT_EQ(store.GetConfig_D2L_CourseOfferingOption(), "") << offering;
    }

    writeConfig("ShowSavePasswordOption=\"True\" Z=\"1\"");
    ASSERT_TRUE(store.setConfig_ShowSavePasswordOption(false).ok());
    const QByteArray rewritten = dir.read("config.XML");
    // The value changes in place, ahead of Z, and is written with a capital letter.
    EXPECT_TRUE(rewritten.contains("<Settings ShowSavePasswordOption=\"False\" Z=\"1\">"));
    EXPECT_TRUE(rewritten.contains("<Other x=\"1\">t</Other>"));
}

// The upload's defaults: the registry's CmsInfo attribute when it has one (even empty), else
// the options'; both at once as one by one.
TEST_F(Store, AngelDefaultsComeFromTheRegistryBeforeTheOptions)
{
    // A null options text means that no options file exists for that case.
    const struct { const char *info; const char *options; const char *points; const char *category; } cases[] = {
        {"PointsPossible=\" 7 \"", "AngelPointsPossible=\"10\" AngelCategory=\" Clicker \"", "7", "Clicker"},
        {"Category=\"Quiz\"", "AngelPointsPossible=\"10\" AngelCategory=\" Clicker \"", "10", "Quiz"},
        {"PointsPossible=\"\" Category=\" \"", "AngelPointsPossible=\"10\" AngelCategory=\"Clicker\"", "", ""},
        {"", nullptr, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.info);
        writeRegistry(QByteArray("<CmsRoot><CmsInfo ") + c.info + "/></CmsRoot>");
        // The file written by the previous case would otherwise still be there for the case that
        // needs none.
        QFile::remove(dir.file("config.XML"));
        if (c.options)
            writeConfig(c.options);
        EXPECT_EQ(store.FetchAngelDefaults(), std::make_pair(QString::fromLatin1(c.points), QString::fromLatin1(c.category)));
        EXPECT_EQ(store.FetchPointsPossible(), c.points);
        EXPECT_EQ(store.FetchCategory(), c.category);
    }
}

// A reading may be reused while the file stands still; every way another program changes
// the file, even to the same size, shows at the next read.
TEST_F(Store, AChangeOnDiskShowsAtOnce)
{
    using namespace std::chrono_literals;
    // The time is split into whole seconds and the remaining nanoseconds, and set as both access
    // and modification time. A failed ASSERT leaves only this lambda, so the test itself would go
    // on.
    const auto setTimes = [this](const char *name, std::chrono::seconds ago) {
        const auto when = std::chrono::system_clock::now() - ago;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
        const timespec t{time_t(ns / 1000000000), long(ns % 1000000000)};
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.file(name)).constData(), times, 0), 0);
    };
    // EXPECT is used because ASSERT returns without a value, which a function with a result does
    // not allow.
    const auto mtimeOf = [this](const char *name) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(dir.file(name)).constData(), &st), 0);
        return st.st_mtim;
    };
    // The index is a single character, so the files for '1' and '2' have the same size, and size
    // alone cannot give the change away.
    const auto registryWith = [](char index) {
        return QByteArray("<CmsRoot><CmsInfo Last_Selected_Index=\"") + index + "\" PointsPossible=\"" + index + "\"/></CmsRoot>";
    };
    enum class Change { InPlaceNewerTime, InPlaceSameTime, Replaced, ThroughTheStore };
    const struct { const char *what; bool settled; Change change; } cases[] = {
        {"an old file written in place, time moved on", true, Change::InPlaceNewerTime},
        {"a file just written, written in place again, time put back", false, Change::InPlaceSameTime},
        {"an old file replaced by another with its time", true, Change::Replaced},
        {"an old file saved through the store", true, Change::ThroughTheStore},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeRegistry(registryWith('1'));
        writeConfig("LMS_ConnectionTimeOut=\"41\"");
        // The files are dated an hour back before the first reading, so that it is the reading of
        // a file that has stood still for a while and may be reused. The unsettled case reads
        // files written just now.
        if (c.settled) {
            setTimes("Pontivo.xml", 3600s);
            setTimes("config.XML", 3600s);
        }
        // These readings give the store something to keep; without them the later checks would
        // only test a first reading.
        ASSERT_EQ(store.FetchLastSelectedIndex(), 1);
        ASSERT_EQ(store.FetchPointsPossible(), "1");
        ASSERT_EQ(store.getConfig_ConnectionTimeOut(), 41);
        const timespec registryTime = mtimeOf("Pontivo.xml");
        const timespec configTime = mtimeOf("config.XML");
        switch (c.change) {
        case Change::InPlaceNewerTime:
            writeRegistry(registryWith('2'));
            writeConfig("LMS_ConnectionTimeOut=\"42\"");
            setTimes("Pontivo.xml", 1800s);
            setTimes("config.XML", 1800s);
            break;
        // Size and modification time end up as they were. Setting times cannot restore the inode's
        // change time, which the system moves to the present, so that is what still tells the two
        // states apart.
        case Change::InPlaceSameTime: {
            writeRegistry(registryWith('2'));
            writeConfig("LMS_ConnectionTimeOut=\"42\"");
            const timespec r[2] = {registryTime, registryTime};
            const timespec k[2] = {configTime, configTime};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.file("Pontivo.xml")).constData(), r, 0), 0);
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.file("config.XML")).constData(), k, 0), 0);
            break;
        }
        case Change::Replaced:
            for (const char *name : {"Pontivo.xml", "config.XML"}) {
                // The options text repeats what writeConfig would produce, because it must first
                // go to a file of another name. The rename then puts a different inode under the
                // old name.
                const QByteArray bytes = QByteArray(name) == "Pontivo.xml" ? registryWith('2')
                                                                           : QByteArray("<?xml version=\"1.0\"?><Settings LMS_ConnectionTimeOut=\"42\"><Other x=\"1\">t</Other></Settings>");
                dir.write("new", bytes);
                setTimes("new", 3600s);
                ASSERT_EQ(::rename(QFile::encodeName(dir.file("new")).constData(), QFile::encodeName(dir.file(name)).constData()), 0);
            }
            break;
        case Change::ThroughTheStore:
            ASSERT_TRUE(store.SaveSelectedIndex(2).ok());
            // The option is absent and so reads as true; saving false is a real change and does
            // get written.
            ASSERT_TRUE(store.setConfig_ShowSavePasswordOption(false).ok());
            break;
        }
        EXPECT_EQ(store.FetchLastSelectedIndex(), 2);
        // The store's saves touched only the index and the password option. PointsPossible is
        // still "1" and the timeout still 41, so the other checks would not fit this case.
        if (c.change == Change::ThroughTheStore) {
            EXPECT_FALSE(store.GetConfigShowPasswordOption());
        } else {
            EXPECT_EQ(store.FetchPointsPossible(), "2");
            EXPECT_EQ(store.getConfig_ConnectionTimeOut(), 42);
        }
    }
}

// A kept reading is found again by the file's name as the profile spells it; a spelling that
// differs only in case is found again as a case-blind look-up finds it, where a file of the
// exact name wins.
TEST_F(Store, AKeptReadingFollowsTheCaseBlindLookUp)
{
    const auto settle = [this](const char *name) {
        const timespec t{::time(nullptr) - 3600, 0};
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.file(name)).constData(), times, 0), 0);
    };
    const auto config = [](const char *timeout) {
        return QByteArray("<?xml version=\"1.0\"?><Settings LMS_ConnectionTimeOut=\"") + timeout + "\"/>";
    };
    writeRegistry(kRegistry);
    settle("Pontivo.xml");
    // In turn: 51 is kept and an exact name with 52 appears, so 52 wins; the exact name with 50 is
    // kept and removed, so the other spelling's 51 shows; the only file goes, so the default of 30
    // answers.
    const struct { const char *what; const char *keptName; const char *thenWritten; const char *thenRemoved; int expected; } cases[] = {
        {"a file of the exact name comes beside the kept spelling", "config.XML", "Config.xml", nullptr, 52},
        {"the exact name goes, another spelling stands", "Config.xml", nullptr, "Config.xml", 51},
        {"the only spelling goes", "config.XML", nullptr, "config.XML", 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both spellings are cleared so no case inherits a file from the one before. The test
        // needs a file system that tells them apart, since they must stand side by side.
        for (const char *name : {"Config.xml", "config.XML"})
            QFile::remove(dir.file(name));
        dir.write("config.XML", config("51"));
        settle("config.XML");
        if (QByteArray(c.keptName) != "config.XML") {
            dir.write(c.keptName, config("50"));
            settle(c.keptName);
        }
        ASSERT_EQ(store.getConfig_ConnectionTimeOut(), QByteArray(c.keptName) == "config.XML" ? 51 : 50);
        // Asked twice on purpose: the first call reads the file, and the second may be answered
        // from the kept reading; both must agree.
        ASSERT_EQ(store.getConfig_ConnectionTimeOut(), QByteArray(c.keptName) == "config.XML" ? 51 : 50);
        if (c.thenWritten) {
            dir.write(c.thenWritten, config("52"));
            settle(c.thenWritten);
        }
        if (c.thenRemoved) {
            ASSERT_TRUE(QFile::remove(dir.file(c.thenRemoved)));
        }
        EXPECT_EQ(store.getConfig_ConnectionTimeOut(), c.expected);
        // Changes to the options file must not disturb the registry's reading.
        EXPECT_EQ(store.FetchLastSelectedIndex(), 1);
    }
}

TEST(StoreProfile, InstallationValuesComeFromTheInstallationFile)
{
    fw::testing::TempDir dir;
    const QString ini = dir.write("Installation.ini", "[Sync]\nD2LAppID = abcdefghijklmnopqrstuv\nServiceNamespace=urn:x\n"
                                                      "SupportAddress = lms-help@campus.example\n");
    StoreProfile base;
    // The INI file has no D2LAppKey, so this value must come through unchanged. Blanks around "="
    // in the file are not part of the values.
    base.d2lAppKey = QStringLiteral("kept");
    const StoreProfile p = base.withInstallation(fw::FolderItem(ini));
    EXPECT_EQ(p.d2lAppId, "abcdefghijklmnopqrstuv");
    EXPECT_EQ(p.d2lAppKey, "kept");
    EXPECT_EQ(p.defaultNamespace, "urn:x");
    EXPECT_EQ(p.supportAddress, "lms-help@campus.example");
    // A missing installation file is no error; the profile comes back with the values it had.
    EXPECT_EQ(base.withInstallation(fw::FolderItem(dir.file("missing.ini"))).d2lAppKey, "kept");
}

TEST(Registration, WizardAppendsEntriesInTheirLayouts)
{
    fw::testing::ScopedRuntimeFolder runtime;
    fw::testing::TempDir dir;
    MemorySecretStore secrets;
    StoreProfile wizard;
    wizard.wizardDefaultDocument = true;
    ModXML store{fw::FolderItem(dir.path()), wizard};
    store.setSecretStore(&secrets);
    ModXML::Registration moodle{.wsURL = " https://ws.example/a ", .wsNameSpace = "urn:a", .authUser = "dQ==", .authPwd = "cA==",
                                .authFlag = true, .type = " Moodle ", .sharedKey = " shared ", .description = " State ",
                                .url = " https://moodle.example ", .d2lStudentRoleId = ""};
    ModXML::Registration d2l{.wsURL = "https://ws.example/auth/D2L.asmx", .wsNameSpace = "urn:d2l", .authUser = "", .authPwd = "",
                             .authFlag = false, .type = "D2L", .sharedKey = "", .description = "D2L", .url = "https://d2l.example",
                             .d2lStudentRoleId = " 110 "};
    // The copy keeps the service address, the Basic authentication values and the URL, so only
    // type, key and namespace differ from the Moodle entry.
    ModXML::Registration canvas = moodle;
    canvas.type = "Canvas";
    canvas.sharedKey = QString(70, u't'); // a universal token over two Base64 lines
    canvas.wsNameSpace = "urn:c";
    ASSERT_TRUE(store.RegisterNewCMS(moodle).ok());
    ASSERT_TRUE(store.RegisterNewCMS(d2l).ok());
    ASSERT_TRUE(store.RegisterNewCMS(canvas).ok());
    // Each Key is the number of entries after its append, which gives 1, 2 and 3 for a registry
    // that started out missing.
    EXPECT_EQ(store.FetchKeys(), "1|2|3|");
    EXPECT_EQ(store.FetchNameSpace(), "urn:c");
    // The root's flag follows the latest registration: the Desire2Learn one carries false, and the
    // Canvas one after it carries true again.
    EXPECT_TRUE(store.FetchIISAuthFlag());
    EXPECT_EQ(store.FetchAdminSSOKey("1"), "shared");
    EXPECT_EQ(store.FetchAdminSSOKey("3"), QString(70, u't'));
    EXPECT_EQ(store.fetch_D2L_StudentRoleID("2"), "110");
    EXPECT_EQ(store.FetchCMSType("1"), "Moodle");
    const QByteArray bytes = dir.read("Pontivo.xml");
    EXPECT_TRUE(bytes.contains("<CmsRoot wsURL=\"https://ws.example/a\" wsNameSpace=\"urn:c\" AuthUser=\"dQ==\" AuthPwd=\"cA==\" AuthFlag=\"True\">"));
    // The general layout: the shared key is trimmed and encoded, the texts are trimmed, and
    // RosterFileName is filled in for this type. The Desire2Learn layout below has neither ssoKey
    // nor instSSOKey and leaves RosterFileName empty.
    EXPECT_TRUE(bytes.contains("<CMS Key=\"1\" Type=\"Moodle\" ssoKey=\"c2hhcmVk\" Desc=\"State\" UserName=\"\" Pwd=\"\" "
                               "URL=\"https://moodle.example\" RosterFileName=\"MoodleRoster.txt|NEW LINE + CARRIAGE RETURN|TAB\" "
                               "UploadFileName=\"\" instSSOKey=\"\" />"));
    EXPECT_TRUE(bytes.contains("<CMS Key=\"2\" Type=\"D2L\" D2L_Userid=\"\" D2L_Userkey=\"\" D2L_StudentRoleId=\"MTEw\" Desc=\"D2L\" "
                               "UserName=\"\" Pwd=\"\" URL=\"https://d2l.example\" RosterFileName=\"\" UploadFileName=\"\" />"));
    EXPECT_TRUE(bytes.contains("&#13;&#10;")); // the long token's line break survives in the attribute
}
