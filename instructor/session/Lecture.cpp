#include "instructor/session/Lecture.h"

#include "common/session/WebAnswering.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace instructor {

QString lectureIDFromFileName(const QString &name)
{
    return fw::nthField(fw::nthField(name, QStringLiteral("."), 1), QStringLiteral("_"), 1);
}

// ---- construction -------------------------------------------------------------------------

Lecture::Lecture(InstructorContext &context, const QString &id)
    : LectureWithPolls(context, id), m_icontext(&context)
{
    participationPoints = context.settingNumber(QStringLiteral("ParticipationPoints"), 1);
    PerformanceAnyChoice = context.anyChoicePoints();
    minimumCorrect = 0;
    load();
    if (context.blnLogBase || context.blnLogNetvottle)
        openLogs();
}

Lecture::Lecture(InstructorContext &context, const fw::FolderItem &file)
    : Lecture(context, lectureIDFromFileName(file.name()))
{
}

Lecture::~Lecture() = default;

std::unique_ptr<Lecture> Lecture::mostRecentLecture(InstructorContext &context)
{
    const QString id = mostRecentID(context);
    if (id.isEmpty())
        return nullptr;
    return std::make_unique<Lecture>(context, id);
}

void Lecture::Reset(InstructorContext &context)
{
    context.folders.sessionData.reset();
    context.folders.images.reset();
}

QString Lecture::newLectureID() const
{
    // The first minute, from the present one on, whose session file does not exist yet. The
    // search runs on whole dates, so that it carries past midnight into the next day.
    const fw::Date now = fw::Date::now();
    double seconds = fw::Date(now.year(), now.month(), now.day(), now.hour(), now.minute(), 0).totalSeconds();
    const fw::FolderItem folder = lectureLogsFolder(context());
    QString id;
    for (int step = 0; step < 60 * 24 * 366; ++step, seconds += 60) {
        const fw::Date t(seconds);
        const QString two = QStringLiteral("00");
        id = QStringLiteral("L") + fw::format(t.year() - 2000, two) + fw::format(t.month(), two)
             + fw::format(t.day(), two) + fw::format(t.hour(), two) + fw::format(t.minute(), two);
        if (!folder.child(id + QStringLiteral(".csv")).exists())
            break;
    }
    return id;
}

// ---- logs ---------------------------------------------------------------------------------

void Lecture::openLogs()
{
    const fw::FolderItem folder = lectureLogsFolder(context());
    auto open = [&](const QString &name) -> std::unique_ptr<fw::TextOutputStream> {
        auto stream = fw::TextOutputStream::append(folder.child(name));
        if (!stream.ok())
            return nullptr;
        auto result = std::make_unique<fw::TextOutputStream>(std::move(stream.value()));
        result->setDelimiter(fw::TextOutputStream::lf);
        return result;
    };
    log = open(QStringLiteral("log-long-") + lectureID() + QStringLiteral(".txt"));
    logshort = open(QStringLiteral("log-") + lectureID() + QStringLiteral(".txt"));
}

void Lecture::logwriteline(const QString &text)
{
    // The session logs are a trace for support: a line they cannot take costs the class nothing.
    if (log) {
        (void)log->writeLine(text);
        (void)log->flush();
    }
}

void Lecture::logshortwriteline(const QString &text)
{
    // (A trace for support, as the long log.)
    if (logshort) {
        (void)logshort->writeLine(text);
        (void)logshort->flush();
    }
}

// ---- polls --------------------------------------------------------------------------------

PollData *Lecture::newPoll(const QString &name, const QString &answer)
{
    auto created = std::make_unique<PollData>(icontext(), name, answer);
    created->PollType = fw::upper(created->PollType);
    PollData *p = created.get();
    polls.push_back(std::move(created));
    pollIndex = int(polls.size()) - 1;

    if (icontext().blnLogBase) {
        if (!log || !logshort)
            openLogs();
        const QString number = QString::number(pollIndex + 1);
        QString line = QStringLiteral(" QUESTION ") + number + p->PollType;
        for (int i = 0; i < 9; ++i)
            line += QStringLiteral(" QUESTION ") + number;
        logwriteline(line);
        logshortwriteline(line);
    }
    return p;
}

bool Lecture::runningPoll() const
{
    if (icontext().blnSelfPacedRunning)
        return poll(-1) != nullptr;
    return LectureWithPolls::runningPoll();
}

void Lecture::RemoveDemographicQuestions()
{
    const auto kept = std::stable_partition(polls.begin(), polls.end(), [](const auto &p) { return !p->isDemographic; });
    std::move(kept, polls.end(), std::back_inserter(releasedPolls));
    polls.erase(kept, polls.end());
    if (!icontext().blnSelfPacedRunning)
        pollIndex = int(polls.size()) - 1;
    if (pollIndex == -1)
        pollIndex = 0;
    save(QString(), QString());
}

int Lecture::selfPacedFirstPoll() const
{
    const session::SelfPaced *test = icontext().SelfPacedObject.get();
    return test ? std::clamp(test->offsetpoll, 0, pollCount()) : 0;
}

QHash<fw::CaseBlindText, int> Lecture::participantPositions() const
{
    const QStringList &remotes = participants.list();
    QHash<fw::CaseBlindText, int> positions;
    positions.reserve(remotes.size());
    for (qsizetype p = 0; p < remotes.size(); ++p)
        positions.insert(fw::caseBlindKey(remotes.at(p)), int(p));
    return positions;
}

void Lecture::recordVote(const QString &vote, const QString &remoteText, double time, std::int32_t,
                         std::int32_t question, std::int32_t)
{
    const QString remote = session::recordedRemote(remoteText, session::WebIDRule::instructor());
    participants.add(remote);

    PollData *target = nullptr;
    if (icontext().blnSelfPacedRunning)
        target = poll(selfPacedFirstPoll() + std::max<std::int32_t>(question, 1) - 1);
    else
        target = poll(-1);
    if (!target)
        return;
    // Taken once: what the vote's own routing records next (a script's vote) is timed anew.
    if (const std::optional<std::int32_t> arrived = std::exchange(voteArrivedTicks, std::nullopt); arrived && time < 0)
        time = std::max(0.0, double(std::int64_t(*arrived) - target->StartTicks) / 60.0);
    target->recordVote(vote, remote, time, -1, 0);
}

// ---- session scoring ----------------------------------------------------------------------

double Lecture::availablePerformancePoints() const
{
    double sum = 0;
    for (const auto &p : polls)
        sum += p->maximumPoints();
    return sum;
}

std::int32_t Lecture::minimumParticipation() const
{
    if (mMinParticipation >= 0)
        return mMinParticipation;
    const int level = context().settingInt(QStringLiteral("ParticipationRequirement"), 1);
    return minimumAnswersForLevel(level, pollCount());
}

std::int32_t Lecture::numAttempts(const QString &id) const
{
    const std::optional<QString> remote = answeringRemote(id);
    if (!remote)
        return 0;
    return std::int32_t(std::count_if(polls.begin(), polls.end(),
                                      [&](const auto &p) { return p->Participants.contains(*remote); }));
}

std::int32_t Lecture::numAttempts_OLD(const QString &remote) const
{
    return std::int32_t(std::count_if(polls.begin(), polls.end(),
                                      [&](const auto &p) { return p->Participants.contains(remote); }));
}

std::int32_t Lecture::numCorrect(const QString &remote) const
{
    return std::int32_t(
        std::count_if(polls.begin(), polls.end(), [&](const auto &p) { return p->score(remote) > 0; }));
}

double Lecture::score(const QString &id) const
{
    // A whole-number running total, as the session file's readers of old kept it.
    double total = 0;
    std::int32_t correct = 0; // numCorrect(id), counted in the same pass
    for (const auto &p : polls) {
        const double s = p->score(id);
        if (s > 0)
            ++correct;
        total = double(fw::toInt64(total + s));
    }
    const std::int32_t attempts = numAttempts(id);
    if (attempts > 0 && attempts >= minimumParticipation() && correct >= minimumCorrect)
        total = double(fw::toInt64(total + participationPoints));
    return std::min(total, totalPoints());
}

double Lecture::averageScore() const
{
    const int n = participantCount();
    if (n <= 0)
        return 0;
    return sumScore() / n;
}

double Lecture::maxScore() const
{
    double best = 0;
    for (const QString &remote : participants.list())
        best = std::max(best, score(remote));
    return best;
}

double Lecture::sumScore() const
{
    double sum = 0;
    for (const QString &remote : participants.list())
        sum += score(remote);
    return sum;
}

// ---- pictures -----------------------------------------------------------------------------

void Lecture::pollPicGlobal(const QString &kind, int index, const QImage &picture)
{
    if (!picture.isNull()) {
        pollPicGlobal(kind, index, pollPicBytes(picture));
        return;
    }
    // No picture: the file goes, and nothing is owed for it any more.
    const fw::FolderItem file = pollPicFile(fw::upper(kind), index);
    (void)setPollPic(fw::upper(kind), index, picture);
    noteWrite(file, fw::IoStatus::success());
}

void Lecture::pollPicGlobal(const QString &kind, int index, const QByteArray &jpeg)
{
    const fw::FolderItem file = pollPicFile(fw::upper(kind), index);
    if (file.isNull())
        return;
    const fw::IoStatus status = writePicture(file, jpeg);
    // A picture that could not be encoded is not owed: no later try would write it.
    if (jpeg.isEmpty())
        return;
    // A picture not written is owed to the session's next save, which writes it again.
    noteWrite(file, status, [this, file, jpeg] { return writePicture(file, jpeg); });
}

fw::IoStatus Lecture::writePicture(const fw::FolderItem &file, const QByteArray &jpeg)
{
    // The pictures' folder may be missing (it could not be made when the course was opened,
    // or since): making it comes first, and when it cannot be made, its reason is the one told.
    if (const fw::FolderItem folder = file.parent(); !folder.isFolder()) {
        if (const fw::IoStatus made = folder.createFolder(); !made.ok())
            return made;
    }
    return writePollPic(file, jpeg);
}

bool Lecture::hasPollPic(const QString &kind, int index)
{
    const fw::FolderItem file = pollPicFile(fw::upper(kind), index);
    return !file.isNull() && file.isFile() && file.length() > 0;
}

void Lecture::cleanUpQuickTimesMess(const fw::FolderItem &file)
{
    session::LectureCore::cleanUpQuickTimesMess(file);
    if (file.isNull() || file.parent().isNull() || !file.parent().exists())
        return;
    // The first empty file, from the last, named as the file and one character more.
    const QList<fw::FolderItem> items = file.parent().items();
    const QString name = file.name();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const QString other = it->name();
        if (other.size() == name.size() + 1 && fw::startsWith(other, name) && it->length() == 0) {
            // An empty leftover: one that stays holds nothing.
            (void)it->remove();
            break;
        }
    }
}

} // namespace instructor
