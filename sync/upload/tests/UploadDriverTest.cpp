// The driver behind "Upload Scores": which file and reader, and how the outcome is told.
#include "sync/upload/ModDataUpload.h"

#include "sync/roster/tests/RosterTestSupport.h"

#include <gtest/gtest.h>

using namespace pontivo;

namespace {

// Runs the driver once against a test course, with the posting, the error report and the quit
// replaced by lambdas that record the calls. A test sets report and postSucceeds before run(),
// then reads the fields, the course state and answers.shown().
struct DriverRig
{
    explicit DriverRig(const QString &type)
    {
        course.state.gCmsType = type;
        course.state.gCourseID = QStringLiteral("C1");
        // A marker: a test that still finds "earlier" afterwards knows that the driver chose no
        // file.
        course.state.strScoreFileName = QStringLiteral("earlier");
    }
    void run()
    {
        ModDataUpload::Upload::Links l;
        l.state = &course.state;
        l.settings = &course.store;
        l.postGrades = [this](const QString &document) {
            posted << document;
            // The report is stored whatever the result and the error text only on failure, so a
            // case can combine a report with a success.
            course.state.gTransDescrip = report;
            if (!postSucceeds)
                course.state.strCMSError = QStringLiteral("The scores were not uploaded: no answer.");
            return postSucceeds;
        };
        l.showErrorReport = [this] { ++reportsShown; };
        l.quit = [this](int code) { quitCode = code; };
        ModDataUpload::Upload(l).FetchDataToUpload();
    }

    fw::ui::ScriptedAnswers answers;
    rostertest::Course course;
    QStringList posted;
    QString report;
    bool postSucceeds = true;
    int reportsShown = 0;
    // -1 means that quit was not called, which keeps it apart from the clean outcome's code 0.
    int quitCode = -1;
};

// The quoted name holds a comma, so a plain split at commas would move the 4 out of the Quiz
// column. The bar and the 10 must not end up in the item's name in the posted document.
const QByteArray sakaiFile = "Student ID,Student Name,Quiz|10\nas1,\"Smith,Ann\",4\n";

} // namespace

TEST(UploadDriver, TellsTheOutcome)
{
    struct Case
    {
        const char *what;
        const char *report;
        bool succeeds;
        const char *message; // "" none
        int reportsShown;
        int quitCode;
    };
    // Only a success without a report gives the success message and quits. The first report is
    // blanks and a line end, which must count as none.
    const Case cases[] = {
        {"clean", "  \r\n", true, "Data uploaded successfully.", 0, 0},
        {"with a report", "<errors courseid='C1'> </errors>", true, "", 1, -1},
        {"failed", "", false, "Upload Failed", 0, -1},
    };
    for (const Case &c : cases) {
        DriverRig rig(QStringLiteral(" sakai "));
        // Written in small letters while the state must name UploadFile.csv, so the search has to
        // ignore case. The blanks around the course type must not matter either.
        rig.course.dir.write("base/Classes/Biology/uploadfile.csv", sakaiFile);
        rig.report = QString::fromLatin1(c.report);
        rig.postSucceeds = c.succeeds;
        rig.run();
        // Must hold before posted[0] is read below.
        ASSERT_EQ(rig.posted.size(), 1) << c.what;
        EXPECT_TRUE(rig.posted[0].contains("<user id=\"as1\" usertype=\"S\"><lineitem name=\"Quiz\"")) << c.what;
        EXPECT_EQ(rig.course.state.strScoreFileName, "UploadFile.csv") << c.what;
        EXPECT_EQ(rig.reportsShown, c.reportsShown) << c.what;
        EXPECT_EQ(rig.quitCode, c.quitCode) << c.what;
        if (*c.message) {
            ASSERT_EQ(rig.answers.shown().size(), 1u) << c.what;
            EXPECT_EQ(rig.answers.shown()[0].message, QLatin1String(c.message)) << c.what;
        } else {
            EXPECT_TRUE(rig.answers.shown().empty()) << c.what;
        }
    }
    DriverRig clean(QStringLiteral("SAKAI"));
    clean.course.dir.write("base/Classes/Biology/UploadFile.csv", sakaiFile);
    clean.run();
    EXPECT_EQ(clean.answers.shown()[0].title, "Pontivo.");
    EXPECT_EQ(clean.answers.shown()[0].explanation, "Scores from Scorva were uploaded successfully to your LMS server");
    DriverRig failed(QStringLiteral("SAKAI"));
    failed.course.dir.write("base/Classes/Biology/UploadFile.csv", sakaiFile);
    failed.postSucceeds = false;
    failed.run();
    EXPECT_EQ(failed.answers.shown()[0].explanation, "The scores were not uploaded: no answer.");
}

TEST(UploadDriver, MissingFilesAndUnknownCodes)
{
    // A Moodle course looks for its own file, whatever else lies there.
    DriverRig moodle(QStringLiteral(" moodle "));
    moodle.course.dir.write("base/Classes/Biology/UploadFile.csv", sakaiFile);
    moodle.run();
    ASSERT_EQ(moodle.answers.shown().size(), 1u);
    EXPECT_EQ(moodle.answers.shown()[0].message, "File not found");
    EXPECT_EQ(moodle.answers.shown()[0].explanation.count("MoodleUpload.xls"), 3);
    EXPECT_TRUE(moodle.posted.isEmpty());
    // The name is set even though the file was not found.
    EXPECT_EQ(moodle.course.state.strScoreFileName, "MoodleUpload.xls");

    // An unknown code does nothing at all.
    DriverRig unknown(QStringLiteral("BB99"));
    unknown.course.dir.write("base/Classes/Biology/UploadFile.csv", sakaiFile);
    unknown.run();
    EXPECT_TRUE(unknown.answers.shown().empty());
    EXPECT_TRUE(unknown.posted.isEmpty());
    EXPECT_EQ(unknown.course.state.strScoreFileName, "earlier");

    // A file that yields nobody posts nothing and says nothing.
    DriverRig nobody(QStringLiteral("CANVAS"));
    // A header and a points row, but no student row.
    nobody.course.dir.write("base/Classes/Biology/UploadFile.csv", "Student,Name\nPoints\n\n");
    nobody.run();
    EXPECT_TRUE(nobody.answers.shown().empty());
    EXPECT_TRUE(nobody.posted.isEmpty());
}
