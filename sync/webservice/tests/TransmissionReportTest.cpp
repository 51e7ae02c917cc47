#include "sync/webservice/TransmissionReport.h"

#include "framework/core/Clock.h"
#include "framework/io/FileData.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pontivo;
namespace TR = pontivo::TransmissionReport;

TEST(TransmissionReport, BuildsTheCanvasReportOnOneLineInItsSectionOrder)
{
    const QString doc = TR::document(
        QStringLiteral(" 1234 "),
        {TR::section(TR::scoreUpdateErrors, {TR::userLine(" u1 ", "88", "10", "4"), TR::userLine("u1", "89", "10", "5")}),
         TR::section(TR::pointsPossibleUpdateErrors, {}),
         TR::section(TR::userDoesNotExistErrors, {TR::notEnrolledLine("u9")})});
    EXPECT_EQ(doc,
              "<?xml version='1.0' encoding='utf-8'?> <errors courseid='1234'> <Scoreupdateerrors>"
              "<user id='u1' usertype='S'><lineitem name='88' pointspossible='10' type='Quiz' score='4' /></user>"
              "<user id='u1' usertype='S'><lineitem name='89' pointspossible='10' type='Quiz' score='5' /></user>"
              "</Scoreupdateerrors><Userdoesnotexisterrors><user id='u9'></user></Userdoesnotexisterrors> </errors>");
    EXPECT_EQ(TR::document("1234", {TR::section(TR::scoreUpdateErrors, {" "}), TR::genericSection(" ' ")}), QString());
}

TEST(TransmissionReport, EveryValueKeepsTheDocumentWellFormed)
{
    const QString doc = TR::document(
        QStringLiteral("c'1&<"),
        {TR::section(TR::pointsPossiblePostErrors, {TR::userLine("o'neil", "Q&A <1> \"x\"", "1'0", "<5")}),
         TR::genericSection(QStringLiteral("Can't create \"Q&A\"\r\rPlease check"))});
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(doc)) << qPrintable(doc);
    const QDomElement root = dom.documentElement();
    EXPECT_EQ(root.attribute("courseid"), "c'1&<");
    const QDomElement user = root.firstChildElement().firstChildElement();
    EXPECT_EQ(user.attribute("id"), "o'neil");
    const QDomElement item = user.firstChildElement();
    EXPECT_EQ(item.attribute("name"), "Q&A <1> \"x\"");
    EXPECT_EQ(item.attribute("pointspossible"), "1'0");
    EXPECT_EQ(item.attribute("score"), "<5");
    // The generic message loses its apostrophes, keeps its carriage returns in the text.
    EXPECT_TRUE(doc.contains(QStringLiteral("Message='Cant create &quot;Q&amp;A&quot;\r\rPlease check'/>")));
    EXPECT_EQ(root.lastChildElement().tagName(), "genericerrors");
}

TEST(TransmissionReport, JudgesAnAnswer)
{
    struct Case { const char *answer; TR::Verdict verdict; };
    for (const Case c : {Case{"TRUE", TR::Verdict::Clean}, Case{" true \r\n", TR::Verdict::Clean},
                         Case{"True", TR::Verdict::Clean}, Case{"", TR::Verdict::Empty}, Case{" \n", TR::Verdict::Empty},
                         Case{"TRUE1", TR::Verdict::Report}, Case{"<errors/>", TR::Verdict::Report},
                         Case{"Error", TR::Verdict::Report}})
        EXPECT_EQ(TR::judge(QString::fromUtf8(c.answer)), c.verdict) << c.answer;
}

TEST(TransmissionReport, SavesACopyInTheCourseFolderUnderTheLocalTime)
{
    QTemporaryDir dir;
    const fw::FolderItem base(dir.path());
    ASSERT_TRUE(base.child("Classes").child("Physics 101").createFolder(true));
    ASSERT_TRUE(fw::writeText(base.child("Classes").child("Options.csv"), u"x,\"Physics 101\"\n"));
    fw::ScopedVirtualClock clock; // 2024-01-15 09:00:00
    fw::FolderItem written;
    ASSERT_TRUE(TR::saveCopy(base, QStringLiteral("  <errors courseid='1'> </errors>\n"), fw::Date::now(), &written));
    EXPECT_EQ(written.path(), dir.path() + "/Classes/Physics 101/Uploaded/Transmission Reports/Error_UploadFile_1_15_2024_9_0_0.Xml");
    EXPECT_EQ(fw::readText(written).value(), "<errors courseid='1'> </errors>");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(written.parent().path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    ASSERT_EQ(::stat(QFile::encodeName(written.path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // A second report within the same second replaces the first.
    ASSERT_TRUE(TR::saveCopy(base, QStringLiteral("Error"), fw::Date::now()));
    EXPECT_EQ(fw::readText(written).value(), "Error");
    EXPECT_EQ(written.parent().count(), 1);
}
