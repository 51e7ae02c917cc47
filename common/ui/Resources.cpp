#include "common/ui/Resources.h"

#include "common/base/CSV.h"
#include "common/base/FolderItemExtensions.h"
#include "common/base/LogFileUtils.h"
#include "common/ui/UIUtils.h"
#include "framework/core/Number.h"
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

QString ThemeValue::toText() const
{
    if (auto t = std::get_if<QString>(&value))
        return *t;
    if (auto n = std::get_if<double>(&value))
        return fw::str(*n);
    return {};
}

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
    if (auto d = std::get_if<std::shared_ptr<fw::Dictionary>>(&value))
        return *d;
    return {};
}

namespace {

using Table = std::vector<std::pair<QString, QColor>>;

void addFamily(Table &t, const QString &family, int members, QColor c)
{
    for (int i = 1; i <= members; ++i)
        t.emplace_back(family + QLatin1Char('.') + QString::number(i), c);
}

} // namespace

ThemeProfile ThemeProfile::gradebook()
{
    ThemeProfile p;
    Table &t = p.builtInColours;
    t.emplace_back(QStringLiteral("Button.1"), QColor(90, 90, 88));
    t.emplace_back(QStringLiteral("Button.2"), QColor(108, 197, 79));
    t.emplace_back(QStringLiteral("Button.3"), QColor(108, 170, 79));
    t.emplace_back(QStringLiteral("Button.4"), QColor(153, 153, 153));
    t.emplace_back(QStringLiteral("LightButton.1"), QColor(144, 144, 144));
    t.emplace_back(QStringLiteral("LightButton.2"), ColourExtensions::highlight(t[1].second));
    t.emplace_back(QStringLiteral("LightButton.3"), ColourExtensions::highlight(t[2].second));
    t.emplace_back(QStringLiteral("LightButton.4"), ColourExtensions::highlight(t[3].second));
    t.emplace_back(QStringLiteral("CenterButton.1"), QColor(108, 197, 79));
    t.emplace_back(QStringLiteral("CenterButton.2"), QColor(255, 255, 255));
    t.emplace_back(QStringLiteral("CenterButton.3"), QColor(108, 197, 79));
    t.emplace_back(QStringLiteral("CenterButton.4"), QColor(108, 197, 79));
    t.emplace_back(QStringLiteral("CheckBoxControlBorder"), QColor(0, 0, 255));
    t.emplace_back(QStringLiteral("ControlBorder"), QColor(218, 218, 218));
    t.emplace_back(QStringLiteral("EditableControlBackdrop"), QColor(255, 255, 204));
    t.emplace_back(QStringLiteral("Grid.1"), QColor(179, 215, 255));
    t.emplace_back(QStringLiteral("Grid.2"), QColor(203, 241, 194));
    t.emplace_back(QStringLiteral("Grid.3"), QColor(255, 253, 166));
    t.emplace_back(QStringLiteral("Grid.4"), QColor(221, 216, 233));
    t.emplace_back(QStringLiteral("Grid.5"), QColor(255, 204, 102));
    addFamily(t, QStringLiteral("H1Button"), 4, QColor(108, 196, 78));
    addFamily(t, QStringLiteral("H2Button"), 4, QColor(90, 90, 88));
    t.emplace_back(QStringLiteral("Histogram.1"), QColor(143, 214, 252));
    t.emplace_back(QStringLiteral("Histogram.2"), QColor(175, 251, 136));
    t.emplace_back(QStringLiteral("Histogram.3"), QColor(255, 255, 0));
    t.emplace_back(QStringLiteral("Histogram.4"), QColor(165, 144, 250));
    t.emplace_back(QStringLiteral("Histogram.5"), QColor(255, 170, 30));
    addFamily(t, QStringLiteral("LabelButton"), 4, QColor(58, 145, 166));
    t.emplace_back(QStringLiteral("LabelText"), QColor(0, 64, 128));
    addFamily(t, QStringLiteral("LogoButton"), 3, QColor(129, 175, 199));
    t.emplace_back(QStringLiteral("TabButton.1"), QColor(221, 221, 221));
    t.emplace_back(QStringLiteral("TabButton.2"), QColor(221, 221, 221));
    t.emplace_back(QStringLiteral("TabButton.3"), QColor(108, 196, 78));
    t.emplace_back(QStringLiteral("WelcomeButton.1"), QColor(196, 210, 113));
    t.emplace_back(QStringLiteral("WelcomeButton.2"), QColor(108, 197, 79));
    t.emplace_back(QStringLiteral("WelcomeButton.3"), QColor(125, 214, 95));
    t.emplace_back(QStringLiteral("WindowBackDrop"), QColor(255, 255, 255));
    t.emplace_back(QStringLiteral("WindowBorder"), QColor(218, 218, 218));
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
    Table &t = p.builtInColours;
    t.emplace_back(QStringLiteral("Button.1"), QColor(0x5A, 0x5A, 0x58));
    t.emplace_back(QStringLiteral("Button.2"), QColor(0x6C, 0xC5, 0x4F));
    t.emplace_back(QStringLiteral("Button.3"), QColor(0x6C, 0xAA, 0x4F));
    t.emplace_back(QStringLiteral("Button.4"), QColor(0x99, 0x99, 0x99));
    for (int i = 0; i < 4; ++i)
        t.emplace_back(QStringLiteral("DarkButton.") + QString::number(i + 1), ColourExtensions::halfBright(t[i].second));
    addFamily(t, QStringLiteral("CenterButton"), 4, QColor(0x6C, 0xC5, 0x4F));
    t[9].second = QColor(0xFF, 0xFF, 0xFF); // CenterButton.2
    t.emplace_back(QStringLiteral("ControlBorder"), QColor(0xDA, 0xDA, 0xDA));
    t.emplace_back(QStringLiteral("Grid.1"), QColor(0x24, 0x98, 0xDA));
    t.emplace_back(QStringLiteral("Grid.2"), QColor(0xC3, 0x38, 0x69));
    t.emplace_back(QStringLiteral("Grid.3"), QColor(0xEE, 0xEC, 0x2B));
    t.emplace_back(QStringLiteral("Grid.4"), QColor(0x83, 0x4D, 0xD3));
    t.emplace_back(QStringLiteral("Grid.5"), QColor(0xE7, 0x8C, 0x16));
    addFamily(t, QStringLiteral("H1Button"), 4, QColor(0x6C, 0xC4, 0x4E));
    addFamily(t, QStringLiteral("H2Button"), 4, QColor(0x5A, 0x5A, 0x58));
    t.emplace_back(QStringLiteral("Histogram.1"), QColor(0x8F, 0xD6, 0xFC));
    t.emplace_back(QStringLiteral("Histogram.2"), QColor(0xAF, 0xFB, 0x88));
    t.emplace_back(QStringLiteral("Histogram.3"), QColor(0xFF, 0xFF, 0x00));
    t.emplace_back(QStringLiteral("Histogram.4"), QColor(0xA5, 0x90, 0xFA));
    t.emplace_back(QStringLiteral("Histogram.5"), QColor(0xFF, 0xAA, 0x1E));
    addFamily(t, QStringLiteral("LabelButton"), 4, QColor(0x3A, 0x91, 0xA6));
    t.emplace_back(QStringLiteral("LabelText"), QColor(0x3A, 0x91, 0xA6));
    addFamily(t, QStringLiteral("LogoButton"), 4, QColor(0x81, 0xAF, 0xC7));
    t.emplace_back(QStringLiteral("WelcomeBlueButton.1"), QColor(0x81, 0xAF, 0xC7));
    t.emplace_back(QStringLiteral("WelcomeBlueButton.2"), QColor(0x33, 0xA2, 0xA5));
    t.emplace_back(QStringLiteral("WelcomeBlueButton.3"), QColor(0x3A, 0xB3, 0xB5));
    t.emplace_back(QStringLiteral("TabButton.1"), QColor(0xDD, 0xDD, 0xDD));
    t.emplace_back(QStringLiteral("TabButton.2"), QColor(0xDD, 0xDD, 0xDD));
    t.emplace_back(QStringLiteral("TabButton.3"), QColor(0x6C, 0xC4, 0x4E));
    t.emplace_back(QStringLiteral("WelcomeButton.1"), QColor(0xC4, 0xD2, 0x71));
    t.emplace_back(QStringLiteral("WelcomeButton.2"), QColor(0x6C, 0xC5, 0x4F));
    t.emplace_back(QStringLiteral("WelcomeButton.3"), QColor(0x7D, 0xD6, 0x5F));
    t.emplace_back(QStringLiteral("WelcomeButton.4"), QColor(0xE2, 0xF0, 0x8F));
    t.emplace_back(QStringLiteral("WindowBackDrop"), QColor(0xFF, 0xFF, 0xFF));
    t.emplace_back(QStringLiteral("WindowBorder"), QColor(0xDA, 0xDA, 0xDA));
    // Property-list tables are read by the instructor program's own reader when it binds one.
    p.dictionaryKind = QStringLiteral("Plist");
    return p;
}

namespace Resources {

namespace {

struct State {
    ThemeProfile profile = ThemeProfile::gradebook();
    QString currentTheme = QStringLiteral("Default");
    bool hasCache = false;
    QHash<QString, ThemeValue> cache; // by case-folded key
    QString resourcesFolder;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void setProfile(const ThemeProfile &profile)
{
    state().profile = profile;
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
    if (!folder.endsWith(QLatin1Char('s'), Qt::CaseInsensitive))
        folder += QLatin1Char('s');
    return ThemesFolder().child(theme).child(folder);
}

fw::FolderItem FileForName(const QString &name, const fw::FolderItem &folder)
{
    if (folder.isNull() || !folder.isFolder())
        return {};
    for (const fw::FolderItem &item : folder.items()) {
        const QString itemName = item.name();
        // Hidden entries and unreadable ones are passed over.
        if (itemName.startsWith(QLatin1Char('.')) || !item.isReadable())
            continue;
        const QString stem = itemName.section(QLatin1Char('.'), 0, 0);
        if (fw::equals(stem, name)) {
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
    if (fw::equals(kind, QStringLiteral("Object")) || fw::equals(kind, QStringLiteral("Dictionary")))
        kind = s.profile.dictionaryKind;
    const QString key = kind + QLatin1Char(':') + name;
    if (!s.hasCache)
        buildThemeCache();
    const QString folded = fw::caseKey(key);
    if (auto it = s.cache.constFind(folded); it != s.cache.constEnd())
        return *it;

    // A miss goes to the log; nothing is shown (lookups run while windows paint).
    LogFileUtils::LogToFile(QStringLiteral("Resources"), QStringLiteral("Theme resource not cached: ") + key, false);

    QString fileName = name;
    int index = 0;
    if (const int dot = int(name.indexOf(QLatin1Char('.'))); dot >= 0) {
        fileName = name.left(dot);
        index = int(fw::val(name.mid(dot + 1).section(QLatin1Char('.'), 0, 0)));
    }
    const fw::FolderItem file = ThemeResourceFile(theme, kind, fileName);
    const bool found = !file.isNull() && file.exists();
    if (found)
        LogFileUtils::LogToFile(QStringLiteral("Resources"), kind + QLatin1Char(':') + file.name(), false);

    ThemeValue v;
    if (fw::equals(kind, QStringLiteral("Picture"))) {
        if (found) {
            fw::ui::Picture p = fw::ui::Picture::open(file.path());
            if (!p.isNull())
                v.value = p;
        }
    } else if (fw::equals(kind, QStringLiteral("Color"))) {
        v.value = found ? FolderItemExtensions::openAsColor(file, index) : QColor(0, 0, 0);
    } else if (fw::equals(kind, QStringLiteral("String"))) {
        v.value = found ? QString::fromUtf8(FolderItemExtensions::stringData(file)) : QString();
    } else if (fw::equals(kind, QStringLiteral("Number"))) {
        v.value = found ? fw::val(QString::fromUtf8(FolderItemExtensions::stringData(file))) : 0.0;
    } else if (fw::equals(kind, s.profile.dictionaryKind)) {
        if (found && s.profile.readDictionary)
            if (auto d = s.profile.readDictionary(file))
                v.value = d;
    }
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
