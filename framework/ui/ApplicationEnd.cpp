#include "framework/ui/ApplicationEnd.h"

#include <QCoreApplication>

#include <vector>

namespace fw::ui::detail {

namespace {
// Never destroyed: it is read only after the statics have started to go.
std::vector<QObject *> *g_kept = nullptr;
} // namespace

bool applicationEnded()
{
    return QCoreApplication::instance() == nullptr;
}

void keepToProcessEnd(QObject *object)
{
    if (!object)
        return;
    if (!g_kept)
        g_kept = new std::vector<QObject *>;
    g_kept->push_back(object);
}

} // namespace fw::ui::detail
