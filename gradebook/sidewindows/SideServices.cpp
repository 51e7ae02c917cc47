#include "gradebook/sidewindows/SideServices.h"

#include "common/ui/modHelp.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Picture.h"

namespace gradebook {

SideServices &sideServices()
{
    static SideServices s;
    return s;
}

bool isHelpKey(const QString &key)
{
    return !key.isEmpty() && (key.at(0).unicode() == 200 || key.at(0).unicode() == 0xF704);
}

void plainMessage(const QString &text, fw::ui::Window *parent)
{
    fw::ui::MessageDialog d;
    d.message = text;
    (void)(parent ? d.showModalWithin(parent) : d.showModal());
}

void wireHelpCanvas(fw::ui::Canvas *canvas, const QString &topic, bool keys, const QString &picture)
{
    canvas->setBackdrop(fw::ui::Picture::named(picture));
    canvas->setAcceptFocus(false);
    canvas->MouseDown = [topic](int, int) {
        modHelp::showHelp(topic);
        return false;
    };
    canvas->MouseEnter = [canvas] {
        canvas->setMouseCursor(fw::ui::MouseCursor::Finger);
        canvas->invalidate();
    };
    canvas->MouseExit = [canvas] {
        canvas->setMouseCursor(fw::ui::MouseCursor::Arrow);
        canvas->invalidate();
    };
    if (keys)
        canvas->KeyDown = [topic](const QString &key) {
            if (key == QStringLiteral("\r") || isHelpKey(key))
                modHelp::showHelp(topic);
            return false;
        };
}

} // namespace gradebook
