#include "instructor/ui/WindowLinks.h"

namespace WindowLinks {

namespace {
struct Links {
    StartWindow start;
    EditCourse edit;
    WebAnswering web;
    std::function<void()> join;
};
Links &links()
{
    static Links l;
    return l;
}
} // namespace

void setStartWindow(StartWindow link) { links().start = std::move(link); }
// Callers must test a member before calling it, since an empty std::function throws when called.
const StartWindow &startWindow() { return links().start; }

void setEditCourse(EditCourse dialog) { links().edit = std::move(dialog); }
QString editCourse(const fw::FolderItem &classes, const QString &courseName)
{
    return links().edit ? links().edit(classes, courseName) : QString();
}

void setWebAnswering(WebAnswering window) { links().web = std::move(window); }
void webAnswering(const fw::FolderItem &configFile, bool enabled)
{
    if (links().web)
        links().web(configFile, enabled);
}

void setJoinHostCourse(std::function<void()> window) { links().join = std::move(window); }
void joinHostCourse()
{
    if (links().join)
        links().join();
}

} // namespace WindowLinks
