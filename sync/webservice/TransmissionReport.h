// The transmission report: the "errors" document that lists the grade rows a course system
// refused, or that the program held back, after a grade upload.
//
// The Canvas and Desire2Learn uploads build it from their error lists (entries made with
// userLine / notEnrolledLine, sections with section / genericSection, the whole with
// document); the grade posting judges every answer with judge() and keeps a copy of each
// report with saveCopy(). Every value that goes into an attribute is trimmed and escaped
// ("&", "<", ">", apostrophe and double quote), so a session called "Q&A" or a student id
// with an apostrophe keeps the document well-formed. Built documents are one line.
#pragma once

#include "framework/core/Date.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QString>
#include <QStringList>

namespace pontivo::TransmissionReport {

// Section element names as built.
inline constexpr const char *scoreUpdateErrors = "Scoreupdateerrors";
inline constexpr const char *pointsPossibleUpdateErrors = "pointspossibleupdateerrors";
inline constexpr const char *userDoesNotExistErrors = "Userdoesnotexisterrors";
inline constexpr const char *pointsPossiblePostErrors = "pointspossibleposterrors";
inline constexpr const char *genericErrors = "genericerrors";

// The text trimmed, with "&", "<", ">", "'" and '"' as entities.
QString escapeAttribute(const QString &text);

// <user id='..' usertype='S'><lineitem name='..' pointspossible='..' type='Quiz' score='..' /></user>
QString userLine(const QString &userId, const QString &name, const QString &pointsPossible, const QString &score);
// <user id='..'></user>
QString notEnrolledLine(const QString &userId);

// The section's entries (each trimmed) between its tags; "" when they are all blank.
QString section(const QString &element, const QStringList &entries);
// The generic section for a message: apostrophes removed, trimmed, escaped; "" for a blank
// message.
QString genericSection(const QString &message);

// The report of the sections (in the order given, blank ones left out): the declaration,
// the root with the trimmed course id, the sections, the closing tag, on one line. "" when no
// section has an entry (a clean upload).
QString document(const QString &courseId, const QStringList &sections);

// How the grade posting reads a course system's answer.
enum class Verdict {
    Clean,  // "TRUE" in any letter case, blanks around it allowed
    Empty,  // nothing (after trimming)
    Report, // anything else: the report to keep and show
};
Verdict judge(const QString &answer);

// "Error_UploadFile_M_D_YYYY_h_m_s.Xml" for a local time (numbers without leading zeros).
QString savedCopyName(const fw::Date &when);
// "Uploaded/Transmission Reports" in the course folder of the base folder (not created).
fw::FolderItem reportsFolder(const fw::FolderItem &baseFolder);
// Writes the trimmed report into reportsFolder() under savedCopyName(when), creating the
// folders (0700) when missing; the file is written atomically (0600) and replaces one of the
// same name. The file written through *written when given.
fw::IoStatus saveCopy(const fw::FolderItem &baseFolder, const QString &report, const fw::Date &when,
                      fw::FolderItem *written = nullptr);

} // namespace pontivo::TransmissionReport
