// A course folder whose "Scripts.plist" has one of the shapes that made reading, asking about
// or following its scripts take minutes: the consent question still comes, naming what the file
// would run, once the reading is done. Each shape runs in a watched child whose bound follows
// what a plain file of as many events takes on this build and machine (well under a second in
// the default build, seconds under ThreadSanitizer; before, each shape took from 40 s to
// minutes), and is never under 20 s.
#include "instructor/scripting/EventScripts.h"
#include "instructor/scripting/ScriptContext.h"
#include "instructor/scripting/tests/HostileScriptsFiles.h"

#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"
#include "framework/testing/WatchedChild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>

using instructor::EventScripts;
using instructor::ScriptContexts;
using instructor::testing::HostileShape;

namespace {

// What the consent question named for the file, asked for at its first event in a watched child.
fw::testing::ChildResult questionFor(const QByteArray &bytes, const QString &firstEvent, int seconds)
{
    return fw::testing::inWatchedChild(
        [&] {
            fw::testing::TempDir dir;
            fw::ScopedVirtualClock clock;
            QDir().mkpath(dir.file("Course"));
            dir.write("Course/Scripts.plist", bytes);
            ScriptContexts contexts;
            EventScripts::Services s;
            s.rootFolder = [&] { return fw::FolderItem(dir.file("Course")); };
            s.courseName = [] { return QStringLiteral("Course"); };
            std::string asked;
            s.askConsent = [&](const QString &, const QStringList &events, const QStringList &calls) {
                asked = QStringLiteral("%1 %2..%3 %4")
                            .arg(events.size())
                            .arg(events.value(0), events.value(events.size() - 1),
                                 calls.isEmpty() ? QStringLiteral("none") : calls.join(','))
                            .toStdString();
                return false; // nothing runs
            };
            EventScripts scripts(s, contexts);
            const bool ran = scripts.TriggeredEvent(firstEvent, 0);
            return asked + (ran ? " ran" : "");
        },
        seconds);
}

} // namespace

TEST(HostileScriptsFile, TheQuestionComesForEveryShapeNamingWhatWouldRun)
{
    // The time a plain file takes here: as many events as the largest shape, each its own source.
    QByteArray plain;
    for (int i = 0; i < 20000; ++i)
        plain += instructor::testing::scriptsEntry("E" + QByteArray::number(i), "print(1)");
    plain += instructor::testing::scriptsEntry("E20000", "ExecuteCommand('true')");
    QElapsedTimer timed;
    timed.start();
    ASSERT_EQ(questionFor(instructor::testing::scriptsPlist(plain), "E0", 300).output, "20001 E0..E20000 shell commands");
    const int seconds = static_cast<int>(std::max<qint64>(20, 5 * timed.elapsed() / 1000 + 1));

    const struct {
        const char *name;
        HostileShape shape;
    } cases[] = {
        {"unclosed tags", HostileShape::UnclosedTags},
        {"deep nesting", HostileShape::DeepNesting},
        {"many links to one source", HostileShape::ManyLinksToOneSource},
        {"a long chain of links", HostileShape::LongChain},
    };
    for (const auto &c : cases) {
        const instructor::testing::HostileScriptsFile file = instructor::testing::hostileScriptsFile(c.shape);
        ASSERT_LE(file.bytes.size(), EventScripts::maxScriptsFileBytes) << c.name;
        const fw::testing::ChildResult r = questionFor(file.bytes, file.firstEvent, seconds);
        EXPECT_TRUE(r.finished) << c.name << ": no question after " << seconds << " s";
        if (!r.finished)
            continue;
        EXPECT_EQ(r.output, QStringLiteral("%1 %2..%3 %4")
                                .arg(file.events)
                                .arg(file.firstEvent, file.lastEvent, file.calls)
                                .toStdString())
            << c.name;
    }
}
