// The course's registrations written where the program leaves a course: at a change of course
// and at the program's close. A write that fails is told with the system's reason and may be
// tried again; the registrations are never dropped untold.
#include "instructor/program/RegistrationWiring.h"

#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/testing/SystemReason.h"
#include "framework/ui/ModalHook.h"
#include "instructor/app/tests/ShellTestSupport.h"
#include "instructor/courses/winDebugOptions.h"
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/InstructorContext.h"
#include "instructor/start/OpenCourse.h"
#include "instructor/start/winWelcome.h"
#include "instructor/ui/InstructorUI.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

const QByteArray kBefore = "#00000101,\"a1\"\r\n";
const QByteArray kAfter = "#00000101,\"a1\"\r\n#00000303,\"a3\"\r\n";

struct RegistrationSaveTest : ::testing::Test {
    ShellEnv env;
    instructor::InstructorContext context;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<CourseRegistrations> registrations;
    fw::FolderItem file;

    void SetUp() override
    {
        const fw::FolderItem course = env.course(QStringLiteral("Physics-101"), "\"CourseName\",\"Physics-101\"\r\n");
        env.app->RootFolder = course;
        env.app->setState(&context);
        InstructorUI::install(*env.app);
        context.rootFolder = course;
        voting = std::make_unique<Voting>(context);
        registrations = std::make_unique<CourseRegistrations>(OpenCourse::registrationEnvironment(*env.app, *voting));
        OpenCourse::follow(*env.app, context, *registrations);
        file = course.child(QStringLiteral("SessionData")).child(QStringLiteral("RemoteID.csv"));
        env.dir.write("Classes/Physics-101/SessionData/RemoteID.csv", kBefore);
    }
    void TearDown() override
    {
        winWelcome::services() = WelcomeServices();
        winDebugOptions::resetSessionFolders() = nullptr;
        registrations.reset();
        voting.reset();
        env.app->setState(nullptr);
    }
    QByteArray onDisk() const { return fw::readBytes(file).valueOr(QByteArray()); }
    QString reason() const
    {
        return QStringLiteral("Cannot write ") + file.path() + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC);
    }
};

} // namespace

// A registration made in this run, the disk full: Retry (the default) with room again writes it,
// the other button goes on without it, and after a termination signal nothing is asked and the
// loss is named on stderr. Going on at a change of course keeps the registrations for a later
// save (the teacher may stay in the course); a table never read has nothing to tell.
TEST_F(RegistrationSaveTest, AFailedSaveAtACourseChangeOrTheCloseIsToldAndCanBeDoneLater)
{
    enum Road { ChangeCourse, Close, CloseAfterSignal };
    const struct {
        Road road;
        const char *answer; // nullptr: nothing may be asked
        bool read;          // a registration made, so the table was read
        QByteArray written;
    } cases[] = {
        {ChangeCourse, "Retry", true, kAfter},
        {ChangeCourse, "Change Anyway", true, kBefore},
        {Close, "Retry", true, kAfter},
        {Close, "Quit Anyway", true, kBefore},
        {CloseAfterSignal, nullptr, true, kBefore},
        {Close, nullptr, false, kBefore},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.road) << (c.answer ? c.answer : "-") << c.read);
        (void)registrations->changeCourse(); // a fresh table
        env.dir.write("Classes/Physics-101/SessionData/RemoteID.csv", kBefore);
        if (c.read)
            registrations->remotes().updateRemote(QStringLiteral("#00000303"), QStringLiteral("a3"));
        std::optional<fw::ScopedIoFault> full(std::in_place, file, fw::IoFault::Write, ENOSPC);
        fw::ui::ScriptedAnswers answers;
        if (c.answer)
            answers.then([&](fw::ui::ModalRun &run) {
                const QString goOn = c.road == ChangeCourse ? QStringLiteral("Change Anyway") : QStringLiteral("Quit Anyway");
                EXPECT_EQ(run.title, QStringLiteral("Vottle"));
                EXPECT_EQ(run.message, QStringLiteral("Error saving remote information."));
                EXPECT_TRUE(run.explanation.startsWith(reason() + QStringLiteral(".\n\n"))) << run.explanation.toStdString();
                EXPECT_TRUE(run.explanation.contains(QStringLiteral("click ") + goOn)) << run.explanation.toStdString();
                EXPECT_EQ(run.buttons, QStringList({QStringLiteral("Retry"), goOn}));
                if (QLatin1String(c.answer) == QLatin1String("Retry"))
                    full.reset();
                run.press(QString::fromLatin1(c.answer));
            });
        testing::internal::CaptureStderr();
        if (c.road == ChangeCourse)
            winWelcome::services().dropRoster();
        else
            saveRegistrationsAtClose(*registrations, c.road == CloseAfterSignal);
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(int(answers.shown().size()), c.answer ? 1 : 0);
        EXPECT_EQ(onDisk(), c.written);
        EXPECT_EQ(err.contains(QStringLiteral("without saving the remote registrations: ") + reason()),
                  c.road == CloseAfterSignal)
            << err.toStdString();
        full.reset();
        if (c.road == ChangeCourse && c.written == kBefore) {
            // Still there for the course, which the close then writes.
            EXPECT_EQ(registrations->studentForRemote(QStringLiteral("#00000303")), QStringLiteral("a3"));
            saveRegistrationsAtClose(*registrations, false);
            EXPECT_EQ(onDisk(), kAfter);
        }
    }
}
