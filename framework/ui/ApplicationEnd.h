#pragma once
// A program ends with its application object first, then the process's statics: a menu bar
// shared by windows, a window kept by a static, a window that was never closed. Qt's widgets
// cannot be deleted once the application object has ended (their destructors reach into it), so
// past that point the framework deletes none: what is left goes with the process, kept where a
// leak checker still sees it.
class QObject;

namespace fw::ui::detail {

// Whether the application object has ended (or never was).
bool applicationEnded();
// Keeps an object that can no longer be deleted until the process ends.
void keepToProcessEnd(QObject *object);

} // namespace fw::ui::detail
