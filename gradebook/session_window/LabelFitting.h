#pragma once
// Fitting a value of any length into a label of fixed width: the text size goes down one step
// at a time from a start size until the text fits, down to a floor. The text is measured off
// screen in one scratch picture that every session window shares.
#include <QString>

#include <functional>

namespace gradebook::sessionwindow {

// The size that `widthAt(size)` fits into `width` less 4 pixels: `startSize` when the text
// fits at once, else the first smaller size at which it fits, else `minSize` (which is never
// measured itself).
int fitTextSize(const std::function<double(int size)> &widthAt, int width, int startSize, int minSize);

// The same with the text measured in the font, bold and italic given.
int textSizeForWidth(const QString &text, int width, const QString &font, bool bold, bool italic, int startSize,
                     int minSize);

} // namespace gradebook::sessionwindow
