// One owner for the program's shared values: the application object, the base link, the
// session context and the vote routing read and write the same object.
#include "instructor/polling/Voting.h"

#include "instructor/app/App.h"
#include "instructor/device/DaviderExtensions.h"

#include <gtest/gtest.h>

TEST(ProgramState, ApplicationLinkSessionsAndRoutingShareOneObject)
{
    instructor::InstructorContext context;
    App app;
    app.setState(&context);
    DeviceServices services;
    DaviderExtensions link(nullptr, context, services);
    Voting voting(context);

    // The old-base test follows the generation the link learns.
    link.app().BASEVERSION = 20;
    EXPECT_TRUE(app.IsOldBase());
    link.app().BASEVERSION = 87;
    EXPECT_FALSE(app.IsOldBase());
    app.state().RunBaseless = true;
    link.app().BASEVERSION = 0;
    EXPECT_FALSE(link.app().IsOldBase());

    // Vote type, poll state and windows' flags are seen alike everywhere.
    link.app().VoteType = QStringLiteral("Numeric");
    EXPECT_EQ(context.VoteType, QStringLiteral("Numeric"));
    app.state().blnPollStart = true;
    EXPECT_TRUE(voting.context().blnPollStart);
    context.AssigningRemote = true;
    EXPECT_TRUE(link.app().AssigningRemote);
    EXPECT_EQ(&app.state(), static_cast<ProgramState *>(&context));

    // Without a shared object the application keeps its own.
    app.setState(nullptr);
    EXPECT_NE(&app.state(), static_cast<ProgramState *>(&context));
    EXPECT_TRUE(app.IsOldBase()); // a fresh state: generation unknown, with a base
}

#include "instructor/polling/AnswerKeyRecords.h"

TEST(AnswerKeyRecords, StartEmpty)
{
    const instructor::AnswerKey key;
    EXPECT_TRUE(key.Answers.empty());
    const instructor::AnswerRow row;
    EXPECT_EQ(row.AnswerNumber, 0);
    EXPECT_EQ(row.AnswerPoints, 0.0);
    EXPECT_TRUE(row.AnswerText.isEmpty());
    EXPECT_EQ(row.id, 0);
}
