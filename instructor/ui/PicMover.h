#pragma once
// Moves session pictures ("L...jpg", any case) that lie in the current course's
// "SessionData" folder into its "Images" folder (created when missing). A move that fails
// leaves the file where it is.
namespace PicMover {
void RelocateJPGs();
}
