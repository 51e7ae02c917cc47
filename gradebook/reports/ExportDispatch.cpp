// The grade export: the writer of the course's system over the chosen sessions, the Sapling
// Learning file on request, and the roster hand-off to the sync program when the roster is
// missing.
#include "gradebook/reports/Reports_General.h"

#include "common/roster/StudentRoster.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"

#include <tuple>

namespace gradebook {

namespace {

// The Moodle writer serves both names: WroteCMSExport passes one or the other as its file
// argument, so a Moodle course with the Sapling flag set runs that writer twice.
const QString kSaplingFile = QStringLiteral("uploadfile_sapling.txt");
const QString kMoodleFile = QStringLiteral("MoodleUpload.xls");

// A bundle name stands for the program of that name without ".app", in the given folder.
fw::FolderItem programFor(const fw::FolderItem &folder, const QString &bundle)
{
    if (folder.isNull())
        return {};
    QString name = bundle;
    // The suffix is matched in either case and cut by its four characters, so "LMS Pontivo.app"
    // becomes "LMS Pontivo"; a name without it is looked up as given.
    if (name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        name.chop(4);
    return folder.child(name);
}

bool existsIn(const fw::FolderItem &folder, const QString &bundle)
{
    const fw::FolderItem item = programFor(folder, bundle);
    return !item.isNull() && item.exists();
}

} // namespace

// Kinds that differ only by release share one name. The general type and unknown numbers give an
// empty text, so callers must not build a message on the name without knowing the kind.
QString Reports_General::systemName(int kind)
{
    switch (kind) {
    case StudentRoster::WebCTVista: return QStringLiteral("WebCT Vista");
    case StudentRoster::Blackboard:
    case StudentRoster::Blackboard73:
    case StudentRoster::Blackboard80: return QStringLiteral("Blackboard");
    case StudentRoster::Angel: return QStringLiteral("ANGEL");
    case StudentRoster::Moodle: return QStringLiteral("Moodle");
    case StudentRoster::WebCTCE4:
    case StudentRoster::WebCTCE6: return QStringLiteral("Blackboard CE");
    case StudentRoster::Sakai: return QStringLiteral("Sakai");
    case StudentRoster::Desire2Learn: return QStringLiteral("Desire2Learn");
    case StudentRoster::Canvas: return QStringLiteral("Canvas");
    default: return QString();
    }
}

QString Reports_General::GetPontivoAppName() const
{
    const GradebookContext &ctx = context();
    // Tuples compare from the left, number by number: 6.2.3 fails, while 6.2.4, 6.10.0 and 7.0.0
    // pass.
    const bool versionPasses = std::tuple(ctx.versionMajor, ctx.versionMinor, ctx.versionPatch) >= std::tuple(6, 2, 4);
    const QString lms = QStringLiteral("LMS Pontivo.app");
    // The version is tested first, so the folders are searched only when it passes. If the LMS
    // program is in neither place, the plain name is returned without checking that such a program
    // exists.
    if (versionPasses
        && (existsIn(ctx.appFolder, lms) || existsIn(ctx.appFolder.child(QStringLiteral("Resources")), lms)))
        return lms;
    return QStringLiteral("Pontivo.app");
}

fw::FolderItem Reports_General::GetCMSApp() const
{
    const QString bundle = GetPontivoAppName();
    const fw::FolderItem beside = programFor(context().appFolder, bundle);
    if (!beside.isNull() && beside.exists())
        return beside;
    // The item in "Resources" is returned unchecked, so the caller has to test that it exists
    // before using it.
    return programFor(context().appFolder.child(QStringLiteral("Resources")), bundle);
}

void Reports_General::createRosterSocketFile() const
{
    const GradebookContext &ctx = context();
    // A handler supplied by the interface takes over the whole job: no marker is touched and the
    // timer is not armed here.
    if (ctx.ui.createRosterSocketFile) {
        ctx.ui.createRosterSocketFile();
        return;
    }
    if (!ctx.tempFolder.isNull()) {
        // Markers only ask the sync program; one not made or not removed loses no course file.
        for (const char *name : {"Roster.socket", "restart.socket", "do_vtgo_sync.socket"}) {
            const fw::FolderItem marker = ctx.tempFolder.child(QString::fromLatin1(name));
            if (marker.exists())
                (void)marker.remove();
        }
        // Two of the three markers are made afresh and empty; restart.socket is only cleared, so
        // one left from an earlier run does not stay beside the new request.
        for (const char *name : {"Roster.socket", "do_vtgo_sync.socket"})
            (void)fw::writeBytes(ctx.tempFolder.child(QString::fromLatin1(name)), QByteArray());
    }
    if (ctx.ui.armAutoClose)
        ctx.ui.armAutoClose();
}

// True comes back only for a written export, and fileName is changed only then. A false result
// needs no further message from the caller, as the outcome has been dealt with here or by the
// writer.
bool Reports_General::WroteCMSExport(const std::vector<Lecture *> &lectures, QString &fileName)
{
    GradebookContext &ctx = context();
    ctx.progressText(QStringLiteral("Starting LMS Export..."), QString());
    ctx.progressShow();
    const int kind = StudentRoster::typeForSetting(ctx.session.settingText(QStringLiteral("CMS"), QStringLiteral("General")));
    const QString system = systemName(kind);

    const auto runWriter = [&](int writerKind, const QString &file) {
        // The table is searched with find because operator[] would add an empty writer for an
        // unregistered kind, and calling an empty std::function throws.
        const auto writer = m_writers.find(writerKind);
        if (writer == m_writers.end())
            return ExportOutcome::failed(QStringLiteral("Grade files for ") + systemName(writerKind)
                                         + QStringLiteral(" cannot be written by this version of Scorva."));
        return writer->second(*this, lectures, file);
    };

    ExportOutcome outcome;
    if (kind == StudentRoster::General) {
        ctx.progressText(QStringLiteral("Starting Export..."), QString());
        // The generic export handles its own dialogs and write errors, so its false, which also
        // covers a cancelled dialog, becomes AlreadyShown and ends quietly.
        outcome = WroteGenericExport(lectures, fileName) ? ExportOutcome::written(QString()) : ExportOutcome::alreadyShown();
    } else {
        outcome = runWriter(kind, kind == StudentRoster::Moodle ? kMoodleFile : QString());
    }
    // The Sapling file is tried only after the main export succeeded, and its outcome replaces the
    // first one: a failure here makes the whole call return false although the main file is
    // written.
    if (outcome.kind == ExportOutcome::Kind::Written && blnDoSaplingExport)
        outcome = runWriter(StudentRoster::Moodle, kSaplingFile);
    // The progress window is closed before the outcome is handled, so that it is gone when a
    // question or message appears.
    ctx.progressClose();

    switch (outcome.kind) {
    case ExportOutcome::Kind::Written:
        fileName = outcome.text.isEmpty() ? QStringLiteral("uploadfile.csv") : outcome.text;
        return true;
    case ExportOutcome::Kind::AlreadyShown:
        return false;
    case ExportOutcome::Kind::RosterMissing:
        // The download is offered only when the program lies directly in the application folder;
        // otherwise the writer's own missing-roster message is shown.
        if (existsIn(ctx.appFolder, GetPontivoAppName())) {
            const int answer =
                ctx.ui.askQuestion
                    ? ctx.ui.askQuestion(system + QStringLiteral(" Roster not found"), QStringLiteral("Scorva"),
                                         QStringLiteral("Would you like to download your ") + system
                                             + QStringLiteral(" roster now? (Recommended)"),
                                         QStringLiteral("Download Later"), QStringLiteral("Download Roster"))
                    : 0;
            // 1 stands for the download button; without a question handler the answer is 0, the
            // same as downloading later. The markers are made before the launch so that they are
            // in place when the program starts.
            if (answer == 1) {
                createRosterSocketFile();
                if (ctx.ui.launchBundle)
                    ctx.ui.launchBundle(programFor(ctx.appFolder, GetPontivoAppName()));
            }
            // The export is not resumed after a download; it has to be started again once the
            // roster is there.
            return false;
        }
        if (!outcome.text.isEmpty())
            ctx.msgBox(outcome.text);
        return false;
    case ExportOutcome::Kind::Failed:
        if (!outcome.text.isEmpty())
            ctx.msgBox(outcome.text);
        return false;
    }
    return false;
}

} // namespace gradebook
