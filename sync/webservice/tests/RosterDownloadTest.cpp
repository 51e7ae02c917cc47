// Import Roster and the enrolment report on every road, against the simulated campus.
#include "sync/webservice/ModWebService.h"
#include "sync/webservice/tests/CampusFixture.h"

#include "framework/ui/ModalHook.h"

#include <QUrlQuery>
#include <QXmlStreamReader>

using namespace campustest;
using coursesim::Fault;

namespace {

// Base64 text is plain ASCII, so toLatin1 loses nothing. The bytes it decodes to are read as
// UTF-8, which keeps a name such as "O'Brien-Zoë" whole.
QString decode64(const QString &text)
{
    return QString::fromUtf8(fw::net::base64Decode(text.toLatin1()));
}

// A field sent twice keeps its last value, since insert overwrites. The map is ordered by name, so
// a test may compare its keys with a sorted list whatever order the body had.
QMap<QString, QString> formFields(const QByteArray &body)
{
    QMap<QString, QString> out;
    for (const auto &[name, value] : fw::net::formDecode(body))
        out.insert(name, value);
    return out;
}

// The users of a class-list document: attribute name to value, per user in order.
QList<QMap<QString, QString>> usersOf(const QString &document)
{
    // An attribute the user lacks and one that is empty both compare equal to an empty string
    // through value(), so these maps cannot show whether an attribute was present.
    QList<QMap<QString, QString>> out;
    QXmlStreamReader r(document);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"user") {
            QMap<QString, QString> user;
            for (const auto &a : r.attributes())
                user.insert(a.name().toString(), a.value().toString());
            out.append(user);
        }
    }
    // The reader also stops at an error, and by then the users before it are already in the list.
    // Without this check a document cut off after its last user could pass for a whole one. An
    // empty document is an error too, so callers test for an empty report directly.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Fixture for one teacher importing a class list. A test picks the course system, runs import(),
// then compares what the service left behind: the records in state, the files in the temporary
// folder, the requests the simulated campus recorded and the messages that were shown.
class Roster : public Campus
{
protected:
    QString file(const QString &name) const
    {
        // A file that cannot be opened reads as empty text, the same as an empty file. Use
        // exists() where the difference matters.
        QFile f(QDir(dir.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool exists(const QString &name) const { return QFile::exists(QDir(dir.path()).filePath(name)); }
    // The name depends on the course system held in state when this is called, so choose the
    // system first.
    QString rosterFile() const { return ModGeneralDeclarations::rosterFormatFor(state->gCmsType).fileName; }
    QString remoteIds() const { return file(QStringLiteral("SessionData/RemoteID.csv")); }

    QStringList studentIds() const
    {
        QStringList out;
        for (const clsRoster &r : state->Roster)
            out << r.StudentID;
        return out;
    }

    // Matches any part of the path and looks through the simulator's whole record, not just the
    // latest import. A test that imports more than once therefore takes back() for the newest
    // call.
    QList<testserver::RecordedRequest> requestsTo(const QByteArray &pathPart) const
    {
        QList<testserver::RecordedRequest> out;
        for (const auto &r : sim.requests())
            if (r.path.contains(pathPart))
                out.append(r);
        return out;
    }

    // Runs Import Roster, answering the saving's messages.
    bool import(const QString &course)
    {
        // The answers must be in place before GetEnrolment runs, because saving shows its messages
        // during that call. They are local, so what was shown is copied into the fixture before
        // they go.
        fw::ui::ScriptedAnswers answers;
        answers.then("OK").then("OK").then("OK");
        const bool ok = ws->GetEnrolment(course);
        shown = answers.shown();
        return ok;
    }

    void chooseCanvas()
    {
        choose(Canvas, QStringLiteral("cteacher@example.edu"), QString());
        state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    }

    // Messages from the latest import, replaced on each run. Empty means the import ended before
    // anything was shown to the user.
    std::vector<fw::ui::ScriptedAnswers::Shown> shown;
};

// ---- Canvas ----

TEST_F(Roster, CanvasImportAsksForStudentsOnly)
{
    chooseCanvas();
    // Text left from an earlier failure, so that the check after the import proves that a
    // successful run clears it.
    state->strCMSError = QStringLiteral("left over from before");
    ASSERT_TRUE(import(QStringLiteral("1013"))) << state->strCMSError.toStdString();
    EXPECT_TRUE(state->strCMSError.isEmpty());

    // Twelve students on one page of a hundred; the teacher, the TA, the observer and the
    // Test Student are not asked for.
    ASSERT_EQ(state->Roster.size(), 12u);
    for (int n = 1; n <= 12; ++n) {
        const clsRoster &r = state->Roster[size_t(n - 1)];
        EXPECT_EQ(r.StudentID, QStringLiteral("student%1@example.edu").arg(n)) << n;
        EXPECT_EQ(r.AlternateStudentID, QString::number(2000 + n));
        EXPECT_EQ(r.RemoteID, sim.institution().students[n - 1].remoteId);
    }
    EXPECT_EQ(state->Roster[0].LastName, QStringLiteral("O'Brien-Zoë"));
    EXPECT_EQ(state->Roster[0].FirstName, QStringLiteral("First1"));
    EXPECT_TRUE(exists(rosterFile()));
    // Every student's registration, in the form the gradebook and the instructor program read
    // (their side: testdata/imported-registrations).
    QFile golden(QStringLiteral(SHARED_TEST_DATA_DIR "/imported-registrations/RemoteID.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Both files are read without text translation, so line endings and the order of the rows
    // count as well as the values.
    EXPECT_EQ(remoteIds(), QString::fromUtf8(golden.readAll()));

    const auto pages = requestsTo("/enrollments");
    ASSERT_EQ(pages.size(), 1);
    // Decoded before it is parsed, so that the key can be looked up as type[] even if its brackets
    // were sent as %5B%5D.
    const QUrlQuery query(QUrl::fromPercentEncoding(pages[0].query));
    EXPECT_EQ(query.queryItemValue("type[]"), "StudentEnrollment");
    EXPECT_EQ(query.queryItemValue("per_page"), "100");
    EXPECT_EQ(requestsTo("/keys/").size(), 1);
    // One page of enrolments and one registration call. A separate lookup for each student would
    // show up here as extra requests.
    EXPECT_EQ(sim.requests().size(), 2);
    const QStringList &status = windows.courses.messages;
    EXPECT_TRUE(status.contains(QStringLiteral("processing page 1 of 1")));
    EXPECT_TRUE(status.contains(QStringLiteral("Checking Registrations 12 of 12")));
    ASSERT_FALSE(status.isEmpty());
    // The import ends by blanking the status text, so the window is not left showing the last
    // progress message.
    EXPECT_EQ(status.back(), QString());

    // The document sent for registration: one line per user, empty registrations.
    const auto reg = requestsTo("/keys/").front();
    // The 9 is the length of "<pVarXML>", which moves the position from the start of the tag to
    // the first character of the base64 text.
    const int at = reg.body.indexOf("<pVarXML>") + 9;
    const QString sent = decode64(QString::fromLatin1(reg.body.mid(at, reg.body.indexOf("</pVarXML>") - at)));
    EXPECT_TRUE(sent.contains(QStringLiteral("courseid=\"1013\""))) << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("URL=\"") + state->gURL.trimmed() + u'"'));
    const auto users = usersOf(sent);
    ASSERT_EQ(users.size(), 12);
    EXPECT_EQ(users[0].value(QStringLiteral("usertype")), QStringLiteral("S"));
    // Index 1 is the second student. The registration is still blank at this point because filling
    // it in is what the call is for.
    EXPECT_EQ(users[1].value(QStringLiteral("enrollment_state")), QStringLiteral("active"));
    EXPECT_EQ(users[1].value(QStringLiteral("clickerid")), QString());
}

TEST_F(Roster, CanvasRosterOfManyBookmarkPagesArrivesWhole)
{
    // Canvas pages enrolments by opaque bookmarks and names no last page.
    sim.institution().students = coursesim::Institution::sample(1000).students;
    // Keeps every login ID visible, which the count of twelve requests at the end depends on.
    sim.institution().canvasNoLoginEvery = 0;
    chooseCanvas();
    ASSERT_TRUE(import(QStringLiteral("1013"))) << state->strCMSError.toStdString();
    ASSERT_EQ(state->Roster.size(), 1000u);
    EXPECT_EQ(state->Roster.front().StudentID, QStringLiteral("student1@example.edu"));
    EXPECT_EQ(state->Roster.back().StudentID, QStringLiteral("student1000@example.edu"));
    const auto pages = requestsTo("/enrollments");
    ASSERT_EQ(pages.size(), 10); // a hundred a page, Canvas's most
    // Starts at the second request, because a bookmark can only come from an earlier answer.
    for (qsizetype i = 1; i < pages.size(); ++i)
        EXPECT_TRUE(QUrlQuery(QString::fromLatin1(pages[i].query)).queryItemValue("page").startsWith("bookmark:")) << i;
    EXPECT_TRUE(windows.courses.messages.contains(QStringLiteral("processing page 10 of 10")));
    // A thousand students where login IDs are visible: ten pages and two registration calls.
    EXPECT_EQ(sim.requests().size(), 12);
}

TEST_F(Roster, CanvasReportKeepsEveryEnrolmentAndSavesNothing)
{
    chooseCanvas();
    // The report takes its course from state and not from an argument. The blanks around the
    // number must not reach the courseid attribute checked below.
    state->gCourseID = QStringLiteral(" 1013 ");
    const QString report = ws->GetEnrolmentReport();
    const auto users = usersOf(report);
    ASSERT_EQ(users.size(), 12);
    EXPECT_TRUE(report.startsWith(QStringLiteral("<courseenrollment courseid=\"1013\">\r<user ")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r</courseenrollment>")));
    // The document sent for registration carries the address in URL, but the finished report must
    // not.
    EXPECT_FALSE(report.contains(QStringLiteral("URL=")));
    EXPECT_EQ(users[1].value(QStringLiteral("clickerid")), sim.institution().students[1].remoteId);
    EXPECT_FALSE(users[1].value(QStringLiteral("whenadded")).isEmpty());
    // The report goes through the same download and registration as an import, but must leave the
    // records in state and the roster file untouched.
    EXPECT_TRUE(state->Roster.empty());
    EXPECT_FALSE(exists(rosterFile()));
    // An import ends with a blank message, while the report leaves this one standing.
    EXPECT_EQ(windows.courses.messages.back(), QStringLiteral("Saving"));
}

TEST_F(Roster, CanvasAnswersThatDoNotReadEndInAMessageWithNothingWritten)
{
    const struct
    {
        // The first four rows spoil the class list itself. The last lets the class list through
        // and spoils the registration answer, so it shows that a failure in the second step also
        // leaves nothing half saved.
        const char *route;
        Fault fault;
        QString message;
    } cases[] = {
        {"canvas-enrollments", Fault{.body = QByteArray()}, ModWebService::blankClassListMessage},
        {"canvas-enrollments", Fault{.body = QByteArray("{\"errors\":[]}")}, ModWebService::unreadableMessage},
        {"canvas-enrollments", Fault{.body = QByteArray("[{\"user\":{\"id\":1}}]")}, ModWebService::unreadableMessage},
        {"canvas-enrollments", Fault{.malformed = true}, ModWebService::unreadableMessage},
        {"registration", Fault{.body = QByteArray("<html>not soap</html>")}, ModWebService::unreadableMessage},
    };
    for (const auto &c : cases) {
        chooseCanvas();
        // Faults stay set until cleared. Without this the class-list fault of an earlier row would
        // still be there in the registration row, and the import would fail before reaching the
        // step being tested.
        sim.clearFaults();
        sim.fault(QString::fromLatin1(c.route), c.fault);
        // One known record, so that the size check below tells a roster left alone from one that
        // was cleared or refilled.
        state->Roster = {{"Kept", "Record", "kept1", "", ""}};
        EXPECT_FALSE(import(QStringLiteral("1013"))) << c.route;
        EXPECT_EQ(state->strCMSError, c.message) << c.route;
        EXPECT_EQ(state->Roster.size(), 1u) << c.route;
        EXPECT_FALSE(exists(rosterFile())) << c.route;
        // No message box may have appeared: the failure is reported through strCMSError and the
        // return value.
        EXPECT_TRUE(shown.empty()) << c.route;
    }
    // A class list Canvas refuses ends with what Canvas said, not as an unreadable answer.
    for (const char *body : {R"({"errors":[{"message":"Invalid access token."}]})",
                             R"({"status":"unauthenticated","errors":{"message":"Invalid access token."}})"}) {
        // The two bodies hold the error differently, once as a list of objects and once as a
        // single object. The text must be found in both, and the status number must stand beside
        // it.
        chooseCanvas();
        sim.clearFaults();
        sim.fault(QStringLiteral("canvas-enrollments"), Fault{.status = 401, .body = QByteArray(body)});
        EXPECT_FALSE(import(QStringLiteral("1013")));
        EXPECT_TRUE(state->strCMSError.contains(QStringLiteral("Invalid access token."))) << state->strCMSError.toStdString();
        EXPECT_TRUE(state->strCMSError.contains(QStringLiteral("401"))) << state->strCMSError.toStdString();
        EXPECT_FALSE(exists(rosterFile()));
    }
}

TEST_F(Roster, RegistrationAnswerOnlyFillsTheUsersThatWereSent)
{
    chooseCanvas();
    sim.fault(QStringLiteral("canvas-enrollments"), Fault{.pageSize = 100});
    // The service adds a stranger, drops student 2 and renames student 1.
    const QString answered = QStringLiteral(
        "<courseenrollment><user id=\"2001\" uniqueid=\"someone.else\" lastname=\"X\" firstname=\"Y\" clickerid=\"AAAAAA\" "
        "whenadded=\"today\"/><user id=\"7777\" uniqueid=\"stranger\" clickerid=\"BBBBBB\"/></courseenrollment>");
    // The answer travels as base64 inside the result element, just as the document does on its way
    // out, so the test must encode it for the service to read it.
    const QByteArray envelope =
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<getEnrolmentForStudentsResponse xmlns=\"urn:x\"><getEnrolmentForStudentsResult>"
        + fw::net::base64Encode(answered.toUtf8())
        + "</getEnrolmentForStudentsResult></getEnrolmentForStudentsResponse></soap:Body></soap:Envelope>";
    sim.fault(QStringLiteral("registration"), Fault{.body = envelope});
    ASSERT_TRUE(import(QStringLiteral("1013"))) << state->strCMSError.toStdString();
    // Users are matched by id. 2001 is student 1, who takes the registration AAAAAA but keeps his
    // own login and names. 7777 matches nobody and is dropped. 2002 is missing from the answer, so
    // student 2 stays in the roster with an empty registration.
    ASSERT_EQ(state->Roster.size(), 12u);
    EXPECT_FALSE(studentIds().contains(QStringLiteral("stranger")));
    EXPECT_EQ(state->Roster[0].StudentID, QStringLiteral("student1@example.edu"));
    EXPECT_EQ(state->Roster[0].LastName, QStringLiteral("O'Brien-Zoë"));
    EXPECT_EQ(state->Roster[0].RemoteID, QStringLiteral("AAAAAA"));
    EXPECT_EQ(state->Roster[1].StudentID, QStringLiteral("student2@example.edu"));
    EXPECT_EQ(state->Roster[1].RemoteID, QString());
}

TEST_F(Roster, RegistrationServiceDownKeepsEveryUserUnregistered)
{
    chooseCanvas();
    // A 503 does not end the import: the students are saved without registrations. That differs
    // from the page that is not SOAP, sent without an error status in the test of unreadable
    // answers, which makes the import fail.
    sim.fault(QStringLiteral("registration"), Fault{.status = 503, .body = QByteArray("<html>down</html>")});
    ASSERT_TRUE(import(QStringLiteral("1013"))) << state->strCMSError.toStdString();
    ASSERT_EQ(state->Roster.size(), 12u);
    for (const clsRoster &r : state->Roster)
        EXPECT_TRUE(r.RemoteID.isEmpty());
}

// ---- middleware ----

TEST_F(Roster, MiddlewareSendsTheFiveValuesInBase64AndSavesTheList)
{
    setConfig({});
    // The blanks around the user name, and those around the course number below, must be gone from
    // the values sent and from gCourseID.
    choose(Angel, QStringLiteral(" angteacher "), QStringLiteral("a-pass"));
    state->strCMSError = QStringLiteral("stale");
    ASSERT_TRUE(import(QStringLiteral(" 1025 ")));
    EXPECT_EQ(state->gCourseID, QStringLiteral("1025"));
    EXPECT_EQ(state->Roster.size(), 12u);
    EXPECT_TRUE(exists(rosterFile()));
    const auto calls = requestsTo("/middleware/");
    ASSERT_EQ(calls.size(), 1);
    QString method;
    // Walks the SOAP body by depth: Envelope is 1, Body 2, the method 3 and its parameters 4. The
    // first condition does the counting, so the second sees a depth that already includes the
    // current element. Running this also fills in method, which is why that is declared before it.
    const auto params = [&] {
        QList<QPair<QString, QString>> out;
        QXmlStreamReader r(calls[0].body);
        int depth = 0;
        while (!r.atEnd()) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::StartElement && ++depth == 3)
                method = r.name().toString();
            else if (t == QXmlStreamReader::StartElement && depth == 4) {
                out.append({r.name().toString(), decode64(r.readElementText())});
                // readElementText has already consumed the parameter's end tag, so no EndElement
                // will arrive to lower the depth. Without this the second parameter would be
                // counted at depth 5 and missed.
                --depth;
            } else if (t == QXmlStreamReader::EndElement)
                --depth;
        }
        return out;
    }();
    EXPECT_EQ(method, QStringLiteral("GetEnrolementForCoursesMAC"));
    // Stops the test here if the count is wrong, since the lines below index the list up to 4.
    ASSERT_EQ(params.size(), 5);
    EXPECT_EQ(params[0], (QPair<QString, QString>{"sCourse_Id", "1025"}));
    EXPECT_EQ(params[1], (QPair<QString, QString>{"sUserName", "angteacher"}));
    EXPECT_EQ(params[2].first, QStringLiteral("sPassword"));
    EXPECT_EQ(params[3], (QPair<QString, QString>{"sLMSType", "ANGEL7.2"}));
    EXPECT_EQ(params[4].second, settings->FetchURL(QString::number(Angel)).trimmed());
    EXPECT_TRUE(calls[0].header("SOAPAction").isEmpty());

    // Another teacher's course: no class list, no message of its own, nothing changed.
    state->strCMSError = QStringLiteral("stale");
    EXPECT_FALSE(import(QStringLiteral("1001")));
    EXPECT_TRUE(state->strCMSError.isEmpty());
    // The failed import of 1001 must not leave its number behind: gCourseID still names the course
    // last imported.
    EXPECT_EQ(state->gCourseID, QStringLiteral("1025"));

    state->gCourseID = QStringLiteral("1025");
    // The report lists 13 users where the import saved 12, because it is not cut down to the
    // students as saving is.
    EXPECT_EQ(usersOf(ws->GetEnrolmentReport()).size(), 13);
}

// ---- Moodle and Sakai ----

TEST_F(Roster, MoodlePasswordAndSakaiSingleSignOnFetchTheStudentsOfTheCourse)
{
    setConfig(QStringLiteral("ActivateSSO=\"SAKAI\""));
    choose(Moodle, QStringLiteral("mteacher"), QStringLiteral("m-pass"));
    state->gPassword = QStringLiteral("m-pass");
    ASSERT_TRUE(import(QStringLiteral("1005"))) << state->strCMSError.toStdString();
    EXPECT_EQ(state->Roster.size(), 12u); // the role under userType
    // Taken anew after each import, so that back() is the call just made and not an earlier one.
    auto call = requestsTo("/students/").back();
    EXPECT_TRUE(call.path.endsWith("blocks/Vottle/rest.php/students/1005"));
    auto form = formFields(call.body);
    EXPECT_EQ(form.value("_method"), QStringLiteral("GET"));
    // The password road sends no key. The single sign-on road below must send one, with a bar in
    // it, along with its _password field.
    EXPECT_FALSE(form.contains("_key"));

    choose(Sakai, QStringLiteral("steacher"), QStringLiteral("SSSO-1"), true);
    state->strAdminSSOKey = sim.institution().adminSharedKey;
    ASSERT_TRUE(import(QStringLiteral("1009"))) << state->strCMSError.toStdString();
    EXPECT_EQ(state->Roster.size(), 12u); // identified by uniqueid; userid in place of id
    // The alternate ID is filled from id alone. These users carry userid instead, so it stays
    // empty although they are identified and saved.
    EXPECT_TRUE(state->Roster[0].AlternateStudentID.isEmpty());
    call = requestsTo("/students/").back();
    EXPECT_TRUE(call.path.endsWith("/Vottle/rest/students/1009"));
    form = formFields(call.body);
    EXPECT_EQ(form.value("_method"), QStringLiteral("get"));
    EXPECT_EQ(form.value("_password"), QStringLiteral("SSSO-1"));
    EXPECT_TRUE(form.value("_key").contains(u'|'));

    // A refused Sakai login: false without a text of its own; the report is empty.
    state->strAdminSSOKey = QStringLiteral("wrong");
    EXPECT_FALSE(import(QStringLiteral("1009")));
    EXPECT_TRUE(state->strCMSError.isEmpty());
    // GetEnrolmentReport has no course argument, so the course must be put in state before asking
    // for a report.
    state->gCourseID = QStringLiteral("1009");
    EXPECT_TRUE(ws->GetEnrolmentReport().isEmpty());
}

TEST_F(Roster, PluginAnswersThatAreBlankOrNotXmlSaveNothing)
{
    setConfig({});
    choose(Moodle, QStringLiteral("mteacher"), QStringLiteral("m-pass"));
    // Two blanks count as no answer at all and give the time-out message, not the one for an
    // unreadable document.
    sim.fault(QStringLiteral("moodle-roster"), Fault{.body = QByteArray("  ")});
    EXPECT_FALSE(import(QStringLiteral("1005")));
    EXPECT_EQ(state->strCMSError, ModWebService::rosterTimeOutMessage);
    // This one is well-formed XML, but it declares an entity of its own. It must be refused like
    // text that is not XML, and the entity must not be expanded into a name or an ID.
    sim.fault(QStringLiteral("moodle-roster"), Fault{.body = QByteArray("<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>")});
    EXPECT_FALSE(import(QStringLiteral("1005")));
    EXPECT_EQ(state->strCMSError, ModWebService::unreadableMessage);
    EXPECT_TRUE(state->Roster.empty());
    EXPECT_FALSE(exists(rosterFile()));
}

// ---- Blackboard 9.1 ----

TEST_F(Roster, Blackboard91DownloadReportAndErrorDocument)
{
    setConfig({});
    choose(BB91, QStringLiteral("bbteacher"), QStringLiteral("bb-pass"));
    state->strAdminSSOKey = sim.institution().adminSharedKey;
    state->gCourseID = QStringLiteral("1001");
    ASSERT_TRUE(import(QStringLiteral("1001"))) << state->strCMSError.toStdString();
    EXPECT_EQ(state->Roster.size(), 12u);
    auto form = formFields(requestsTo("getRoster.jsp").back().body);
    // The map sorts its keys, so this checks that exactly these four fields were sent, in whatever
    // order.
    EXPECT_EQ(QStringList(form.keys()), (QStringList{"courseId", "key", "password", "username"}));
    EXPECT_EQ(decode64(form.value("courseId")), QStringLiteral("1001"));

    // The report calls the same page as the import but under other field names, and it counts 13
    // users where the import saved 12.
    EXPECT_EQ(usersOf(ws->GetEnrolmentReport()).size(), 13);
    form = formFields(requestsTo("getRoster.jsp").back().body);
    EXPECT_TRUE(form.contains("Vottle_instructor_selected_courseId"));
    EXPECT_TRUE(form.contains("Vottle_admin_oauth_key"));

    // The building block's error document: its message, nothing saved, no report.
    state->gPassword = QStringLiteral("wrong");
    // The import above filled the roster. It is emptied here so that the check below shows whether
    // the refused one added anything.
    state->Roster.clear();
    EXPECT_FALSE(import(QStringLiteral("1001")));
    EXPECT_EQ(state->strCMSError, QStringLiteral("Invalid user name or password."));
    EXPECT_TRUE(state->Roster.empty());
    EXPECT_TRUE(ws->GetEnrolmentReport().isEmpty());
    EXPECT_EQ(state->strCMSError, QStringLiteral("Invalid user name or password."));
}

// ---- Desire2Learn, through the client's seam ----

struct RosterValence : ValenceClient
{
    // An import asks this client for the class list, so the other calls answer with nothing.
    void makeRequest() override {}
    void setD2L_Variables() override {}
    void getRoles_D2L() override {}
    QString MyEnrollments(const QString &, const QString &) override { return {}; }
    QString convert_ToCourseXml(const fw::Dictionary &) override { return {}; }
    QString document;
    QString asked;
    // Keeps the ID it was given, so that the test can see the form in which the service passes it
    // on, and hands back whatever document the test has set.
    QString getRoster_D2L(const QString &orgUnitId) override
    {
        asked = orgUnitId;
        return document;
    }
};

TEST_F(Roster, Desire2LearnSavesTheClientsClassList)
{
    RosterValence valence;
    WebServiceLinks links;
    links.state = state.get();
    links.settings = settings.get();
    links.windows = &windows;
    links.caFile = caFile;
    links.valence = &valence;
    // The client is handed over in the links when the service is built, so the fixture's service
    // is replaced by one using the same state, settings and windows.
    ws = std::make_unique<ModWebService>(links);
    choose(D2L, QStringLiteral("d2lteacher"), QString());
    valence.document = QStringLiteral(
        "<courseenrollment courseid=\"6606\" URL=\"x\"><user id=\"77\" usertype=\"S\" firstname=\"Dee\" lastname=\"Two\" "
        "emailid=\"\" uniqueid=\"dee2\" source=\"Desire2Learn\" clickerid=\"C0FFEE\" whenadded=\"\"/></courseenrollment>");
    ASSERT_TRUE(import(QStringLiteral(" 6606 ")));
    EXPECT_EQ(valence.asked, QStringLiteral("6606"));
    ASSERT_EQ(state->Roster.size(), 1u);
    // The registration comes from the clickerid in the client's own document.
    EXPECT_EQ(state->Roster[0].RemoteID, QStringLiteral("C0FFEE"));

    valence.document = QStringLiteral("<courseenrollment><user");
    EXPECT_FALSE(import(QStringLiteral("6606")));
    EXPECT_EQ(state->strCMSError, ModWebService::unreadableMessage);
    // An empty class list from the client also makes the import fail, just as the broken one above
    // does.
    valence.document.clear();
    EXPECT_FALSE(import(QStringLiteral("6606")));
}

// ---- the class-list document's reading rules ----

TEST_F(Roster, SavingReadsStudentsByTheDocumentsRules)
{
    // The role is read from usertype or userType, ignoring case and blanks, so " s " is a student.
    // A user with no role attribute is taken as a student, but one whose role is present and empty
    // is passed over, as is a "T".
    const struct
    {
        // The student ID is uniqueid, else id, else userid, trimmed. A uniqueid that is present
        // but blank does not fall back: user 10 is passed over although it has an id. With none of
        // the three there is nothing to save the user under.
        const char *user;
        const char *expect; // "first|last|student|remote|alternate", or "" when passed over
    } cases[] = {
        {R"(<user id=" 5 " uniqueid=" u5 " firstname=" Ann " lastname="Lee" usertype=" s " clickerid="A1,B2"/>)", "Ann|Lee|u5|A1,B2|5"},
        {R"(<user id="6" userType="S" firstname="B" lastname="C" clickerid=""/>)", "B|C|6||6"},
        {R"(<user userid="7" firstname="D" lastname="E"/>)", "D|E|7||"},
        {R"(<user id="8" uniqueid="u8" usertype="T" firstname="F" lastname="G"/>)", ""},
        {R"(<user id="9" uniqueid="u9" usertype="" firstname="H" lastname="I"/>)", ""},
        {R"(<user id="10" uniqueid=" " firstname="J" lastname="K"/>)", ""},
        {R"(<user firstname="No" lastname="Id"/>)", ""},
        {R"(<user id="11" firstname="Tom &amp; &lt;b&gt;" lastname="O&apos;Neil"/>)", "Tom & <b>|O'Neil|11||11"},
    };
    setConfig({});
    choose(Moodle, QStringLiteral("mteacher"), QStringLiteral("m-pass"));
    for (const auto &c : cases) {
        // Saving a list without students leaves the old records in place, so without this a row
        // that expects "" would find the record of the row before it.
        state->Roster.clear();
        fw::ui::ScriptedAnswers answers;
        answers.then("OK").then("OK");
        // True even for the rows whose user is passed over: the result says that the document
        // could be read, not that a record was saved.
        ASSERT_TRUE(ws->SaveRoster(QStringLiteral("<?xml version=\"1.0\"?><courseenrollment>") + QString::fromUtf8(c.user)
                                   + QStringLiteral("</courseenrollment>")));
        QString got;
        if (!state->Roster.empty()) {
            const clsRoster &r = state->Roster.front();
            got = QStringList{r.FirstName, r.LastName, r.StudentID, r.RemoteID, r.AlternateStudentID}.join(u'|');
        }
        EXPECT_EQ(got, QString::fromUtf8(c.expect)) << c.user;
    }
    // The same student twice: two records until a roster file was written in this login,
    // then one, keeping the first identifier's letter case and taking the later values.
    const QString twice = QStringLiteral(
        "<courseenrollment><user uniqueid=\"Amy\" firstname=\"A\" lastname=\"One\" clickerid=\"111111\"/>"
        "<user uniqueid=\"bo\" firstname=\"B\" lastname=\"Two\"/>"
        "<user uniqueid=\" AMY \" firstname=\"A2\" lastname=\"One2\" clickerid=\"222222\"/></courseenrollment>");
    for (const bool written : {false, true}) {
        fw::ui::ScriptedAnswers answers;
        answers.then("Yes").then("OK").then("OK");
        state->blnFirstRun = written;
        ASSERT_TRUE(ws->SaveRoster(twice));
        // " AMY " is trimmed in both passes. In the first it stays a third record beside "Amy"; in
        // the second the two are matched without regard to case. The second pass starts with the
        // three records of the first still in state, yet must end with two.
        EXPECT_EQ(studentIds(), written ? QStringList({"Amy", "bo"}) : QStringList({"Amy", "bo", "AMY"}));
        if (written) {
            EXPECT_EQ(state->Roster[0].LastName, QStringLiteral("One2"));
            EXPECT_EQ(state->Roster[0].RemoteID, QStringLiteral("222222"));
        }
    }
    // Documents that do not read change nothing.
    state->Roster = {{"Kept", "Record", "kept1", "", ""}};
    // In turn: nothing at all, XML cut off inside a tag, JSON, and XML that declares its own
    // entity.
    for (const char *bad : {"", "<courseenrollment><user id=\"1\"", "{\"users\":[]}",
                            "<!DOCTYPE c [<!ENTITY x \"y\">]><courseenrollment><user id=\"&x;\"/></courseenrollment>"}) {
        EXPECT_FALSE(ws->SaveRoster(QString::fromUtf8(bad))) << bad;
        EXPECT_EQ(state->Roster.size(), 1u) << bad;
    }
    // A list without students writes nothing.
    QFile::remove(QDir(dir.path()).filePath(rosterFile()));
    EXPECT_TRUE(ws->SaveRoster(QStringLiteral("<courseenrollment><user id=\"1\" usertype=\"T\"/></courseenrollment>")));
    // The "Kept" record from above is still there: a list with only a teacher in it does not empty
    // the roster, although the call reports success.
    EXPECT_EQ(state->Roster.size(), 1u);
    EXPECT_FALSE(exists(rosterFile()));
}

} // namespace

// ---- the unique-ID completion of a Canvas page ----

TEST_F(Roster, UniqueIdCompletionStampsTheAddressAndFillsOnlyMissingUniqueIds)
{
    // The blanks are there to be trimmed: the address must come out without them in the URL
    // attribute, replacing the "old" one.
    state->gURL = QStringLiteral("  https://canvas.school.edu/ ");
    const QString done = ws->addUniqueId(QStringLiteral(
        "\r\n  <courseenrollment courseid=\"7\" URL=\"old\"><user id=\" 41 \"/><user id=\"42\" uniqueid=\"\"/>"
        "<user id=\"43\" uniqueid=\"kept\"/><user lastname=\"No Id\"/></courseenrollment>\n "));
    const auto doc = fw::xml::Document::parse(done.toUtf8());
    ASSERT_TRUE(doc.has_value()) << done.toStdString();
    EXPECT_EQ(doc->root()->attribute(QStringLiteral("URL")), QStringLiteral("https://canvas.school.edu/"));
    EXPECT_EQ(doc->root()->attribute(QStringLiteral("courseid")), QStringLiteral("7"));
    const auto users = doc->root()->elements();
    ASSERT_EQ(users.size(), 4u);
    // For " 41 " the id stays as it was written, while the uniqueid made from it is trimmed to
    // "41". User 42 already has a uniqueid, though an empty one, so it is not filled from the id.
    // The user without an id gains an empty uniqueid.
    const struct { const char *id, *unique; bool has; } expect[] = {
        {" 41 ", "41", true}, {"42", "", true}, {"43", "kept", true}, {"", "", true}};
    for (size_t i = 0; i < users.size(); ++i) {
        EXPECT_EQ(users[i]->attribute(QStringLiteral("id")), QLatin1String(expect[i].id)) << i;
        // An absent attribute and an empty one both read as empty text, so presence is checked
        // separately from the value.
        EXPECT_TRUE(users[i]->hasAttribute(QStringLiteral("uniqueid"))) << i;
        EXPECT_EQ(users[i]->attribute(QStringLiteral("uniqueid")), QLatin1String(expect[i].unique)) << i;
    }
    // The line breaks and blanks around the incoming page must not survive into the result.
    EXPECT_EQ(done, done.trimmed());
    // A root without users gains only the address; a page that does not read gives "".
    const auto empty = fw::xml::Document::parse(ws->addUniqueId(QStringLiteral("<courseenrollment/>")).toUtf8());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->root()->attribute(QStringLiteral("URL")), QStringLiteral("https://canvas.school.edu/"));
    // The page is cut off inside a tag. The caller gets empty text, not the part that could be
    // read.
    EXPECT_TRUE(ws->addUniqueId(QStringLiteral("<courseenrollment><user")).isEmpty());
}
