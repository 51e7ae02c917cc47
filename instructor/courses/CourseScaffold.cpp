/*
 * Fills a new course folder with its starting files and folders. CreateDefaultSettings drives the
 * work in a fixed order: roster, working folders, settings, demographic questions. The settings
 * text comes from defaultSettingsText, which tries the seed through settingsFromSeed and falls
 * back to builtInSettings when that gives nothing but white space. Each file is tested for first
 * and then written under a name that must still be free, so a second run over the same folder adds
 * what is absent and leaves the rest alone.
 */
#include "instructor/courses/CourseScaffold.h"

#include "common/base/CSV.h"
#include "common/base/LogFileUtils.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/NoReplace.h"
#include "framework/io/TextCodec.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>

namespace CourseScaffold {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Course data is the teacher's own: readable by nobody else.
constexpr int privateFile = 0600;

// Gives one settings line of two quoted fields, so Timer and 00:30 become "Timer","00:30" with CR
// LF at the end. The line end is part of the result, which lets builtInSettings simply join the
// pieces.
QString builtInLine(const QString &key, const QString &value)
{
    return QLatin1Char('"') + key + QStringLiteral("\",\"") + value + QLatin1Char('"') + crlf;
}

// One setting that gets a fixed value whatever the seed says. The key must be written in capitals,
// because settingsFromSeed raises the seed's key to capitals before comparing the two.
struct Reset {
    const char *key;
    const char *value;
};

// The keys a seed may not carry into a new course, in the order they are tested.
constexpr Reset resetList[] = {
    {"COURSENAME", ""},          {"INSTRUCTORREMOTE", ""},        {"FREQUENCY1", "A"},
    {"FREQUENCY2", "A"},         {"COMMANDBARSIZE", "NORMAL"},    {"TIMER", "00:30"},
    {"TIMERMODE", "UP"},         {"SHOWGRID", "FALSE"},           {"SHOWGRIDVOTES", "FALSE"},
    {"FREQUENCYALERT", "0"},     {"CHARTTYPE", "1"},              {"SHOWQUESTIONBOX", "FALSE"},
    {"PARTICIPATIONPOINTS", ""}, {"PARTICIPATIONREQUIREMENT", "1"}, {"PERFORMANCEANYCHOICE", "0"},
    {"PERFORMANCEMAXPOINTS", "-1"}, {"PERFORMANCECORRECTCHOICE", "1"}, {"CLASSREGISTRATION", "2"},
    {"INTEGRATE", "0"},          {"ENABLEWEBVOTING", "FALSE"},    {"ENABLEREMOTEVOTING", "FALSE"},
    {"SHOWQUESTIONLISTALERT", "TRUE"},
};

bool blank(const QString &text) { return text.trimmed().isEmpty(); }

// The lines as a line reader gives them: no empty line after the last line end.
QStringList seedLines(const QString &text)
{
    QStringList out = StringStuff::lines(text);
    // A text ending in a line end splits into one empty piece too many. Only that last piece is
    // dropped; empty lines further up stay.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

QByteArray rosterTemplate()
{
    static const char *const lines[] = {
        "!",
        "! This file is used ONLY if you use the GENERAL CMS option.",
        "! If you are using Angel, Blackboard or WebCT see instructions",
        "! for downloading your class roster.",
        "! Lines beginning with ! are comments",
        "! There should be one student listed on each line with the format",
        "! Lastname, Firstname, StudentID",
        "! The StudentID is the unique student identifier used for grading",
        "! An example line is listed below for the student Ysolde Quennet with",
        "! unique id yquennet.",
        "!",
        "Quennet, Ysolde, yquennet",
    };
    QByteArray out;
    for (const char *line : lines)
        out += QByteArray(line) + "\r\n";
    return out;
}

bool isK12Edition(const QString &programFileName)
{
    // "Vottle_K12.debug.app" becomes "VOTTLE_K12.DEBUG.APP", loses both endings and matches. The
    // capitals must come first, since the endings are removed by an exact match.
    QString name = fw::upper(fw::trim(programFileName));
    name.remove(QStringLiteral(".DEBUG"));
    name.remove(QStringLiteral(".APP"));
    return name == QLatin1String("VOTTLE_K12");
}

QString programFileName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// Copies the seed line by line, replacing the lines whose key is in resetList and passing the
// others on as they are. A seed line "Timer","01:00" has the key TIMER and becomes
// "TIMER","00:30","", with an empty third field. Keys of the list that the seed lacks are not
// added.
QString settingsFromSeed(const QStringList &seedLines)
{
    QString text;
    for (const QString &line : seedLines) {
        QString unquoted = line;
        unquoted.remove(QLatin1Char('"'));
        // Quotes are removed only in the copy used to find the key, so "Timer" in quotes and plain
        // timer both match while a line that is kept retains its quotes.
        const QString key = fw::upper(fw::trim(unquoted.section(QLatin1Char(','), 0, 0)));
        QString out = line;
        for (const Reset &r : resetList) {
            if (key == QLatin1String(r.key)) {
                out = QLatin1Char('"') + QLatin1String(r.key) + QStringLiteral("\",\"") + QLatin1String(r.value)
                    + QStringLiteral("\",\"\"") + crlf;
                break;
            }
        }
        // While the text so far is only white space it is replaced instead of extended, so blank
        // lines at the head of the seed do not reach the settings.
        if (blank(text))
            text = out + crlf;
        else
            text += out + crlf;
    }
    return blank(text) ? QString() : text;
}

// The course name is the one value taken from the caller. The edition decides the last two lines:
// K12 gives FALSE for ACCEPTUNREGISTEREDVOTES and TRUE for DISPLAYSTUDENTID, other editions the
// reverse.
QString builtInSettings(const QString &courseName, bool k12)
{
    QString t;
    t += builtInLine(QStringLiteral("Raduvavuv"), QStringLiteral("0"));
    t += builtInLine(QStringLiteral("ParticipationRequirement"), QStringLiteral("1"));
    t += builtInLine(QStringLiteral("ChartType"), QStringLiteral("1"));
    t += builtInLine(QStringLiteral("Frequency2"), QStringLiteral("A"));
    t += builtInLine(QStringLiteral("FREQUENCYALERT"), QStringLiteral("0"));
    t += builtInLine(QStringLiteral("InstructorRemote"), QString());
    t += builtInLine(QStringLiteral("Frequency1"), QStringLiteral("A"));
    t += builtInLine(QStringLiteral("ShowQuestionBox"), QStringLiteral("False"));
    t += builtInLine(QStringLiteral("CourseName"), courseName.trimmed());
    t += builtInLine(QStringLiteral("ShowGridVotes"), QStringLiteral("False"));
    t += builtInLine(QStringLiteral("WebCode"), QString());
    t += builtInLine(QStringLiteral("CMS"), QStringLiteral("General"));
    t += builtInLine(QStringLiteral("CommandBarSize"), QStringLiteral("Normal"));
    t += builtInLine(QStringLiteral("PerformanceCorrectChoice"), QStringLiteral("1"));
    t += builtInLine(QStringLiteral("Timer"), QStringLiteral("00:30"));
    t += builtInLine(QStringLiteral("TimerMode"), QStringLiteral("Up"));
    t += builtInLine(QStringLiteral("CLASSREGISTRATION"), QStringLiteral("2"));
    t += builtInLine(QStringLiteral("ShowGrid"), QStringLiteral("False"));
    t += builtInLine(QStringLiteral("ParticipationPoints"), QStringLiteral("1"));
    t += builtInLine(QStringLiteral("PerformanceMaxPoints"), QStringLiteral("-1"));
    t += builtInLine(QStringLiteral("PerformanceAnyChoice"), QStringLiteral("0"));
    t += builtInLine(QStringLiteral("EnableWebVoting"), QString());
    t += builtInLine(QStringLiteral("ShowQuestionListAlert"), QStringLiteral("True"));
    t += builtInLine(QStringLiteral("basenum"), QStringLiteral("perc"));
    t += builtInLine(QStringLiteral("BaseNum1"), QStringLiteral("2"));
    t += builtInLine(QStringLiteral("BaseNum2"), QStringLiteral("1"));
    t += builtInLine(QStringLiteral("basemc"), QStringLiteral("perc"));
    t += builtInLine(QStringLiteral("BaseMultiple"), QStringLiteral("1"));
    t += builtInLine(QStringLiteral("basealpha"), QStringLiteral("perc"));
    t += builtInLine(QStringLiteral("BaseAlpha1"), QStringLiteral("1"));
    t += builtInLine(QStringLiteral("BaseAlpha2"), QStringLiteral("1"));
    t += builtInLine(QStringLiteral("ResultsMC"), QStringLiteral("color"));
    t += builtInLine(QStringLiteral("ResultsNum"), QStringLiteral("categorized"));
    t += builtInLine(QStringLiteral("NumSig"), QStringLiteral("7"));
    t += builtInLine(QStringLiteral("NumBins"), QStringLiteral("2"));
    t += builtInLine(QStringLiteral("AlphaSig"), QStringLiteral("15"));
    t += builtInLine(QStringLiteral("ACCEPTUNREGISTEREDVOTES"), k12 ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
    t += builtInLine(QStringLiteral("DISPLAYSTUDENTID"), k12 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    return t;
}

// Always returns usable text: a null resources folder, an absent seed, an unreadable seed and a
// seed of white space all end at the built-in settings. The course name and the edition matter
// only on that path, since a seed's COURSENAME line is reset to an empty value.
QString defaultSettingsText(const QString &courseName, const fw::FolderItem &resources, const QString &programFile)
{
    if (!resources.isNull() && !resources.exists())
        (void)resources.createFolder(true); // a failure shows when a file in it is written
    QString text;
    const fw::FolderItem seed = resources.isNull() ? fw::FolderItem() : resources.child(QStringLiteral("Seed_Config.Csv"));
    if (!seed.isNull() && seed.exists()) {
        const fw::IoResult<QByteArray> bytes = fw::readBytes(seed);
        if (bytes)
            text = settingsFromSeed(seedLines(fw::decodeText(bytes.value()).text));
        else // a reading that writes nothing: the course still gets whole settings, the built-in ones
            LogFileUtils::LogError(QStringLiteral("The seed settings could not be read; the built-in settings are used: ")
                                   + bytes.errorMessage());
    }
    if (blank(text))
        text = builtInSettings(courseName, isK12Edition(programFile));
    return text;
}

// Returns nullopt when the files are in place, also when they were there before. The working
// folders must come ahead of the settings, because Config.csv is written inside SessionData.
std::optional<Failure> CreateDefaultSettings(const fw::FolderItem &course, const QString &courseName,
                                             const fw::FolderItem &resources, const QString &programFile)
{
    // With createParents off, writing Config.csv cannot make an absent SessionData by itself. The
    // write fails instead, and the reason kept from the folder step can be reported.
    const fw::WriteOptions options{.permissions = privateFile, .createParents = false};
    // 1. The roster template.
    const fw::FolderItem roster = course.child(QStringLiteral("Roster.txt"));
    if (!roster.exists()) {
        const fw::IoStatus s = fw::writeBytesIfFree(roster, rosterTemplate(), options);
        // EEXIST means that something took the name between the test above and the write. The file
        // there is kept and the step counts as done; the two later writes follow the same rule.
        if (!s && s.code() != EEXIST)
            return Failure{roster.path(), s.message()};
    }
    // 2. The working folders.
    std::optional<Failure> sessionDataNotMade;
    for (const char *name : {"SessionData", "Images", "Reports"}) {
        const fw::FolderItem folder = course.child(QString::fromLatin1(name));
        if (folder.exists())
            continue;
        // Logged only: each is made again where it is first needed, and a "SessionData" not made
        // fails the settings file's write below, which is told with the folder's own reason.
        if (const fw::IoStatus s = folder.createFolder(); !s) {
            LogFileUtils::LogError(QStringLiteral("A new course's folder could not be made: ") + s.message());
            // Remembered but not returned yet, so that Images and Reports are still tried and the
            // failure is told only if the settings cannot be written either.
            if (!sessionDataNotMade && folder.name() == QLatin1String("SessionData"))
                sessionDataNotMade = Failure{folder.path(), s.message()};
        }
    }
    // 3., 4. The settings.
    const QString settings = defaultSettingsText(courseName, resources, programFile);
    const fw::FolderItem sessionData = course.child(QStringLiteral("SessionData"));
    const fw::FolderItem config = sessionData.child(QStringLiteral("Config.csv"));
    if (!config.exists()) {
        const fw::IoStatus s = fw::writeBytesIfFree(config, fw::encodeUtf8(settings), options);
        if (!s && s.code() != EEXIST)
            return sessionDataNotMade ? *sessionDataNotMade : Failure{config.path(), s.message()};
    }
    // 5. The demographic questions: a copy not made is told, as nothing makes it later.
    const fw::FolderItem seed = resources.isNull() ? fw::FolderItem() : resources.child(QStringLiteral("Seed_Demographics.xml"));
    const fw::FolderItem demographics = course.child(QStringLiteral("Demographics.xml"));
    if (!seed.isNull() && seed.isFile() && !demographics.exists()) {
        const fw::IoResult<QByteArray> bytes = fw::readBytes(seed);
        // A failed reading of the seed hands its status on, so one test below covers both reading
        // and writing. Either way the failure names the course's Demographics.xml, not the seed.
        const fw::IoStatus s = bytes ? fw::writeBytesIfFree(demographics, bytes.value(), options) : bytes.status();
        if (!s && s.code() != EEXIST)
            return Failure{demographics.path(), s.message()};
    }
    return std::nullopt;
}

} // namespace CourseScaffold
