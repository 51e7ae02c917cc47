#pragma once
// Course names as the teacher types them and as folder names: the key filter of the course
// name fields, the removal of special characters, the composition of name, number and
// section into the folder name, and the rule a folder name must meet before a course
// folder is made with it. Shared by the new-course dialog and the course edit dialog.
#include <QString>

namespace CourseNames {

// Field limits in characters: name, number, section.
inline constexpr int nameLimit = 50;
inline constexpr int numberLimit = 25;
inline constexpr int sectionLimit = 25;

inline const QString specialCharactersMessage = QStringLiteral(
    "Some Vottle fields cannot contain special characters (e.g., \\ / : * ? ' < > |, etc.)  Vottle has "
    "removed the special characters.");
inline const QString blankNameMessage = QStringLiteral("Course name cannot be blank.");

// The key filter of the three fields: true swallows the key. The help key opens the help
// topic "winCreateFolder" and is swallowed.
bool HandleKeyPress(const QString &key);
// A character that never enters a field, however it comes (typed, pasted, dropped): the
// characters the key filter swallows, and control characters.
bool refusedCharacter(QChar c);

// Removes every character of the program's invalid set and every comma; true when anything
// was removed.
bool handleSpecialChars(QString &text);
// Everything that keeps a name from being a plain folder name beyond the special
// characters: control characters anywhere, dots at the start; true when anything was removed.
bool removeUnsafe(QString &text);
// Both cleanings, and the field's limit: true when anything was removed.
bool cleanField(QString &text, int limit);

// "N", "N-C", "N-C-S", "N--S" from the trimmed parts.
QString composeFolderName(const QString &name, const QString &number, const QString &section);

// Why the name cannot name a course folder ("" when it can): it must be a plain child name
// (not empty, ".", "..", no "/" or NUL), without control characters or a leading dot.
QString folderNameProblem(const QString &name);

} // namespace CourseNames
