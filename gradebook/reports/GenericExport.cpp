// The generic session data export: the teacher's chosen columns for every participant, in a
// comma-separated file that the teacher names.
#include "gradebook/reports/Reports_General.h"

#include "common/roster/DaviderChecksum.h"
#include "common/roster/StudentRoster.h"
#include "common/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

namespace gradebook {

namespace {

const QLatin1String kLineEnd("\r\n");

// The cell brings its own leading comma, so it can be appended straight to a line: 2.5 gives
// ",2.50", and a value not to be written gives ",0" without decimals.
QString numberCell(double value, bool written)
{
    return written ? QLatin1Char(',') + fw::format(value, QStringLiteral("0.00")) : QStringLiteral(",0");
}

// Underscores in roster names stand for spaces, so "Van_Dyke" is exported as "Van Dyke".
QString nameCell(const QString &text) { return fw::trim(text).replace(QLatin1Char('_'), QLatin1Char(' ')); }

} // namespace

bool Reports_General::WroteGenericExport(const std::vector<Lecture *> &lectures, const QString & /*fileName*/)
{
    GradebookContext &ctx = context();
    // The progress window is out of the way while the two dialogs are open and returns once the
    // file has been opened.
    ctx.progressHide();
    const std::optional<ExportChoices> chosen = ctx.ui.exportOptions ? ctx.ui.exportOptions() : std::nullopt;
    // A cancelled dialog and an interface without one look the same here: nothing is written and
    // no message appears.
    if (!chosen)
        return false;
    const ExportChoices &c = *chosen;
    const std::optional<fw::FolderItem> file =
        ctx.ui.saveFileDialog ? ctx.ui.saveFileDialog(QStringLiteral("csv"), QStringLiteral("Comma Seperated Values"),
                                                      QStringLiteral("UploadFile.csv"), QStringLiteral("Save Export File:"),
                                                      QString())
                              : std::nullopt;
    if (!file || file->isNull())
        return false;
    ctx.lastSavedFolder = *file;

    const auto notWritten = [&](const fw::IoStatus &status) {
        ctx.showWriteFailure(status, file->name());
        return false;
    };
    // The file is opened before any score is worked out, so an unwritable place is reported at
    // once. The lines are gathered in memory and written together at the end.
    fw::AtomicFile out(*file);
    if (const fw::IoStatus opened = out.open(); !opened.ok())
        return notWritten(opened);
    ctx.progressShow();

    // The header line.
    QStringList studentHeads;
    if (c.lastName)
        studentHeads.append(QStringLiteral("Last Name"));
    if (c.firstName)
        studentHeads.append(QStringLiteral("First Name"));
    if (c.studentID)
        studentHeads.append(QStringLiteral("Student ID"));
    if (c.remoteID)
        studentHeads.append(QStringLiteral("Remote ID"));
    // The student heads are joined with commas, while each later head carries its own leading
    // comma. The rows below are built the same way and must keep the same column order.
    QString header = studentHeads.join(QLatin1Char(','));
    if (c.aggPerformance)
        header += QStringLiteral(",Aggregate Performance");
    if (c.aggParticipation)
        header += QStringLiteral(",Aggregate Participation");
    // The word "Aggregate" is used only beside another aggregate column; alone, the head is just
    // "Total". The session columns follow the same idea, with the bare session name when only the
    // total is chosen.
    if (c.aggTotal)
        header += (c.aggPerformance || c.aggParticipation) ? QStringLiteral(",Aggregate Total") : QStringLiteral(",Total");
    for (Lecture *lecture : lectures) {
        const QString name = sessions().displayName(*lecture, false);
        if (c.performance)
            header += QLatin1Char(',') + csvCell(name + QStringLiteral(" Performance"));
        if (c.participation)
            header += QLatin1Char(',') + csvCell(name + QStringLiteral(" Participation"));
        if (c.total)
            header += QLatin1Char(',')
                      + csvCell((c.performance || c.participation) ? name + QStringLiteral(" Total") : name);
        ctx.yield();
    }
    QByteArray bytes = fw::encodeUtf8(header + kLineEnd);
    if (ctx.ui.redrawMain)
        ctx.ui.redrawMain();

    const QString cms = ctx.roster ? ctx.roster->cmsName()
                                   : StudentRoster::cmsNameForSetting(
                                         ctx.session.settingText(QStringLiteral("CMS"), QStringLiteral("General")));
    const bool studentColumnBeforeRemote = c.lastName || c.firstName || c.studentID;
    // With no participants this is -1, the loop does not run and the file holds only the header.
    const int last = int(sessions().participants.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const QString p = sessions().participants.at(i);
        ctx.progressValue(QStringLiteral("Exporting for ") + cms + QStringLiteral("..."), i, last);
        // A participant starting with "#" is a remote ID and is looked up in the roster; any other
        // is already a student ID. When no student is found, the participant's own text fills each
        // chosen student column, so the row can still be told apart.
        const QString student = p.startsWith(QLatin1Char('#')) ? ctx.studentForRemote(p) : p;
        const bool known = !fw::trim(student).isEmpty();

        // Every chosen student column gets its cell, empty when its text is empty.
        QStringList cells;
        if (c.lastName)
            cells.append(csvCell(known ? nameCell(ctx.studentLastName(student)) : fw::trim(p)));
        if (c.firstName)
            cells.append(csvCell(known ? nameCell(ctx.studentFirstName(student)) : fw::trim(p)));
        if (c.studentID)
            cells.append(csvCell(known ? student : fw::trim(p)));
        if (c.remoteID) {
            QString remote = fw::trim(ctx.remoteForStudent(p));
            // A text of 12 characters is kept as it is, an empty one falls back to the
            // participant, and any other length is normalised.
            if (remote.size() != 12)
                remote = remote.isEmpty() ? p : fw::trim(DaviderChecksum::normalisedRemoteID(remote));
            const QString value = fw::trim(remote);
            // Beside another student column a row is dropped only when this value is empty; with
            // the remote ID alone it must also start with "#". Participant "jsmith" without a
            // remote ID falls back to "jsmith": dropped in the second case, kept in the first.
            if (studentColumnBeforeRemote) {
                if (value.isEmpty())
                    continue;
            } else if (value.isEmpty() || !StudentRoster::startsWith(value, QStringLiteral("#"))) {
                continue;
            }
            cells.append(csvCell(value));
        }
        QString line = cells.join(QLatin1Char(','));

        double T = 0;
        double A = 0;
        for (Lecture *lecture : lectures) {
            // lectureScore leaves the participation points in this shared field, so it is cleared
            // before each call and read right after; otherwise points of an earlier session could
            // be counted again.
            ctx.session.currentPartPoints = 0;
            const double score = scores().lectureScore(p, *lecture);
            A += ctx.session.currentPartPoints;
            // A negative score counts as zero in the total. Scores 8 and -1 with participation 2
            // and 0 give T = 8 and A = 2, hence an aggregate performance of 6.00.
            T += score < 0 ? 0 : score;
            ctx.yield();
        }
        // A performance of zero is written as "0.00" here, whereas the participation and total
        // cells write a plain "0".
        if (c.aggPerformance)
            line += A < 0 ? QStringLiteral(",0") : numberCell(T - A, true);
        if (c.aggParticipation)
            line += numberCell(A, A > 0);
        if (c.aggTotal)
            line += numberCell(T, T > 0);
        for (Lecture *lecture : lectures) {
            ctx.session.currentPartPoints = 0;
            double s = scores().lectureScore(p, *lecture);
            const double part = ctx.session.currentPartPoints;
            if (s < 0)
                s = 0;
            // Performance is the score less its participation part: 5 with 2 gives ",3.00", and 2
            // with 2 gives ",0".
            if (c.performance)
                line += numberCell(s - part, part >= 0 && s - part > 0);
            if (c.participation)
                line += numberCell(part, part > 0);
            if (c.total)
                line += numberCell(s, s > 0);
            ctx.yield();
        }
        bytes += fw::encodeUtf8(line + kLineEnd);
        ctx.yield();
    }
    fw::IoStatus written = out.write(bytes);
    // Only a complete write is committed. On failure of either step the output is cancelled, and
    // the status of the step that failed is shown.
    if (written.ok())
        written = out.commit();
    if (!written.ok()) {
        out.cancel();
        return notWritten(written);
    }
    return true;
}

} // namespace gradebook
