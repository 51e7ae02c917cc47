#pragma once
// Help topics: "Help_Master.xml" in the "Resources" folder beside the program maps topic
// names (attribute "Name" of each child of the root) to pages (attribute "HelpFile")
// in the help folder (App::helpFolder). showHelp opens the page with the desktop's
// application for it. When no page can be opened (no index, no help folder, no page, or a
// page outside the folder), a message says so.
//
// A page is opened only when it lies inside the help folder: a "HelpFile" that climbs out of
// it ("../..."), is absolute or reaches outside through a link is not opened.
#include "framework/io/FolderItem.h"

#include <QString>

namespace modHelp {

// The page's file name for a topic (trimmed, case-blind); "Index.html" when the index has
// no entry with a file for it; "" when the index is missing or not well-formed XML.
QString getHelpMapping(const QString &topic);
// The page a topic opens, or a null item when nothing would be opened.
fw::FolderItem helpPage(const QString &topic);
void showHelp(const QString &topic);

// Where the index is looked for (default: "Resources" in the program's folder); for tests.
void setResourcesFolder(const fw::FolderItem &folder);

} // namespace modHelp
