// The gradebook's session file writer and reader.
#include "common/session/Lecture.h"
#include "common/session/SessionFileFormat.h"
#include "common/session/WebAnswering.h"

#include "common/roster/DaviderChecksum.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <algorithm>

namespace gradebook {

namespace SF = session::SessionFile;

namespace {

// "A | 2" -> "A|2"; parts after the second are dropped.
QString joinBarParts(const QString &cell)
{
    if (!cell.contains(QLatin1Char('|')))
        return cell;
    const QString trimmed = fw::trim(cell);
    const QStringList parts = fw::splitExact(trimmed, QStringLiteral("|"));
    return fw::trim(parts.value(0)) + QLatin1Char('|') + fw::trim(parts.value(1));
}

// A student line's cells as a list (loadStudent's callers) or as views of the line (the
// reader), both read through view() and text().
struct ListCells
{
    const QStringList &cells;
    int size() const { return int(cells.size()); }
    QStringView view(int i) const { return cells.at(i); }
    const QString &text(int i) const { return cells.at(i); }
};

} // namespace

// ---- writer -------------------------------------------------------------------------------

fw::FolderItem Lecture::answerKeyFile(int index)
{
    return lectureLogsFolder(context()).child(lectureID() + QLatin1Char('-') + QString::number(index)
                                              + QStringLiteral(".key"));
}

QString Lecture::questionHeader(const PollData &p) const
{
    QString header = p.Name + QLatin1Char('|') + fw::trim(p.qType) + QLatin1Char('|')
                     + SF::integer(p.qSigChars);
    if (p.Deleted)
        header += QStringLiteral("|YY");
    if (p.AnonymousPolling)
        header += QStringLiteral("|AP");
    if (p.bThisIsSelfPaced_ForReports)
        header += QStringLiteral("|SPP");
    if (p.key >= 0)
        header += QStringLiteral("|key*") + SF::integer(p.key);
    return header;
}

QByteArray Lecture::sessionBytes()
{
    QString out; // the lines before the remotes' lines
    const int n = pollCount();

    SF::appendScoringLine(out, scoringLine(minimumParticipation(false)));

    QStringList headers, starts, stops, corrects;
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        headers.append(questionHeader(p));
        starts.append(SF::timeOfDayText(p.StartDate));
        stops.append(SF::timeOfDayText(p.StopDate));
        corrects.append(p.bThisIsSelfPaced ? QString() : p.qCorrectAnswer());
    }
    SF::appendQuestionLine(out, headers);
    SF::appendStartTimeLine(out, starts);
    SF::appendStopTimeLine(out, stops);
    SF::appendCorrectAnswerLine(out, corrects);

    // One Response line per answer label met so far, written only when some question that
    // is not self-paced has a count or points above zero for it. Only the labels that such
    // a question holds can be written: they are taken in the order of the run's list,
    // however many labels the run has met.
    const session::AnswerLabels &known = context().uniqueResponses;
    std::vector<int> held;
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        if (p.bThisIsSelfPaced)
            continue;
        for (const LabelTable *table : {&p.responseCounts, &p.responsePoints}) {
            for (const auto &entry : table->entries()) {
                if (const int at = known.position(entry.first); at >= 0)
                    held.push_back(at);
            }
        }
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (const int at : held) {
        const QString &label = known.list().at(at);
        const QString trimmed = fw::trim(label);
        QString line;
        bool any = false;
        SF::appendResponseLineStart(line, label);
        for (int i = 0; i < n; ++i) {
            const PollData &p = *polls[size_t(i)];
            if (p.bThisIsSelfPaced) {
                SF::appendResponseBlock(line, QString(), QString());
                continue;
            }
            const QString *countText = p.responseCounts.find(trimmed);
            const QString count = countText ? fw::trim(*countText) : QStringLiteral("0");
            const QString *pointsText = p.responsePoints.find(trimmed);
            const double points = pointsText ? fw::val(*pointsText) : 0;
            const QString pointsCell = pointsText && points > 0 ? SF::pointsText(points) : QString();
            if (fw::val(count) > 0 || points > 0)
                any = true;
            SF::appendResponseBlock(line, count, pointsCell);
        }
        if (any) {
            out += line;
            SF::appendLineEnd(out);
        }
    }

    // The remotes' lines: each question's records are walked once, in the order kept, into
    // blocks under their remotes' positions, and each distinct answer of a question is
    // scored once; then the lines are written remote by remote.
    participants.sort();
    const QStringList &remotes = participants.list();
    SF::StudentBlocks blocks(remotes, n);
    SF::ByteWriter anonymous;
    anonymous.appendTextCell(session::kAnonymousAnswer);
    const QByteArray anonymousCell = anonymous.take();
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        const QByteArray *anonymousAnswers = p.AnonymousPolling ? &anonymousCell : nullptr;
        SF::AnswerScores scores;
        for (const session::VoteRecord &record : p.Participants) {
            const int at = blocks.position(record.remoteID);
            if (at < 0)
                continue;
            Q_ASSERT(p.Participants.find(record.remoteID) == &record);
            const SF::AnswerScores::Scored &scored =
                scores.of(record, [&p](const session::VoteRecord &r) { return p.scoreOfRecord(r); });
            blocks.sum(at) += scored.score;
            blocks.beginBlock();
            SF::appendStudentBlock(blocks.blocks(), record, QByteArrayView(scored.cell), anonymousAnswers);
            blocks.endBlock(at, i);
        }
    }

    SF::ByteWriter bytes(3 * out.size() + blocks.blocks().size() + qsizetype(remotes.size()) * 64);
    bytes.appendText(out);
    for (int k = 0; k < remotes.size(); ++k) {
        const QString &remote = remotes.at(k);
        bytes.appendTextCell(remote);
        bytes.append(',');
        bytes.appendQuotedCell(loanRemotes.studentFor(remote));
        bytes.append(',');
        bytes.appendText(SF::generalNumber(blocks.sum(k)));
        bytes.append(',');
        blocks.appendBlocks(bytes, k);
        bytes.appendLineEnd();
    }
    return bytes.take();
}

QString Lecture::sessionText()
{
    return fw::decodeUtf8(sessionBytes());
}

bool Lecture::Save()
{
    auto failed = [&](const fw::FolderItem &file) {
        context().message(QStringLiteral("Error saving lecture data\n\nCouldn't open ")
                          + file.absolutePath() + QStringLiteral(" for writing"));
        return false;
    };

    if (SelfPacedObject) {
        for (int i = 0; i < int(SelfPacedObject->AnswerKeyFiles.size()); ++i) {
            const fw::FolderItem keyFile = answerKeyFile(i);
            if (!SelfPacedObject->writeAnswerKeyInSessionFolder(keyFile, i).ok())
                return failed(keyFile);
        }
    }

    const fw::FolderItem file = dataFile();
    const QByteArray bytes = sessionBytes();
    if (!fw::writeBytes(file, bytes).ok())
        return failed(file);

    if (context().keepsBackupCopy)
        backup(bytes);
    return true;
}

// ---- reader -------------------------------------------------------------------------------

void Lecture::loadLines(const QStringList &lines)
{
    QStringList responses, students;
    for (int i = 5; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (fw::startsWith(fw::trim(line), QStringLiteral("Response")))
            responses.append(fw::trim(line));
        else
            students.append(line);
    }

    loadQuestions(SF::cells(lines.at(1)));
    loadStartTimes(SF::cells(lines.at(2)));
    loadStopTimes(SF::cells(lines.at(3)));
    loadCorrects(SF::cells(lines.at(4)));
    for (int i = 0; i < responses.size(); ++i)
        loadCounts(SF::cells(responses.at(i)), i);
    for (const auto &p : polls)
        p->reserveVotes(int(students.size()));
    QHash<QString, QString> answerTexts;
    m_answerTexts = &answerTexts;
    for (const QString &line : students) {
        if (!fw::trim(line).isEmpty())
            loadStudentCells(SF::CellSpans(line, CSV::CsvDialect::gradebook()));
    }
    m_answerTexts = nullptr;
    loadScoring(SF::cells(lines.at(0)));
}

void Lecture::loadQuestions(const QStringList &cells)
{
    const int count = SF::questionsInLine(cells, int(cells.size()));
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<PollData>(context(), fw::trim(cells.at(SF::column(i, 0))), QString());
        p->questionid = int(polls.size());
        p->Parent = this;
        polls.push_back(std::move(p));
    }
}

void Lecture::loadCorrects(const QStringList &cells)
{
    forEachBlock(cells, [&](PollData &p, int i) {
        QString text = fw::trim(cells.at(SF::column(i, 0)));
        if (fw::startsWith(text, QStringLiteral("Deleted_"))) {
            p.Deleted = true;
            text = fw::replaceAll(text, QStringLiteral("Deleted_"), QString());
        }
        text.remove(QLatin1Char('?'));
        p.setQCorrectAnswer(fw::trim(text));
    });
}

void Lecture::loadCounts(const QStringList &cells, int)
{
    const QString label = fw::trim(fw::replaceAll(cells.value(0), QStringLiteral("Response"), QString()));
    forEachBlock(cells, [&](PollData &p, int i) {
        context().uniqueResponses.add(label);
        const QString countCell = cells.at(SF::column(i, 0));
        if (p.AnonymousPolling && SF::number(countCell) > 0) {
            p.responseCounts.set(label, fw::trim(countCell));
            p.iTotalVotes = fw::toInt32(double(p.iTotalVotes) + SF::number(countCell));
        }
        const QString pointsCell = cells.at(SF::column(i, 1));
        if (SF::number(pointsCell) > 0)
            p.responsePoints.set(label, fw::trim(pointsCell));
    });
}

QString Lecture::sharedAnswer(const QString &answer)
{
    if (!m_answerTexts || answer.isEmpty())
        return answer;
    const auto it = m_answerTexts->constFind(answer);
    if (it != m_answerTexts->constEnd())
        return *it;
    m_answerTexts->insert(answer, answer);
    return answer;
}

void Lecture::loadStudent(const QStringList &cells)
{
    loadStudentCells(ListCells{cells});
}

template <class Cells>
void Lecture::loadStudentCells(const Cells &cells)
{
    if (cells.size() < 3)
        return;
    session::SessionContext &ctx = context();

    const QString cell = fw::trim(cells.text(0));
    const bool webID = session::isWebID(cell, session::WebIDRule::registration());
    const QString remote =
        webID ? cell : DaviderChecksum::normalisedRemoteID(DaviderChecksum::numericRemoteID(cell));

    if (ctx.runAlternateRemoteIdProcess && !webID) {
        for (const char *prefix : {"#2", "#3", "#4", "#8", "#9"}) {
            if (remote.startsWith(QLatin1String(prefix)))
                ctx.runAlternateRemoteIdProcess = false;
        }
    }

    const QString loan = fw::trim(cells.text(1));
    if (!loan.isEmpty())
        loanRemotes.set(remote, QString(loan).remove(QLatin1Char('#')));

    const QString student = studentForRemote(remote);
    if (!student.isEmpty() && numAttempts(student) > 0)
        multipleDaviderInfo.append(student + QLatin1Char('\t') + remoteForStudent(student)
                                   + QLatin1Char(',') + remote);

    bool answered = false;
    forEachBlockOf(cells.size(), [&](PollData &p, int i) {
        // A blank answer cell (the question not answered) is passed over without a copy.
        if (cells.view(SF::column(i, 0)).trimmed().isEmpty())
            return;
        const QString vote = sharedAnswer(fw::trim(joinBarParts(cells.text(SF::column(i, 0)))));
        if (vote.isEmpty())
            return;
        const double score = SF::number(cells.view(SF::column(i, 1)));
        double time = SF::number(cells.view(SF::column(i, 2)));
        const int tries = SF::wholeNumber(cells.view(SF::column(i, 3)));
        QString firstVote = sharedAnswer(fw::trim(joinBarParts(cells.text(SF::column(i, 4)))));
        double firstTime = SF::number(cells.view(SF::column(i, 5)));
        if (tries == 1) {
            if (firstVote.isEmpty())
                firstVote = vote;
            if (firstTime == 0)
                firstTime = time;
            if (time == 0)
                time = firstTime;
        }
        if (score > 0)
            p.checkResponseScoreForVote(vote, score);
        if (session::isAnonymousAnswer(vote))
            p.AnonymousPolling = true;

        p.recordVote(firstVote, remote, firstTime);
        if (const int replayed = std::min(tries, kMaxReplayedTries); replayed > 1)
            p.recordVotes(vote, remote, time, replayed - 1);
        p.recordCount(vote);
        keepStoredScore(p, remote, score, tries);
        answered = true;
    });
    if (answered)
        participants.add(remote);
}

void Lecture::loadScoring(const QStringList &cells)
{
    const SF::ScoringValues values = loadScoringValues(cells);
    if (maximumPerformancePoints() >= 0)
        setPointLimit(QStringLiteral("Max"));
    if (values.minReply)
        setMinimumParticipation(*values.minReply);
}

} // namespace gradebook
