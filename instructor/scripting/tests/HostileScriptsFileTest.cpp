// A course folder whose "Scripts.plist" has one of the shapes that made reading, asking about
// or following its scripts take minutes: the consent question still comes, naming what the file
// would run, once the reading is done. Each shape runs in a watched child with a generous bound
// (the reading takes well under a second here; before, each shape took from 40 s to minutes).
#include "instructor/scripting/EventScripts.h"
#include "instructor/scripting/ScriptContext.h"
#include "instructor/scripting/tests/HostileScriptsFiles.h"

#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"
#include "framework/testing/WatchedChild.h"

#include <gtest/gtest.h>

#include <QDir>

using instructor::EventScripts;
using instructor::ScriptContexts;
using instructor::testing::HostileShape;

TEST(HostileScriptsFile, TheQuestionComesForEveryShapeNamingWhatWouldRun)
{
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
        const fw::testing::ChildResult r = fw::testing::inWatchedChild(
            [&] {
                fw::testing::TempDir dir;
                fw::ScopedVirtualClock clock;
                QDir().mkpath(dir.file("Course"));
                dir.write("Course/Scripts.plist", file.bytes);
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
                const bool ran = scripts.TriggeredEvent(file.firstEvent, 0);
                return asked + (ran ? " ran" : "");
            },
            20);
        EXPECT_TRUE(r.finished) << c.name << ": no question after 20 s";
        if (!r.finished)
            continue;
        EXPECT_EQ(r.output, QStringLiteral("%1 %2..%3 %4")
                                .arg(file.events)
                                .arg(file.firstEvent, file.lastEvent, file.calls)
                                .toStdString())
            << c.name;
    }
}
