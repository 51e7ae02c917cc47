// The per-session pages: the session summary with its question detail sections, and the
// student session page.
#include "gradebook/reports/Reports_General.h"

#include "common/base/MoreStringStuff.h"
#include "common/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>

namespace gradebook {

namespace {

const QLatin1String kQuote("\"");

QString twoDecimals(double value) { return fw::format(value, QStringLiteral("0.00")); }

// The accepted answers as the detail section shows them: short texts on one line, longer
// ones cut into lines of 10 and then 20 characters; each line escaped after the cut.
QString answerDisplay(const QString &stored)
{
    if (stored.size() <= 10)
        return htmlEscape(fw::upper(fw::trim(stored)).replace(QLatin1Char('|'), QLatin1Char(',')));
    const QString text = fw::upper(QString(stored).replace(QLatin1String("|"), QLatin1String(", ")));
    QStringList lines;
    lines.append(fw::trim(text.left(10)));
    for (qsizetype start = 10; start < text.size(); start += 20)
        lines.append(fw::trim(text.mid(start, 20)));
    for (QString &line : lines)
        line = htmlEscape(line);
    return lines.join(QLatin1String("</br>"));
}

} // namespace

void Reports_General::WriteHTMLSessionSummary(QString &out, Lecture &lecture, int /*index*/)
{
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
    for (int i = 0; i < asked; ++i) {
        const PollData *poll = lecture.poll(i);
        if (!poll || poll->Deleted)
            continue;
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
        if (poll->AnonymousPolling || responses < 1)
            out += QLatin1String("<td align=right> 0.00  </td>");
        else
            out += QLatin1String("<td align=right> ") + twoDecimals(poll->totalScore() / responses)
                   + QLatin1String("  </td>");
        out += QLatin1String("</tr>");
    }
    out += QLatin1String("</table>");
    for (int i = 0; i < asked; ++i) {
        const PollData *poll = lecture.poll(i);
        if (poll && !poll->Deleted)
            WriteHTMLQDetailReport(out, lecture, i);
    }
}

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
    out += fw::upper(fw::trim(poll->qType)) == QLatin1String("NU") ? QLatin1String("Significant Digits: <B> ")
                                                                     : QLatin1String("Significant Characters: <B> ");
    out += QString::number(poll->qSigChars) + QLatin1String(" </B> <br>");
    out += QLatin1String("Time Started: <B> ") + (poll->StartDate ? f.longTime(*poll->StartDate) : QString())
           + QLatin1String(" </B> <br>");
    const QLatin1String correctLead("<font color= #0000FF> Correct Answer(s): </font><B><font color= #000000>");
    if (anonymous) {
        out += correctLead + QLatin1String("? </font></B> <br>Maximum Score: <B>0.00 </B> <br></td>");
    } else if (fw::trim(poll->qCorrectAnswer()).isEmpty()) {
        out += correctLead + QLatin1String("? </font></B> <br></td>");
    } else {
        out += correctLead + fw::trim(answerDisplay(poll->qCorrectAnswer())) + QLatin1String(" </font></B> <br></td>");
    }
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
        const QString *count = poll->responseCounts.find(label);
        if (count && responses > 0) {
            const double share = fw::round(fw::val(*count) * 100.0 / responses);
            out += QLatin1String("<td align=center> ") + htmlEscape(fw::upper(fw::trim(*count)))
                   + QLatin1String("</td><td align=center> ") + f.number(share) + QLatin1String("% </td>");
        } else {
            out += QLatin1String("<td align=center> 0</td><td align=center> 0% </td>");
        }
        if (poll->responsePoints.contains(label))
            out += QLatin1String("<td align=center> ") + f.number(poll->responsePoints.number(label))
                   + QLatin1String("</td>");
        else
            out += QLatin1String("<td align=center> 0</td>");
        out += QLatin1String("</tr>");
    }
    out += QLatin1String("</tr> <tr>");

    const fw::FolderItem capture = lecture.pollPicFile(QStringLiteral("Q"), question);
    const QString captureName = htmlEscape(capture.name());
    if (capture.isNull()) {
        out += poll->bThisIsSelfPaced_ForReports
                   ? QLatin1String("<td colspan=1 align=middle>- Self-Paced Polling: No Screenshot -</td>")
                   : QLatin1String("<td colspan=1 align=middle>- Not Available -</td>");
    } else if (!capture.exists()) {
        out += QLatin1String("<td colspan=1 align=middle>- Not Available -</td>");
    } else if (poll->bThisIsSelfPaced_ForReports) {
        out += QLatin1String("<td colspan=1 align=middle>- Self-Paced Polling: No Screenshot -</td>");
    } else {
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

// A question's cell of a student's vote, made once per distinct answer text (the votes of a
// read session share one text per answer).
class VoteCells
{
public:
    explicit VoteCells(const PollData &poll) : m_poll(&poll) {}
    const QString &of(const QString &vote)
    {
        Slot &slot = m_slots[(reinterpret_cast<std::uintptr_t>(vote.constData()) >> 4) % kSlots];
        if (!slot.known || slot.data != vote.constData() || slot.size != vote.size())
            slot = Slot{vote, vote.constData(), vote.size(), true, make(vote)};
        return slot.cell;
    }

private:
    QString make(const QString &vote) const
    {
        const PollData *poll = m_poll;
        const QString t = fw::trim(vote);
        if (t.isEmpty() || t == QLatin1String("?"))
            return QStringLiteral("<td align=center><i>NV</i></td>");
        if (poll->AnonymousPolling)
            return QStringLiteral("<td align=center>AP</td>");
        if (!fw::trim(poll->qCorrectAnswer()).isEmpty())
            return (poll->IsCorrectAnswer(vote, poll->qSigChars, poll->qType)
                        ? QLatin1String("<td align=center><font color=#69C44D><b>")
                        : QLatin1String("<td align=center><font color=#FF0000><b>"))
                   + htmlEscape(t) + QLatin1String("</b></font></td>");
        return QLatin1String("<td align=center>") + htmlEscape(t) + QLatin1String("</td>");
    }

    static constexpr size_t kSlots = 16;
    struct Slot
    {
        QString vote; // held, so that its characters stay where they are
        const QChar *data = nullptr;
        qsizetype size = 0;
        bool known = false;
        QString cell;
    };
    const PollData *m_poll;
    Slot m_slots[kSlots];
};

} // namespace

void Reports_General::WriteHTMLStudentSessionReport(QString &out, Lecture &lecture, int index)
{
    const Lecture::VotesInUse votes(lecture);
    const ReportFormatter &f = context().format;
    const int N = lecture.activePollCount();
    const int P = lecture.pollCount();
    const int k = index + 1;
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
    std::vector<const PollData *> active;
    for (int q = 1; q <= P; ++q) {
        const PollData *poll = lecture.poll(q - 1);
        if (!poll || poll->Deleted)
            continue;
        active.push_back(poll);
        out += QLatin1String("<th align=center><A HREF=") + kQuote + QLatin1String("SessionSummary_")
               + QString::number(k) + QLatin1String(".html#Q") + QString::number(q) + kQuote
               + QLatin1String("> <font color=#0000FF>") + htmlEscape(poll->Name);
        if (poll->AnonymousPolling)
            out += QLatin1String(" (AP)");
        out += QLatin1String("</A> </th>");
    }
    out += QLatin1String("</tr>");

    std::vector<VoteCells> cells;
    cells.reserve(active.size());
    for (const PollData *poll : active)
        cells.emplace_back(*poll);

    bool white = true;
    Sessions &list = sessions();
    for (int i = 0; i < list.participantCount(); ++i) {
        const QString id = list.participants.at(i);
        const double score = scores().lectureScore(id, lecture);
        if (score >= 0) {
            const std::optional<QString> label = participantLabel(id);
            if (!label)
                continue; // no row, and the colour stays
            const bool remote = id.startsWith(QLatin1Char('#'));
            out += white ? QLatin1String("<tr bgcolor=#FFFFFF>") : QLatin1String("<tr bgcolor=#CCCCCC>");
            out += QLatin1String("<td align=left><font color=") + (remote ? QLatin1String("#FF0000") : QLatin1String("#0000FF"))
                   + QLatin1String(">") + htmlEscape(*label) + QLatin1String(" </font> <br>Total: ") + twoDecimals(score)
                   + QLatin1String("</td>");
            if (N > 0) {
                const QString average = totalPoints > 0 ? fw::format(score / totalPoints, QStringLiteral("0.00%"))
                                                        : fw::format(score, QStringLiteral("0.0"));
                out += QLatin1String("<td align=center>") + average + QLatin1String("</td>");
            }
            // (voteForRemote with the remote hashed once for every question)
            const fw::CaseBlindText remoteKey = fw::caseBlindKey(lecture.remoteID(id));
            for (size_t q = 0; q < active.size(); ++q) {
                const session::VoteRecord *record = active[q]->Participants.find(remoteKey);
                out += cells[q].of(record ? record->vote : QString());
            }
            out += QLatin1String("</tr>");
        }
        white = !white;
    }
    out += QLatin1String("</table>");
}

} // namespace gradebook
