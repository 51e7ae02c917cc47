/*
 * Works out window positions for a second display and holds a few helpers for lists, keys and
 * question-list files. WhereAmIDisplayed records two things, the flag in App and the arrangement
 * code; getDynamicLeft and getDynamicTop choose their formula by the code, while HandleHistogram
 * goes by the flag. The code must therefore be set, by that call or by setDisplayType, before
 * positions are asked for. The file test first fetches just enough bytes and then judges them
 * separately.
 */
#include "instructor/ui/modGraphics.h"

#include "common/base/CSV.h"
#include "common/base/FolderItemExtensions.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"
#include "instructor/app/App.h"
#include "common/ui/modHelp.h"

#include <QFile>
#include <QPainter>
#include <cmath>
#include <cstdlib>

using fw::ui::ScreenInfo;
using fw::ui::Window;

namespace modGraphics {

namespace {
int g_displayType = 0;
std::function<int()> &histogramWidth()
{
    static std::function<int()> f;
    return f;
}
int half(int v) { return int(v / 2.0); }
bool holds(const ScreenInfo &s, int x, int y)
{
    return s.left <= x && x < s.left + s.width && s.top <= y && y < s.top + s.height;
}
} // namespace

int iDisplayType() { return g_displayType; }
void setDisplayType(int code) { g_displayType = code; }

void WhereAmIDisplayed(const Window &window)
{
    App &app = App::instance();
    const int count = fw::ui::screenCount();
    if (count <= 1) {
        // The arrangement code keeps its last value here; only the flag is reset.
        app.blnDisplayedOnSecondScreen = false;
        return;
    }
    const int x = window.left();
    const int y = window.top();
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (holds(fw::ui::screen(i), x, y)) {
            found = i;
            break;
        }
    }
    // A corner that lies on no screen leaves found at -1 and so also counts as being off the main
    // display.
    app.blnDisplayedOnSecondScreen = found != 0;

    const ScreenInfo s0 = fw::ui::screen(0);
    // The horizontal test comes first, so it wins at a corner: with a main display of 1920 by 1080
    // at 0,0, the point -500,-200 gives left, not top. A point inside the main display ends up as
    // right.
    if (x < s0.left)
        g_displayType = iDisplayLeft;
    else if (y < s0.top)
        g_displayType = iDisplayTop;
    else if (s0.top + s0.height <= y) // the bottom edge is outside the main display
        g_displayType = iDisplayBottom;
    else
        g_displayType = iDisplayRight;
}

int getDynamicLeft(const Window &window, bool edge)
{
    if (fw::ui::screenCount() < 2) {
        // The second display has gone: the centre of the main display.
        const ScreenInfo s0 = fw::ui::screen(0);
        return s0.availableLeft + half(s0.availableWidth) - half(window.width());
    }
    const ScreenInfo s1 = fw::ui::screen(1);
    const int W1 = s1.availableWidth;
    const int L1 = s1.availableLeft;
    const int w = window.width();
    switch (g_displayType) {
    case iDisplayLeft: {
        // Worked out as a distance from 0 and then negated: for a display 1280 wide and a window
        // 400 wide, 640 + 200 gives -840, which centres the window between -1280 and 0.
        const int v = edge ? std::abs(L1) - 20 : std::abs(half(W1)) + std::abs(half(w));
        return v > 0 ? -v : v;
    }
    case iDisplayRight:
        // With a main display 1920 wide, a second one of 1280 and a window of 400, this gives 1920
        // + 440 = 2360.
        return edge ? L1 + 20 : fw::ui::screen(0).width + int(W1 / 2.0 - w / 2.0);
    default:
        return edge ? L1 + 20 : int(W1 / 2.0 - w / 2.0);
    }
}

int getDynamicTop(const Window &window, bool edge)
{
    if (fw::ui::screenCount() < 2) {
        const ScreenInfo s0 = fw::ui::screen(0);
        return s0.availableTop + half(s0.availableHeight) - half(window.height());
    }
    const ScreenInfo s0 = fw::ui::screen(0);
    const ScreenInfo s1 = fw::ui::screen(1);
    const int H1 = s1.availableHeight;
    const int T1 = s1.availableTop;
    const int h = window.height();
    switch (g_displayType) {
    case iDisplayTop: {
        // The same mirrored sum as for a display on the left, here with heights.
        const int v = edge ? std::abs(T1) - 20 : std::abs(half(H1)) + std::abs(half(h));
        return v > 0 ? -v : v;
    }
    case iDisplayBottom:
        return edge ? s0.availableTop + s0.availableHeight + 20 : s0.availableHeight + int(H1 / 2.0 - h / 2.0);
    default:
        return edge ? T1 + 20 : int(H1 / 2.0 - h / 2.0);
    }
}

int HandleHistogram()
{
    if (App::instance().blnDisplayedOnSecondScreen && fw::ui::screenCount() > 1) {
        const ScreenInfo s0 = fw::ui::screen(0);
        const int w = histogramWidth() ? histogramWidth()() : 0;
        // Lines up the window's right edge with the far end of both displays side by side: 0 +
        // 1920 + 1280 - 600 = 2600 for a window 600 wide.
        return s0.left + s0.width + fw::ui::screen(1).width - w;
    }
    return 200;
}

void setHistogramWidth(std::function<int()> width) { histogramWidth() = std::move(width); }

void DeleteRows(fw::ui::ListBox &list, const std::function<fw::Variant(int row)> &rowTag,
                const std::function<void(int row)> &removeTag)
{
    // Runs from the bottom because removing a row shifts those below it; with rows 2 and 4 marked,
    // row 4 goes first and index 2 still fits.
    for (int row = list.listCount() - 1; row >= 0; --row) {
        const QString tag = rowTag ? rowTag(row).toText().trimmed() : QString();
        if (tag.compare(QLatin1String("Delete"), Qt::CaseInsensitive) == 0) {
            list.removeRow(row);
            if (removeTag)
                removeTag(row);
        }
    }
}

bool HandleKeyPress(const QString &key, Window *window)
{
    static const QString swallowed = QStringLiteral("><\\/|,=+)(*&^%$#@!~{}[]:;'?`");
    const QString k = key.trimmed().toUpper();
    // A lone space is trimmed to nothing and so is not swallowed.
    if (k.size() == 1 && swallowed.contains(k.at(0)))
        return true;
    // 34 is the double quote, which the set above does not contain.
    if (key.size() == 1 && key.at(0).unicode() == 34)
        return true;
    if (key == App::keyF1() && window
        && QLatin1String(window->metaObject()->className()) == QLatin1String("winQuestionlistEditor_NewAlphaNumeric"))
        modHelp::showHelp(QStringLiteral("QuestionOnTheFly"));
    return false;
}

QByteArray questionListHead(const fw::FolderItem &file)
{
    // Only the first line and whether anything but line breaks follows it decide, so the
    // file is read only until a character after its first line break (or to its end).
    QFile in(file.path());
    if (!in.open(QIODevice::ReadOnly))
        return FolderItemExtensions::stringData(file);
    QByteArray head;
    qsizetype breakAt = -1;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(4096);
        if (chunk.isEmpty())
            break;
        // Only the new chunk is scanned; breakAt carries over, so a line break at the end of one
        // chunk still counts in the next.
        const qsizetype from = head.size();
        head += chunk;
        for (qsizetype i = from; i < head.size(); ++i) {
            const char c = head.at(i);
            const bool lineBreak = c == '\r' || c == '\n';
            if (breakAt < 0) {
                if (lineBreak)
                    breakAt = i;
            } else if (!lineBreak) {
                // For "QLCSV", CR, LF, "1" the break is at 5, LF is skipped and 8 bytes are
                // returned. A multi-byte character may be cut here, but it lies after the first
                // line, the only one whose text is compared.
                return head.left(i + 1);
            }
        }
    }
    return head;
}

bool isQuestionListText(const QByteArray &bytes)
{
    const QStringList lines = StringStuff::lines(fw::decodeUtf8(bytes));
    if (lines.size() < 2)
        return false;
    QString first = lines.first().trimmed().toUpper();
    // Quotes go after trimming, so a quoted "qlcsv" is accepted too.
    first.remove(QLatin1Char('"'));
    return first == QLatin1String("QLCSV");
}

bool isQuestionListFile(const fw::FolderItem &file)
{
    if (!file.exists() || file.isFolder())
        return false;
    return isQuestionListText(questionListHead(file));
}

} // namespace modGraphics
