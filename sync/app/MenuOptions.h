// Pontivo's menu bar: File (Quit), Edit (the standard edit commands on the focused field) and
// Tools (Options, which does nothing). One shared instance; the login window attaches it.
#pragma once

#include "framework/ui/MenuBar.h"

namespace pontivo {

class MenuOptions : public fw::ui::MenuBar
{
public:
    static MenuOptions &instance();

private:
    MenuOptions();
    void Untitled0();
    void Untitled1();
    void Untitled2();
};

} // namespace pontivo
