#pragma once
// The layout and look of the program's own alert windows. Both programs run the same alert
// window; what differs between them (sizes, frame, background, the paragraph break, which
// window falls back on the shared alert icon, the centred single button) is told here.
#include "framework/ui/Window.h"

#include <QColor>
#include <QString>
#include <array>

struct AlertLayout {
    struct Box {
        int left = 0, top = 0, width = 0, height = 0;
    };

    fw::ui::FrameKind frame = fw::ui::FrameKind::MovableModal;
    int width = 470;
    int height = 140;
    Box head{105, 14, 345, 76};
    Box detail{105, 50, 345, 42};
    std::array<Box, 3> buttons{Box{366, 100, 84, 20}, Box{270, 100, 84, 20}, Box{119, 100, 84, 20}};
    Box icon{20, 14, 64, 64};
    bool hasBackColor = true;
    QColor backColor = QColor(0xEE, 0xF0, 0xEC);
    bool composite = true;
    double headSize = 12;
    double detailSize = 11;
    double buttonSize = 12;
    // The blank line between the bold head and the detail.
    QString paragraphBreak = QStringLiteral("\r\r");
    // The detail is measured at the head label's width (else at its own).
    bool measureDetailAtHeadWidth = true;
    // Without an icon of its own the window takes the program's alert icon.
    bool takesSharedIcon = true;
    // With only the first caption, button 1 becomes singleButtonWidth wide and is centred.
    bool centreSingleButton = false;
    int singleButtonWidth = 80;

    // The gradebook's alert panel and sheet.
    static AlertLayout gradebookPanel();
    static AlertLayout gradebookSheet();
    // The instructor program's alert panel and sheet.
    static AlertLayout instructorPanel();
    static AlertLayout instructorSheet();
};
