#pragma once
// Help topics, for both programs: "Help_Master.xml" in the "Resources" folder beside the
// program maps topic names (attribute "Name" of each child of the root, trimmed, case-blind;
// the first entry wins) to pages (attribute "HelpFile") in the program's help folder.
// showHelp opens the page with the desktop's application for it. An index that is missing
// or not well-formed XML (DTDs are refused) counts as none.
//
// A page is opened only when it lies inside the help folder: a "HelpFile" that climbs out of
// it ("../..."), is absolute or reaches outside through a link is not opened. What differs
// between the programs is a profile: where the help folder is, whether a request that opens
// nothing says so (the instructor's) or stays silent (the gradebook's), and whether only a
// plain ".html"/".htm" name directly in the folder may open (the gradebook's).
#include "framework/io/FolderItem.h"

#include <QString>
#include <functional>

namespace modHelp {

struct HelpProfile {
    // The program's help folder ("Vottle help" beside the program), asked on every request.
    std::function<fw::FolderItem()> helpFolder;
    // A request that opens nothing shows a message saying what is missing.
    bool messageWhenNothingOpens = true;
    // Only a plain page name ending in ".html" or ".htm", directly in the help folder.
    bool plainHtmlPagesOnly = false;

    static HelpProfile instructor(std::function<fw::FolderItem()> helpFolder);
    static HelpProfile gradebook(std::function<fw::FolderItem()> helpFolder);
};
void setProfile(const HelpProfile &profile);
const HelpProfile &profile();

// The page's file name for a topic (trimmed, case-blind); "Index.html" when the index has
// no entry with a file for it; "" when the index is missing or not well-formed XML.
QString getHelpMapping(const QString &topic);
// The same lookup over an index's bytes (for tests and fuzzing); "" when not well-formed.
QString helpMappingIn(const QByteArray &index, const QString &topic);
// The page a topic opens, or a null item when nothing would be opened.
fw::FolderItem helpPage(const QString &topic);
void showHelp(const QString &topic);

// Where the index is looked for (default: "Resources" in the program's folder); for tests.
void setResourcesFolder(const fw::FolderItem &folder);

} // namespace modHelp
