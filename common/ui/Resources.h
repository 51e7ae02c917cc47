#pragma once
// Theme resources: named colours, pictures, texts, numbers and small key-value tables looked
// up by kind and name, so that the look of a program can be changed by files. Every
// resource is looked up once per run and then served from a cache, which starts out with
// the program's built-in colours. Anything else is read from
//     <Resources>/Themes/<theme>/<Kind>s/<name>.<any extension>
// of the requested theme, with the theme "default" as fallback; a missing file gives the
// kind's empty value (black, no picture, "", 0, no table), cached as well.
//
// A miss of the cache is reported to the log "Resources" and never shown to the user: the
// lookups run from paint code.
//
// What differs between the programs (the built-in colour table, the kind that a dictionary
// request reads, how a table file is read) is a ThemeProfile, set once at start-up.
#include "common/base/FolderItemExtensions.h"
#include "framework/core/Dictionary.h"
#include "framework/io/FolderItem.h"
#include "framework/ui/Picture.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

// One cached value: nothing, a colour, a picture, a text, a number or a table.
struct ThemeValue {
    std::variant<std::monostate, QColor, fw::ui::Picture, QString, double, std::shared_ptr<fw::Dictionary>> value;

    bool isNone() const { return std::holds_alternative<std::monostate>(value); }
    // A missing colour is black.
    QColor toColour() const;
    fw::ui::Picture toPicture() const;
    QString toText() const;
    double toNumber() const;
    std::shared_ptr<fw::Dictionary> toDictionary() const;
};

struct ThemeProfile {
    // Built-in colours by name (without "Color:"), stored in this order.
    std::vector<std::pair<QString, QColor>> builtInColours;
    // The kind that "Object" and "Dictionary" requests become.
    QString dictionaryKind = QStringLiteral("CSV");
    // Reads a table file of that kind; nullptr gives no table.
    std::function<std::shared_ptr<fw::Dictionary>(const fw::FolderItem &)> readDictionary;
    // How colour files read a hexadecimal pair.
    FolderItemExtensions::HexPairRule colourHexRule = FolderItemExtensions::HexPairRule::SkipNonHex;

    static ThemeProfile gradebook();
    static ThemeProfile instructor();
};

namespace Resources {

void setProfile(const ThemeProfile &profile);
const ThemeProfile &profile();

// The theme used for an empty theme name ("Default").
QString currentTheme();
void setCurrentTheme(const QString &theme);

ThemeValue ThemeResource(const QString &theme, const QString &kind, const QString &name);
QColor ThemeColour(const QString &theme, const QString &name);
fw::ui::Picture ThemePicture(const QString &theme, const QString &name);
fw::FolderItem ThemeResourceFile(const QString &theme, const QString &kind, const QString &name);
fw::FolderItem ThemeResourceFolder(const QString &theme, const QString &kind);
fw::FolderItem ThemesFolder();
fw::FolderItem ResourcesFolder();
// The first visible, readable item of the folder whose name up to its first "." is the
// name (case-blind), with a link followed; a null item when none.
fw::FolderItem FileForName(const QString &name, const fw::FolderItem &folder);
// Replaces the cache by one holding the built-in colours.
void buildThemeCache();
// Drops the cache (the next lookup builds it again); for tests and a change of profile.
void resetThemeCache();
// Points the resources folder elsewhere (empty: the install root's "Resources").
void setResourcesFolder(const QString &path);

} // namespace Resources
