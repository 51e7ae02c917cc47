/*
 * Decides from environment values whether a GUI can start, and replaces the toolkit's fatal
 * message about its platform plugin with a plain one and exit code 1. The environment check runs
 * first; only when it passes is the message handler installed, for a display that is named but
 * does not open. The handler reads globals because Qt takes a plain function pointer, which
 * carries no context.
 */
#include "framework/rt/GraphicalSession.h"

#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace fw {

namespace {

QString needed(const QString &program)
{
    return program + QStringLiteral(" needs a graphical session: X11, or Wayland with XWayland. ");
}

QString g_program;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive)) {
        const QString text = needed(g_program) + QStringLiteral("The display \"") + qEnvironmentVariable("DISPLAY")
                             + QStringLiteral("\" could not be opened; start the program from a desktop session.");
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
        // Leaves before Qt's own abort on a fatal message, without running static destructors.
        std::_Exit(1);
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

// Only the first platform counts, without its options and in lower case: "XCB:opt;wayland" is
// judged as "xcb". A platform that matches no check below yields the empty text.
QString missingGraphicalSession(const QString &program, const QByteArray &platform, const QByteArray &display,
                                const QByteArray &waylandDisplay)
{
    // "xcb;wayland" lists platforms to try in turn; the first decides what is needed here.
    const QByteArray first = platform.split(';').first().split(':').first().trimmed().toLower();
    const bool x11 = !display.trimmed().isEmpty();
    const bool wayland = !waylandDisplay.trimmed().isEmpty();
    if (first == "xcb" && !x11)
        return needed(program) + QStringLiteral("DISPLAY is not set; start the program from a desktop session.");
    if (first.startsWith("wayland") && !wayland)
        return needed(program) + QStringLiteral("WAYLAND_DISPLAY is not set; start the program from a desktop session.");
    if (first.isEmpty() && !x11 && !wayland)
        return needed(program)
               + QStringLiteral("Neither DISPLAY nor WAYLAND_DISPLAY is set; start the program from a desktop session.");
    return QString();
}

bool requireGraphicalSession(const QString &program)
{
    const QString missing = missingGraphicalSession(program, qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                                                    qgetenv("WAYLAND_DISPLAY"));
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return false;
    }
    g_program = program;
    // To be called once: a second call would store this handler as its own predecessor, and
    // forwarding would recurse without end.
    g_previous = qInstallMessageHandler(handler);
    return true;
}

} // namespace fw
