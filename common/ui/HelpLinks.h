#pragma once
// The Help items that open a web page or a guide: each hands it to the desktop and, when no
// browser or document viewer could be started, tells the teacher so in a message (with the
// address or the file, to open by hand) instead of failing in silence.
#include "framework/io/FolderItem.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace fw::ui {
class Window;
class MenuHandlers;
}

namespace HelpLinks {

// Opens the web page; false (after the message) when no browser could be started.
bool openWebPage(const QString &address, fw::ui::Window *parent = nullptr);
// Opens the guide with the desktop's viewer for its type; false (after the message) when
// none could be started.
bool openGuide(const fw::FolderItem &guide, fw::ui::Window *parent = nullptr);

// The Help menu's guides in a window: each of the named items ("mnuUserGuide",
// "mnuQuickStartGuide", "mnuOnlineSuport") opens its document through openDocument with its
// keyword ("User", "Quick", "Support").
void handleGuideItems(fw::ui::MenuHandlers &window, const QStringList &items,
                      const std::function<void(const QString &keyword)> &openDocument);

} // namespace HelpLinks
