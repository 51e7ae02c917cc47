#include "instructor/program/ScriptConsentWiring.h"

#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "framework/io/Places.h"
#include "framework/rt/TerminationSignals.h"
#include "instructor/scripting/ScriptContext.h"

#include <QStandardPaths>

#include <algorithm>

namespace {

// The events as the question names them: a course's file can name thousands, of any length,
// and the box must still fit the screen and come up at once. The outside calls are few and
// always named in full.
QString shownEvents(const QStringList &events)
{
    constexpr qsizetype named = 20, longest = 40;
    if (events.isEmpty())
        return QStringLiteral("none");
    QStringList shown;
    for (qsizetype i = 0; i < std::min(named, events.size()); ++i)
        shown << (events[i].size() <= longest ? events[i] : events[i].left(longest) + QStringLiteral("..."));
    QString text = shown.join(QStringLiteral(", "));
    if (events.size() > named)
        text += QStringLiteral(" and %1 more").arg(events.size() - named);
    return text;
}

} // namespace

void bindScriptConsent(instructor::EventScripts::Services &services)
{
    services.courseName = [] { return Preferences::PrefsValue(QStringLiteral("CourseName"), QString()).toText(); };
    services.askConsent = [](const QString &course, const QStringList &events, const QStringList &calls) {
        QString message = QStringLiteral("The course \"%1\" has event scripts.\n\nEvents: %2\nOutside calls: %3\n\n"
                                         "Run them only if you wrote them or trust their author.")
                              .arg(course, shownEvents(events),
                                   calls.isEmpty() ? QStringLiteral("none") : calls.join(QStringLiteral(", ")));
        // "Don't Run" is the default and what Escape presses: running a course's scripts takes
        // a deliberate press of "Run Scripts".
        return DialogUtils::RunAlert(false, QStringLiteral("Vottle"), message, QStringLiteral("Don't Run"),
                                     QStringLiteral("Run Scripts"), QString(), nullptr, 1)
               == 2;
    };
    services.consentFile = [] {
        return fw::FolderItem(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                              + QStringLiteral("/Vottle/ScriptConsent.csv"));
    };
    // On another disk than the configuration folder as a rule: the note that the consent file
    // could not be cleared of an answer taken back still goes when that folder's disk takes nothing.
    services.consentWithdrawn = [] {
        const fw::IoResult<fw::FolderItem> runtime = fw::places::runtimeFolder();
        return runtime ? fw::FolderItem(runtime.value().path() + QStringLiteral("/ScriptConsentWithdrawn")) : fw::FolderItem();
    };
}

void bindScriptOutsideCalls(instructor::ScriptContexts &contexts, instructor::EventScripts &scripts)
{
    contexts.services.outsideCallsAllowed = [&scripts] { return scripts.consentHolds(); };
}

void bindScriptMessages(instructor::ScriptContexts &contexts, instructor::EventScripts &scripts)
{
    contexts.services.showMessageOrStop = [&scripts](const QString &text) {
        if (DialogUtils::RunAlert(false, QString(), text, QStringLiteral("OK"), QStringLiteral("Stop Scripts"), QString(),
                                  nullptr, 1)
            != 2)
            return false;
        scripts.stopScripts();
        return true;
    };
}

void quitOnSignalsEndingScripts(instructor::EventScripts &scripts, std::function<void()> quit)
{
    fw::quitOnTerminationSignals([&scripts, quit = std::move(quit)] {
        scripts.endRuns(true);
        if (quit)
            quit();
    });
}
