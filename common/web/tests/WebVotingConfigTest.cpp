/*
 * Checks the settings reader and writer against real files in a temporary folder, an in-memory
 * secret store and a local HTTPS test server. Each test gets a fresh fixture, writes raw bytes
 * with put, acts through config, then compares the values read back, the bytes on disk and the
 * store. Because bytes reads the file directly, a test can tell what was written from what the
 * readers make of it.
 */
#include "common/web/WebVotingConfig.h"

#include "framework/crypto/SecretStore.h"
#include "framework/io/FileData.h"
#include "framework/net/HttpClient.h"
#include "tools/testserver/TestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The padded values exercise trimming. Custom is an attribute no named reader asks for, with an
// entity that must survive a rewrite.
const QByteArray kService =
    "<WebVoting>\r\n  <Service wsHost=\" https://host.example/ws \" wsNameSpace=\"urn:ws\" AuthFlag=\" true \" "
    "AuthUsr=\"dXNy\" Custom=\"keep &amp; me\"/>\r\n</WebVoting>\r\n";

class WebVotingConfigTest : public ::testing::Test
{
protected:
    // Declaration order matters: config is built from the folder's path and the store's address,
    // so both must be constructed before it and destroyed after it.
    QTemporaryDir dir;
    fw::crypto::MemorySecretStore store;
    web::WebVotingConfig config{fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store};

    QString path() const { return dir.filePath(QStringLiteral("Resources/Web_Voting_Config.Xml")); }
    void put(const QByteArray &bytes)
    {
        // Makes the folder itself, so a test needs no earlier read. Opening for writing truncates,
        // so each call replaces the whole file.
        QDir(dir.path()).mkpath(QStringLiteral("Resources"));
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(WebVotingConfigTest, MissingFileReadsEmptyAndCreatesOnlyResources)
{
    EXPECT_EQ(config.FetchHostAddress(), QString());
    EXPECT_FALSE(config.FetchAuthFlag());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Resources"))).isDir());
    EXPECT_FALSE(config.exists());
    // A writer changes a document it has loaded; with no file there is nothing to change, so it
    // reports false and creates none.
    EXPECT_FALSE(config.SaveSatZipCode(QStringLiteral("12345")));
    EXPECT_FALSE(config.SaveInstructorDetails(QStringLiteral("a@b.c"), QStringLiteral("pw"), true));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(WebVotingConfigTest, ServiceReadersTrimAndFlagsReadTrueOnly)
{
    put(kService);
    EXPECT_EQ(config.FetchHostAddress(), QStringLiteral("https://host.example/ws"));
    EXPECT_EQ(config.FetchNamespace(), QStringLiteral("urn:ws"));
    EXPECT_TRUE(config.FetchAuthFlag());
    EXPECT_EQ(config.FetchAuthUser(), QStringLiteral("dXNy"));
    EXPECT_FALSE(config.CheckEnableRemote());
    for (const char *v : {"yes", "1", "", "TRUE1"})
        EXPECT_FALSE(web::WebVotingConfig::isTrue(QString::fromLatin1(v))) << v;
    // Only the service element answers: no instructor element yet.
    EXPECT_EQ(config.FetchUserName(), QString());
    EXPECT_EQ(config.FetchPassword(), QString());
}

TEST_F(WebVotingConfigTest, WritersKeepEverythingElseAndWriteAtomically0600)
{
    put(kService);
    ASSERT_TRUE(config.SaveSatZipCode(QStringLiteral("  02139 ")));
    ASSERT_TRUE(config.SaveSatLastIndex(QStringLiteral("-1")));
    EXPECT_EQ(config.FetchSavedSatZipCode(), QStringLiteral("02139"));
    EXPECT_EQ(config.FetchSatLastIndex(), QStringLiteral("-1"));
    EXPECT_EQ(config.serviceAttribute(QStringLiteral("Custom")), QStringLiteral("keep & me"));
    EXPECT_EQ(config.FetchNamespace(), QStringLiteral("urn:ws"));
    struct stat st {};
    ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(WebVotingConfigTest, InstructorElementByPosition)
{
    // Three children: the third is the instructor element; the second stays untouched.
    put("<R><S wsHost=\"https://h\" wsNameSpace=\"n\"/><Other x=\"1\"/><Inst UserName=\"old\"/></R>");
    // Spaces and capitals go in so that the checks below can show the address normalised and the
    // password trimmed before they are kept.
    ASSERT_TRUE(config.SaveInstructorDetails(QStringLiteral("  Ann.Teacher@School.EDU "), QStringLiteral(" s3cret "), true));
    EXPECT_EQ(config.FetchUserName(), QStringLiteral("ann.teacher@school.edu"));
    EXPECT_EQ(config.FetchPassword(), QStringLiteral("s3cret"));
    const QByteArray written = bytes();
    EXPECT_TRUE(written.contains("<Other x=\"1\""));
    EXPECT_TRUE(written.contains("Pwd=\"\""));
    EXPECT_TRUE(written.contains("AutoSave=\"True\""));
    EXPECT_FALSE(written.contains("s3cret"));

    // Unticked: the stored password goes.
    ASSERT_TRUE(config.SaveInstructorDetails(QStringLiteral("ann.teacher@school.edu"), QStringLiteral("x"), false));
    EXPECT_EQ(config.FetchPassword(), QString());
    EXPECT_TRUE(bytes().contains("AutoSave=\"False\""));
    EXPECT_EQ(store.size(), 0u);

    // A root with no child: InstDetails becomes the only child, read by the service readers.
    put("<R/>");
    // The readers look for an instructor element only under a root with two or more children, so
    // after this save the lone element answers as the service element and the user name reads
    // empty.
    ASSERT_TRUE(config.SaveInstructorDetails(QStringLiteral("a@b.c"), QString(), false));
    EXPECT_EQ(config.FetchUserName(), QString());
    EXPECT_EQ(config.serviceAttribute(QStringLiteral("AutoSave")), QStringLiteral("False"));
}

TEST_F(WebVotingConfigTest, PasswordBelongsToTheServiceAddressAndLegacyPwdMoves)
{
    put("<R><S wsHost=\"https://one\" wsNameSpace=\"n\"/><I UserName=\"YUBiLmM=\" Pwd=\"b2xkcHc=\"/></R>");
    EXPECT_EQ(config.FetchPassword(), QStringLiteral("oldpw"));
    EXPECT_FALSE(bytes().contains("b2xkcHc="));
    EXPECT_EQ(config.FetchPassword(), QStringLiteral("oldpw")); // now from the store

    // A re-issued file naming another host gets no password.
    put("<R><S wsHost=\"https://evil\" wsNameSpace=\"n\"/><I UserName=\"YUBiLmM=\" Pwd=\"\"/></R>");
    EXPECT_EQ(config.FetchPassword(), QString());

    // Without a store the legacy password still reads, and stays in the file.
    store.setAvailable(false);
    put("<R><S wsHost=\"https://one\" wsNameSpace=\"n\"/><I UserName=\"YUBiLmM=\" Pwd=\"b2xkcHc=\"/></R>");
    EXPECT_EQ(config.FetchPassword(), QStringLiteral("oldpw"));
    EXPECT_TRUE(bytes().contains("b2xkcHc="));
}

TEST_F(WebVotingConfigTest, BadFilesReadAsMissingAndAreNeverOverwritten)
{
    // The second and third entries are well-formed, so the DTD alone gets them refused; the last
    // has a start tag without its end tag.
    const QByteArray bad[] = {
        "not xml",
        "<!DOCTYPE r [<!ENTITY x \"y\">]><R><S wsHost=\"&x;\"/></R>",
        "<!DOCTYPE R><R><S wsHost=\"h\"/></R>",
        "<R><S wsHost=\"h\"></R>",
    };
    for (const QByteArray &b : bad) {
        put(b);
        EXPECT_EQ(config.FetchHostAddress(), QString()) << b.constData();
        EXPECT_FALSE(config.SaveSatUnivName(QStringLiteral("U"))) << b.constData();
        EXPECT_EQ(bytes(), b);
    }
}

TEST_F(WebVotingConfigTest, GradebookProfileLooksBesideTheProgramAndWritesNothing)
{
    web::WebVotingConfig gradebook(fw::FolderItem(dir.path()), web::ConfigProfile::gradebook(), &store);
    // The name differs from the profile's in letter case, so the search beside the program has to
    // ignore case.
    QFile f(dir.filePath(QStringLiteral("web_voting_config.XML")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<R><S wsHost=\"https://g\" wsNameSpace=\"n\"/></R>");
    f.close();
    EXPECT_EQ(gradebook.FetchHostAddress(), QStringLiteral("https://g"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Resources"))));
    EXPECT_FALSE(gradebook.SaveSatZipCode(QStringLiteral("1")));
}

TEST_F(WebVotingConfigTest, DownloadOnlyOverHttpsAndOnlyASettingsFile)
{
    const auto &ca = testserver::sharedTestCa();
    testserver::TestServer server(ca.ca);
    ASSERT_TRUE(server.start());
    QByteArray body;
    // The handler holds body by reference, so each assignment below changes what the server sends
    // next.
    server.setHandler([&](const testserver::RecordedRequest &) { return testserver::Reply::text(200, body); });
    fw::net::HttpClient client;
    client.setCaFile(ca.caFile);
    const QString url = server.url(QStringLiteral("/download/web_voting_config.txt"));

    // One body is blank, one lacks "wsNameSpace" and one is not well-formed. None may leave a
    // file, or the later download would be skipped as already present.
    for (const QByteArray &refused : {QByteArray("  \r\n"), QByteArray("<R><S wsHost=\"https://h\"/></R>"), QByteArray("<html>")}) {
        body = refused;
        EXPECT_FALSE(config.downloadIfMissing(client, url)) << refused.constData();
        EXPECT_FALSE(config.exists());
    }
    EXPECT_FALSE(config.downloadIfMissing(client, QStringLiteral("http://127.0.0.1:1/download/web_voting_config.txt")));

    body = "<R><S wsHost=\"https://h/ws\" wsNameSpace=\"urn:n\"/></R>";
    EXPECT_TRUE(config.downloadIfMissing(client, url));
    // The file holds the reply byte for byte, not a rewritten document.
    EXPECT_EQ(bytes(), body);
    const auto sent = server.requests().size();
    EXPECT_FALSE(config.downloadIfMissing(client, url)); // exists: no request
    EXPECT_EQ(server.requests().size(), sent);
}

} // namespace
