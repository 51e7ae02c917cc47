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

    // Whether the user ID of a WebCT "class.txt" line is trimmed. Both programs trim it: a
    // blank after a comma is no part of an ID.
    bool trimWebCTUserID = true;

    // The header is the file's first line even when it is blank (instructor program); the
    // gradebook takes the first line that is not blank.
    bool headerIsFirstLine = false;
    // Whether a Blackboard 7.3 header must name its columns (gradebook); the instructor
    // program skips that header unchecked, as a plain Blackboard one.
    bool checkBlackboard73Header = true;
    // A Desire2Learn header without a "Username" column: the gradebook looks for an
    // "OrgDefinedId" column, the instructor program takes the first column as the ID.
    bool desire2LearnFirstColumnID = false;
    // A Canvas line whose name cell holds an e-mail address is read as ID and name
    // (gradebook); the instructor program has no such case.
    bool canvasEmailLines = true;
    // A Blackboard 8 line in the sync program's "(user) | number" form: the gradebook cuts
    // the first-name cell at its "(" before its blanks become "_"; the instructor program
    // turns the blanks first, so the blank before "(" stays as a trailing "_".
    bool cutBarNameBeforeBlanks = true;
    // Every data line that is read gives one student, even one whose ID came out empty
    // (instructor program); the gradebook keeps no student under an empty ID.
    bool keepEmptyIDs = false;
    // The roster as the instructor program holds it: lists in name order that keep
    // duplicate IDs, read again whenever they are empty. The gradebook keeps one name per
    // ID, read once per course.
    bool listsInNameOrder = false;

    // The message shown when a header names none of the columns its course system
    // needs. Every "[CMS NAME]" is replaced by the name of the course system.
    QString incompleteRosterMessage = QStringLiteral(
        "There was a problem reading the [CMS NAME] gradebook file; the file appears to be "
        "incomplete and/or corrupted.  Please download a new copy of your [CMS NAME] gradebook "
        "as outlined in the [CMS NAME] user guide located on our website.  Please contact "
        "Technical Support if you require further assistance.");

    static RosterOptions gradebook() { return {}; }
    static RosterOptions instructor()
    {
        RosterOptions o;
        o.commentRule = CommentRule::FirstCharacter;
        o.nameOrder = NameOrder::LastFirst;
        o.headerIsFirstLine = true;
        o.checkBlackboard73Header = false;
        o.desire2LearnFirstColumnID = true;
        o.canvasEmailLines = false;
        o.cutBarNameBeforeBlanks = false;
        o.keepEmptyIDs = true;
        o.listsInNameOrder = true;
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
        AsWritten,            // the field as it stands, blanks and "#" kept (the alias pass's rewrite)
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

    // How a remote asked for is matched to the table's keys. The gradebook tries the text
    // as given, then its normalised form. The instructor program normalises a text of 8 or
    // 9 characters (a handset ID without or with "#"; check digits as given) and otherwise
    // only puts "#" in front of a text that lacks it, and falls back on the session's loans.
    enum class Lookup { AsGivenThenNormalised, InstructorForms };
    Lookup lookup = Lookup::AsGivenThenNormalised;

    // Whether a save re-reads the file and applies only this run's changes to it, so that
    // registrations another program wrote meanwhile are kept (instructor program, which
    // holds its table for the whole run and saves at every quit).
    bool mergeOnSave = false;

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
        o.lookup = Lookup::InstructorForms;
        o.mergeOnSave = true;
        return o;
    }
};
