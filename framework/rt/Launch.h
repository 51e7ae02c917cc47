// Opening documents and web pages with the desktop's handler, and starting programs.
//
// Nothing here goes through a shell: a program is started with its arguments as a list, and
// documents and addresses are handed to the desktop as URLs. Only http, https, mailto and
// file addresses are opened; others are refused.
//
// Tests replace the desktop and the process start with hooks, to see what would be opened
// or started without doing it.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace fw {

// Opens a web page or mail link ("https://...", "mailto:..."). False when the address is
// not a valid absolute URL of an allowed scheme, or the desktop could not open it.
bool openUrl(const QUrl &url);
bool openUrl(const QString &address);
// Opens a document with the application the desktop uses for its type. False when the file
// does not exist or could not be opened.
bool launchDocument(const FolderItem &document);

// Starts a program detached from this one (it keeps running when this one quits), with the
// arguments as they are, in the working folder (the current one when null). The result is
// the new process's id.
IoResult<qint64> startProgram(const FolderItem &program, const QStringList &arguments = {},
                              const FolderItem &workingFolder = {});

// Hooks for tests (empty: the real desktop and process start). Each setter returns the hook
// it replaces.
using OpenUrlHook = std::function<bool(const QUrl &url)>;
using StartProgramHook =
    std::function<IoResult<qint64>(const QString &program, const QStringList &arguments, const QString &workingFolder)>;
OpenUrlHook setOpenUrlHook(OpenUrlHook hook);
StartProgramHook setStartProgramHook(StartProgramHook hook);

} // namespace fw
