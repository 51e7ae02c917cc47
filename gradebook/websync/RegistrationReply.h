#pragma once
// Registration replies and their matching to the roster.
//
// A reply is empty (no registration), a line beginning "Error:" (a failed lookup) or record
// lines: "id", remote ID, first name, last name, student ID, separated by TAB. A web page
// (from "<!DOCTYPE" on) is no data. The matching gives each roster student a score against
// each record (1 the first name, 2 the last name, 4 the student ID, compared trimmed and
// upper-cased); 2 or more makes a candidate, 4 or more ends the matching.
#include "gradebook/course/GradebookContext.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace gradebook {

struct RegistrationRecord
{
    QString id, remoteID, firstName, lastName, studentID;
};

namespace RegistrationReply {

// The reply without a web page: empty when it begins with "<!DOCTYPE", else the text before
// the marker, trimmed; a reply without the marker unchanged.
QString formatWebData(const QString &reply);
// Whether the reply (after leading blanks) begins with "Error:", in any case.
bool isError(const QString &reply);
// Line ends made LF, then split at LF.
QStringList lines(const QString &reply);
// A record of a line: double quotes read as apostrophes, trimmed, split at TAB; none for a
// line of fewer than five fields.
std::optional<RegistrationRecord> record(const QString &line);
// The reply lines of a web answering payload: one per child element of its root ("1", the
// ID, FirstName, LastName, StudentId, "1/1/2010 10:10:00 PM"); none for a payload that is
// no XML (or carries a DTD).
std::optional<QString> fromWebAnswerPayload(const QString &id, const QString &payload);
// A school list: remote ID (its case key) -> its record lines joined by LF; none for a text
// that is no list (an "Error:" text, "Object not found", under 10 characters).
std::optional<QHash<QString, QString>> schoolList(const QString &text);
// "#" and a web ID's 12 characters, else the normalised remote ID.
QString tableRemote(const QString &remote);

} // namespace RegistrationReply

// One reply matched to the roster.
class RegistrationMatch
{
public:
    explicit RegistrationMatch(GradebookContext &context);

    // processWebRegData.
    void process(const QStringList &replyLines);

    std::vector<RegistrationRecord> webResults;
    QStringList webMatches;    // ascending by score: the best candidate last
    QList<int> webMatchScores; // the same order

    int highScore() const { return webMatchScores.isEmpty() ? 0 : webMatchScores.last(); }
    int secondScore() const { return webMatchScores.size() < 2 ? 0 : webMatchScores.at(webMatchScores.size() - 2); }
    int matchCount() const { return int(webMatches.size()); }
    int resultCount() const { return int(webResults.size()); }

    // The roster's row text of a student: "first last (ID)".
    QString rosterLine(const QString &studentID) const;

private:
    bool hasLastName(const QString &lastName);

    GradebookContext *m_context;
    bool m_lastNamesBuilt = false;
    QSet<QString> m_lastNames;
};

} // namespace gradebook
