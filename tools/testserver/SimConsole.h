// The console a simulator program keeps while it serves: its lines on standard output, the
// commands it reads from standard input, and its end on "quit", SIGINT or SIGTERM.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

namespace testserver {

// One line on standard output, flushed at once (a script may be reading it).
void consoleOut(const QString &line);

// Hands each non-empty line of standard input, trimmed, to onLine; "quit" ends the
// application, as SIGINT and SIGTERM do. At the end of the input the simulator keeps serving.
void runConsole(QCoreApplication &app, std::function<void(const QString &line)> onLine);

} // namespace testserver
