/*
 * Turns what a teacher enters into text fit to name a course folder. cleanField runs both removals
 * and then cuts to the limit, composeFolderName joins the parts, and folderNameProblem judges a
 * finished name without changing it. The key filter and the set of invalid characters come from
 * the App instance.
 */
#include "instructor/courses/CourseNames.h"

#include "framework/core/Text.h"
#include "framework/io/FolderItem.h"
#include "instructor/app/App.h"

namespace CourseNames {

namespace {
bool isControl(QChar c) { return c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control; }
} // namespace

bool HandleKeyPress(const QString &key) { return App::instance().HandleKeyPress(key); }

bool refusedCharacter(QChar c)
{
    if (isControl(c))
        return true;
    return App::instance().HandleKeyPress(QString(c));
}

bool handleSpecialChars(QString &text)
{
    bool changed = false;
    const QStringList set = App::instance().rbInvalidCharacterSet.split(QLatin1Char(','));
    for (const QString &ch : set) {
        if (!ch.isEmpty() && text.contains(ch)) {
            text.remove(ch);
            changed = true;
        }
    }
    if (text.contains(QLatin1Char(','))) {
        text.remove(QLatin1Char(','));
        changed = true;
    }
    return changed;
}

bool removeUnsafe(QString &text)
{
    const qsizetype before = text.size();
    text.removeIf(isControl);
    bool dots = false;
    // Trimmed anew in each round, because dots can stand behind spaces: ". .x" becomes " .x" and
    // then "x".
    for (QString t = fw::trim(text); t.startsWith(QLatin1Char('.')); t = fw::trim(text)) {
        qsizetype n = 0;
        while (n < t.size() && t.at(n) == QLatin1Char('.'))
            ++n;
        text = t.mid(n);
        dots = true;
    }
    return dots || text.size() != before;
}

bool cleanField(QString &text, int limit)
{
    // Special characters go first, as removing one can bring a dot to the front: ",.x" becomes
    // ".x" and then "x". Trimming alone is not reported as a change.
    bool changed = handleSpecialChars(text);
    changed = removeUnsafe(text) || changed;
    text = fw::trim(text);
    if (limit > 0 && text.size() > limit) {
        text = fw::trim(text.left(limit));
        changed = true;
    }
    return changed;
}

QString composeFolderName(const QString &name, const QString &number, const QString &section)
{
    QString out = fw::trim(name);
    const QString n = fw::trim(number);
    const QString s = fw::trim(section);
    if (!n.isEmpty() || !s.isEmpty())
        out += QLatin1Char('-') + n;
    if (!s.isEmpty())
        out += QLatin1Char('-') + s;
    return out;
}

QString folderNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("the course has no name");
    if (!fw::FolderItem::isPlainName(name))
        return QStringLiteral("\"%1\" cannot name a folder").arg(name);
    for (QChar c : name)
        if (isControl(c))
            return QStringLiteral("the name holds a control character");
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("a course name cannot begin with \".\"");
    // Counted in UTF-8 bytes, not characters: three full fields and two hyphens are 102
    // characters, but at three bytes a letter they take 302 bytes.
    if (name.toUtf8().size() > 255)
        return QStringLiteral("the name is too long for a folder name");
    return {};
}

} // namespace CourseNames
