// Login and course list against every course system (ModWebService).
//
// Authenticate() tests the instructor's login against the chosen entry's course system and
// GetCourses() fetches the course list and hands it to the course window's popup through
// FillCourses(). One branch per family, chosen by the entry's type code: Canvas (REST, the
// Security Key checked at the key service), Blackboard 9.1 (building block), Moodle and Sakai
// (plug-in), Desire2Learn (through the ValenceClient seam) and, for every other code, the
// middleware SOAP service.
//
// Both operations report through ModGeneralDeclarations::strCMSError and never throw: an
// answer that is not what the branch expects (malformed XML, JSON or Base64, a SOAP fault, an
// oversized body, a duplicate course id) ends in false with a plain-text message. Every
// request waits at most the program's connection time-out; credentials go over https only
// (loopback addresses excepted, for trials and tests). Called from a fw::Thread, each wait
// parks that thread.
#pragma once

#include "sync/helpers/ModHttp.h"
#include "sync/roster/ModGeneralDeclarations.h"
#include "sync/roster/SyncWindows.h"
#include "sync/settings/ModXML.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Dictionary.h"
#include "framework/net/SoapCall.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace fw::xml {
class Document;
}

namespace pontivo {

// The Desire2Learn (Valence) client as the login and course list use it. The signed requests
// and the browser login live behind it: D2LClient (sync/webservice/D2LClient.h) unless the
// links give another; NoValenceClient answers nothing.
class ValenceClient
{
public:
    virtual ~ValenceClient() = default;
    // Starts the browser login (callback server, browser) and returns at once.
    virtual void makeRequest() = 0;
    // Sets the client up for the chosen entry (host, scheme, application credentials).
    virtual void setD2L_Variables() = 0;
    // Makes sure the instructor and student role identifiers are known.
    virtual void getRoles_D2L() = 0;
    // The first page of the user's enrolments (JSON), a server's error text, or "" when no
    // answer came.
    virtual QString MyEnrollments(const QString &userId, const QString &userKey) = 0;
    // The course-list document of the qualifying enrolments, reading further pages itself;
    // "" when none qualifies.
    virtual QString convert_ToCourseXml(const fw::Dictionary &firstPage) = 0;
    // The class-list document of an org unit, registrations filled in; "" when none came.
    virtual QString getRoster_D2L(const QString &orgUnitId) { (void)orgUnitId; return {}; }
    // Posts the grades of an upload document (ids swapped): "True", the transmission report,
    // or "Error" after its own message; "" when no answer came.
    virtual QString postGrades_D2L(const QString &document) { (void)document; return {}; }
};

class NoValenceClient final : public ValenceClient
{
public:
    void makeRequest() override {}
    void setD2L_Variables() override {}
    void getRoles_D2L() override {}
    QString MyEnrollments(const QString &, const QString &) override { return {}; }
    QString convert_ToCourseXml(const fw::Dictionary &) override { return {}; }
};

// The CA file the sync programs trust instead of the system's store: PONTIVO_CA_FILE when set.
QString syncCaFile();

struct WebServiceLinks
{
    ModGeneralDeclarations *state = nullptr; // the run state (required)
    ModXML *settings = nullptr;              // the settings store (required)
    SyncWindows *windows = nullptr;          // the login and course windows (required)
    ValenceClient *valence = nullptr;        // null: the program's own (D2LClient)
    int connectionTimeOutSeconds = 0;        // App.gLms_ConnectionTimeOut; 0: the framework's 30 s
    QString caFile = syncCaFile();
    std::function<qint64()> unixSeconds;     // null: fw::Clock's wall clock as Unix seconds
};

class D2LClient;

class ModWebService
{
    friend class D2LClient;

public:
    // Answers larger than this are refused (read as not what was expected).
    static constexpr qsizetype maxAnswerBytes = 32 * 1024 * 1024;

    explicit ModWebService(WebServiceLinks links);
    ~ModWebService();

    bool Authenticate();
    bool GetCourses(const QString &password);
    // The text of the first child node of the answer's document element; "" for an empty or
    // unreadable answer.
    static QString GetResult(const QString &answer);

    // Replaces the course popup's rows by the document's courses, sorted. False (popup left
    // as it was) when the document does not read or names a course id twice.
    bool FillCourses(const QString &document);
    // True when the key service holds the typed Security Key for this identity at this
    // Canvas address (compared in constant time).
    bool verifySSO_Canvas(const QString &identity);
    // The published filter of Moodle and Sakai lists: the answer unchanged (option off), the
    // filtered list, or "" when no course is left. Throws nothing; "" with *readable false
    // for a document that does not read.
    QString checkPublished(const QString &answer, bool *readable = nullptr);
    QString getAdminKeyWithUnixTimeStamp(int unused = 0);
    // The Unix time in seconds followed by a line end (callers trim it).
    QString getUnixTimeStamp(int unused = 0);

    // One course of a Canvas course-list page, as the document takes it.
    struct CanvasCourse
    {
        QString name, id, code, account;
    };
    // Appends the courses of one page (a JSON list); false when the page is not such a list.
    static bool readCanvasCourses(const QString &page, std::vector<CanvasCourse> &out);
    // The course-list document of the Canvas courses: "&" dropped from names and codes, every
    // value encoded, so that any name keeps the document well-formed.
    static QString canvasCourseListDocument(const QString &loginId, const std::vector<CanvasCourse> &courses);

    // ---- the roster download ----
    // "Import Roster": fetches the class list of the course on the entry's road and saves it
    // (SaveRoster). False with the reason in strCMSError, or with it empty when no class list
    // came; nothing is written then. True with strCMSError set: saved without the students it
    // names (Canvas students with neither a login ID nor an SIS ID).
    bool GetEnrolment(const QString &lmsCourseID);
    // The same fetch for gCourseID, returned as the class-list document without saving; "" when
    // nothing readable came.
    QString GetEnrolmentReport();
    // Reads the class-list document's students into the roster and writes the roster file
    // (WriteToFile) when there was one. The roster changes only once the whole document has
    // been read; false (nothing changed) for a document that does not read.
    bool SaveRoster(const QString &document);
    // Sets the root's URL to gURL and gives each user without a uniqueid its id; "" for a
    // document that does not read.
    QString addUniqueId(const QString &document);

    // ---- the grade upload ----
    // Posts an upload document to the course system of the login: the ids swapped against
    // the class list, the road of the system, the answer judged (gTransDescrip empty after a
    // clean upload, else the report, saved under "Uploaded/Transmission Reports"), the score
    // file archived after a clean upload. False when the posting failed (no answer, an error
    // status, an answer or class list that does not read): the reason in strCMSError, nothing
    // saved or moved, gTransDescrip as it was.
    bool PostGrades(const QString &document);
    // The document with each user's id replaced by the course system's id of the class-list
    // user whose uniqueid matches (case-blind, trimmed; the first one). Sets gUploadEnrolment.
    QString SwapUserID(const QString &document);
    // The same, as the document itself (read once for the posting that follows).
    fw::xml::Document swappedDocument(const QString &document);
    // Canvas: the course's assignments matched to the sessions, missing ones created, short
    // ones raised; false with the points-mismatch report in gTransDescrip.
    bool checkAssignments(const fw::xml::Document &document);
    // Canvas: one read and at most one write per positive score; false with the report in
    // gTransDescrip when a score was refused or could not be written.
    bool postGrades_Canvas(const fw::xml::Document &document);
    // A student's score of a session as the upload document gives it; the Canvas posting
    // reads the document's line items once for the matching and the posting.
    struct CanvasLineItem;
    // Moves the score file (strScoreFileName) of the course folder into "Uploaded/CSV" under
    // the upload stamp, never over another file. The archived file, or a null item.
    fw::FolderItem archiveScoreFile();
    // Appends "name|id|points possible" for each assignment of a Canvas answer (a list, or one
    // object); false when it is neither or an assignment lacks one of the three keys. The ids
    // of assignments marked "published": false go into *unpublished, and how Canvas grades
    // each assignment into *grading, by id.
    struct CanvasGrading
    {
        QString type;              // grading_type, lower-cased ("" when not given: points)
        bool byGroup = false;      // a group assignment graded as a group
        bool moderated = false;    // moderated_grading
        bool releaseKnown = false; // grades_published was given (Canvas gives it only when asked)
        bool moderating = false;   // moderated, its grades not known to be released
        bool closedPeriod = false; // in a closed grading period for some student
    };
    static bool readCanvasAssignments(const QString &answer, QStringList &index, QSet<QString> *unpublished = nullptr,
                                      QHash<QString, CanvasGrading> *grading = nullptr);

    // Canvas: the login ID this login acts as through Canvas's masquerading (as_user_id), set
    // when the token is not the instructor's own (the campus's shared token); "" otherwise.
    const QString &canvasActingAs() const { return m_canvasActAs; }
    // The students of the last Canvas class list whom Canvas gave neither a login ID nor an
    // SIS ID ("Last, First"): left out of the roster and named in the import's message.
    QStringList canvasUnidentified;
    // Canvas: the most progress answers one bulk write is followed for, and the wait between
    // two of them.
    int canvasProgressPolls = 120;
    int canvasProgressWaitMs = 1000;
    // Canvas: the scores a stopped grade job left are sent again, each time without the
    // student it stopped at, until none is left; only when this many jobs in a row of one
    // assignment have taken no score are the scores left named as not sent (a job that takes
    // some does not count).
    int canvasStopRounds = 25;

    static const QString postFailedLead;
    static const QString noAnswerMessage;
    static const QString unreadableAnswerMessage;
    static const QString noClassListMessage;

    static const QString rosterTimeOutMessage;
    static const QString blankClassListMessage;

    QString strCourseList;

    // ---- the upload's error lists (entries made by TransmissionReport) ----
    QStringList strScoreUploadErrors;         // Scoreupdateerrors
    QStringList strPointsPossibleUploadErrors; // pointspossibleupdateerrors
    QStringList strUserDoesNotExistErrors;    // Userdoesnotexisterrors
    QStringList ppMisMatch;                   // pointspossibleposterrors
    QStringList canvas_AssignmentDetails;     // "name|id|points possible" per Canvas assignment
    QString D2L_Student_RoleID;
    QString D2L_Instructor_RoleID;

    modHttp &http() { return m_http; }

    // Messages of this module (beside the ones the course systems' own texts give).
    static const QString tokenMessage;
    static const QString serverTextLead;
    static const QString timeOutMessage;
    static const QString securityKeyMessage;
    static const QString webServiceMessage;
    static const QString bbTimeOutMessage;
    static const QString noCoursesMessage;
    static const QString noPublishedMessage;
    static const QString validationMessage;
    static const QString unreadableMessage;
    static const QString insecureMessage;
    static const QString tlsMessage;
    // tlsMessage, or, when the trusted CA file could not be read, a message naming that file.
    static QString tlsMessageFor(const QString &unreadableCaFile);
    static QString tlsMessageFor(const fw::net::HttpResponse &outcome) { return tlsMessageFor(outcome.unreadableCaFile); }
    static const QString keyServiceMissingMessage;
    static const QString masqueradeRefusedMessage;
    // A Canvas login ID that is none of the token's own logins, where the token is a teacher's
    // own: what was typed, and the login ID Canvas knows the token's owner by.
    static QString notTheTokensLoginMessage(const QString &typed, const QString &ownerLogin);

private:
    using Family = CourseSystems::Family;
    // The family the chosen entry talks through (see the course-system table).
    Family family() const;
    // What one family does for each operation: the protocol's own code, chosen once.
    struct Road
    {
        bool (*authenticate)(ModWebService &);
        bool (*courses)(ModWebService &, const QString &password);
        // The answer to judge for an upload document whose ids are swapped.
        QString (*post)(ModWebService &, const fw::xml::Document &document);
        // The class-list document; saved (report false) when *saved comes back true.
        QString (*roster)(ModWebService &, const QString &course, bool report, bool *saved);
    };
    static const Road &road(Family family);

    bool authenticateCanvas();
    bool coursesCanvas();
    bool authenticateBB91();
    bool coursesBB91(const QString &password);
    bool authenticatePlugin(bool moodle);
    bool coursesPlugin(bool moodle);
    bool authenticateD2L();
    bool coursesD2L();
    bool authenticateMiddleware();
    bool coursesMiddleware(const QString &password);

    QString postCanvas(const fw::xml::Document &document);
    QString postBB91(const QString &document);
    QString postPlugin(const QString &document, bool moodle);
    QString postMiddleware(const QString &document);
    QString postD2L(const QString &document);
    void judge(const QString &result);
    // Throws the failure for an exchange that did not complete with a 2xx status.
    void requireAnswer(const fw::net::HttpResponse &outcome);

    QString rosterMiddleware(const QString &course, bool report, bool *saved);
    QString rosterPlugin(const QString &course, bool moodle, bool report, bool *saved);
    QString rosterBB91(bool report, bool *saved);
    QString rosterCanvas(const QString &course, bool report, bool *saved);
    QString rosterD2L(const QString &course, bool report, bool *saved);
    QString canvasRecord(const fw::Dictionary &enrollment, QSet<QString> *seen);
    // A Canvas address with the query every request of this login carries: the table's page
    // size (per_page=100) on a list, as_user_id when acting as the instructor; `extra`
    // (encoded pairs) first.
    QString canvasQuery(const QString &url, bool list, const QString &extra = {}) const;
    // Whether the Canvas token belongs to someone other than the login ID typed (it lists
    // none of its owner's logins under that ID): then the login acts as that login ID.
    // `ownerLogin` gets the owner's first login ID.
    bool canvasTokenIsShared(QString *ownerLogin);
    // Whether the token's owner, acting as nobody else, teaches a course (the first page of
    // their courses shows a teacher enrolment).
    bool canvasTokenOwnerTeaches();
    struct CanvasWrite;
    bool checkAssignments(const std::vector<CanvasLineItem> &items);
    bool postGrades_Canvas(const fw::xml::Document &document, std::vector<CanvasLineItem> items);
    void postCanvasScores(const QString &courseId, std::vector<CanvasWrite> &jobs, QStringList &generic);
    // A Canvas GET whose failure the upload survives: its pages, or nullopt when it was not
    // answered with a 2xx status (a refused credential, a TLS fault or a rate limit that did
    // not lift still end the upload).
    std::optional<QStringList> canvasSoftGet(const QString &url);
    // The students a closed grading period keeps from a grade in each of the assignments, from
    // Canvas's effective due dates and the course's grading periods.
    struct CanvasClosed;
    CanvasClosed canvasClosedPeriods(const QString &courseId, const QStringList &assignments);
    // Whether the grades of the moderated assignments are released (grades_published, which
    // Canvas gives in the assignment groups list when asked), into m_canvasGrading.
    void canvasReleases(const QString &courseId, const QStringList &assignments);
    // Whether the user the requests act as administers any Canvas account (Canvas then may let
    // them grade in a closed grading period); true when Canvas's answer does not tell.
    bool canvasAdministersAnAccount();
    void registrationLookup(const QString &pageDocument, QString &collected);
    void rosterStatus(const QString &text);
    fw::net::SoapCall middlewareRequest(const QString &method);

    bool ssoActive() const;
    QString loginFieldUser() const;
    QString loginFieldPassword() const;
    // The message of an operation that a course system's rate limit stopped.
    static QString rateLimitMessage(const fw::net::HttpResponse &outcome);
    // Reports a failed exchange (no answer, refused credential); false when there was one.
    bool reportTransport(const fw::net::HttpResponse &outcome, const QString &noAnswerMessage);
    bool fill(const QString &document);
    QString canvasGet(const QString &path, bool list = true);
    std::shared_ptr<fw::Dictionary> readWrapped(const QString &member, const QString &answer);

    WebServiceLinks m_links;
    ModGeneralDeclarations &S;
    ModXML &X;
    std::unique_ptr<D2LClient> m_d2l; // the Valence client, unless the links give another
    modHttp m_http;
    bool m_keyServiceFailed = false;
    QString m_canvasActAs;
    QSet<QString> m_canvasUnpublished;       // ids of the course's unpublished assignments
    QHash<QString, CanvasGrading> m_canvasGrading; // how Canvas grades them, by id
};

} // namespace pontivo
