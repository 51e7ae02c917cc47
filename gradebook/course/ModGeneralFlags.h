#pragma once
// Flags of the gradebook's general module that windows of several parts read: the session
// window and its chart viewer set them, the side windows and the main window look at them.
namespace gradebook::ModGeneral {

// A session window opened by the main window has not yet run its exit routine.
inline bool blnSetScoresDisplayed = false;
// The chart viewer follows the session window's question page.
inline bool blnHistogramDisplayed = false;

} // namespace gradebook::ModGeneral
