#pragma once
// Drawing helpers of the instructor program: a scaled copy of a picture, text centred on a
// point and the height of a text of several lines. The colour-file reader and the half
// bright colour are the shared ones (FolderItemExtensions::openAsColor,
// ColourExtensions::halfBright).
#include "framework/ui/Graphics.h"
#include "framework/ui/Picture.h"

#include <QString>

namespace PictureExtensions {
// A new picture of the size, the whole source scaled into it. A width of 0 or less is the
// picture's; a height of 0 or less keeps the proportions (rounded, halves up). Nothing for
// no picture.
fw::ui::Picture copy(const fw::ui::Picture &picture, int width, int height);
} // namespace PictureExtensions

namespace GraphicsExtensions {
// Draws the text with its horizontal centre at x and its baseline at y.
void DrawCentredString(fw::ui::Graphics &g, const QString &text, int x, int y, int wrapWidth, bool condense);
// The left edge DrawCentredString uses: x - (text width, fraction dropped) / 2, towards zero.
int centredLeft(const fw::ui::Graphics &g, const QString &text, int x);
// The sum of the heights of the text's lines, each measured alone at the wrap width.
int RealStringHeight(const fw::ui::Graphics &g, const QString &text, int wrapWidth);
} // namespace GraphicsExtensions
