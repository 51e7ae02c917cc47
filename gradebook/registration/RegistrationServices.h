#pragma once
// What the registration windows take from the gradebook around them: the loaded sessions
// (with their context: roster, dialogs, progress window, abort flag), the course's
// registration table, and the main window's refill. The program shell fills one object per
// open course; tests fill it with a course of their own.
#include "gradebook/course/Sessions.h"

#include "common/roster/RemoteTranslation.h"

#include "framework/ui/Window.h"

#include <QString>

#include <functional>

namespace gradebook {

struct RegistrationServices
{
    Sessions *sessions = nullptr;
    RemoteTranslation *table = nullptr;
    // Rebuilds the main window's grade grid (winNewSummary.FillData); unset: nothing.
    std::function<void()> fillData;
    // Whether web answering is on for the course (App.isNetvottleEnabled).
    std::function<bool()> netvottleEnabled;
    // Opens a help topic; unset: nothing.
    std::function<void(const QString &topic)> showHelp;
    // App.LaunchDoc ("User", "Support").
    std::function<void(const QString &kind)> launchDoc;

    GradebookContext &context() const { return sessions->context(); }
    void refill() const
    {
        if (fillData)
            fillData();
    }
    // The registration table as it now stands on disk (Sessions::followDisk), and
    // the main window refilled from it when it changed.
    void readRegistrationsAgain() const
    {
        if (table && sessions && sessions->followDisk(*table))
            refill();
    }
    // Writes the registration table with the changes made since `before` was taken. When it
    // could not be written the teacher is told and the table stays as the file holds it: put
    // back as it was, or, where another program's registrations refused the changes, the
    // file's, which the main window then shows. False then.
    bool saveTable(const RemoteTranslation::Snapshot &before) const
    {
        const fw::IoStatus saved = table->saveRemotes();
        if (saved)
            return true;
        const bool conflicted = table->lastSaveConflicted();
        if (!conflicted)
            table->restore(before);
        context().msgBox(QStringLiteral("The registrations could not be saved: ") + saved.message());
        if (conflicted) {
            sessions->forceReload();
            refill();
        }
        return false;
    }
    void help(const QString &topic) const
    {
        if (showHelp)
            showHelp(topic);
    }
};

} // namespace gradebook
