#include "instructor/program/ScriptConsentWiring.h"

#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "instructor/scripting/ScriptContext.h"

#include <QStandardPaths>

void bindScriptConsent(instructor::EventScripts::Services &services)
{
    services.courseName = [] { return Preferences::PrefsValue(QStringLiteral("CourseName"), QString()).toText(); };
    services.askConsent = [](const QString &course, const QStringList &events, const QStringList &calls) {
        QString message = QStringLiteral("The course \"%1\" has event scripts.\n\nEvents: %2\nOutside calls: %3\n\n"
                                         "Run them only if you wrote them or trust their author.")
                              .arg(course, events.isEmpty() ? QStringLiteral("none") : events.join(QStringLiteral(", ")),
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
