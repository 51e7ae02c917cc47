// The course-system table as the one source: each code finds its row, and what the roster,
// the gradebook and the sync program read of it.
#include "common/coursesystem/CourseSystems.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace CourseSystems;

namespace {

TEST(CourseSystemsTest, EveryTypeCodeFindsItsRosterFileAndFamily)
{
    struct Case {
        const char *code;
        const char *rosterFile;
        Family family;
        FileLayout layout;
        const char *scoreFile;
    };
    const Case cases[] = {
        {"CANVAS", "roster_canvas.csv", Family::Canvas, FileLayout::Canvas, "UploadFile.csv"},
        {" Canvas ", "roster_canvas.csv", Family::Canvas, FileLayout::Canvas, "UploadFile.csv"},
        {"BB91", "gb_export.csv", Family::BB91, FileLayout::Blackboard, "UploadFile.csv"},
        {"bb60", "gb_export.csv", Family::Middleware, FileLayout::Blackboard, "UploadFile.csv"},
        {"BB70", "gb_export.csv", Family::Middleware, FileLayout::Blackboard, "UploadFile.csv"},
        {"D2L", "gradesexport.csv", Family::D2L, FileLayout::D2L, "UploadFile.csv"},
        {"Moodle", "MoodleRoster.txt", Family::Moodle, FileLayout::Moodle, "MoodleUpload.xls"},
        {"Sakai", "sakaigradebook.csv", Family::Sakai, FileLayout::Sakai, "UploadFile.csv"},
        {"ANGEL7.2", "gradebook.csv", Family::Middleware, FileLayout::Angel, "UploadFile.csv"},
        {"WebCtVista", "class.txt", Family::Middleware, FileLayout::WebCT, "UploadFile.csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const System *row = forTypeCode(QString::fromLatin1(c.code));
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->rosterFile, c.rosterFile);
        EXPECT_EQ(row->family, c.family);
        EXPECT_EQ(familyOf(QString::fromLatin1(c.code)), c.family);
        EXPECT_EQ(row->fileLayout, c.layout);
        EXPECT_STREQ(row->scoreFile, c.scoreFile);
    }
}

TEST(CourseSystemsTest, CodesNobodyKnowsFindNoRow)
{
    for (const char *code : {"", "General", "BB", "BB73", "CANVAS2", "D2L|CANVAS", "|", "Web CT V"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(forTypeCode(QString::fromLatin1(code)), nullptr);
        EXPECT_EQ(familyOf(QString::fromLatin1(code)), Family::Middleware);
        EXPECT_FALSE(isFamily(QString::fromLatin1(code), Family::Middleware));
    }
    for (const char *setting : {"", "General", "BB91", "WEBCTVISTA", "Web CT", "BB|BLACKBOARD", "|"}) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(forSetting(QString::fromLatin1(setting)), nullptr);
        EXPECT_EQ(forUpperSetting(QString::fromLatin1(setting)), nullptr);
    }
    EXPECT_EQ(forRosterKind(0), nullptr);
    EXPECT_EQ(forRosterKind(12), nullptr);
    EXPECT_EQ(forRosterKind(-1), nullptr);
}

TEST(CourseSystemsTest, SettingsFindTheirKindFileAndNames)
{
    struct Case {
        const char *setting;
        int kind;
        const char *rosterFile;
        const char *systemName;
        const char *caption;
    };
    const Case cases[] = {
        {"Web CT V", 1, "class.txt", "WebCT", "WebCT Vista"},
        {"bb", 2, "gb_export.csv", "Blackboard", "Blackboard"},
        {" BLACKBOARD ", 2, "gb_export.csv", "Blackboard", "Blackboard"},
        {"ANGEL", 3, "gradebook.csv", "ANGEL", "ANGEL"},
        {"moodle", 4, "MoodleRoster.txt", "Moodle", "Moodle"},
        {"WEB CT CE 4.1", 5, "class.txt", "WebCT", "Blackboard CE"},
        {"Web CT CE 6.1", 6, "class.txt", "WebCT", "Blackboard CE"},
        {"BB73", 7, "gb_export.csv", "Blackboard", "Blackboard"},
        {"BB80", 8, "gb_export.csv", "Blackboard", "Blackboard"},
        {"Sakai", 9, "sakaigradebook.csv", "Sakai", "Sakai"},
        {"D2L", 10, "gradesexport.csv", "Desire2Learn", "Desire2Learn"},
        {"Canvas", 11, "roster_canvas.csv", "Canvas", "Canvas"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        const System *row = forSetting(QString::fromLatin1(c.setting));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(forUpperSetting(QString::fromLatin1(c.setting)), row);
        EXPECT_EQ(row->rosterKind, c.kind);
        EXPECT_STREQ(row->rosterFile, c.rosterFile);
        EXPECT_STREQ(row->systemName, c.systemName);
        EXPECT_STREQ(row->caption, c.caption);
        // the kind leads back to a row with the same file and name
        const System *byKind = forRosterKind(c.kind);
        ASSERT_NE(byKind, nullptr);
        EXPECT_STREQ(byKind->rosterFile, c.rosterFile);
        EXPECT_STREQ(byKind->systemName, c.systemName);
    }
}

// No code or setting value is claimed by two rows, and every row is reachable by one.
TEST(CourseSystemsTest, NoValueNamesTwoRows)
{
    QSet<QString> codes, settings;
    for (const System *row : all()) {
        const QStringList rowCodes = listed(row->typeCodes);
        const QStringList rowSettings = listed(row->settings);
        EXPECT_FALSE(rowCodes.isEmpty() && rowSettings.isEmpty()) << row->rosterFile;
        for (const QString &c : rowCodes) {
            EXPECT_EQ(c, c.toUpper());
            EXPECT_FALSE(codes.contains(c)) << qPrintable(c);
            codes.insert(c);
            EXPECT_EQ(forTypeCode(c), row);
        }
        for (const QString &s : rowSettings) {
            EXPECT_FALSE(settings.contains(s.toUpper())) << qPrintable(s);
            settings.insert(s.toUpper());
        }
        // a system the sync program can download from has a layout to write and a score file
        if (!rowCodes.isEmpty()) {
            EXPECT_NE(row->fileLayout, FileLayout::None);
            EXPECT_NE(row->scoreFile, nullptr);
        }
    }
}

TEST(CourseSystemsTest, PerSystemRules)
{
    const System *canvas = forTypeCode(QStringLiteral("CANVAS"));
    const System *d2l = forTypeCode(QStringLiteral("D2L"));
    ASSERT_TRUE(canvas && d2l);
    EXPECT_EQ(canvas->pageSize, 100);
    EXPECT_TRUE(canvas->masquerades);
    ASSERT_NE(canvas->throttle, nullptr);
    EXPECT_EQ(canvas->throttle->answers[0].status, 403);
    EXPECT_STREQ(canvas->throttle->answers[0].bodyHolds, "Rate Limit Exceeded");
    EXPECT_EQ(canvas->versions[0].product, nullptr);
    EXPECT_EQ(d2l->pageSize, 0);
    EXPECT_FALSE(d2l->masquerades);
    ASSERT_NE(d2l->throttle, nullptr);
    EXPECT_EQ(d2l->throttle->answers[0].status, 429);
    EXPECT_STREQ(d2l->versions[0].product, "lp");
    EXPECT_STREQ(d2l->versions[1].product, "le");
    for (const System *row : all()) {
        if (row != canvas && row != d2l) {
            EXPECT_EQ(row->throttle, nullptr) << row->rosterFile;
            EXPECT_FALSE(row->masquerades) << row->rosterFile;
        }
    }
}

// The files a new sync entry names: the middleware's systems and Moodle only.
TEST(CourseSystemsTest, NewEntriesNameTheirFiles)
{
    struct Case {
        const char *code;
        const char *delimiter;
        const char *upload;
    };
    const Case cases[] = {
        {"BB60", "COMMA", "uploadfile.csv"}, {"ANGEL6.3", "COMMA", "uploadfile.csv"},
        {"WEBCTVISTA", "COMMA", "uploadfile.csv"}, {"MOODLE", "TAB", nullptr},
        {"BB91", nullptr, nullptr}, {"SAKAI", nullptr, nullptr},
        {"D2L", nullptr, nullptr}, {"CANVAS", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const System *row = forTypeCode(QString::fromLatin1(c.code));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(QString::fromLatin1(row->entryDelimiter), QString::fromLatin1(c.delimiter));
        EXPECT_EQ(QString::fromLatin1(row->entryUploadFile), QString::fromLatin1(c.upload));
    }
}

} // namespace
