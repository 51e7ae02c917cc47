#pragma once
// What a new course folder receives: the roster template "Roster.txt", the folders
// "SessionData", "Images" and "Reports", the settings file "SessionData"/"Config.csv" and,
// when the program ships a seed, "Demographics.xml". Nothing that is already there is
// replaced: each file is written whole under a name only while the name is free.
//
// The settings come from "Seed_Config.Csv" in the program's "Resources" when it gives any
// text (settings of the reset list take fixed values), else from the built-in defaults with
// the edition's two values.
#include "framework/io/FolderItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace CourseScaffold {

// The twelve lines of "Roster.txt", each ending CR LF.
QByteArray rosterTemplate();

// The K12 edition is the program file named "VOTTLE_K12" (trimmed, any case, without
// ".DEBUG" and ".APP").
bool isK12Edition(const QString &programFileName);
// The running program's file name.
QString programFileName();

// The settings text from the seed's lines (empty when they give only white space).
QString settingsFromSeed(const QStringList &seedLines);
// The built-in defaults for the course name and edition.
QString builtInSettings(const QString &courseName, bool k12);
// The settings text of a new course: the seed in the resources folder when it gives text,
// else the built-in defaults. A seed that cannot be read is logged and the defaults used.
QString defaultSettingsText(const QString &courseName, const fw::FolderItem &resources, const QString &programFile);

struct Failure {
    QString item;   // the file or folder that could not be made
    QString reason;
};

// Fills the course folder (which exists). Stops at a file that cannot be written (the roster
// template, the settings, the demographics copy) and says which and why; what was made before
// stays. A working folder that cannot be made is logged and the steps go on (it is made again
// where it is first needed); a "SessionData" not made is named as the settings' failure.
std::optional<Failure> CreateDefaultSettings(const fw::FolderItem &course, const QString &courseName,
                                             const fw::FolderItem &resources, const QString &programFile);

} // namespace CourseScaffold
