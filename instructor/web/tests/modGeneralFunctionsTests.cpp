#include "framework/testing/TempDir.h"
#include "instructor/web/modGeneralFunctions.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckConfigFile, WebMarkTable)
{
    struct Case { const char *text; bool on; };
    const Case cases[] = {
        {"\"EnableWebVoting\",\"TRUE\"\r\n", true},
        {"enablewebvoting,true", true},
        {"  \" EnableRemoteVoting \" ,  \" True \"  ", true},
        {"\"EnableWebVoting\",\"FALSE\"\r\n\"EnableRemoteVoting\",\"TRUE\"\r\n", true},
        {"\"EnableWebVoting\",\"FALSE\"\r\n\"EnableRemoteVoting\",\"FALSE\"\r\n", false},
        {"\"EnableWebVoting\",\"\"\r\n", false},
        {"\"CMS\",\"TRUE\"\r\n", false},
        {"EnableWebVoting\r\nTRUE\r\n", false},
        {"", false},
        {"\"EnableWebVotingX\",\"TRUE\"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modGeneralFunctions::CheckConfigText(QString::fromUtf8(c.text)), c.on) << c.text;

    fw::testing::TempDir tmp;
    EXPECT_FALSE(modGeneralFunctions::CheckConfigFile(fw::FolderItem(tmp.file("missing.csv"))));
    EXPECT_FALSE(modGeneralFunctions::CheckConfigFile(fw::FolderItem()));
    tmp.write("u16.csv", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(u"EnableWebVoting,TRUE"), 40));
    EXPECT_TRUE(modGeneralFunctions::CheckConfigFile(fw::FolderItem(tmp.file("u16.csv"))));
}

struct FileService : modGeneralFunctions::WebService {
    fw::FolderItem file;
    QStringList deleted;
    fw::FolderItem settingsFile() override { return file; }
    bool deleteCourse(const QString &name, fw::ui::Window *) override
    {
        deleted << name;
        return true;
    }
};

TEST(WebService, TheStandInHasNoSettingsFileAndTheClientIsAskedThroughOneInterface)
{
    EXPECT_TRUE(modGeneralFunctions::GetXmlFile().isNull());
    EXPECT_FALSE(modGeneralFunctions::CheckEnableRemote());
    EXPECT_FALSE(modGeneralFunctions::DeleteCourseOnServer("Bio", nullptr));

    fw::testing::TempDir tmp;
    FileService client;
    client.file = fw::FolderItem(tmp.file("Web_Voting_Config.Xml"));
    modGeneralFunctions::setService(&client);
    EXPECT_TRUE(modGeneralFunctions::GetXmlFile().isNull()); // not there yet
    struct Case { const char *xml; bool remote; };
    for (const Case &c : {Case{"<Root><Settings ShowRemoteOption=\" true \"/></Root>", true},
                          Case{"<Root><Settings ShowRemoteOption=\"FALSE\"/><B ShowRemoteOption=\"TRUE\"/></Root>", false},
                          Case{"<Root/>", false}, Case{"<Root><Settings", false}}) {
        tmp.write("Web_Voting_Config.Xml", c.xml);
        EXPECT_FALSE(modGeneralFunctions::GetXmlFile().isNull());
        EXPECT_EQ(modGeneralFunctions::CheckEnableRemote(), c.remote) << c.xml;
    }
    EXPECT_TRUE(modGeneralFunctions::DeleteCourseOnServer("Bio", nullptr));
    EXPECT_EQ(client.deleted, QStringList{"Bio"});
    modGeneralFunctions::setService(nullptr);
}

} // namespace
