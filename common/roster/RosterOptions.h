#pragma once

#include "common/base/CSV.h"

#include <QString>

// What the programs that read the class roster and "RemoteID.csv" do differently.
// The gradebook and the instructor program share one reader and one registration
// table; each passes the options of its own behaviour. The defaults are the
// gradebook's.

// Order of the two name parts in a stored display name.
enum class NameOrder {
    FirstLast, // "Mary_Ann Van_Dyke" (gradebook)
    LastFirst, // "Van_Dyke Mary_Ann" (instructor program: sorting the names sorts by last name)
};

struct RosterOptions {
    // Comment lines begin with "!". The gradebook looks at the trimmed line, so a
    // line of blanks and then "!" is a comment too; the instructor program looks
    // at the first character only.
    enum class CommentRule { TrimmedLine, FirstCharacter };
    CommentRule commentRule = CommentRule::TrimmedLine;

    NameOrder nameOrder = NameOrder::FirstLast;

    // Whether the user ID of a WebCT "class.txt" line is trimmed (the instructor
    // program keeps it as the cell holds it).
    bool trimWebCTUserID = true;

    // The message shown when a header names none of the columns its course system
    // needs. Every "[CMS NAME]" is replaced by the name of the course system.
    QString incompleteRosterMessage = QStringLiteral(
        "There was a problem reading the [CMS NAME] gradebook file; the file appears to be "
        "incomplete and/or corrupted.  Please download a new copy of your [CMS NAME] gradebook "
        "as outlined in the [CMS NAME] user guide located on our website.  Please contact "
        "Technical Support if you require further assistance.");

    static RosterOptions gradebook() { return {}; }
    // The instructor program's switches (its reader has further differences of its
    // own, not yet expressed here).
    static RosterOptions instructor()
    {
        RosterOptions o;
        o.commentRule = CommentRule::FirstCharacter;
        o.nameOrder = NameOrder::LastFirst;
        o.trimWebCTUserID = false;
        o.incompleteRosterMessage = QStringLiteral(
            "There was a problem reading the [CMS NAME] roster file, File headers were not found. "
            "Please check the [CMS NAME] documentation or contact tech support");
        return o;
    }
};

struct RegistrationOptions {
    // How the student field of a "RemoteID.csv" line becomes the student ID.
    enum class StudentField {
        TrimRemoveMarks,      // trimmed, every "#" removed (gradebook)
        TrimKeepMarks,        // trimmed, "#" kept (instructor program)
        RemoveMarksUntrimmed, // every "#" removed, not trimmed (instructor program, Desire2Learn courses)
    };
    StudentField studentField = StudentField::TrimRemoveMarks;

    // How a web ID read from the file is keyed.
    enum class WebIDKey {
        AsWritten,   // the remote field unchanged (gradebook)
        MarkedPlain, // "#" and the field without its "#" marks (instructor program)
    };
    WebIDKey webIDKey = WebIDKey::AsWritten;

    // Shape of the lines the table writes; the reader accepts both.
    enum class WriteShape {
        BothQuoted,     // "#0A1B2C3D","s1" (gradebook)
        StudentQuoted,  // #0A1B2C3D,"s1" (instructor program)
    };
    WriteShape writeShape = WriteShape::BothQuoted;

    // How a line of the file is split into fields.
    CSV::CsvDialect dialect = CSV::CsvDialect::gradebook();

    static RegistrationOptions gradebook() { return {}; }
    // The instructor program's reading and writing of the same file; a
    // Desire2Learn course keeps the student field untrimmed without its "#".
    static RegistrationOptions instructor(bool desire2LearnCourse)
    {
        RegistrationOptions o;
        o.studentField = desire2LearnCourse ? StudentField::RemoveMarksUntrimmed : StudentField::TrimKeepMarks;
        o.webIDKey = WebIDKey::MarkedPlain;
        o.writeShape = WriteShape::StudentQuoted;
        o.dialect = CSV::CsvDialect::instructor();
        return o;
    }
};
