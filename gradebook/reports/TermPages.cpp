// The course-level pages: the student term page, the student voting data page and the term
// summary page.
#include "gradebook/reports/Reports_General.h"

#include "common/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <cmath>

namespace gradebook {

namespace {

// Appends the course-level HTML to the caller's string: a term table with a row per student and a
// column per session, and two course pages that list the sessions. Both course pages come from one
// writer, where a flag picks the wording and the links while the figures stay the same. Sessions
// are numbered from one by their place in the list, and that number forms the names of the linked
// session pages, so a session that cannot be fetched keeps its number instead of shifting the
// others. Scores come from the shared score cache.
const QLatin1String kQuote("\"");

// A currency value: four decimals.
double currency(double value) { return std::llround(value * 10000.0) / 10000.0; }

} // namespace

void Reports_General::WriteHTMLStudentTermReport(QString &out)
{
    const ReportFormatter &f = context().format;
    Sessions &list = sessions();
    ScoreCache &cache = scores();
    const int N = list.sessionCount(true);
    const int P = list.participantCount();

    // The average is worked out before any output because it belongs in the header. This pass
    // covers all participants, including those who get no row below for want of a label.
    double sum = 0;
    int counted = 0;
    for (int i = 0; i < P; ++i) {
        const double total = cache.termTotal(list.participants.at(i));
        // Rounding to four decimals after each addition keeps binary fractions from piling up: 0.1
        // + 0.2 is brought back to 0.3.
        sum = currency(sum + total);
        // Students with a total of zero do not lower the average: totals of 10, 0 and 20 give 30 /
        // 2 = 15.
        if (total > 0)
            ++counted;
    }
    // With nobody counted the average is 0, which avoids dividing by zero.
    const double average = counted > 0 ? currency(sum / counted) : 0;
    const double T = list.maximumPoints();

    // One column for the student, one for the average and one per session.
    const QString span = QString::number(N + 2);
    out += QLatin1String("<table border=4 cellpadding=6> <tr><td colspan=") + span + QLatin1String(" align=left>");
    out += QLatin1String("Total Number of Sessions: <B>") + QString::number(N) + QLatin1String(" </B> <br>");
    out += QLatin1String("Total Number of Students in Class: <B>") + QString::number(P) + QLatin1String("</B> <br> ");
    out += QLatin1String("Total Number of Points for Term: <B>") + f.number(T) + QLatin1String("</B> <br> ");
    out += QLatin1String("Student Average: <B>") + fw::format(average, QStringLiteral("0.00"))
           + QLatin1String("</B> <br> ");
    out += QLatin1String("</td> </tr><tr><td colspan=") + span + QLatin1String(" align=left bgcolor=#FFFF80><b>");
    out += QLatin1String("NV = No votes collected <br>"
                         "Student Average = Calculation based only on students who voted in the session.</b></td></tr>");
    out += QLatin1String("<tr bgcolor=#FFFF80><th align=left bgcolor=#FFFF80 >Student</th><th align=center>Average:</th>");
    std::vector<Lecture *> lectures;
    for (int n = 1; n <= N; ++n) {
        Lecture *lecture = list.session(n - 1);
        // A null session is stored too, so that the cells of each row stay under their headings;
        // its heading has an empty title and its cells show NV.
        lectures.push_back(lecture);
        // The link names no folder because the course page links to this page under ./Reports/,
        // where it also expects the SessionDetail pages.
        out += QLatin1String("<th align=center><A HREF=") + kQuote + QLatin1String("SessionDetail_") + QString::number(n)
               + QLatin1String(".html") + kQuote + QLatin1String(" > <font color=#0000FF>")
               + (lecture ? htmlEscape(reportDisplayName(*lecture)) : QString()) + QLatin1String(" </A> </th>");
    }
    out += QLatin1String("</tr>");

    bool white = true;
    for (int i = 0; i < P; ++i) {
        const QString id = list.participants.at(i);
        const std::optional<QString> label = participantLabel(id);
        if (!label)
            continue;
        const double total = cache.termTotal(id);
        out += white ? QLatin1String("<tr bgcolor=#FFFFFF align=center>") : QLatin1String("<tr bgcolor=#CCCCCC align=center>");
        // Flipped only once a row is certain, so skipped participants do not disturb the
        // alternating shades.
        white = !white;
        if (id.startsWith(QLatin1Char('#')))
            out += QLatin1String("<td align=left><font color=#FF0000>") + htmlEscape(*label);
        else
            out += QLatin1String("<td align=left><font color=#0000FF> <B>") + htmlEscape(*label) + QLatin1String(" </B>");
        out += QLatin1String(" </font> <br>Total: ") + f.number(total) + QLatin1String("</td>");
        if (N > 0) {
            // With no points in the term the share has no value: the total is shown instead.
            const QString share = T > 0 ? fw::format(total / T, QStringLiteral("0.00%"))
                                        : fw::format(total, QStringLiteral("0.0"));
            out += QLatin1String("<td align=center>") + share + QLatin1String("</td>");
        }
        for (Lecture *lecture : lectures) {
            // A negative score stands for no votes, and a null session is given -1 to take the
            // same path. A score of exactly 0 is printed as a number.
            const double score = lecture ? cache.lectureScore(id, *lecture) : -1;
            if (score < 0)
                out += QLatin1String("<td><i>NV</i></td>");
            else
                out += QLatin1String("<td>") + f.number(score) + QLatin1String("</td>");
        }
        out += QLatin1String("</tr>");
        // Reached only after a complete row has been appended; participants without a label skip
        // it.
        context().yield();
    }
    out += QLatin1String("</table>");
}

// Selects the variant that links to each session's SessionDetail page and to the cumulative term
// report.
void Reports_General::WriteHTMLStudentVotingReport(QString &out) { writeCoursePage(out, false); }

// Selects the variant that links to each session's SessionSummary page.
void Reports_General::WriteHTMLTermSummaryReport(QString &out) { writeCoursePage(out, true); }

// Writes either course page as a six-column table with one row per session. The links start with
// ./Reports/, so the page has to be stored in the folder above the reports.
void Reports_General::writeCoursePage(QString &out, bool termSummary)
{
    const ReportFormatter &f = context().format;
    Sessions &list = sessions();
    const int N = list.sessionCount(true);
    const int P = list.participantCount();
    const double T = list.maximumPoints();

    out += termSummary ? QLatin1String("<h2><font color=#69C44D>Term/Session Summary and Review Report<br></font></h2>")
                       : QLatin1String("<h2><font color=#69C44D>Student Voting Data Report<br></font></h2>");
    out += QLatin1String("<h3> Course Name : ") + htmlEscape(context().courseName()) + QLatin1String(" </h3>");
    out += QLatin1String("<table border=4 cellpadding=6> <tr><td colspan=6 align=left>");
    out += QLatin1String("Total Number of Sessions: <B>") + QString::number(N) + QLatin1String(" </B> <br>");
    out += QLatin1String("Total Number of Students in Class: <B>") + QString::number(P) + QLatin1String("</B> <br> ");
    out += QLatin1String("Total Number of Points for Term: <B>") + f.number(T) + QLatin1String("</B> <br> ");
    if (!termSummary)
        out += QLatin1String(" <A HREF=") + kQuote + QLatin1String("./Reports/StudentTermReport.html") + kQuote
               + QLatin1String(">View cumulative student scores</A> ");
    out += QLatin1String("</td> </tr><tr>");
    if (termSummary)
        out += QLatin1String("<td colspan=6 align=left bgcolor=#FFFF80 ><b>"
                             "Session Average = Average calculation based only on students who voted in the "
                             "session.<br></b></td>");
    else
        out += QLatin1String("<td colspan=6 align=left bgcolor=#FFFF80 ><B>NV = No votes collected <br>"
                             "Session Average = Calculation based only on students who voted in that session.</B></td>");
    out += QLatin1String("</tr><tr>");
    // The two headings differ only in the case of the break tag, so merging them would alter the
    // text of one page.
    out += termSummary ? QLatin1String("<th align=left bgcolor=#FFFF80 >Title/<br>Session Date</th>")
                       : QLatin1String("<th align=left bgcolor=#FFFF80 >Title/<BR>Session Date</th>");
    out += QLatin1String("<th align=left bgcolor=#FFFF80 >Report Links</th>"
                         "<th align=center bgcolor=#FFFF80>Number of Students<br>in Session</th>"
                         "<th align=center bgcolor=#FFFF80>Total Number of<br>Questions Asked</th>");
    out += termSummary ? QLatin1String("<th align=center bgcolor=#FFFF80>Total Points<br>Available (per student)</th>")
                       : QLatin1String("<th align=center bgcolor=#FFFF80>Total Points<br>Available</th>");
    out += QLatin1String("<th align=center bgcolor=#FFFF80>Session Average</th></tr>");

    // A null session gets no row, but the numbering goes on: if the second of three is null, the
    // rows link to pages 1 and 3. The shade follows the same place in the list.
    for (int i = 0; i < N; ++i) {
        Lecture *lecture = list.session(i);
        if (!lecture)
            continue;
        const int n = i + 1;
        out += (i % 2 == 0) ? QLatin1String("<tr bgcolor=#FFFFFF>") : QLatin1String("<tr bgcolor=#CCCCCC>");
        // A session without a name is titled by its number, for example "Session 3", the same
        // number its link uses.
        if (lecture->hasName())
            out += QLatin1String("<th align=left>") + htmlEscape(reportDisplayName(*lecture));
        else
            out += QLatin1String("<th align=left>Session ") + QString::number(n);
        out += QLatin1String("<br> ") + f.shortDate(lecture->lectureDate()) + QLatin1String("</th>");
        out += QLatin1String("<td align=center>");
        if (termSummary)
            out += QLatin1String(" <A HREF=") + kQuote + QLatin1String("./Reports/SessionSummary_") + QString::number(n)
                   + QLatin1String(".html") + kQuote + QLatin1String(">Session Summary<br>and Question Data</A>");
        else
            out += QLatin1String(" <A HREF=") + kQuote + QLatin1String("./Reports/SessionDetail_") + QString::number(n)
                   + QLatin1String(".html") + kQuote + QLatin1String(">Student Responses</A>");
        out += QLatin1String("</td> ");
        const double points = lecture->totalPoints();
        const double average = scores().lectureAverage(*lecture);
        out += QLatin1String("<td align=right>") + QString::number(lecture->participantCount()) + QLatin1String("</td>");
        // The column counts active questions, so deleted ones are left out although the heading
        // speaks of questions asked.
        out += QLatin1String("<td align=right>") + QString::number(lecture->activePollCount()) + QLatin1String("</td>");
        out += QLatin1String("<td align=right>") + f.number(points) + QLatin1String("</td>");
        // The average is shown as a share of the session's points, so 6 out of 8 is formatted from
        // 0.75. Without points there is nothing to divide by, and the plain average appears with
        // one decimal.
        out += QLatin1String("<td align=right>")
               + (points > 0 ? fw::format(average / points, QStringLiteral("0.00%"))
                             : fw::format(average, QStringLiteral("0.0")))
               + QLatin1String("</td></tr>");
    }
    out += QLatin1String("</table>");
}

} // namespace gradebook
