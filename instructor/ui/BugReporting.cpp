/*
 * Builds the text of an error report and carries out the user's choice to mail it, save it or do
 * neither. FErrBox is the entry: it gets recent actions, message and settings from reportText,
 * passes that text to Mailto when sending, and in both cases then appends it to the course's file
 * as a reportRecord. Mail and file each get a ReportBody of their own, with the stack as it is at
 * that moment. Recipients, version and executable name sit in one static State, which the setters
 * fill and the report functions read.
 */
#include "instructor/ui/BugReporting.h"

#include "common/base/CSV.h"
#include "common/base/FolderItemExtensions.h"
#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "framework/core/Date.h"
#include "framework/rt/Launch.h"
#include "instructor/app/App.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cxxabi.h>
#include <execinfo.h>
#include <cstdlib>

namespace BugReporting {

namespace {

const QString EOL = QStringLiteral("\n");

// When this program was built, fixed in it by the compiler ("2026-12-17 15:20:00"): the
// compile flags stay the same from one build to the next, so nothing is rebuilt for it.
QString buildStamp()
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString date = QString::fromLatin1(__DATE__); // "Dec 17 2026", the day blank-padded
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (date.startsWith(QLatin1String(months[i])))
            month = i + 1;
    // __DATE__ has fixed columns: for "Dec  7 2026" mid(7, 4) gives 2026 and mid(4, 2) gives " 7",
    // which is trimmed to 7 and padded to 07, so the stamp starts 2026-12-07.
    return QStringLiteral("%1-%2-%3 %4")
        .arg(date.mid(7, 4))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(date.mid(4, 2).trimmed().toInt(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(__TIME__));
}
const QString Indent = QStringLiteral("    ");

struct State {
    QString recipients = QStringLiteral("support@vottle.example;bugs@vottle.example");
    int version[4] = {1, 0, 0, 0};
    QString exeName;
};
State &state()
{
    static State s;
    return s;
}

QString executableName()
{
    if (!state().exeName.isEmpty())
        return state().exeName;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// "WebCode" must match as a whole name, blanks around it aside, while the other two words count
// anywhere in the name, so "MailPwd" is held back too. reportText asks this for every setting, so
// a new secret setting needs a name caught here or a test of its own.
bool isSecretKey(const QString &key)
{
    return key.trimmed().compare(QLatin1String("WebCode"), Qt::CaseInsensitive) == 0
           || key.contains(QLatin1String("password"), Qt::CaseInsensitive)
           || key.contains(QLatin1String("pwd"), Qt::CaseInsensitive);
}

QString demangle(const char *symbol)
{
    // "binary(mangled+0x12) [0x...]" -> the readable function name when there is one.
    const QString s = QString::fromLocal8Bit(symbol);
    // For "prog(_Z3foov+0x12)" open is 4 and plus is 12, so the seven characters between them are
    // demangled to "foo()". With no name, as in "prog(+0x12)", plus is 5 and the whole line is
    // returned.
    const qsizetype open = s.indexOf(QLatin1Char('('));
    const qsizetype plus = s.indexOf(QLatin1Char('+'), open);
    if (open < 0 || plus <= open + 1)
        return s;
    const QByteArray mangled = s.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    char *name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    // A name that is not mangled C++, such as that of a C function, gives a non-zero status; the
    // raw line then stands in the trace.
    if (status != 0 || !name)
        return s;
    const QString readable = QString::fromLocal8Bit(name);
    // __cxa_demangle allocates the name with malloc, so it is released with free once copied.
    std::free(name);
    return readable;
}

QString reportTimestamp()
{
    const fw::Date d = fw::Date::now();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), d.hour(), d.minute(),
                             d.second());
}

} // namespace

QString stackTrace(const QString &separator)
{
    const QString sep = separator.isEmpty() ? EOL : separator;
    // Deeper stacks are cut to the 64 innermost calls.
    void *frames[64];
    const int n = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, n);
    QStringList entries;
    // When backtrace_symbols returns null for want of memory, the bare addresses are listed.
    for (int i = 0; i < n; ++i)
        entries << (symbols ? demangle(symbols[i]) : QString::asprintf("%p", frames[i]));
    // One block holds the array and its strings, so a single free is enough, but only after the
    // loop has copied the texts.
    std::free(symbols);
    return entries.join(sep);
}

QString ReportBody()
{
    const State &s = state();
    QString body;
    body += QStringLiteral("Application:") + EOL + Indent + executableName() + EOL + EOL;
    body += QStringLiteral("Operating System:") + EOL + Indent + QStringLiteral("Linux") + EOL + EOL;
    body += QStringLiteral("Version:") + EOL + Indent
            + QStringLiteral("%1.%2.%3.%4").arg(s.version[0]).arg(s.version[1]).arg(s.version[2]).arg(s.version[3])
            + QStringLiteral(" (") + buildStamp() + QStringLiteral(")") + EOL + EOL;
    body += QStringLiteral("Stack Trace:") + EOL + Indent + stackTrace(EOL + Indent) + EOL + EOL;
    return body;
}

QString ReportSubject() { return executableName() + QStringLiteral(" Bug Report"); }

QString mailLink(const QString &recipients, const QString &text, const QString &subject)
{
    // Put together from the end backwards: the reader sees blank lines, the request to describe
    // what happened, the report body and last the caller's text.
    QString body = text.isEmpty() ? QString() : EOL + EOL + text;
    body = ReportBody() + body;
    body = EOL + EOL
           + QStringLiteral("^^^^^^^^^^^^ IF POSSIBLE PLEASE DESCRIBE WHAT YOU WERE DOING BEFORE THE ERROR OCCURRED "
                            "^^^^^^^^^^^^^")
           + EOL + EOL + body;
    const QString subj = subject.isEmpty() ? ReportSubject() : subject;
    // Subject and body are percent-encoded because a raw "&", "#" or line end would break the link
    // apart; "prog Bug Report" becomes "prog%20Bug%20Report". The recipients go in as they are.
    return QStringLiteral("mailto:") + recipients + QStringLiteral("?subject=")
           + QString::fromLatin1(QUrl::toPercentEncoding(subj)) + QStringLiteral("&body=")
           + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

void Mailto(const QString &recipients, const QString &text, const QString &subject)
{
    // The link is already encoded; fromEncoded takes its percent signs as they are instead of
    // encoding them again.
    fw::openUrl(QUrl::fromEncoded(mailLink(recipients, text, subject).toUtf8()));
}

QString BugReportRecipients() { return state().recipients; }
void setBugReportRecipients(const QString &recipients) { state().recipients = recipients; }

void setVersion(int major, int minor, int bugfix, int nonRelease)
{
    State &s = state();
    s.version[0] = major;
    s.version[1] = minor;
    s.version[2] = bugfix;
    s.version[3] = nonRelease;
}

void setExecutableName(const QString &name) { state().exeName = name; }

QString reportText(const QString &message)
{
    QString actions = LogFileUtils::RecentActions(EOL + Indent);
    QString text = QStringLiteral("Recent Actions:") + EOL + Indent + actions + EOL + EOL;
    text += QStringLiteral("Message Text:") + EOL + message + EOL + EOL;
    // The filtered settings go into a new dictionary, which leaves the live ones untouched.
    fw::Dictionary settings;
    const fw::Dictionary &all = Preferences::PrefsDictionary(false);
    for (qsizetype i = 0; i < all.count(); ++i) {
        const fw::Variant key = all.key(i);
        if (!isSecretKey(key.toText()))
            settings.setValue(key, all.valueAt(i));
    }
    text += QStringLiteral("Settings:") + EOL + CSV::CSVString(settings, Preferences::store().profile().dialect);
    return text;
}

QString reportRecord(const QString &text)
{
    return QStringLiteral("*****     ") + ReportSubject() + QStringLiteral("     *****     ") + reportTimestamp()
           + QStringLiteral("     *****     ") + EOL + ReportBody() + EOL + EOL + text;
}

fw::FolderItem reportFile()
{
    const fw::FolderItem root = App::instance().RootFolder;
    if (root.isNull() || !root.isFolder())
        return {};
    return root.child(QStringLiteral("SessionData")).child(QStringLiteral("BugReports.txt"));
}

} // namespace BugReporting

namespace DialogUtils {

void FErrBox(const QString &message, fw::ui::Window *parent)
{
    // Escape must not press "Send Report": it answers "OK" like Return.
    const int button = RunAlert(parent != nullptr, QString(), message, QStringLiteral("OK"),
                                QStringLiteral("Send Report"), QStringLiteral("Save Report"), parent, 1);
    if (button == 1 || button == 0)
        return;
    const QString text = BugReporting::reportText(message);
    // Sending falls through to saving, so a report whose mail is never sent off can still be on
    // file.
    if (button == 2)
        BugReporting::Mailto(BugReporting::BugReportRecipients(), text, QString());
    const fw::FolderItem file = BugReporting::reportFile();
    if (file.isNull()) {
        LogFileUtils::LogError(QStringLiteral("Bug report not saved: no course folder is open"));
        ShowMessage(QStringLiteral("The bug report could not be saved."), QStringLiteral("Vottle"), parent,
                    QStringLiteral("No course folder is open to hold it."));
        return;
    }
    // Built once, so a retry writes the same time and stack trace as the first attempt.
    const QString record = BugReporting::reportRecord(text);
    for (;;) {
        // Measured afresh on each try, as the point to cut back to: if the file holds 5000 bytes
        // and the append stops after 300, it is resized to 5000 again. A file that was not there
        // before is removed instead.
        const bool existed = file.exists();
        const qint64 before = existed ? file.length() : 0;
        const fw::IoStatus status = FolderItemExtensions::appendText(file, record);
        if (status)
            return;
        // A record cut short by the disk is taken back, so that the file holds only whole ones.
        if (existed)
            (void)QFile::resize(file.path(), before); // shrinking needs no room
        else
            (void)QFile::remove(file.path()); // a file that stays holds only the cut record
        LogFileUtils::LogError(QStringLiteral("Bug report not saved: ") + status.message());
        // The session was saved before this box came, so asking again holds nothing back.
        if (ShowMessageResultSingleButton(
                QStringLiteral("The bug report could not be saved."), QStringLiteral("Vottle"), parent,
                status.message()
                    + QStringLiteral(".\n\nFree some room on the disk (or make the SessionData folder writable) and "
                                     "click Retry, or click Don't Save to go on without it."),
                QStringLiteral("Retry"), 1, QStringLiteral("Don't Save"))
            != 1)
            return;
    }
}

} // namespace DialogUtils
