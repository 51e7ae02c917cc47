// The per-session pages: the session summary with its question detail sections, and the
// student session page.
#include "gradebook/reports/Reports_General.h"

#include "common/base/MoreStringStuff.h"
#include "common/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>

namespace gradebook {

namespace {

// Appends the HTML of two per-session pages to the caller's string: a summary table followed by a
// detail section per undeleted question, and a table with a row per student and a column per
// question. A question's number is its one-based place in the lecture's whole poll list, deleted
// ones counted, and the summary's links, the detail anchors and the student page's column links
// must all agree on it. The student page works in stages: it gathers rows, turns each question's
// votes into pointers to finished cells, then writes. Those pointers lead into per-question
// caches, which must live until the last row is out.
const QLatin1String kQuote("\"");

QString twoDecimals(double value) { return fw::format(value, QStringLiteral("0.00")); }

// The accepted answers as the detail section shows them: short texts on one line, longer
// ones cut into lines of 10 and then 20 characters; each line escaped after the cut.
QString answerDisplay(const QString &stored)
{
    // The length is taken before trimming, so padding counts towards the 10. A short "a|b|c"
    // becomes "A,B,C", with no space after the commas.
    if (stored.size() <= 10)
        return htmlEscape(fw::upper(fw::trim(stored)).replace(QLatin1Char('|'), QLatin1Char(',')));
    // The separators grow to two characters before the cut, so the cuts count displayed
    // characters: "paris|london" turns into "PARIS, LONDON" and is split as "PARIS, LON" and
    // "DON".
    const QString text = fw::upper(QString(stored).replace(QLatin1String("|"), QLatin1String(", ")));
    QStringList lines;
    lines.append(fw::trim(text.left(10)));
    for (qsizetype start = 10; start < text.size(); start += 20)
        lines.append(fw::trim(text.mid(start, 20)));
    // Escaping before the cut could split an entity such as &amp; across two lines; escaping after
    // the join would turn the break tags into visible text.
    for (QString &line : lines)
        line = htmlEscape(line);
    return lines.join(QLatin1String("</br>"));
}

} // namespace

void Reports_General::WriteHTMLSessionSummary(QString &out, Lecture &lecture, int /*index*/)
{
    // Lives to the end of the function, so it also spans the detail sections written at the
    // bottom, each of which takes one of its own.
    const Lecture::VotesInUse votes(lecture);
    const ReportFormatter &f = context().format;
    const int asked = lecture.pollCount();
    const int active = lecture.activePollCount();
    out += QLatin1String("<table border=4 cellpadding=6> <tr><td colspan=3 align=left>");
    out += QLatin1String("Date <B> <font color =#0000FF>") + f.shortDate(lecture.lectureDate())
           + QLatin1String(" </font> </B> <br>");
    out += QLatin1String("Number of Students: <B>") + QString::number(lecture.participantCount())
           + QLatin1String("</B> <br> ");
    out += QLatin1String("Total Questions: <B>") + QString::number(active) + QLatin1String(" </B> <br>");
    out += QLatin1String("Total Points Available: <B>") + f.number(lecture.totalPoints()) + QLatin1String(" </B> <br>");
    out += QLatin1String("Session Average: <B>") + twoDecimals(scores().lectureAverage(lecture))
           + QLatin1String(" </B> <br>");
    out += QLatin1String("</td><td colspan=3 align=left>");
    out += QLatin1String("Questions Asked: <B>") + QString::number(asked) + QLatin1String(" </B> <br>");
    out += QLatin1String("Questions Deleted: <B>") + QString::number(asked - active) + QLatin1String(" </B> <br>");
    out += QLatin1String("Participation Points Available: <B>") + f.number(lecture.participationPoints)
           + QLatin1String(" </B> <br>");
    out += QLatin1String("Performance Points Available: <B>") + f.number(lecture.performancePoints())
           + QLatin1String(" </B> <br>");
    out += QLatin1String("</td></tr>");
    out += QLatin1String("<tr><td colspan=6 align=left bgcolor=#FFFF80 ><B>AP = Anonymous Polling.<br>"
                         "Session Average = Average calculation based only on students who voted in this session.<br>"
                         "Average Score per Question: Average calculation based only on students who responded to "
                         "this question.<br></B></td></tr>");
    out += QLatin1String("<tr><th align=left bgcolor=#FFFF80 > Question Title </th>"
                         "<th align=center bgcolor=#FFFF80> Time Started</th>"
                         "<th align=center bgcolor=#FFFF80> Time Stopped</th>"
                         "<th align=center bgcolor=#FFFF80> Number of <br> Responses</th>"
                         "<th align=center bgcolor=#FFFF80> Maximum <br> Score</th>"
                         "<th align=center bgcolor=#FFFF80> Average <br> Score</th></tr>");
    // Walks all places in the poll list, not just the active ones, because the place gives the
    // question its number.
    for (int i = 0; i < asked; ++i) {
        const PollData *poll = lecture.poll(i);
        if (!poll || poll->Deleted)
            continue;
        // Deleted questions leave a gap rather than shifting the rest: with the second of three
        // deleted, the links are #Q1 and #Q3. The detail section builds its anchor from the same
        // place, so renumbering here alone would break the links.
        const int n = i + 1;
        out += (i % 2 == 0) ? QLatin1String("<tr bgcolor=#FFFFFF>") : QLatin1String("<tr bgcolor=#CCCCCC>");
        out += QLatin1String("<td align=left> <A HREF=") + kQuote + QLatin1String("#Q") + QString::number(n) + kQuote
               + QLatin1String(">") + htmlEscape(poll->Name);
        if (poll->AnonymousPolling)
            out += QLatin1String(" (AP)");
        out += QLatin1String(" </a></td>");
        if (poll->StartDate)
            out += QLatin1String("<td align=center>") + f.longTime(*poll->StartDate) + QLatin1String("  </td>");
        else
            out += QLatin1String("<td align=center>  </td>");
        // A question with a start but no stop time shows its start time in this column too; the
        // cell is blank only when both are absent.
        if (poll->StopDate)
            out += QLatin1String("<td align=center>") + f.longTime(*poll->StopDate) + QLatin1String("  </td>");
        else if (poll->StartDate)
            out += QLatin1String("<td align=center>") + f.longTime(*poll->StartDate) + QLatin1String("  </td>");
        else
            out += QLatin1String("<td align=center>  </td>");
        const int responses = poll->uniqueVoteCount();
        out += QLatin1String("<td align=right> ") + QString::number(responses) + QLatin1String("  </td>");
        if (poll->AnonymousPolling)
            out += QLatin1String("<td align=right> 0.00  </td>");
        else
            out += QLatin1String("<td align=right> ") + twoDecimals(poll->maximumPoints()) + QLatin1String("  </td>");
        // The test for responses also keeps the division below from dividing by zero. The average
        // is over those who answered, not the whole session: a total score of 15 from 6 responses
        // gives 2.50.
        if (poll->AnonymousPolling || responses < 1)
            out += QLatin1String("<td align=right> 0.00  </td>");
        else
            out += QLatin1String("<td align=right> ") + twoDecimals(poll->totalScore() / responses)
                   + QLatin1String("  </td>");
        out += QLatin1String("</tr>");
    }
    out += QLatin1String("</table>");
    // A second pass, since the sections have to follow the closed table. It skips the same
    // questions as the first, so each link written above finds its anchor.
    for (int i = 0; i < asked; ++i) {
        const PollData *poll = lecture.poll(i);
        if (poll && !poll->Deleted)
            WriteHTMLQDetailReport(out, lecture, i);
    }
}

// Writes one question's heading, facts, answer table and pictures. The question argument is the
// zero-based place in the poll list; a null poll adds nothing to the output. Deleted questions are
// not filtered here, so the caller has to leave them out.
void Reports_General::WriteHTMLQDetailReport(QString &out, Lecture &lecture, int question)
{
    const Lecture::VotesInUse votes(lecture);
    const ReportFormatter &f = context().format;
    const PollData *poll = lecture.poll(question);
    if (!poll)
        return;
    const int n = question + 1;
    const bool anonymous = poll->AnonymousPolling;
    out += QLatin1String("<h3><font color=#69C44D><a name=Q") + QString::number(n) + QLatin1String(">")
           + htmlEscape(poll->Name);
    out += anonymous ? QLatin1String("(AP) </a></font></h3>") : QLatin1String("</a></font></h3>");
    out += QLatin1String("<table border=4 cellpadding=6 width=820> <tr><td colspan=1 align=left width=40%>");
    out += QLatin1String("Question Type: <B> ") + Get_QuestionType(fw::trim(poll->qType)) + QLatin1String(" </B> <br>");
    // The type is trimmed and upper-cased before the comparison, so " nu " also counts as numeric.
    // Only the caption differs; the number after it comes from the same field either way.
    out += fw::upper(fw::trim(poll->qType)) == QLatin1String("NU") ? QLatin1String("Significant Digits: <B> ")
                                                                     : QLatin1String("Significant Characters: <B> ");
    out += QString::number(poll->qSigChars) + QLatin1String(" </B> <br>");
    out += QLatin1String("Time Started: <B> ") + (poll->StartDate ? f.longTime(*poll->StartDate) : QString())
           + QLatin1String(" </B> <br>");
    const QLatin1String correctLead("<font color= #0000FF> Correct Answer(s): </font><B><font color= #000000>");
    // Each branch closes the cell opened together with the table, so a new branch must do so as
    // well. An anonymous question shows "?" even when a correct answer is stored.
    if (anonymous) {
        out += correctLead + QLatin1String("? </font></B> <br>Maximum Score: <B>0.00 </B> <br></td>");
    } else if (fw::trim(poll->qCorrectAnswer()).isEmpty()) {
        out += correctLead + QLatin1String("? </font></B> <br></td>");
    } else {
        // The text arrives already escaped and may hold break tags, so it must not go through
        // htmlEscape again.
        out += correctLead + fw::trim(answerDisplay(poll->qCorrectAnswer())) + QLatin1String(" </font></B> <br></td>");
    }
    // Serves both as the displayed count and as the divisor for the percentages below. With 30
    // participants and 24 responses, the number missing is 6.
    const int responses = poll->uniqueVoteCount();
    out += QLatin1String("<td colspan=3 align=left>Maximum Score: <B>") + twoDecimals(poll->maximumPoints())
           + QLatin1String(" </B> <br>");
    out += QLatin1String("Number of Responses: <B> ") + QString::number(responses) + QLatin1String("</B> <br> ");
    out += QLatin1String("Number Missing: <B> ") + QString::number(lecture.participantCount() - responses)
           + QLatin1String("</B> <br> ");
    if (anonymous)
        out += QLatin1String("Class Average: <B>0.00 </B> <br>");
    else
        out += QLatin1String("Class Average: <B>") + twoDecimals(poll->averageScore()) + QLatin1String(" </B> <br>");
    out += QLatin1String("</td>");
    out += QLatin1String("</tr> <tr bgcolor=#FFFF80><th align=left width=40%>Answer</th>"
                         "<th align=center width=82>#</th><th align=center width=82>%</th>"
                         "<th align=center width=82>Performance </br> Points</th></tr>");

    QStringList labels;
    // Multiple choice lists five fixed choices, so one that nobody picked still gets a row. For
    // other types the rows are the answers found among the response counts.
    if (fw::equals(poll->qType, QStringLiteral("MC"))) {
        for (int choice = 1; choice <= 5; ++choice)
            labels.append(MoreStringStuff::VoteLabel(choice));
    } else {
        for (const auto &entry : poll->responseCounts.entries())
            labels.append(fw::trim(entry.first));
    }
    fw::sortCaseBlind(labels);
    for (const QString &raw : labels) {
        const QString label = fw::trim(raw);
        out += QLatin1String("<tr><td align=left >") + htmlEscape(fw::upper(label)) + QLatin1String("</td>");
        // A null pointer means that nobody gave this answer, and the row then shows 0 and 0%.
        const QString *count = poll->responseCounts.find(label);
        if (count && responses > 0) {
            // The count is stored as text and is converted first. A count of 7 among 28 responses
            // gives 25. Each share is rounded by itself, so a column need not add up to exactly
            // 100.
            const double share = fw::round(fw::val(*count) * 100.0 / responses);
            out += QLatin1String("<td align=center> ") + htmlEscape(fw::upper(fw::trim(*count)))
                   + QLatin1String("</td><td align=center> ") + f.number(share) + QLatin1String("% </td>");
        } else {
            out += QLatin1String("<td align=center> 0</td><td align=center> 0% </td>");
        }
        // Looked up independently of the count, so a choice without votes can still show the
        // points it carries.
        if (poll->responsePoints.contains(label))
            out += QLatin1String("<td align=center> ") + f.number(poll->responsePoints.number(label))
                   + QLatin1String("</td>");
        else
            out += QLatin1String("<td align=center> 0</td>");
        out += QLatin1String("</tr>");
    }
    out += QLatin1String("</tr> <tr>");

    // The last table row has two picture cells, the capture spanning one column and the chart
    // three, which together fill the four columns of the answer table.
    const fw::FolderItem capture = lecture.pollPicFile(QStringLiteral("Q"), question);
    const QString captureName = htmlEscape(capture.name());
    // A self-paced question never shows a capture, but the order of the tests decides its text: a
    // capture item that is set but does not exist gives "Not Available" before the self-paced test
    // is reached.
    if (capture.isNull()) {
        out += poll->bThisIsSelfPaced_ForReports
                   ? QLatin1String("<td colspan=1 align=middle>- Self-Paced Polling: No Screenshot -</td>")
                   : QLatin1String("<td colspan=1 align=middle>- Not Available -</td>");
    } else if (!capture.exists()) {
        out += QLatin1String("<td colspan=1 align=middle>- Not Available -</td>");
    } else if (poll->bThisIsSelfPaced_ForReports) {
        out += QLatin1String("<td colspan=1 align=middle>- Self-Paced Polling: No Screenshot -</td>");
    } else {
        // The path climbs one level because the course pages link to the session pages under
        // ./Reports/, which puts Images beside that folder.
        out += QLatin1String("<td colspan=1> <a href=../Images/") + captureName
               + QLatin1String(" target=_blank><img SRC=../Images/") + captureName
               + QLatin1String(" align=middle width=400 height=300></a> </td>");
    }
    const fw::FolderItem chart = lecture.pollPicFile(QStringLiteral("C"), question);
    if (chart.isNull() || !chart.exists()) {
        out += QLatin1String("<td colspan=3 align=middle>- Not Available -</td>");
    } else {
        const QString chartName = htmlEscape(chart.name());
        out += QLatin1String("<td colspan=3> <a href=../Images/") + chartName
               + QLatin1String(" target=_blank><img SRC=../Images/") + chartName
               + QLatin1String(" align=middle width=400 height=300></a> </td>");
    }
    out += QLatin1String("</tr></table>");
}

namespace {

// The text of a figure under one mask, made once per value (a session's scores take few).
class TextOfValue
{
public:
    explicit TextOfValue(QString mask) : m_mask(std::move(mask)) {}
    // The returned reference stays valid as more values are added, since an unordered_map does not
    // move its elements when it grows.
    const QString &of(double value)
    {
        // Inserts an empty text for a new value and reports whether it did, so one lookup serves
        // both the hit and the miss. Keying by bits also lets a NaN be found again, which
        // comparing doubles would not.
        const auto [at, added] = m_texts.try_emplace(std::bit_cast<std::uint64_t>(value));
        if (added)
            at->second = fw::format(value, m_mask);
        return at->second;
    }

private:
    QString m_mask;
    std::unordered_map<std::uint64_t, QString> m_texts; // by the value's bits: -0 is not 0
};

// A question's cell of a student's vote, made once per distinct answer text. The votes of a
// read session share one text per answer, so a vote is first looked for among the texts met
// (by place), then by its characters.
class VoteCells
{
public:
    // Keeps only the address, so the poll has to outlive this object.
    explicit VoteCells(const PollData &poll) : m_poll(&poll) {}
    // Callers keep the address of the returned cell. It stays good while this object lives,
    // because the map's elements stay put as it grows and are never erased.
    const QString &of(const QString &vote)
    {
        // Equal address and length mean equal text, which spares hashing the characters. This
        // holds only because each entry keeps its own share of the string: the buffer can be
        // neither freed and reused nor changed in place.
        for (const Met &met : m_met) {
            if (met.data == vote.constData() && met.size == vote.size())
                return *met.cell;
        }
        // The same characters in another buffer miss the scan above but are found here, so the
        // cell is still made only once.
        auto at = m_cells.find(vote);
        if (at == m_cells.end())
            at = m_cells.emplace(vote, make(vote)).first;
        // Only the first texts are remembered by place, and none is replaced later. Once the list
        // is full, others go through the map with the same result, just more slowly. One text can
        // take several entries if it arrives in different buffers.
        if (m_met.size() < kMet)
            m_met.push_back(Met{vote, vote.constData(), vote.size(), &at->second});
        return at->second;
    }

private:
    QString make(const QString &vote) const
    {
        const PollData *poll = m_poll;
        const QString t = fw::trim(vote);
        // Tested before anonymity, so a student who did not answer an anonymous question gets NV
        // rather than AP.
        if (t.isEmpty() || t == QLatin1String("?"))
            return QStringLiteral("<td align=center><i>NV</i></td>");
        if (poll->AnonymousPolling)
            return QStringLiteral("<td align=center>AP</td>");
        // Colour appears only when a correct answer is set. The vote is judged as stored,
        // untrimmed; the trimmed text is just for display.
        if (!fw::trim(poll->qCorrectAnswer()).isEmpty())
            return (poll->IsCorrectAnswer(vote, poll->qSigChars, poll->qType)
                        ? QLatin1String("<td align=center><font color=#69C44D><b>")
                        : QLatin1String("<td align=center><font color=#FF0000><b>"))
                   + htmlEscape(t) + QLatin1String("</b></font></td>");
        return QLatin1String("<td align=center>") + htmlEscape(t) + QLatin1String("</td>");
    }

    static constexpr size_t kMet = 8;
    struct Met
    {
        QString vote; // held, so that its characters stay where they are
        const QChar *data;
        qsizetype size;
        const QString *cell;
    };
    const PollData *m_poll;
    std::vector<Met> m_met;
    std::unordered_map<QString, QString> m_cells; // by the vote's exact text
};

} // namespace

// Writes the student table of one session. The index is zero-based, and index + 1 is the number in
// the SessionSummary page names that the column headings link to.
void Reports_General::WriteHTMLStudentSessionReport(QString &out, Lecture &lecture, int index)
{
    const Lecture::VotesInUse votes(lecture);
    const ReportFormatter &f = context().format;
    const int N = lecture.activePollCount();
    const int P = lecture.pollCount();
    const int k = index + 1;
    // The table has N + 2 columns: student, average and one per question. The left header cell
    // takes about half, at most 3, and the right one the rest: N = 1 gives 1 and 2, N = 5 gives 3
    // and 4, N = 10 gives 3 and 9.
    const int c1 = std::min((N + 2) / 2, 3);
    out += QLatin1String("<table border=4 cellpadding=6> <tr>");
    out += QLatin1String("<td colspan=") + QString::number(c1) + QLatin1String(" align=left>");
    out += QLatin1String("Date <B> <font color =#0000FF>") + f.shortDate(lecture.lectureDate())
           + QLatin1String(" </B> <br> </font>");
    out += QLatin1String("Number of Students: <B>") + QString::number(lecture.participantCount())
           + QLatin1String("</B> <br> ");
    out += QLatin1String("Total Questions: <B>") + QString::number(N) + QLatin1String(" </B> <br>");
    const double totalPoints = lecture.totalPoints();
    out += QLatin1String("Total Points Available: <B>") + f.number(totalPoints) + QLatin1String(" </B> <br>");
    out += QLatin1String("Session Average: <B>") + twoDecimals(scores().lectureAverage(lecture))
           + QLatin1String(" </B> <br>");
    out += QLatin1String("</td>");
    out += QLatin1String("<td colspan=") + QString::number(N + 2 - c1) + QLatin1String(" align=left>");
    out += QLatin1String("Questions Asked: <B>") + QString::number(P) + QLatin1String(" </B> <br>");
    out += QLatin1String("Questions Deleted: <B>") + QString::number(P - N) + QLatin1String(" </B> <br>");
    out += QLatin1String("Participation Points Available: <B>") + f.number(lecture.participationPoints)
           + QLatin1String(" </B> <br>");
    out += QLatin1String("Performance Points Available: <B>") + f.number(lecture.performancePoints())
           + QLatin1String(" </B> <br>");
    out += QLatin1String("</td></tr> <tr>");
    out += QLatin1String("<td colspan=") + QString::number(N + 2) + QLatin1String(" align=left bgcolor=#FFFF80 ><B>");
    out += QLatin1String("NV = No votes collected <br>AP = Anonymous Polling. <br>"
                         "Session Average = Calculation based only on students who voted in <i>this</i> session."
                         "<br><br>Student vote selection (color coding applies only if you have specified a correct "
                         "answer) <br>Bold Green = Correct Answer <br>Bold Red = Incorrect Answer <br>"
                         "Black = Correct answer not designated</B></td></tr>");
    out += QLatin1String("<tr bgcolor=#FFFF80><th align=left bgcolor=#FFFF80 >Student Info/Total</th>"
                         "<th align=center>Average</th>");
    // Fixes the column order: the heading, the vote caches and the cells of each row all follow
    // the order of this vector.
    std::vector<const PollData *> active;
    for (int q = 1; q <= P; ++q) {
        const PollData *poll = lecture.poll(q - 1);
        if (!poll || poll->Deleted)
            continue;
        active.push_back(poll);
        // The link uses the place in the whole poll list, not the column number, to match the
        // anchors on the summary page.
        out += QLatin1String("<th align=center><A HREF=") + kQuote + QLatin1String("SessionSummary_")
               + QString::number(k) + QLatin1String(".html#Q") + QString::number(q) + kQuote
               + QLatin1String("> <font color=#0000FF>") + htmlEscape(poll->Name);
        if (poll->AnonymousPolling)
            out += QLatin1String(" (AP)");
        out += QLatin1String("</A> </th>");
    }
    out += QLatin1String("</tr>");

    // One cache per column, all created before the first cell is requested. The reserve keeps the
    // caches from being relocated while the vector fills.
    std::vector<VoteCells> cells;
    cells.reserve(active.size());
    for (const PollData *poll : active)
        cells.emplace_back(*poll);

    // The rows first (a participant without a label has no row and keeps the colour), then
    // each question's votes walked once against the rows' remotes, then the page.
    struct Row
    {
        double score;
        QString label; // escaped
        bool remote;
        bool white;
        // With rows 0, 2 and 5 on one remote, the links run 0 to 2 to 5 to -1, and the map below
        // holds only row 0.
        int nextSameRemote; // the next row of the same remote, or -1
    };
    std::vector<Row> rows;
    QHash<fw::CaseBlindText, int> rowOfRemote; // the first row of each remote
    // Lets a row be appended to its chain without walking it. Only the entry at a chain's first
    // row is kept up to date; the entries of later rows are not read.
    std::vector<int> lastOfRemote;            // per first row: the last row of its remote
    bool white = true;
    Sessions &list = sessions();
    rows.reserve(size_t(list.participantCount()));
    rowOfRemote.reserve(list.participantCount());
    for (int i = 0; i < list.participantCount(); ++i) {
        const QString &id = list.participants.at(i);
        const double score = scores().lectureScore(id, lecture);
        // A negative score gives no row, yet the colour still flips at the end of the loop; a
        // participant without a label skips the flip through the continue.
        if (score >= 0) {
            const std::optional<QString> &label = escapedParticipantLabel(i, id);
            if (!label)
                continue;
            const int row = int(rows.size());
            rows.push_back(Row{score, *label, id.startsWith(QLatin1Char('#')), white, -1});
            lastOfRemote.push_back(row);
            // The key ignores case, and the votes are looked up below with the same kind of key;
            // both sides must go on using it or votes would no longer find their rows.
            fw::CaseBlindText remoteKey = fw::caseBlindKey(lecture.remoteID(id));
            if (const auto first = rowOfRemote.constFind(remoteKey); first != rowOfRemote.constEnd()) {
                rows[size_t(lastOfRemote[size_t(*first)])].nextSameRemote = row;
                lastOfRemote[size_t(*first)] = row;
            } else {
                rowOfRemote.insert(std::move(remoteKey), row);
            }
        }
        white = !white;
    }
    // Also the stride of the flat cell table: the cell of row r and question q is at r * Q + q, so
    // with 4 questions, row 2 and question 3 land at 11. An entry left null means that no vote
    // record reached it.
    const size_t Q = active.size();
    // Per row and question, the cell (of the vote, made while its record is at hand).
    std::vector<const QString *> cellOf(rows.size() * Q, nullptr);
    // The questions of a read session list the same remotes in the same order, each one text:
    // a record whose remote is the text at its place in the question before takes that row.
    struct Place
    {
        QString remote; // held, so that its characters stay where they are
        int row = -1;
        // Tells an unused place from one already looked up. Without it, a record with an empty
        // remote could match a fresh place and skip its lookup.
        bool known = false;
    };
    std::vector<Place> places;
    for (size_t q = 0; q < Q; ++q) {
        // Counts the records within one question and hides the outer k, which is the session
        // number.
        size_t k = 0;
        for (const session::VoteRecord &record : active[q]->Participants) {
            const QString &remote = record.remoteID;
            if (k == places.size())
                places.emplace_back();
            Place &place = places[k++];
            // The place is only a shortcut: when the text differs, the remote is looked up and the
            // place is overwritten for the next question. A remote without a row is remembered as
            // -1, so it is not looked up again either.
            if (!place.known || place.remote.constData() != remote.constData() || place.remote.size() != remote.size()) {
                const auto found = rowOfRemote.constFind(fw::caseBlindKey(remote));
                place = Place{remote, found == rowOfRemote.constEnd() ? -1 : *found, true};
            }
            // Gives the vote to every row that shares the remote. If a question holds two records
            // for one remote, the later one replaces the earlier.
            for (int row = place.row; row >= 0; row = rows[size_t(row)].nextSameRemote)
                cellOf[size_t(row) * Q + q] = &cells[q].of(record.vote);
        }
    }

    TextOfValue total(QStringLiteral("0.00"));
    // The mask has to match the value passed in the row loop: a share of the points when there are
    // any, so 7.5 of 10 goes in as 0.75, otherwise the bare score.
    TextOfValue average(totalPoints > 0 ? QStringLiteral("0.00%") : QStringLiteral("0.0"));
    // An empty vote yields the NV cell, made through the same cache as the real votes so that its
    // address lasts equally long.
    std::vector<const QString *> noVote(Q);
    for (size_t q = 0; q < Q; ++q)
        noVote[q] = &cells[q].of(QString());
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        out += row.white ? QLatin1String("<tr bgcolor=#FFFFFF>") : QLatin1String("<tr bgcolor=#CCCCCC>");
        out += QLatin1String("<td align=left><font color=");
        // Red marks the ids that begin with "#"; all others are blue.
        out += row.remote ? QLatin1String("#FF0000>") : QLatin1String("#0000FF>");
        out += row.label;
        out += QLatin1String(" </font> <br>Total: ");
        out += total.of(row.score);
        out += QLatin1String("</td>");
        if (N > 0) {
            out += QLatin1String("<td align=center>");
            out += average.of(totalPoints > 0 ? row.score / totalPoints : row.score);
            out += QLatin1String("</td>");
        }
        const QString *const *cell = &cellOf[r * Q];
        for (size_t q = 0; q < Q; ++q)
            out += cell[q] ? *cell[q] : *noVote[q];
        out += QLatin1String("</tr>");
    }
    out += QLatin1String("</table>");
}

} // namespace gradebook
