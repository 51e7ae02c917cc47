#include "sync/app/MenuOptions.h"

#include "common/ui/StandardMenus.h"

using fw::ui::MenuItem;

namespace pontivo {

MenuOptions::MenuOptions()
{
    Untitled0();
    Untitled1();
    Untitled2();
}

MenuOptions &MenuOptions::instance()
{
    static MenuOptions bar;
    return bar;
}

void MenuOptions::Untitled0()
{
    append(StandardMenus::FileMenu());
}

void MenuOptions::Untitled1()
{
    append(StandardMenus::EditMenu(false));
}

void MenuOptions::Untitled2()
{
    auto m = std::make_unique<MenuItem>(QStringLiteral("mnuTools"), QStringLiteral("Tools"));
    m->append(QStringLiteral("mnuOptions"), QStringLiteral("Options"));
    append(std::move(m));
}

} // namespace pontivo
