// Whether the desktop program can open its windows here, said before the GUI starts, so
// that a start without a display ends with a clear message and an error code rather than
// the toolkit's own abort.
#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

// Why no graphical session can be reached from these environment values (QT_QPA_PLATFORM,
// DISPLAY, WAYLAND_DISPLAY), or an empty text when one may be. A platform that draws
// without a display (offscreen, minimal, a VNC server, ...) needs none.
QString missingGraphicalSession(const QString &program, const QByteArray &platform, const QByteArray &display,
                                const QByteArray &waylandDisplay);

// For main(), before the application object exists: checks the environment and, when no
// session can be reached, writes the message to the standard error and answers false (the
// program then exits with 1). It also makes a display that is named but cannot be opened
// end the program with the same kind of message and exit code 1, not an abort.
bool requireGraphicalSession(const QString &program);

} // namespace fw
