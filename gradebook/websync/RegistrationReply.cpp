/*
 * Reads registration replies from several sources into one form, TAB-separated record lines, and
 * scores those records against the roster. School lists and web answering payloads are rewritten
 * as such lines, so that record() can parse them like a reply of the registration service.
 * RegistrationMatch::process takes the split lines, picks the records worth showing and leaves the
 * candidates sorted for highScore and secondScore, which read the end of the lists. Each call of
 * process replaces the results of the one before, while the set of roster last names is kept.
 */
#include "gradebook/websync/RegistrationReply.h"

#include "common/base/CSV.h"
#include "common/base/MoreStringStuff.h"
#include "common/roster/DaviderChecksum.h"

#include "framework/core/Text.h"
#include "common/web/WebVotingConfig.h"

#include "framework/xml/Dom.h"

#include <algorithm>
#include <numeric>

namespace gradebook {

namespace RegistrationReply {

QString formatWebData(const QString &reply)
{
    if (fw::trim(reply).isEmpty())
        return reply;
    if (fw::trim(reply).startsWith(QStringLiteral("<!DOCTYPE"), Qt::CaseInsensitive))
        return QString();
    const qsizetype at = reply.indexOf(QStringLiteral("<!DOCTYPE"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        return fw::trim(reply.left(at));
    return reply;
}

bool isError(const QString &reply) { return fw::trim(reply).startsWith(QStringLiteral("Error:"), Qt::CaseInsensitive); }

QStringList lines(const QString &reply)
{
    QString text = reply;
    // CR LF has to go first: replacing CR alone would turn each pair into two LFs and put an empty
    // line after every record.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

std::optional<RegistrationRecord> record(const QString &line)
{
    QString l = line;
    l.replace(QLatin1Char('"'), QLatin1Char('\''));
    const QStringList f = fw::trim(l).split(QLatin1Char('\t'));
    // Fields past the fifth are ignored, such as the date that fromWebAnswerPayload appends.
    if (f.size() < 5)
        return std::nullopt;
    return RegistrationRecord{f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)};
}

std::optional<QString> fromWebAnswerPayload(const QString &id, const QString &payload)
{
    // An empty payload is an empty reply, meaning no registration; nullopt is kept for a payload
    // that cannot be parsed.
    if (fw::trim(payload).isEmpty())
        return QString();
    const auto doc = web::WebVotingConfig::parse(payload.toUtf8());
    if (!doc || !doc->root())
        return std::nullopt;
    QString out;
    bool first = true;
    for (const fw::xml::NodePtr &child : doc->root()->elements()) {
        // The remote ID is the one asked for, not one read from the payload. The leading "1" and
        // the date only fill their places in the record line.
        const QString line = QStringLiteral("1\t") + id + QLatin1Char('\t') + fw::trim(child->attribute(QStringLiteral("FirstName")))
                             + QLatin1Char('\t') + fw::trim(child->attribute(QStringLiteral("LastName"))) + QLatin1Char('\t')
                             + fw::trim(child->attribute(QStringLiteral("StudentId"))) + QStringLiteral("\t1/1/2010 10:10:00 PM");
        out += (first ? line : fw::trim(line)) + QLatin1Char('\n');
        first = false;
    }
    return out;
}

std::optional<QHash<QString, QString>> schoolList(const QString &text)
{
    // Returning nothing, rather than an empty list, lets the caller tell a failed download from a
    // school without the remote.
    if (isError(text) || text.contains(QStringLiteral("Object not found"), Qt::CaseInsensitive) || text.size() < 10)
        return std::nullopt;
    QHash<QString, QString> cache;
    for (const QString &line : lines(text)) {
        const QStringList f = CSV::CSVFields(line);
        if (f.size() < 3)
            continue;
        QString student, first, last;
        // Two layouts are accepted. Three fields are remote, student ID and full name, so "Ann
        // Lee" gives Ann and Lee; four or more are remote, last name, first name and student ID.
        if (f.size() == 3) {
            student = f.at(1);
            first = MoreStringStuff::firstField(f.at(2), QStringLiteral(" "));
            last = MoreStringStuff::lastField(f.at(2), QStringLiteral(" "));
        } else {
            last = f.at(1);
            first = f.at(2);
            student = f.at(3);
        }
        // The first character of the normalised ID is dropped because the sync window looks
        // remotes up without their leading "#".
        const QString key = DaviderChecksum::normalisedRemoteID(f.at(0)).mid(1);
        const QString recordLine = QStringLiteral("1\t") + key + QLatin1Char('\t') + first + QLatin1Char('\t') + last
                                   + QLatin1Char('\t') + student + QLatin1Char('\t');
        QString &value = cache[fw::caseKey(key)];
        // Several registrations of one remote stay together under its key, one per line, so
        // process later sees them all.
        value = value.isEmpty() ? recordLine : value + QLatin1Char('\n') + recordLine;
    }
    return cache;
}

QString tableRemote(const QString &remote)
{
    const QString bare = fw::trim(DaviderChecksum::withoutMarks(remote));
    if (bare.size() == 12)
        return QStringLiteral("#") + bare;
    return DaviderChecksum::normalisedRemoteID(remote);
}

} // namespace RegistrationReply

namespace {

QString form(const QString &text) { return fw::upper(fw::trim(text)); }

} // namespace

// Only the address of the context is kept, so the context must outlive this object.
RegistrationMatch::RegistrationMatch(GradebookContext &context) : m_context(&context) {}

// The set is filled at the first call, from the last word of each roster name, and then kept: "Ann
// van Dyke" is known by DYKE. Students added to the roster afterwards are not in it.
bool RegistrationMatch::hasLastName(const QString &lastName)
{
    if (!m_lastNamesBuilt) {
        for (const QString &id : m_context->rosterStudentIDs()) {
            const QStringList words = fw::trim(m_context->studentName(id)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!words.isEmpty())
                m_lastNames.insert(form(words.last()));
        }
        m_lastNamesBuilt = true;
    }
    return !lastName.isEmpty() && m_lastNames.contains(form(lastName));
}

QString RegistrationMatch::rosterLine(const QString &studentID) const
{
    return m_context->studentFirstName(studentID) + QLatin1Char(' ') + m_context->studentLastName(studentID) + QStringLiteral(" (")
           + studentID + QLatin1Char(')');
}

void RegistrationMatch::process(const QStringList &replyLines)
{
    webResults.clear();
    std::vector<RegistrationRecord> others;
    for (const QString &line : replyLines) {
        const auto r = RegistrationReply::record(line);
        if (!r)
            continue;
        // Records that point to the roster, by a known student ID or a known last name, are
        // preferred. The others are used only when there is no such record, so webResults ends up
        // empty only if no line could be parsed.
        if (!m_context->studentName(r->studentID).isEmpty() || hasLastName(r->lastName))
            webResults.push_back(*r);
        else
            others.push_back(*r);
    }
    if (webResults.empty())
        webResults = std::move(others);

    webMatches.clear();
    webMatchScores.clear();
    const QStringList roster = m_context->rosterStudentIDs();
    bool done = false;
    for (const RegistrationRecord &r : webResults) {
        for (const QString &id : roster) {
            if (fw::trim(id).startsWith(QLatin1Char('#')))
                continue;
            int score = 0;
            if (form(m_context->studentFirstName(id)) == form(r.firstName))
                score += 1;
            if (form(m_context->studentLastName(id)) == form(r.lastName))
                score += 2;
            if (form(id) == form(r.studentID))
                score += 4;
            // A first name alone scores 1 and is too weak. A last name gives 2, both names 3, an
            // ID at least 4.
            if (score > 1) {
                qsizetype at = webMatches.indexOf(id);
                if (at < 0) {
                    webMatches << id;
                    webMatchScores << 0;
                    at = webMatches.size() - 1;
                }
                // A student met by several records keeps the best single score; scores are not
                // added up, so two last-name matches stay at 2 and never pass for an ID match.
                webMatchScores[at] = std::max(webMatchScores.at(at), score);
            }
            // An ID match ends both loops, so at most one candidate reaches 4. Name candidates
            // found before it stay in the list.
            if (score >= 4) {
                done = true;
                break;
            }
        }
        if (done)
            break;
    }
    // Indices are sorted instead of the two lists, which keeps each ID with its score. Scores 3,
    // 6, 2 become 2, 3, 6, and equal scores stay in the order they were found.
    std::vector<int> order(size_t(webMatches.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return webMatchScores.at(a) < webMatchScores.at(b); });
    QStringList matches;
    QList<int> scores;
    for (int i : order) {
        matches << webMatches.at(i);
        scores << webMatchScores.at(i);
    }
    webMatches = matches;
    webMatchScores = scores;
}

} // namespace gradebook
