// The wizard's one menu bar: File (Quit) and Edit (the standard edit commands on the
// focused field). Every page carries it above its content.
#pragma once

#include "framework/ui/MenuBar.h"

namespace fw::ui {
class Window;
}

namespace pontivoadmin {

class mnuLogin : public fw::ui::MenuBar
{
public:
    static mnuLogin &instance();

private:
    mnuLogin();
    void Untitled0();
    void Untitled1();
};

// Shows the menu bar along the page's top: the content moves down by its height and the
// page, of the given content size, grows by it (fixed size).
void attachMenuBar(fw::ui::Window &page, int width, int height);

} // namespace pontivoadmin
