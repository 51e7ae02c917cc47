// Every course system the programs know, described once: the codes that name it, its roster
// file and names, how the sync programs talk to it and the rules it sets for that talk.
//
// Two kinds of code name a course system. The sync programs' entries carry a type code
// ("CANVAS", "BB91", "D2L"; compared upper-cased and trimmed, as the settings file may spell
// it "Canvas"); a course's "CMS" setting carries another ("BB", "Web CT V"; compared trimmed
// and case-blind). One row may answer to several of either, or to none of one kind.
//
// The roster-file tables of the programs, the gradebook's caption, the sync program's choice
// of protocol and file layout and the per-system rules (paging, rate limit, masquerading, API
// versions) read the row. What differs in protocol stays code in the sync program, chosen
// once from `family`.
//
// Adding a course system is a row here and, today, more (docs/ARCHITECTURE.md, "Adding a
// course system", says it at length). A system that talks an existing family, writes an
// existing file layout and reads its roster as an existing kind still takes:
// - common/roster/StudentRoster.h: a `Kind` for its "CMS" value (the row's rosterKind),
//   unless it shares one; common/roster/RosterReader.cpp: its roster columns, in the switch
//   on the kind;
// - instructor/settings/SettingsModel.cpp: its choice in the "CMS" list of the LMS/Reg tab;
//   common/base/Preferences.cpp: any old spelling of its "CMS" value;
// - gradebook/cms/GradeWriters.cpp: a grade writer registered under its kind (a class of
//   gradebook/cms/, as Canvas.h, D2L.h); gradebook/reports/ExportDispatch.cpp: its name in
//   the export's messages (`systemName`, a switch on the kind) and any file of its own beside
//   the grade file (as Moodle's); gradebook/summary/winNewSummary.cpp where the summary's
//   export tells more for it;
// - syncadmin/app/winWelcome.cpp: its row in the wizard's list (caption and type code) and
//   its note page (`notePage`); syncadmin/app/winDetails.cpp: the details page's own list
//   of system captions and its fields (Canvas's token);
// - tools/coursesystem-sim: the simulated campus the tests run it against.
// A new family takes besides: `Family`; sync/webservice/ModWebService.cpp, its `Road` (login,
// course list, posting, class list) and `family()`, with the road's client code (as
// D2LClient.cpp over sync/d2l, GradePosting.cpp, RosterDownload.cpp); sync/app/winLogin.cpp
// (the login page and fields it asks) and winWhatisthis.cpp (its help page);
// syncadmin/app/ModWebService.cpp, the wizard's check of its address (a switch on the
// family), or a page of its own (as winDetails_D2L.cpp); sync/settings/ModXML.cpp where its
// entry keeps values of its own (as Desire2Learn's student role); sync/helpers/RateLimit.cpp
// for its throttle. A new `FileLayout` takes its class-list writer
// (sync/roster/ModGeneralDeclarations.cpp, `rosterFormatFor`) and its grade-file reader
// (sync/upload/ModDataUpload.cpp). Rules that one system keeps stay where they act:
// Desire2Learn's registration student field (common/roster/RosterOptions.h, read by
// instructor/polling/CourseRegistrations.cpp), its and Canvas's roster files found raw
// (common/roster/CourseRosterFiles.cpp), Blackboard's BB80/BB70 class-list choice
// (sync/roster/CourseFolders.cpp).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace CourseSystems {

// How the sync programs talk to the system.
enum class Family {
    Canvas,     // REST with a token, the Security Key checked at the key service
    BB91,       // the building block's REST service
    D2L,        // Valence, signed requests
    Moodle,     // the plug-in
    Sakai,      // the plug-in
    Middleware, // the middleware SOAP service (every other code)
};

// The layout the sync program writes a downloaded class list in and reads a score file in.
enum class FileLayout { None, Blackboard, Angel, WebCT, Moodle, Sakai, D2L, Canvas };

// An answer that means "too many requests": this status, with bodyHolds in the body
// (case-blind; null: any body).
struct ThrottledAnswer {
    int status;
    const char* bodyHolds;
};

// How the system throttles (the sync program's rate-limit rule reads it).
struct Throttle {
    ThrottledAnswer answers[2]; // status 0: unused
    const char* waitHeader;     // the header naming the wait; null: none is read
    int firstWaitMs;            // the wait when the answer names none, doubled at each try
    int longestWaitMs;
};

// The API versions of one product the sync program's requests are known to fit: major.0 to
// major.highestMinor.
struct ApiVersions {
    const char* product; // null: unused
    int major;
    int highestMinor;
};

struct System {
    const char* typeCodes;   // the sync entries' type codes, upper case, "|" between; "" none
    const char* settings;    // the "CMS" setting values, "|" between; "" none
    int rosterKind;          // StudentRoster::Kind of the "CMS" setting; 0 (General) none
    const char* rosterFile;  // the roster file in the course folder
    const char* systemName;  // the roster's name for the system (StudentRoster::courseSystemName)
    const char* caption;     // the gradebook's caption for the course system
    Family family;
    FileLayout fileLayout;
    const char* scoreFile;   // the score file the sync program uploads
    int pageSize;            // the page size every list asks for; 0: none asked
    bool masquerades;        // a shared token acts as the teacher (as_user_id)
    const Throttle* throttle; // null: no rate-limit rule
    ApiVersions versions[2];
    // What a new sync entry of the system names as its files: its roster file and, where
    // given, entryUploadFile, each with this delimiter ("COMMA", "TAB"); null: the entry
    // names no files.
    const char* entryDelimiter;
    const char* entryUploadFile;
};

// Every row, in the order a value is matched.
const QList<const System*>& all();

// The row of a sync entry's type code (trimmed, upper-cased, compared exactly); null for a
// code no row names.
const System* forTypeCode(const QString& code);
// The row of a course's "CMS" setting (trimmed, compared whole and case-blind); null for a
// value no row names.
const System* forSetting(const QString& setting);
// The row of a course's "CMS" setting upper-cased and trimmed, compared exactly with the
// row's values upper-cased (the gradebook's reading); null for a value no row names.
const System* forUpperSetting(const QString& setting);
// The row of a roster kind (StudentRoster::Kind); null for General or an unknown kind.
const System* forRosterKind(int kind);

// The first row of a family (Canvas and Desire2Learn have one each); null for none.
const System* forFamily(Family family);

// The family a sync entry's type code talks through: Middleware for a code no row names.
Family familyOf(const QString& typeCode);
// True when the type code names a system of that family.
bool isFamily(const QString& typeCode, Family family);

// The values of a "|" list of a row.
QStringList listed(const char* list);

} // namespace CourseSystems
