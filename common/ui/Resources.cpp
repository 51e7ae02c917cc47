/*
 * Resolves named theme resources from a cache first and from theme files second. A profile
 * supplies the built-in colours and the table reader; the first lookup loads those colours into
 * the cache. On a miss, ThemeResource splits the name into a file name and an index, finds the
 * file through the folder functions, converts it by kind and caches the result. The typed
 * accessors of ThemeValue then turn the stored value into what the caller wants, with an empty
 * value for a kind that does not fit.
 */
#include "common/ui/Resources.h"

#include "common/base/CSV.h"
#include "common/base/FolderItemExtensions.h"
#include "common/base/LogFileUtils.h"
#include "common/ui/UIUtils.h"
#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"
#include "framework/core/Text.h"
#include "framework/io/Places.h"

#include <QFileInfo>
#include <QHash>

QColor ThemeValue::toColour() const
{
    if (auto c = std::get_if<QColor>(&value))
        return *c;
    return QColor(0, 0, 0);
}

fw::ui::Picture ThemeValue::toPicture() const
{
    if (auto p = std::get_if<fw::ui::Picture>(&value))
        return *p;
    return {};
}

// A number is formatted as text; a colour, a picture or a table gives an empty string.
QString ThemeValue::toText() const
{
    if (auto t = std::get_if<QString>(&value))
        return *t;
    if (auto n = std::get_if<double>(&value))
        return fw::str(*n);
    return {};
}

// The reverse of toText: a stored text is parsed as a number, and anything that is neither gives
// 0.
double ThemeValue::toNumber() const
{
    if (auto n = std::get_if<double>(&value))
        return *n;
    if (auto t = std::get_if<QString>(&value))
        return fw::val(*t);
    return 0;
}

std::shared_ptr<fw::Dictionary> ThemeValue::toDictionary() const
{
    // The pointer is shared with the cached value, so a change made through it shows up in later
    // lookups of the same table.
    if (auto d = std::get_if<std::shared_ptr<fw::Dictionary>>(&value))
        return *d;
    return {};
}

namespace {

using Table = std::vector<std::pair<QString, QColor>>;

void add(Table &t, const QString &name, QRgb rgb)
{
    t.emplace_back(name, QColor::fromRgb(rgb));
}

// "<family>.1", "<family>.2", ... in the given colours.
void addSeries(Table &t, const QString &family, const std::vector<QRgb> &colours)
{
    // Members are numbered from 1 while the vector counts from 0, so colours[0] of "Grid" becomes
    // "Grid.1".
    for (std::size_t i = 0; i < colours.size(); ++i)
        add(t, family + QLatin1Char('.') + QString::number(i + 1), colours[i]);
}

// "<family>.1" ... "<family>.<members>", all in one colour.
void addFamily(Table &t, const QString &family, int members, QRgb rgb)
{
    addSeries(t, family, std::vector<QRgb>(std::size_t(members), rgb));
}

// "<family>.1" ... made from the colours of the table's first entries.
void addDerived(Table &t, const QString &family, int members, QColor (*derive)(const QColor &))
{
    // Reads the table by position, so it must already hold at least as many entries as members
    // asks for, with the source colours first. After addButtons, "DarkButton.1" is made from
    // "Button.1" at index 0 and "DarkButton.4" from "Button.4" at index 3.
    for (int i = 0; i < members; ++i)
        t.emplace_back(family + QLatin1Char('.') + QString::number(i + 1), derive(t[std::size_t(i)].second));
}

// The colours both programs share.
constexpr QRgb buttonGreen = 0x6CC54F;
constexpr QRgb controlBorder = 0xDADADA;
constexpr QRgb white = 0xFFFFFF;
constexpr QRgb logoBlue = 0x81AFC7;

void addButtons(Table &t)
{
    addSeries(t, QStringLiteral("Button"), {0x5A5A58, buttonGreen, 0x6CAA4F, 0x999999});
}

void addCenterButtons(Table &t)
{
    addSeries(t, QStringLiteral("CenterButton"), {buttonGreen, white, buttonGreen, buttonGreen});
}

// The heading buttons, the histogram bars and the label buttons, in this order.
void addHeadingsHistogramAndLabels(Table &t)
{
    addFamily(t, QStringLiteral("H1Button"), 4, 0x6CC44E);
    addFamily(t, QStringLiteral("H2Button"), 4, 0x5A5A58);
    addSeries(t, QStringLiteral("Histogram"), {0x8FD6FC, 0xAFFB88, 0xFFFF00, 0xA590FA, 0xFFAA1E});
    addFamily(t, QStringLiteral("LabelButton"), 4, 0x3A91A6);
}

void addTabButtons(Table &t)
{
    addSeries(t, QStringLiteral("TabButton"), {0xDDDDDD, 0xDDDDDD, 0x6CC44E});
}

void addWindowColours(Table &t)
{
    add(t, QStringLiteral("WindowBackDrop"), white);
    add(t, QStringLiteral("WindowBorder"), controlBorder);
}

} // namespace

ThemeProfile ThemeProfile::gradebook()
{
    ThemeProfile p;
    Table &t = p.builtInColours;
    // Must come first: the loop below picks its source colours by their index in the table.
    addButtons(t);
    add(t, QStringLiteral("LightButton.1"), 0x909090);
    // Indexes 1 to 3 are "Button.2" to "Button.4", giving "LightButton.2" to "LightButton.4".
    // "LightButton.1" has a fixed colour of its own and sits at index 4, outside the range read
    // here.
    for (int i = 1; i < 4; ++i)
        t.emplace_back(QStringLiteral("LightButton.") + QString::number(i + 1), ColourExtensions::highlight(t[std::size_t(i)].second));
    addCenterButtons(t);
    add(t, QStringLiteral("CheckBoxControlBorder"), 0x0000FF);
    add(t, QStringLiteral("ControlBorder"), controlBorder);
    add(t, QStringLiteral("EditableControlBackdrop"), 0xFFFFCC);
    addSeries(t, QStringLiteral("Grid"), {0xB3D7FF, 0xCBF1C2, 0xFFFDA6, 0xDDD8E9, 0xFFCC66});
    addHeadingsHistogramAndLabels(t);
    add(t, QStringLiteral("LabelText"), 0x004080);
    addFamily(t, QStringLiteral("LogoButton"), 3, logoBlue);
    addTabButtons(t);
    addSeries(t, QStringLiteral("WelcomeButton"), {0xC4D271, buttonGreen, 0x7DD65F});
    addWindowColours(t);
    p.dictionaryKind = QStringLiteral("CSV");
    p.readDictionary = [](const fw::FolderItem &file) {
        auto dict = std::make_shared<fw::Dictionary>();
        CSV::setCSVString(*dict, QString::fromUtf8(FolderItemExtensions::stringData(file)));
        return dict;
    };
    return p;
}

ThemeProfile ThemeProfile::instructor()
{
    ThemeProfile p;
    p.colourHexRule = FolderItemExtensions::HexPairRule::StopAtNonHex;
    Table &t = p.builtInColours;
    // Must come first, because addDerived takes the table's first four entries as its sources.
    addButtons(t);
    addDerived(t, QStringLiteral("DarkButton"), 4, ColourExtensions::halfBright);
    addCenterButtons(t);
    add(t, QStringLiteral("ControlBorder"), controlBorder);
    addSeries(t, QStringLiteral("Grid"), {0x2498DA, 0xC33869, 0xEEEC2B, 0x834DD3, 0xE78C16});
    addHeadingsHistogramAndLabels(t);
    add(t, QStringLiteral("LabelText"), 0x3A91A6);
    addFamily(t, QStringLiteral("LogoButton"), 4, logoBlue);
    addSeries(t, QStringLiteral("WelcomeBlueButton"), {logoBlue, 0x33A2A5, 0x3AB3B5});
    addTabButtons(t);
    addSeries(t, QStringLiteral("WelcomeButton"), {0xC4D271, buttonGreen, 0x7DD65F, 0xE2F08F});
    addWindowColours(t);
    // Property-list tables are read by the instructor program's own reader when it binds one.
    p.dictionaryKind = QStringLiteral("Plist");
    return p;
}

namespace Resources {

namespace {

// The one set of data behind the functions of this namespace. The gradebook profile is in force
// until setProfile replaces it.
struct State {
    ThemeProfile profile = ThemeProfile::gradebook();
    QString currentTheme = QStringLiteral("Default");
    bool hasCache = false;
    QHash<QString, ThemeValue> cache; // by case-folded key
    QString resourcesFolder;
};

State &state()
{
    // Built on the first call, so it does not depend on the order in which global objects of other
    // source files are initialised.
    static State s;
    return s;
}

} // namespace

void setProfile(const ThemeProfile &profile)
{
    state().profile = profile;
    // The cache still holds the old profile's colours and tables; dropping it makes the next
    // lookup start from the new ones.
    resetThemeCache();
}

const ThemeProfile &profile() { return state().profile; }

QString currentTheme() { return state().currentTheme; }
void setCurrentTheme(const QString &theme) { state().currentTheme = theme; }

void buildThemeCache()
{
    State &s = state();
    s.cache.clear();
    s.hasCache = true;
    // The prefix and the case folding must match the key that ThemeResource builds, or the
    // built-in colours would not be found. Should a name occur twice in the table, the later
    // colour replaces the earlier one.
    for (const auto &[name, colour] : s.profile.builtInColours)
        s.cache.insert(fw::caseKey(QStringLiteral("Color:") + name), ThemeValue{colour});
}

void resetThemeCache()
{
    state().cache.clear();
    state().hasCache = false;
}

void setResourcesFolder(const QString &path) { state().resourcesFolder = path; }

fw::FolderItem ResourcesFolder()
{
    if (!state().resourcesFolder.isEmpty())
        return fw::FolderItem(state().resourcesFolder);
    return fw::places::resourcesFolder();
}

fw::FolderItem ThemesFolder() { return ResourcesFolder().child(QStringLiteral("Themes")); }

fw::FolderItem ThemeResourceFolder(const QString &theme, const QString &kind)
{
    QString folder = kind;
    // The folder name is the plural of the kind: "Color" becomes "Colors", while a kind already
    // ending in "s" stays as it is.
    if (!fw::endsWith(folder, QStringLiteral("s")))
        folder += QLatin1Char('s');
    return ThemesFolder().child(theme).child(folder);
}

fw::FolderItem FileForName(const QString &name, const fw::FolderItem &folder)
{
    if (folder.isNull() || !folder.isFolder())
        return {};
    for (const fw::FolderItem &item : folder.items()) {
        const QString itemName = item.name();
        // Hidden entries and unreadable ones are passed over (the name first: it costs no
        // look at the disk).
        if (itemName.startsWith(QLatin1Char('.')))
            continue;
        // The stem ends at the first dot, so "Grid.txt" and "Grid.old.txt" both have the stem
        // "Grid". A name that itself contains a dot can therefore never match, which is why
        // ThemeResource cuts it before searching.
        const QString stem = itemName.section(QLatin1Char('.'), 0, 0);
        if (fw::equals(stem, name) && item.isReadable()) {
            const QFileInfo info(item.path());
            if (info.isSymLink())
                return fw::FolderItem(info.canonicalFilePath());
            return item;
        }
    }
    return {};
}

fw::FolderItem ThemeResourceFile(const QString &theme, const QString &kind, const QString &name)
{
    const QString t = theme.isEmpty() ? currentTheme() : theme;
    // The default theme skips this step, since the fallback below searches the same folder anyway.
    if (!fw::equals(t, QStringLiteral("default"))) {
        const fw::FolderItem f = FileForName(name, ThemeResourceFolder(t, kind));
        if (!f.isNull() && f.exists())
            return f;
    }
    return FileForName(name, ThemeResourceFolder(QStringLiteral("default"), kind));
}

ThemeValue ThemeResource(const QString &theme, const QString &kindIn, const QString &name)
{
    State &s = state();
    QString kind = kindIn;
    // Translated before the key is built, so "Object", "Dictionary" and the profile's own kind
    // share one cache entry.
    if (fw::equals(kind, QStringLiteral("Object")) || fw::equals(kind, QStringLiteral("Dictionary")))
        kind = s.profile.dictionaryKind;
    const QString key = kind + QLatin1Char(':') + name;
    if (!s.hasCache)
        buildThemeCache();
    const QString folded = fw::caseKey(key);
    // Built-in colours are found here as well, so a colour file is read only for a name the
    // profile does not define.
    if (auto it = s.cache.constFind(folded); it != s.cache.constEnd())
        return *it;

    // A miss goes to the log; nothing is shown (lookups run while windows paint).
    LogFileUtils::LogToFile(QStringLiteral("Resources"), QStringLiteral("Theme resource not cached: ") + key, false);

    QString fileName = name;
    int index = 0;
    // "Grid.7" gives the file name "Grid" and index 7; "Grid.7.2" gives the same, as only the part
    // up to the next dot counts. Without a dot, or when the number does not fit an int, the index
    // is 0. Only colours use the index; for the other kinds the suffix is merely cut off.
    if (const int dot = int(name.indexOf(QLatin1Char('.'))); dot >= 0) {
        fileName = name.left(dot);
        index = fw::toIntChecked<int>(fw::val(name.mid(dot + 1).section(QLatin1Char('.'), 0, 0))).value_or(0);
    }
    const fw::FolderItem file = ThemeResourceFile(theme, kind, fileName);
    const bool found = !file.isNull() && file.exists();
    if (found)
        LogFileUtils::LogToFile(QStringLiteral("Resources"), kind + QLatin1Char(':') + file.name(), false);

    ThemeValue v;
    if (fw::equals(kind, QStringLiteral("Picture"))) {
        if (found) {
            fw::ui::Picture p = fw::ui::Picture::open(file.path());
            // A file that does not open as a picture leaves the value at "none", just as a missing
            // file does.
            if (!p.isNull())
                v.value = p;
        }
    } else if (fw::equals(kind, QStringLiteral("Color"))) {
        // A missing colour, text or number is stored as a real black, "" or 0, so isNone is false
        // for it; only pictures, tables and unknown kinds can stay "none".
        v.value = found ? FolderItemExtensions::openAsColor(file, index, s.profile.colourHexRule) : QColor(0, 0, 0);
    } else if (fw::equals(kind, QStringLiteral("String"))) {
        v.value = found ? QString::fromUtf8(FolderItemExtensions::stringData(file)) : QString();
    } else if (fw::equals(kind, QStringLiteral("Number"))) {
        v.value = found ? fw::val(QString::fromUtf8(FolderItemExtensions::stringData(file))) : 0.0;
    } else if (fw::equals(kind, s.profile.dictionaryKind)) {
        // A profile without a reader leaves the table out even when its file exists; calling an
        // empty std::function would throw.
        if (found && s.profile.readDictionary)
            if (auto d = s.profile.readDictionary(file))
                v.value = d;
    }
    // Failures are stored too, so a missing file costs one search and one log entry, not one per
    // repaint. A file added later is noticed only after the cache has been rebuilt or reset.
    s.cache.insert(folded, v);
    return v;
}

QColor ThemeColour(const QString &theme, const QString &name)
{
    return ThemeResource(theme, QStringLiteral("Color"), name).toColour();
}

fw::ui::Picture ThemePicture(const QString &theme, const QString &name)
{
    return ThemeResource(theme.isEmpty() ? currentTheme() : theme, QStringLiteral("Picture"), name).toPicture();
}

} // namespace Resources
