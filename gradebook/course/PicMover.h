#pragma once
// Moves session pictures that lie in the course's "SessionData" folder into "Images".
namespace fw {
class FolderItem;
}

namespace PicMover {

// Every item of "SessionData" whose name begins with "L" and ends with ".jpg" (any case) is
// moved into "Images" (created when missing). A picture whose name "Images" already holds
// stays where it is, so none is lost. Nothing happens without "SessionData".
void RelocateJPGs(const fw::FolderItem &courseFolder);

} // namespace PicMover
