// The session window's header and "Session Settings" tab: the fill, the name field, the point
// limit and the check before a save.
#include "gradebook/session_window/SessionSettings.h"

#include "common/session/tests/SessionTestSupport.h"

using gradebook::Lecture;
using namespace gradebook::sessionwindow;

namespace {

// Moves values both ways between a Lecture and the fields the window shows. fillSettings copies
// the session into the fields, the field handlers write a name or the limit switch back at once,
// and isValidData checks the fields and, when they pass, stores them along with the question
// title. The three polls made here set the upper bound for the minimum number of responses.
class SessionSettingsTest : public sessiontest::CourseFixture
{
protected:
    SessionSettingsTest()
    {
        for (int i = 0; i < 3; ++i)
            lecture.newPoll(QStringLiteral("Q|MC"), QString());
        lecture.participationRequirement = 4;
        lecture.participationPoints = 2.5;
    }
    Lecture lecture{context, QStringLiteral("L1301151031")};
    // Hides the settings map inherited from CourseFixture; in this class the name means the tab's
    // fields.
    SessionSettings settings;
    QuestionPage page;
    SessionNames names{QStringLiteral("1/15/13"), QStringLiteral("1/15/13")};
};

TEST_F(SessionSettingsTest, FillAndName)
{
    // Lower case max still counts as the limit, so the box comes up ticked with 25 beside it.
    lecture.setPointLimit(QStringLiteral("max"));
    lecture.setMaximumPerformancePoints(25);
    fillSettings(lecture, settings, QStringLiteral("1/15/13"));
    EXPECT_EQ(settings.questions, QStringLiteral("3"));
    EXPECT_EQ(settings.minResponseText, QStringLiteral("1"));
    EXPECT_EQ(settings.participationText, QStringLiteral("2.5"));
    EXPECT_TRUE(settings.useMax && settings.maxPointsEnabled);
    EXPECT_EQ(settings.maxPointsText, QStringLiteral("25"));
    EXPECT_EQ(settings.average, QStringLiteral("0.00"));

    // Without its outer spaces the text equals the name already in use, so nothing is stored and
    // the field is tidied.
    settings.nameText = QStringLiteral(" 1/15/13 ");
    sessionNameLostFocus(lecture, settings, names);
    EXPECT_FALSE(lecture.hasName());
    EXPECT_EQ(settings.nameText, QStringLiteral("1/15/13"));
    settings.nameText = QStringLiteral("Week, 3");
    sessionNameLostFocus(lecture, settings, names);
    EXPECT_EQ(lecture.storedName(), QStringLiteral("Week 3"));

    settings.useMax = false;
    // Switching the maximum off sets the limit to Sum and puts -1 in place of the 25.
    useMaxChanged(lecture, settings);
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Sum"));
    EXPECT_EQ(lecture.maximumPerformancePoints(), -1);
    EXPECT_FALSE(settings.maxPointsEnabled);
}

TEST_F(SessionSettingsTest, CheckBeforeSave)
{
    fillSettings(lecture, settings, QStringLiteral("1/15/13"));
    // Three questions exist, so 4 is refused and the field goes back to 1.
    settings.minResponseText = QStringLiteral("4");
    QString message;
    EXPECT_FALSE(isValidData(lecture, 0, page, settings, QStringLiteral("Q"), names, &message));
    EXPECT_EQ(message, QStringLiteral("Minimum number of required responses (to qualify for points) cannot be "
                                      "greater than total available questions"));
    EXPECT_TRUE(settings.settingsTabInFront);
    EXPECT_EQ(settings.minResponseText, QStringLiteral("1"));

    // 3 equals the number of questions and is still allowed.
    settings.minResponseText = QStringLiteral("3");
    settings.useMax = true;
    settings.maxPointsText = QStringLiteral("12.5");
    settings.participationText = QStringLiteral("4");
    EXPECT_TRUE(isValidData(lecture, 0, page, settings, QStringLiteral(" Renamed "), names, &message));
    EXPECT_EQ(lecture.minimumParticipation(false), 3);
    EXPECT_EQ(lecture.pointLimit(), QStringLiteral("Max"));
    EXPECT_EQ(lecture.maximumPerformancePoints(), 12.5);
    EXPECT_EQ(lecture.participationPoints, 4);
    EXPECT_EQ(lecture.poll(0)->Name, QStringLiteral("Renamed"));
    // An empty minimum passes and stores 0, which the next fill raises to 1.
    settings.minResponseText.clear();
    EXPECT_TRUE(isValidData(lecture, 0, page, settings, QStringLiteral("Renamed"), names, &message));
    fillSettings(lecture, settings, QStringLiteral("1/15/13"));
    EXPECT_EQ(settings.minResponseText, QStringLiteral("1"));
}

} // namespace
