#pragma once
// The Help items that open a web page or a guide: each hands it to the desktop and, when no
// browser or document viewer could be started, tells the teacher so in a message (with the
// address or the file, to open by hand) instead of failing in silence.
#include "framework/io/FolderItem.h"

#include <QString>

namespace fw::ui {
class Window;
}

namespace HelpLinks {

// Opens the web page; false (after the message) when no browser could be started.
bool openWebPage(const QString &address, fw::ui::Window *parent = nullptr);
// Opens the guide with the desktop's viewer for its type; false (after the message) when
// none could be started.
bool openGuide(const fw::FolderItem &guide, fw::ui::Window *parent = nullptr);

} // namespace HelpLinks
