/*
 * Supplies the shared pieces that the report pages and exports are built from: text escaping, the
 * opening and closing of a page, and the names shown for sessions and participants. A page is made
 * by appending the header, a body and the footer to one string. Session names and participant
 * labels are remembered between pages, and writePageSet resets both at the start of a run so that
 * old texts do not carry over.
 */
#include "gradebook/reports/Reports_General.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"

#include "framework/core/Text.h"

namespace gradebook {

QString htmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Each character is handled once, so the ampersands of the references added here are not
    // escaped again. Text that is already escaped would be, so callers must pass it raw.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString csvCell(const QString &text)
{
    bool needsQuotes = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so the outer ones stay single: 5"
    // wide becomes "5"" wide".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Only the address is kept, so the sessions object must outlive the reports.
Reports_General::Reports_General(Sessions &sessions) : m_sessions(&sessions) {}

void Reports_General::WriteHTMLHeader(QString &out, const QString &title, const QString &courseName) const
{
    const QString t = htmlEscape(title);
    out += QLatin1String("<html><head>\n"
                         "<STYLE TYPE='text/css'>\n"
                         "<!--\n"
                         "BODY\n"
                         "{\n"
                         "font-family:'Trebuchet MS', Geneva, sans-serif;\n"
                         "}\n"
                         "-->\n"
                         "</STYLE>\n");
    out += QLatin1String("<title> Vottle ") + t + QLatin1String(" Report </title>");
    out += QLatin1String("<meta name=\"generator\" content=\"Scorva ") + htmlEscape(context().format.version)
           + QLatin1String("\">");
    out += QLatin1String("</head><body>");
    // The link climbs one folder, so a course name should be given only for pages inside
    // "Reports"; an empty one leaves the heading out.
    if (!courseName.isEmpty()) {
        out += QLatin1String("<H1> <font color=#69C44D>") + t
               + QLatin1String(" Report : <A HREF=../Term_Summary.html> <font color=#0000FF>")
               + htmlEscape(courseName) + QLatin1String("</font> </A> </font></H1>");
    }
}

void Reports_General::WriteHTMLFooter(QString &out)
{
    out += QLatin1String("</body></html>");
}

QString Reports_General::reportDisplayName(Lecture &lecture)
{
    // Names are found by the lecture's address, so a renamed session keeps its old name here until
    // the names are reset.
    const auto found = m_displayNames.constFind(&lecture);
    if (found != m_displayNames.constEnd())
        return *found;
    const QString name = m_sessions->displayName(lecture, false);
    m_displayNames.insert(&lecture, name);
    return name;
}

QString Reports_General::Get_QuestionType(const QString &code)
{
    const QString c = fw::trim(code);
    if (fw::equals(c, QStringLiteral("NU")))
        return QStringLiteral("Numeric");
    if (fw::equals(c, QStringLiteral("AN")))
        return QStringLiteral("Alphanumeric");
    // Every other code, an empty one included, counts as multiple choice.
    return QStringLiteral("Multiple Choice");
}

std::optional<QString> Reports_General::participantLabel(const QString &id)
{
    // A remote ID without a student is its own label, whatever the flags say.
    if (id.startsWith(QLatin1Char('#')))
        return id;
    GradebookContext &ctx = context();
    QString label;
    const auto join = [&label](const QString &part) {
        if (!fw::trim(label).isEmpty())
            label += QLatin1Char(',') + part;
        else
            label = part;
    };
    const auto name = [](const QString &text) { return fw::trim(text).replace(QLatin1Char('_'), QLatin1Char(' ')); };
    if (blnLastName)
        label = name(ctx.studentLastName(id));
    if (blnFirstName)
        join(name(ctx.studentFirstName(id)));
    if (blnStudentID)
        join(id);
    if (blnRemoteID) {
        // The participant is also left out when name parts were chosen but came out empty and the
        // remote ID is empty too.
        const bool wasEmpty = fw::trim(label).isEmpty();
        join(DaviderChecksum::normalisedRemoteID(ctx.remoteForStudent(id)));
        if (wasEmpty && fw::trim(label).isEmpty())
            return std::nullopt;
    }
    // With no flag set, or only empty names, the ID stands in.
    if (fw::trim(label).isEmpty())
        label = id;
    return label;
}

// Use the returned reference before the next call: that call may overwrite m_label or, by growing
// the list, move the kept labels.
const std::optional<QString> &Reports_General::escapedParticipantLabel(int index, const QString &id)
{
    const auto make = [this, &id] {
        std::optional<QString> label = participantLabel(id);
        if (label)
            label = htmlEscape(*label);
        return label;
    };
    if (!m_keepLabels || index < 0) {
        m_label = make();
        return m_label;
    }
    if (size_t(index) >= m_keptLabels.size())
        m_keptLabels.resize(size_t(index) + 1);
    KeptLabel &kept = m_keptLabels[size_t(index)];
    // The ID is compared as well as the place, so a changed list gets a new label. The known flag
    // is needed because a missing label is itself a result worth keeping.
    if (!kept.known || kept.id != id) {
        kept.id = id;
        kept.label = make();
        kept.known = true;
    }
    return kept.label;
}

} // namespace gradebook
