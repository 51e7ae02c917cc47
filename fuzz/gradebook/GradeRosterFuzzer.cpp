// Any bytes as the roster file of a course system (the first byte picks the member): the
// grade export must end with a file or a message, never crash or read past a line.
#include "gradebook/cms/GradeExporter.h"
#include "gradebook/reports/Reports_General.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"

#include "framework/io/FileData.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Ties a value of the "CMS" setting to the file name under which the input is stored for it.
struct Member
{
    const char *cms;
    const char *roster;
};
// The first byte modulo the ten rows picks one: 23 gives row 3, "BB" with "gb_export.csv".
// Reordering or adding rows makes saved inputs exercise other members.
const Member kMembers[] = {{"Web CT CE 4.1", "class.txt"}, {"Web CT CE 6.1", "class.txt"}, {"Web CT V", "class.txt"},
                           {"BB", "gb_export.csv"},        {"BB80", "gb_export.csv"},     {"SAKAI", "sakaigradebook.csv"},
                           {"ANGEL", "gradebook.csv"},     {"MOODLE", "MoodleRoster.txt"}, {"D2L", "gradesexport.csv"},
                           {"CANVAS", "roster_canvas.csv"}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Kept for the whole run, so the roster is removed after the export and does not remain for an
    // input that picks another member.
    static QTemporaryDir dir;
    const Member &member = kMembers[data[0] % (sizeof(kMembers) / sizeof(kMembers[0]))];
    session::SessionContext sessionContext;
    sessionContext.rootFolder = fw::FolderItem(dir.path());
    const QString cms = QString::fromLatin1(member.cms);
    // Captures the name by value, so the function stays valid wherever the context is copied. Keys
    // other than these two count as unset.
    sessionContext.settings = [cms](const QString &key) -> std::optional<QString> {
        if (key == QLatin1String("CMS"))
            return cms;
        if (key == QLatin1String("SessionPoints"))
            return QStringLiteral("Sum");
        return std::nullopt;
    };
    gradebook::GradebookContext context(sessionContext);
    gradebook::Sessions sessions(context);
    gradebook::Reports_General reports(sessions);
    gradebook::cms::registerGradeWriters(reports);

    // Builds the least data with a grade in it: one lecture, one poll and one vote for A, worth 1
    // point.
    auto lecture = std::make_unique<gradebook::Lecture>(sessionContext, QStringLiteral("L2403041000"));
    gradebook::PollData *poll = lecture->newPoll(QStringLiteral("Q|MC|8"), QString());
    poll->responsePoints.set(QStringLiteral("A"), 1.0);
    // The same remote ID goes into the vote, the lecture's participants and the pair with "jdoe",
    // which ties the vote to a student.
    const QString remote = DaviderChecksum::normalisedRemoteID(1);
    poll->Participants.addFirstVote(remote, QStringLiteral("A"), 1, 1);
    lecture->participants.add(remote);
    sessions.mLectures.push_back(std::move(lecture));
    sessions.participants = {QStringLiteral("jdoe"), remote};

    const fw::FolderItem roster = sessionContext.rootFolder.child(QString::fromLatin1(member.roster));
    // The first byte was spent on the choice, so a one-byte input writes an empty roster. A failed
    // write ends the input quietly, as it says nothing about the exporter.
    if (!fw::writeBytes(roster, QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))).ok())
        return 0;
    // Receives the export's file; neither it nor the result is checked, since a message is as good
    // an ending as a file.
    QString file;
    (void)reports.WroteCMSExport(sessions.lectures(), file);
    (void)roster.remove();
    return 0;
}
