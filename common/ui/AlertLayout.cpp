/*
 * Builds the four ready-made alert layouts by starting from a base and changing the fields that
 * differ. The gradebook's two start from the struct's defaults, and the instructor's sheet starts
 * from the instructor's panel, so a change to that panel reaches the sheet unless the sheet sets
 * the field again.
 */
#include "common/ui/AlertLayout.h"

AlertLayout AlertLayout::gradebookPanel() { return AlertLayout{}; }

AlertLayout AlertLayout::gradebookSheet()
{
    AlertLayout l;
    l.frame = fw::ui::FrameKind::Sheet;
    l.backColor = Qt::white;
    l.composite = false;
    return l;
}

AlertLayout AlertLayout::instructorPanel()
{
    AlertLayout l;
    l.frame = fw::ui::FrameKind::GlobalFloating;
    l.width = 514;
    l.height = 140;
    l.head = {105, 14, 273, 76};
    l.detail = {105, 50, 379, 42};
    l.buttons = {Box{382, 100, 100, 20}, Box{270, 100, 100, 20}, Box{105, 100, 100, 20}};
    l.icon = {20, 14, 48, 48};
    l.hasBackColor = false;
    l.composite = false;
    l.paragraphBreak = QStringLiteral("\n\n");
    l.measureDetailAtHeadWidth = false;
    l.takesSharedIcon = true;
    l.centreSingleButton = true;
    return l;
}

AlertLayout AlertLayout::instructorSheet()
{
    AlertLayout l = instructorPanel();
    l.frame = fw::ui::FrameKind::Sheet;
    l.width = 504;
    l.head = {105, 14, 379, 76};
    // Index 0 is button 1, the rightmost. Its right edge, 384 + 100 = 484, meets that of the head,
    // 105 + 379, and leaves 20 of the width of 504.
    l.buttons = {Box{384, 100, 100, 20}, Box{272, 100, 100, 20}, Box{105, 100, 100, 20}};
    l.icon = {20, 14, 64, 64};
    l.takesSharedIcon = false;
    l.centreSingleButton = false;
    return l;
}
