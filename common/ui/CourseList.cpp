/*
 * Turns the "Classes" folder into sorted rows, loads them into a list box and finds rows again by
 * folder or by key. courseRows makes the rows, fill stores each folder in a cell tag, and
 * rowFolder reads it back, so the folder need not be worked out from the marked text.
 */
#include "common/ui/CourseList.h"

#include "framework/core/Text.h"
#include "framework/ui/Controls.h"

#include <algorithm>
#include <any>

namespace CourseList {

bool isListableName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('"'))
        && !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char('\n'));
}

std::vector<Row> courseRows(const fw::FolderItem &classes, const Profile &profile)
{
    std::vector<Row> rows;
    if (!classes.isFolder())
        return rows;
    for (const fw::FolderItem &item : classes.items()) {
        if (!isListableName(item.name()) || !item.isFolder())
            continue;
        // A profile without a test counts as no web answering, and the settings file is not asked
        // for.
        const bool web = profile.webAnswering
            && profile.webAnswering(item.child(QStringLiteral("SessionData")).child(QStringLiteral("config.csv")));
        // The mark goes into the text alone; the folder keeps its plain name, which rowNamed
        // compares.
        rows.push_back({web ? item.name() + webMark : item.name(), item});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return fw::compare(a.text, b.text) < 0; });
    return rows;
}

void fill(fw::ui::ListBox &list, const std::vector<Row> &rows)
{
    // Both vectors run in step: entry i of each describes row i.
    std::vector<QStringList> texts;
    std::vector<std::any> tags;
    texts.reserve(rows.size());
    tags.reserve(rows.size());
    for (const Row &r : rows) {
        texts.push_back({r.text});
        tags.emplace_back(r.folder);
    }
    list.setRows(texts, tags);
}

int rowNamed(const std::vector<Row> &rows, const QString &folderName)
{
    const QString wanted = fw::trim(folderName);
    if (wanted.isEmpty())
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (fw::equals(rows[i].folder.name(), wanted))
            return int(i);
    return -1;
}

fw::FolderItem rowFolder(const fw::ui::ListBox &list, int row)
{
    const std::any tag = list.cellTag(row, 0);
    // The cast gives null when the tag holds something other than a folder. It points into the
    // local tag, so the folder is copied out before returning.
    const fw::FolderItem *folder = std::any_cast<fw::FolderItem>(&tag);
    return folder ? *folder : fw::FolderItem();
}

bool typeAhead(fw::ui::ListBox &list, const QString &key)
{
    const QString wanted = fw::upper(fw::trim(key));
    if (wanted.isEmpty())
        return false;
    for (int i = 0; i < list.listCount(); ++i) {
        // One character of the text is compared with the whole key, so "b" finds "Biology" while a
        // key of two letters finds nothing.
        if (fw::upper(fw::trim(list.list(i)).left(1)) == wanted) {
            list.setScrollPosition(i);
            list.setListIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace CourseList
