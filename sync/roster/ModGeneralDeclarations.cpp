/*
 * Turns the downloaded roster into the import file of the course system in use and adds the
 * students' remotes to the shared registration table. SaveRosterValues collects the records in
 * Roster, which the format methods and the merge then read. WriteToFile drives the rest: it picks
 * the layout from the course system's type, builds the text through formatRoster, asks before
 * replacing a file, writes it, and then calls WriteToRemoteID. Both writes take the course's lock
 * and compare the file's version with the one read earlier, so that another program's save is not
 * lost. Messages are shown after the lock is released.
 */
#include "sync/roster/ModGeneralDeclarations.h"

#include "sync/helpers/TextHelpers.h"
#include "sync/roster/CourseFolders.h"
#include "sync/settings/ModXML.h"

#include "common/base/CourseFileLock.h"
#include "common/coursesystem/CourseSystems.h"
#include "common/roster/DaviderChecksum.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/Markers.h"
#include "framework/io/TextCodec.h"
#include "framework/net/Encoding.h"
#include "framework/rt/Events.h"
#include "framework/rt/NamedMutex.h"
#include "framework/ui/MessageDialog.h"

namespace pontivo {

namespace {

const QString kNoStudents = QStringLiteral("No students found or enrolled in the selected course");

// The pair "\r\n" must be replaced before the single "\r". In the other order "a\r\nb" would
// become "a", "", "b" instead of "a", "b". A text that ends in a line end gives a last empty line.
QStringList textLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

bool hasLineEnd(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

ModGeneralDeclarations::ModGeneralDeclarations(Links links) : m_links(std::move(links)) {}

// The pairs are applied in order, each to the result of the one before. Values are trimmed and
// URL-encoded first, and the caller's template stays as it was because the path is a copy.
QString ModGeneralDeclarations::fillPath(QString path, const std::vector<std::pair<QString, QString>> &placeholders)
{
    for (const auto &[placeholder, value] : placeholders)
        path = fw::replaceAllExact(path, placeholder, QString::fromLatin1(fw::net::urlEncode(fw::trim(value))));
    return path;
}

fw::ui::Window *ModGeneralDeclarations::parentWindow() const
{
    return m_links.courseWindow ? m_links.courseWindow->window() : nullptr;
}

// SaveRosterValues and mergedRegistrations walk Roster by iterator across this call, so the hook
// must not add or remove records.
void ModGeneralDeclarations::yieldNow() const
{
    if (m_links.yield)
        m_links.yield();
}

// ---- messages ----

void ModGeneralDeclarations::ShowMessage(const QString &message, const QString &title, fw::ui::Window *parent,
                                         const QString &explanation, int icon)
{
    fw::ui::MessageDialog d;
    d.title = fw::trim(title);
    d.cancelButton.visible = false;
    d.actionButton.caption = QStringLiteral("OK");
    d.message = fw::trim(message);
    d.explanation = fw::trim(explanation);
    // -1 keeps the dialog's own icon. Any other number is cast without a check, so it must be a
    // value of MessageDialog::Icon; the failure messages below pass 2.
    if (icon != -1)
        d.icon = static_cast<fw::ui::MessageDialog::Icon>(icon);
    if (parent)
        d.showModalWithin(parent);
    else
        d.showModal();
}

// Gives 1 for the action button alone. The cancel button, or no button at all, gives 0, so a
// caller that tests for 1 takes everything else as a no.
int ModGeneralDeclarations::ShowMessageResult(const QString &message, const QString &title, fw::ui::Window *parent,
                                              const QString &explanation, const QString &cancelCaption,
                                              const QString &actionCaption)
{
    fw::ui::MessageDialog d;
    d.title = fw::trim(title);
    d.cancelButton.visible = true;
    d.cancelButton.caption = fw::trim(cancelCaption);
    d.actionButton.caption = fw::trim(actionCaption);
    d.message = fw::trim(message);
    d.explanation = fw::trim(explanation);
    const fw::ui::MessageDialogButton *pressed = parent ? d.showModalWithin(parent) : d.showModal();
    return pressed == &d.actionButton ? 1 : 0;
}

// With no course window the course text counts as blank, so the message is shown without a parent
// and the result is false.
bool ModGeneralDeclarations::CheckGradeForm()
{
    const QString course = m_links.courseWindow ? fw::trim(m_links.courseWindow->courseText()) : QString();
    if (!course.isEmpty())
        return true;
    ShowMessage(QStringLiteral("Please select a course from the drop down list and then try again"),
                QStringLiteral("Course Required"), parentWindow(), QString(), -1);
    return false;
}

// Builds the text for one course in the order the settings ask for. With name "BIO1" and
// coursename "Biology", "SC" gives "BIO1 - Biology", "CS" gives "Biology - BIO1" and "C" gives
// "Biology". Another option, or no settings, gives "BIO1".
QString ModGeneralDeclarations::makeWebCT(const fw::xml::Node &course)
{
    const QString option = m_links.settings ? fw::upper(fw::trim(m_links.settings->GetConfigWebCTOption())) : QString();
    const QString name = fw::trim(course.attribute("name"));
    const QString courseName = fw::trim(course.attribute("coursename"));
    QString row;
    if (option == QLatin1String("SC"))
        row = name + QStringLiteral(" - ") + courseName;
    else if (option == QLatin1String("CS"))
        row = courseName + QStringLiteral(" - ") + name;
    else if (option == QLatin1String("C"))
        row = courseName;
    else
        row = name;
    // The parts are trimmed already; this takes off the space left when one is empty. "SC" with no
    // coursename gives "BIO1 -".
    return fw::trim(row);
}

// ---- the roster ----

void ModGeneralDeclarations::SaveRosterValues(const QString &firstName, const QString &lastName, const QString &studentId,
                                              const QString &remoteIds, const QString &alternateId)
{
    const clsRoster record{fw::trim(firstName), fw::trim(lastName), fw::trim(studentId), fw::trim(remoteIds),
                           fw::trim(alternateId)};
    // The student ID is the key of a record, both for the update below and for the registrations,
    // so a record without one is dropped.
    if (record.StudentID.isEmpty())
        return;
    // While the flag is false records are simply appended, with no search for duplicates.
    // WriteToFile sets it, and from then on a repeated download updates the records already held
    // instead of doubling them.
    if (blnFirstRun) {
        for (clsRoster &existing : Roster) {
            if (fw::lower(fw::trim(existing.StudentID)) == fw::lower(record.StudentID)) {
                // StudentID is left out on purpose of the match: the IDs agree case-blind, so
                // "JDOE" updates the record of "jdoe" and the record keeps the spelling "jdoe".
                existing.FirstName = record.FirstName;
                existing.LastName = record.LastName;
                existing.RemoteID = record.RemoteID;
                existing.AlternateStudentID = record.AlternateStudentID;
                return;
            }
            yieldNow();
        }
    }
    Roster.push_back(record);
}

// What differs between the course systems' files; formatRoster holds the loop they share. The
// header comes without its last line end, which formatRoster adds, while each row must bring its
// own. status may be left empty, row may not.
struct ModGeneralDeclarations::RowFormat
{
    QString header;
    bool stepOnlyWritten = false; // the progress step only for records that give a row
    std::function<QString(const clsRoster &)> row;
    std::function<void(int index, int count)> status;
};

// Walks Roster once, hands each record that has a student ID to format.row with its fields
// trimmed, and moves the progress bar on the way. The result is empty when no row came out.
QString ModGeneralDeclarations::formatRoster(const RowFormat &format)
{
    CourseWindow *w = m_links.courseWindow;
    // Asked again before each use of the bar, as the window may be hidden or shown while the loop
    // yields.
    auto visible = [w] { return w && w->isVisible(); };
    if (visible()) {
        w->setProgressValue(0);
        w->setProgressMaximum(static_cast<int>(Roster.size()) - 1);
        w->setProgressVisible(true);
    }
    // Starts again from 0 once the maximum is reached. With three records the maximum is 2 and the
    // steps show 1, 2 and 0; the code after the loop then sets the bar to its maximum before
    // hiding it.
    auto step = [&] {
        if (!visible())
            return;
        if (w->progressValue() >= w->progressMaximum())
            w->setProgressValue(0);
        else
            w->setProgressValue(w->progressValue() + 1);
    };
    QString rows;
    for (size_t i = 0; i < Roster.size(); ++i) {
        if (format.status)
            format.status(static_cast<int>(i), static_cast<int>(Roster.size()));
        const clsRoster &r = Roster[i];
        const bool written = !fw::trim(r.StudentID).isEmpty();
        if (!format.stepOnlyWritten || written)
            step();
        if (written) {
            clsRoster trimmed{fw::trim(r.FirstName), fw::trim(r.LastName), fw::trim(r.StudentID), fw::trim(r.RemoteID),
                              fw::trim(r.AlternateStudentID)};
            rows += format.row(trimmed);
        }
        yieldNow();
    }
    if (visible()) {
        w->setProgressValue(w->progressMaximum());
        w->setProgressVisible(false);
    }
    // A header alone would look like a roster. The empty result is what makes WriteToFile report
    // that there are no students and leave the file alone.
    if (fw::trim(rows).isEmpty())
        return {};
    return format.header + u'\n' + rows;
}

// The layout follows the "CMS" line in the chosen course's Config.csv. For Jane Doe with ID
// "jdoe", BB80 gives "Doe,Jane,jdoe" and BB70 gives "Doe,Jane (jdoe)| jdoe".
QString ModGeneralDeclarations::FormatForBB()
{
    const bool bb80 = fw::upper(fw::trim(GetConfigCmsType(m_links.baseFolder))) == QLatin1String("BB80");
    RowFormat f;
    if (bb80) {
        f.header = QStringLiteral("Last Name, First Name, Username");
        f.row = [](const clsRoster &r) { return r.LastName + u',' + r.FirstName + u',' + r.StudentID + u'\n'; };
    } else {
        f.header = QStringLiteral("Last Name, First Name (Username) | Student ID");
        f.row = [](const clsRoster &r) {
            return r.LastName + u',' + r.FirstName + QStringLiteral(" (") + r.StudentID + QStringLiteral(")| ") + r.StudentID
                + u'\n';
        };
    }
    return formatRoster(f);
}

// The name holds a comma, so it is quoted to stay one field: "Doe,Jane",jdoe.
QString ModGeneralDeclarations::FormatForAngel()
{
    RowFormat f;
    f.header = QStringLiteral("Name, User ID");
    f.stepOnlyWritten = true;
    f.row = [](const clsRoster &r) { return u'"' + r.LastName + u',' + r.FirstName + QStringLiteral("\",") + r.StudentID + u'\n'; };
    return formatRoster(f);
}

// The row has a space before its second comma, as in "Doe,Jane ,jdoe".
QString ModGeneralDeclarations::FormatForWebCT()
{
    RowFormat f;
    f.header = QStringLiteral("Last Name, First Name, User ID");
    f.row = [](const clsRoster &r) { return r.LastName + u',' + r.FirstName + QStringLiteral(" ,") + r.StudentID + u'\n'; };
    return formatRoster(f);
}

// Fields are parted by tabs, and the student ID fills the "Email address" column.
QString ModGeneralDeclarations::FormatForMoodle()
{
    RowFormat f;
    f.header = QStringLiteral("First Name\tSurname\tEmail address");
    f.row = [](const clsRoster &r) { return r.FirstName + u'\t' + r.LastName + u'\t' + r.StudentID + u'\n'; };
    return formatRoster(f);
}

// The ID comes first and the quoted name second, as in jdoe,"Doe,Jane".
QString ModGeneralDeclarations::formatForSakai()
{
    RowFormat f;
    f.header = QStringLiteral("Student ID,Student Name");
    f.row = [](const clsRoster &r) { return r.StudentID + QStringLiteral(",\"") + r.LastName + u',' + r.FirstName + QStringLiteral("\"\n"); };
    return formatRoster(f);
}

// Each row closes with the "#" that the header calls the end-of-line indicator, as in
// "jdoe,Doe,Jane,#". Rows end in "\r\n", while the header gets the plain "\n" of formatRoster.
QString ModGeneralDeclarations::formatForD2L()
{
    RowFormat f;
    f.header = QStringLiteral("Username,Last Name,First Name,End-of-Line Indicator");
    f.stepOnlyWritten = true;
    f.row = [](const clsRoster &r) { return r.StudentID + u',' + r.LastName + u',' + r.FirstName + QStringLiteral(",#\r\n"); };
    return formatRoster(f);
}

// The header is two lines with a "\r" between them, and the rows end in "\r" too. Jane Doe with ID
// "jdoe" and alternate ID "77" gives "Doe,Jane",77,77,jdoe,My Course.
QString ModGeneralDeclarations::formatForCanvas()
{
    RowFormat f;
    f.header = QStringLiteral("Student,ID,SIS User ID,SIS Login ID,Section\r    Points Possible,\"\",\"\",\"\",\"\",\"\"");
    f.stepOnlyWritten = true;
    f.status = [this](int index, int count) {
        if (m_links.courseWindow)
            m_links.courseWindow->updateMessage(QStringLiteral("Formatting Roster %1 of %2").arg(index + 1).arg(count));
    };
    f.row = [](const clsRoster &r) {
        // When either name holds an "@", the last name is left out and the student ID takes its
        // place, so first name "Jane" with ID "jdoe" gives "Jane,jdoe".
        const bool atForm = r.FirstName.contains(u'@') || r.LastName.contains(u'@');
        const QString name = atForm ? r.FirstName + u',' + r.StudentID : r.LastName + u',' + r.FirstName;
        return u'"' + name + QStringLiteral("\",") + r.AlternateStudentID + u',' + r.AlternateStudentID + u',' + r.StudentID
            + QStringLiteral(",My Course\r");
    };
    return formatRoster(f);
}

// Pairs the file name of a course system with the method that writes its layout. An unknown type
// code or Layout::None gives a null writer, which WriteToFile must test before the call. A new
// layout needs a case here, or its writer stays null and no roster is written.
ModGeneralDeclarations::RosterFormat ModGeneralDeclarations::rosterFormatFor(const QString &typeCode)
{
    using Layout = CourseSystems::FileLayout;
    const CourseSystems::System *row = CourseSystems::forTypeCode(typeCode);
    if (!row)
        return {};
    QString (ModGeneralDeclarations::*writer)() = nullptr;
    switch (row->fileLayout) {
    case Layout::Blackboard: writer = &ModGeneralDeclarations::FormatForBB; break;
    case Layout::Angel: writer = &ModGeneralDeclarations::FormatForAngel; break;
    case Layout::WebCT: writer = &ModGeneralDeclarations::FormatForWebCT; break;
    case Layout::Moodle: writer = &ModGeneralDeclarations::FormatForMoodle; break;
    case Layout::Sakai: writer = &ModGeneralDeclarations::formatForSakai; break;
    case Layout::D2L: writer = &ModGeneralDeclarations::formatForD2L; break;
    case Layout::Canvas: writer = &ModGeneralDeclarations::formatForCanvas; break;
    case Layout::None: return {};
    }
    return {QString::fromLatin1(row->rosterFile), writer};
}

// Builds the text first, then asks, writes and merges the registrations, and last deals with a
// running gradebook. Each early return leaves the later steps undone, so registrations are merged
// only after the roster has been saved.
ModGeneralDeclarations::WriteOutcome ModGeneralDeclarations::WriteToFile()
{
    const QString app = m_links.applicationName;
    CourseWindow *w = m_links.courseWindow;
    const QString type = m_links.settings ? fw::upper(fw::trim(m_links.settings->FetchCMSType(CmsID))) : QString();
    const RosterFormat format = rosterFormatFor(type);
    const QString text = format.writer ? (this->*format.writer)() : QString();
    if (fw::trim(text).isEmpty()) {
        if (w)
            w->setProgressVisible(false);
        ShowMessage(kNoStudents, app, parentWindow(), QString(), -1);
        return WriteOutcome::NoStudents;
    }

    const fw::FolderItem folder = courseFolder(m_links.baseFolder);
    // With no course yet the roster goes into the data folder, which a first run may not have
    // made yet.
    if (!folder.isNull() && !folder.exists())
        (void)folder.createFolder(true); // a folder not made fails the roster's write, which is told
    const fw::FolderItem file = folder.child(format.fileName);
    // Set before the question, so records saved after a declined overwrite also update those
    // already in Roster.
    blnFirstRun = true;
    // The roster as it stands when the teacher is asked: the download replaces that one and
    // no other.
    const fw::FileVersion asked = fw::readFileNow(file).version;
    if (file.exists()) {
        const QString name = file.name();
        const int answer = ShowMessageResult(
            name + QStringLiteral(" Already exists do you want to overwrite?"), app, parentWindow(),
            QStringLiteral("A file with the name ") + name
                + QStringLiteral(" already exists in the application folder choose 'Yes' to overwrite the old file Note: "
                                 "Any data previously saved will be completely lost; choose 'No' to quit."),
            QStringLiteral("No"), QStringLiteral("Yes"));
        // Leaves both the old roster file and the registration table untouched.
        if (answer != 1)
            return WriteOutcome::Declined;
    }
    // The old file stays until the new one is complete. Another program may save the roster
    // too: the check and the write are one step under the course's lock, and a roster saved
    // since the question is not written over.
    bool changedMeanwhile = false;
    fw::IoStatus written;
    {
        const CourseFileLock::Lock lock(file);
        changedMeanwhile = fw::readFileNow(file).version != asked;
        if (!changedMeanwhile) {
            fw::WriteOptions options;
            // Read and write for the owner alone; the file holds names and student IDs.
            options.permissions = 0600;
            written = fw::writeBytes(file, fw::encodeUtf8(fw::trim(text)), options);
        }
    }
    // The lock's block has closed by now, so a dialog left open does not keep other programs from
    // the file.
    if (changedMeanwhile) {
        if (w) {
            w->setProgressValue(0);
            w->setProgressVisible(false);
        }
        ShowMessage(QStringLiteral("Roster Not Saved"), app, parentWindow(),
                    QStringLiteral("Another program changed '") + file.path()
                        + QStringLiteral("' while the roster was being downloaded; it was left as it is. Please import the roster again."),
                    2);
        return WriteOutcome::WriteFailed;
    }
    if (!written.ok()) {
        if (w) {
            w->setProgressValue(0);
            w->setProgressVisible(false);
        }
        ShowMessage(QStringLiteral("Roster Not Saved"), app, parentWindow(),
                    QStringLiteral("Your course roster could not be saved in '") + file.path() + QStringLiteral("': ")
                        + written.message(),
                    2);
        return WriteOutcome::WriteFailed;
    }

    // The outcome is not passed on: the roster is already saved, and a failed merge shows its own
    // message. This method can therefore return Completed although the table was not changed.
    WriteToRemoteID();

    QString saved = QStringLiteral("Your course roster was saved in '") + file.path() + QStringLiteral("'.\r\r");
    if (!rosterNotImported.isEmpty())
        saved += QStringLiteral("Not imported, as the course system gave no usable identifier for them: ")
            + rosterNotImported.join(QStringLiteral(", ")) + QStringLiteral(".\r\r");
    if (w) {
        w->setProgressValue(0);
        w->setProgressVisible(false);
    }
    bool gradebookRunning = false;
    {
        fw::NamedMutex test(m_links.gradebookMutex);
        // The gradebook counts as running only when the name cannot be entered and the mutex
        // reports no error. If the test itself fails, it counts as not running, and the message
        // below merely advises a restart.
        gradebookRunning = !test.tryEnter() && test.status().ok();
        // When the name was free this test has just taken it, so it is given back at once and not
        // held while the dialogs are open.
        test.leave();
    }
    const QString gradebook = m_links.gradebookName;
    if (!gradebookRunning) {
        ShowMessage(QStringLiteral("Download Complete"), app, parentWindow(),
                    saved + QStringLiteral("If you have ") + gradebook + QStringLiteral(" open, please re-start ") + gradebook
                        + QStringLiteral(" in order to view course roster."),
                    -1);
        return WriteOutcome::Completed;
    }
    fw::ui::MessageDialog d;
    d.title = app;
    d.message = QStringLiteral("Download Complete");
    d.explanation = saved + QStringLiteral("In order to see the updated course roster, ") + gradebook
        + QStringLiteral(" will need to be restarted.");
    d.actionButton.caption = QStringLiteral("Restart ") + gradebook;
    d.cancelButton.caption = QStringLiteral("Cancel");
    d.cancelButton.visible = true;
    fw::ui::Window *parent = parentWindow();
    const fw::ui::MessageDialogButton *pressed = parent ? d.showModalWithin(parent) : d.showModal();
    // Declining the restart still ends the program. The roster and the registrations have been
    // dealt with by then.
    if (pressed != &d.actionButton) {
        if (w)
            w->endProgram();
        return WriteOutcome::GradebookKept;
    }
    // The marker has to exist before the relaunch timer starts. If it cannot be made, no timer is
    // started and the teacher is asked to re-open the gradebook by hand.
    const fw::IoStatus marker = fw::markers::create(m_links.restartMarker);
    if (!marker.ok()) {
        ShowMessage(QStringLiteral("Could not restart ") + gradebook, app, parent,
                    QStringLiteral("Please quit and re-open ") + gradebook + QStringLiteral(" to see the updated course roster. ")
                        + marker.message(),
                    -1);
        return WriteOutcome::Completed;
    }
    fw::doEvents(2000);
    if (w)
        w->startRelaunchTimer();
    return WriteOutcome::RestartStarted;
}

// ---- registration merge ----

QString ModGeneralDeclarations::NormaliseRemoteForRead(const QString &remoteId)
{
    // The form under which the gradebook and the instructor program hold a remote, so that
    // the table means to them what it means here: "#", the six ID digits in upper case and
    // their check digits (a short ID filled with leading zeros first); a 12-character web ID
    // whole, behind one "#". Blank stays blank.
    const QString id = fw::trim(QString(remoteId).remove(u'#'));
    if (id.isEmpty())
        return QString();
    // Kept in its own case, with no check digits added. The duplicate test in mergedRegistrations
    // ignores case, so two spellings of one web ID still match.
    if (id.size() == 12)
        return u'#' + id;
    return DaviderChecksum::canonicalRemoteID(id);
}

// mergedRegistrations calls this on values that NormaliseRemoteForRead has already converted, so
// converting twice must give the same result as converting once. A change to the stored form has
// to keep that true.
QString ModGeneralDeclarations::NormaliseRemoteForWriting(const QString &remoteId)
{
    return NormaliseRemoteForRead(remoteId);
}

// Returns the whole new text of the table: its present lines first, in their order, then the
// registrations from Roster that it lacks. It writes nothing itself, so WriteToRemoteID can run it
// again on a newer table.
std::optional<QString> ModGeneralDeclarations::mergedRegistrations(const QString &tableText, bool yielding) const
{
    std::vector<clsRemoteID> merged;
    for (const QString &line : textLines(tableText)) {
        const QStringList fields = HandleCSV::SplitCSVLine(line);
        // Only the first two fields are kept, and a line with fewer is dropped. Lines of the table
        // are not compared with each other, so doubles already in it stay.
        if (fields.size() >= 2)
            merged.push_back({NormaliseRemoteForRead(fields[0]), fields[1]});
        if (yielding)
            yieldNow();
    }
    for (const clsRoster &record : Roster) {
        if (fw::trim(record.RemoteID).isEmpty() || fw::trim(record.StudentID).isEmpty())
            continue;
        // One record may carry several remotes. "A1B2C3,,D4E5F6" gives two candidates for the same
        // student, and the blank piece between them is skipped.
        for (const QString &piece : record.RemoteID.split(u',')) {
            // A downloaded remote is brought to the table's form too: taken as it came, a short
            // one ("A1B2C3") would never match the table's "#00A1B2C3" and the same
            // registration would be written twice.
            const clsRemoteID candidate{NormaliseRemoteForRead(fw::trim(piece)), fw::trim(record.StudentID)};
            // a downloaded value holding a line end would split the table's line in two
            if (fw::trim(piece).isEmpty() || hasLineEnd(candidate.RemoteID) || hasLineEnd(candidate.StudentID))
                continue;
            bool duplicate = false;
            // merged also holds the candidates added so far, so a remote listed twice in the
            // download is added once. Both the remote and the student must match: one remote used
            // by two students gives two lines.
            for (const clsRemoteID &entry : merged) {
                if (fw::trim(entry.RemoteID).isEmpty() || fw::trim(entry.StudentID).isEmpty())
                    continue;
                if (fw::lower(entry.RemoteID) == fw::lower(candidate.RemoteID)
                    && fw::lower(entry.StudentID) == fw::lower(candidate.StudentID)) {
                    duplicate = true;
                    break;
                }
            }
            if (!duplicate)
                merged.push_back(candidate);
        }
        if (yielding)
            yieldNow();
    }
    // No value means there was no entry at all. Entries with a blank half are counted here but
    // skipped below, so the text can also be present and empty.
    if (merged.empty())
        return std::nullopt;
    QString out;
    for (const clsRemoteID &entry : merged) {
        const QString remote = fw::trim(entry.RemoteID);
        const QString student = fw::trim(entry.StudentID);
        if (remote.isEmpty() || student.isEmpty())
            continue;
        out += NormaliseRemoteForWriting(remote) + u',' + student + QStringLiteral("\r\n");
    }
    return out;
}

// Merges once without the lock, since that pass yields and may take a while. Under the lock it
// writes that result if the table is still the version it read, and otherwise merges afresh into
// the newer content.
ModGeneralDeclarations::MergeOutcome ModGeneralDeclarations::WriteToRemoteID()
{
    const fw::FolderItem table = CheckSessionDataFolder(m_links.baseFolder).child(QStringLiteral("RemoteID.csv"));
    // A table that does not exist yet counts as empty text, so the first download creates it.
    const auto textOf = [](const fw::FileNow &file) { return file.exists() ? fw::decodeText(file.bytes).text : QString(); };
    const auto readFailed = [&](const fw::FileNow &file) {
        ShowMessage(QStringLiteral("Registrations Not Merged"), m_links.applicationName, parentWindow(),
                    QStringLiteral("The registration file '") + table.path()
                        + QStringLiteral("' could not be read, so the downloaded registrations were not added to it. It was left as it was. ")
                        + file.status.message(),
                    2);
        return MergeOutcome::ReadFailed;
    };
    const fw::FileNow read = fw::readFileNow(table);
    // Content that could not be read must not be replaced: the write puts a whole new file in
    // place, and the registrations in the old one would be lost.
    if (!read.version.isKnown())
        return readFailed(read);
    std::optional<QString> out = mergedRegistrations(textOf(read), true);
    // Happens when neither the table nor the roster gives an entry. A table that has entries is
    // written back even when the download adds none, with its remotes in the normalised form.
    if (!out)
        return MergeOutcome::NothingToWrite;

    // Declared outside the block so that their results can be reported after the lock is released.
    fw::FileNow now;
    fw::IoStatus written;
    {
        // Other programs save the table too: the check and the write are one step under the
        // course's lock. A table saved since it was read here gets the download merged into
        // what it holds now.
        const CourseFileLock::Lock lock(table);
        now = fw::readFileNow(table);
        // Passes false so that the merge does not yield while the lock is held; other programs
        // would have to wait for whatever the hook runs.
        if (now.version.isKnown() && now.version != read.version)
            out = mergedRegistrations(textOf(now), false);
        if (now.version.isKnown() && out) {
            fw::WriteOptions options;
            options.permissions = 0600;
            written = fw::writeBytes(table, fw::encodeUtf8(*out), options);
        }
    }
    if (!now.version.isKnown())
        return readFailed(now);
    // The second merge can come out empty although the first did not, when another program has
    // emptied the table in between and the roster holds no remotes.
    if (!out)
        return MergeOutcome::NothingToWrite;
    if (!written.ok()) {
        ShowMessage(QStringLiteral("Registrations Not Merged"), m_links.applicationName, parentWindow(),
                    QStringLiteral("The registration file '") + table.path()
                        + QStringLiteral("' could not be written; it was left as it was. ") + written.message(),
                    2);
        return MergeOutcome::WriteFailed;
    }
    return MergeOutcome::Written;
}

} // namespace pontivo
