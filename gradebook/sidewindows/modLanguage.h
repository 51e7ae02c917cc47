#pragma once
// Interface translations: one XML file per language in "Resources" ("Spanish.xml"), the
// language named by a course's settings ("LANGUAGE"). Texts are looked up by application
// ("Scorva", or "Global" for shared texts), window and control names, all compared trimmed
// and without regard to case; each lookup has a default that stands when anything is
// missing. A file that is not well-formed XML, or brings a DTD, gives the defaults.
//
// A language name is a plain name: one that holds a path separator or begins with "." names
// no file.
#include "framework/io/FolderItem.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

#include <map>
#include <vector>
#include <functional>

namespace gradebook::modLanguage {

inline const QString xmlAppName = QStringLiteral("Scorva");

// Where the language files lie (default: "Resources" beside the program), and the chosen
// course's "Language" setting, the fallback when a lookup names no language; for the program
// and for tests.
void setResourcesFolder(const fw::FolderItem &folder);
void setCourseLanguage(std::function<QString()> setting);

// The course's language in upper case, or "" (the first LANGUAGE line with a value).
QString lang_checkForDefaultCourse(const fw::FolderItem &settingsFile);
QString languageInText(const QStringList &lines);
// The language file, or a null item.
fw::FolderItem lang_scriptFile(const QString &language);
QString lang_GetTranslatedText(const QString &window, const QString &control, const QString &defaultText,
                               const QString &language, const QString &appKey = QString());
QString lang_GetWindowText(const QString &window, const QString &defaultText, const QString &attribute,
                           const QString &language, const QString &appKey = QString());
// One language file read once for several lookups (the chooser's five texts), keeping the
// first application element of each of the given keys ("" is xmlAppName). A file that is
// not well-formed XML, or brings a DTD, holds no texts: every lookup gives its default.
class LanguageFile {
public:
    LanguageFile() = default;
    LanguageFile(const QByteArray &xml, const QStringList &appKeys);
    static LanguageFile forLanguage(const QString &language, const QStringList &appKeys);
    bool isValid() const { return ok_; }
    QString translatedText(const QString &window, const QString &control, const QString &defaultText,
                           const QString &appKey = QString()) const;
    QString windowText(const QString &window, const QString &defaultText, const QString &attribute,
                       const QString &appKey = QString()) const;

private:
    struct Window {
        QString name; // upper case, trimmed
        QXmlStreamAttributes attributes;
        std::vector<std::pair<QString, QString>> controls; // name (upper case), text
    };
    const std::vector<Window> *application(const QString &appKey) const;
    bool ok_ = false;
    std::map<QString, std::vector<Window>> apps_;
};

// The lookups over a file's bytes (for tests and fuzzing).
QString translatedTextIn(const QByteArray &xml, const QString &window, const QString &control,
                         const QString &defaultText, const QString &appKey);
QString windowTextIn(const QByteArray &xml, const QString &window, const QString &defaultText, const QString &attribute,
                     const QString &appKey);
// new length x (width / current length, whole) + 4; the width unchanged for a current length
// of 0 or below.
int calc_ControlWidth(int width, int currentLength, int newLength);
QStringList ReadLines(const fw::FolderItem &file);

} // namespace gradebook::modLanguage
