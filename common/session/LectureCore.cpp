/*
 * Gives a session its identity, its files, the links between remotes and students, and the rules
 * for minimum answers and point limits. The ID carries much of this: its digits are the start
 * time, it names the files, and a leading "x" marks the session deleted, so changing the ID
 * changes which file is meant. Links are looked up in the session's loans first and then in the
 * course's registration, and answeringRemote checks them in both directions before an id may be
 * scored. Point limits fall back from the session's own values to the course's settings.
 */
#include "common/session/LectureCore.h"

#include "common/base/DateUtils.h"
#include "common/roster/DaviderChecksum.h"
#include "common/roster/StudentRoster.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"

#include <algorithm>
#include <cmath>

namespace session {

namespace {

const QString kSessionData = QStringLiteral("SessionData");
const QString kImages = QStringLiteral("Images");

fw::FolderItem courseFolder(SessionContext &context, std::optional<fw::FolderItem> CourseFolders::*slot,
                            const QString &name)
{
    // Refers to the context's own slot, so the folder found here is kept for later calls.
    std::optional<fw::FolderItem> &kept = context.courseFolders().*slot;
    if (!kept)
        kept = context.courseFolder().child(name);
    // Checked on every call, even for a kept folder, so one that disappeared meanwhile is made
    // again.
    if (!kept->exists())
        (void)kept->createFolder(); // a failure shows when a file in it is opened
    return *kept;
}

// Two digits of the ID from 1-based position `start`, read as a decimal number.
int idField(const QString &id, int start)
{
    return fw::toInt32(fw::val(fw::mid(id, start, 2)));
}

} // namespace

// Reads no file and keeps only a pointer to the context, which must outlive the record.
LectureCore::LectureCore(SessionContext &context, const QString &id)
    : mLectureID(id), m_context(&context)
{
}

LectureCore::~LectureCore() = default;

// ---- identity -----------------------------------------------------------------------------

QString LectureCore::newLectureID() const
{
    // The clock is read once, so all fields belong to the same moment even when the minute turns.
    // 15 January 2013 at 10:30 gives L1301151030; sessions started within one minute get equal
    // IDs.
    const fw::Date now = fw::Date::now();
    return QStringLiteral("L") + fw::format(now.year() - 2000, QStringLiteral("00"))
           + fw::format(now.month(), QStringLiteral("00")) + fw::format(now.day(), QStringLiteral("00"))
           + fw::format(now.hour(), QStringLiteral("00"))
           + fw::format(now.minute(), QStringLiteral("00"));
}

QString LectureCore::lectureID()
{
    // Kept once made: a fresh ID on each call would change the file name and date as the clock
    // moves on.
    if (mLectureID.isEmpty())
        mLectureID = newLectureID();
    return mLectureID;
}

fw::Date LectureCore::lectureDate()
{
    return dateOfID(lectureID());
}

fw::Date LectureCore::dateOfID(const QString &id)
{
    // Position 1 is the letter, so for L1301151030 the fields at 2, 4, 6, 8 and 10 are 13, 01, 15,
    // 10 and 30: 15 January 2013, 10:30.
    return fw::Date(2000 + idField(id, 2), idField(id, 4), idField(id, 6), idField(id, 8),
                    idField(id, 10), 0);
}

QString LectureCore::lectureName()
{
    if (!mLectureName.isEmpty())
        return mLectureName;
    return DateUtils::veryShortDate(lectureDate());
}

QString LectureCore::UnreadLines::describe() const
{
    // With both lists empty the result is an empty text.
    QStringList parts;
    if (!namesNoRemote.isEmpty())
        parts.append(QStringLiteral("no remote ID on ") + RosterDamage::lineList(namesNoRemote));
    if (!remoteAgain.isEmpty())
        parts.append(QStringLiteral("the remote of an earlier line again on ") + RosterDamage::lineList(remoteAgain));
    return parts.join(QStringLiteral("; "));
}

void LectureCore::setLectureName(const QString &name)
{
    // Commas are dropped, not replaced: "Week 3, Monday" is kept as "Week 3 Monday".
    mLectureName = fw::replaceAll(name, QStringLiteral(","), QString());
}

bool LectureCore::hasName() const
{
    return !fw::trim(mLectureName).isEmpty();
}

bool LectureCore::Deleted()
{
    // The mark lives in the ID itself. It also takes the session out of availableIDs, which wants
    // names starting with "L".
    return fw::startsWith(lectureID(), QStringLiteral("x"));
}

bool LectureCore::setDeleted(bool flag)
{
    if (flag == Deleted())
        return true;
    // The old ID and file are taken before the ID changes, because dataFile() builds its path from
    // the current ID.
    const QString oldID = lectureID();
    const fw::FolderItem oldFile = dataFile();
    // L1301151030 becomes xL1301151030, and taking the text from position 2 undoes it. Save() then
    // writes under the new name; if it fails, the old ID returns and the old file has not been
    // touched.
    mLectureID = flag ? QStringLiteral("x") + oldID : fw::mid(oldID, 2);
    if (!Save()) {
        mLectureID = oldID;
        return false;
    }
    // A file under the old ID that stays loses nothing: it holds the session as it stood.
    if (oldFile != dataFile() && oldFile.exists())
        (void)oldFile.remove();
    return true;
}

// ---- folders and files -------------------------------------------------------------------

fw::FolderItem LectureCore::lectureLogsFolder(SessionContext &context)
{
    return courseFolder(context, &CourseFolders::sessionData, kSessionData);
}

fw::FolderItem LectureCore::lecturePicsFolder(SessionContext &context)
{
    return courseFolder(context, &CourseFolders::images, kImages);
}

QStringList LectureCore::availableIDs(SessionContext &context)
{
    QStringList ids;
    QHash<QString, int> blackList;
    for (const QString &name : context.courseFolders().blackList)
        blackList.insert(fw::caseKey(name), 1);
    for (const fw::FolderItem &item : lectureLogsFolder(context).items()) {
        const QString name = item.name();
        // Fifteen characters are "L", ten digits and ".csv", so a copy such as L1301151030_old.csv
        // is passed over. Empty files and those on the black list are left out as well.
        if (!fw::startsWith(name, QStringLiteral("L")) || !fw::endsWith(name, QStringLiteral(".csv"))
            || name.size() != 15 || item.length() <= 0 || blackList.contains(fw::caseKey(name)))
            continue;
        ids.append(fw::nthField(name, QStringLiteral("."), 1));
    }
    // The digits run from year to minute, so text order is time order and mostRecentID can take
    // the last: L1212312359 sorts before L1301010800.
    fw::sortCaseBlind(ids);
    return ids;
}

void LectureCore::blackListLecture(SessionContext &context, LectureCore &lecture)
{
    // Only the listing is affected; the file stays on disk.
    const QString name = lecture.dataFile().name();
    context.courseFolders().blackList.append(name);
}

QString LectureCore::mostRecentID(SessionContext &context)
{
    const QStringList ids = availableIDs(context);
    return ids.isEmpty() ? QString() : ids.last();
}

fw::FolderItem LectureCore::dataFile()
{
    return lectureLogsFolder(*m_context).child(lectureID() + QStringLiteral(".csv"));
}

fw::FolderItem LectureCore::logFile()
{
    return lectureLogsFolder(*m_context).child(lectureID() + QStringLiteral(".log"));
}

fw::FolderItem LectureCore::backupFile()
{
    const fw::FolderItem data = dataFile();
    return data.parent().child(lectureID() + QStringLiteral(".raw"));
}

fw::IoStatus LectureCore::backup()
{
    return dataFile().copyTo(backupFile(), fw::FolderItem::Existing::Replace);
}

fw::IoStatus LectureCore::backup(QByteArrayView written)
{
    const fw::FolderItem data = dataFile();
    const fw::FolderItem copy = backupFile();
    // A copy that already holds these bytes is not written again.
    if (fw::holdsBytes(copy, written))
        return {};
    return data.replaceCopy(copy, written);
}

// ---- remotes and students ------------------------------------------------------------------

QString LectureCore::studentForRemote(const QString &remote) const
{
    // A loan wins over the registration, so a lent remote counts for the borrower in this session.
    const QString lent = loanRemotes.studentFor(remote);
    if (!lent.isEmpty())
        return lent;
    return m_context->registration ? m_context->registration->studentForRemote(remote) : QString();
}

QString LectureCore::remoteForStudent(const QString &student) const
{
    const QString lent = loanRemotes.remoteFor(student);
    if (!lent.isEmpty())
        return lent;
    if (!m_context->registration)
        return QString();
    const QStringList remotes = m_context->registration->remotesForStudent(student);
    if (remotes.isEmpty())
        return QString();
    if (remotes.size() == 1)
        return remotes.first();
    // Of several registered remotes, the first one that took part in this session is used; if none
    // did, the first registered.
    for (const QString &remote : remotes) {
        if (participants.contains(remote))
            return remote;
    }
    return remotes.first();
}

QString LectureCore::remoteID(const QString &value) const
{
    // Text starting with "#" is already a remote ID and passes unchanged. Anything else is tried
    // as a student first and normalised as a remote only when no remote is found.
    if (value.startsWith(QLatin1Char('#')))
        return value;
    const QString remote = remoteForStudent(value);
    return remote.isEmpty() ? DaviderChecksum::normalisedRemoteID(value) : remote;
}

std::optional<QString> LectureCore::answeringRemote(const QString &id) const
{
    if (id.isEmpty())
        return std::nullopt;
    const QString remote = remoteID(id);
    const QString owner = studentForRemote(remote);
    // A remote's own ID is refused when a student stands behind it, as its answers are scored
    // under the student. A student's ID is refused when the remote found leads to someone else: if
    // A's only remote is lent to B, B gets the answers and A gets none.
    if (id.startsWith(QLatin1Char('#'))) {
        if (!owner.isEmpty() && !fw::equals(owner, id))
            return std::nullopt;
    } else if (!fw::equals(owner, id)) {
        return std::nullopt;
    }
    return remote;
}

void LectureCore::changeStudentID(const QString &oldStudent, const QString &newStudent)
{
    loanRemotes.changeStudent(oldStudent, newStudent);
}

// ---- participation rule and point limit ------------------------------------------------

int LectureCore::minimumAnswersForLevel(int level, int n)
{
    // With 10 questions, levels 0 to 4 ask for 9, 7, 5, 10 and 1 answers; fractions round down.
    // The outer max keeps levels 0 to 2 from giving -1 when there are no questions.
    switch (level) {
    case 0:
        return std::max(0, n - 1);
    case 1:
        return std::max(0, std::min(int(std::floor(0.75 * n)), n - 1));
    case 2:
        return std::max(0, std::min(int(std::floor(0.5 * n)), n - 1));
    case 3:
        return n;
    case 4:
        return 1;
    default:
        return 0;
    }
}

QString LectureCore::pointLimit() const
{
    if (!mPointlimit.isEmpty())
        return mPointlimit;
    return m_context->settingText(QStringLiteral("SessionPoints"), QStringLiteral("Sum"));
}

double LectureCore::maximumPerformancePoints() const
{
    // -1 stands for no cap, while 0 is a real cap that leaves no performance points.
    if (fw::equals(pointLimit(), QStringLiteral("Sum")))
        return -1;
    // A negative value means the session has no maximum of its own, so the course's setting
    // applies, or 0 when that is not set.
    if (mMaximumPerformancePoints < 0)
        return m_context->settingNumber(QStringLiteral("PerformanceMaxPoints"), 0);
    return mMaximumPerformancePoints;
}

void LectureCore::setMaximumPerformancePoints(double value)
{
    // The value and the limit's name change together, since maximumPerformancePoints looks at the
    // name first: -1 selects "Sum", and 0 or more selects "Max" with that cap.
    if (value == -1)
        mPointlimit = QStringLiteral("Sum");
    mMaximumPerformancePoints = value;
    if (value > -1)
        mPointlimit = QStringLiteral("Max");
}

} // namespace session
