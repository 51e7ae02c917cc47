// The instructor program's session file writer and reader.
#include "instructor/session/Lecture.h"

#include "instructor/device/InstructorRemoteID.h"

#include "common/base/MoreStringStuff.h"
#include "common/roster/DaviderChecksum.h"
#include "common/session/SessionFileFormat.h"
#include "common/session/WebAnswering.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <QSet>

#include <algorithm>

namespace instructor {

namespace SF = session::SessionFile;

namespace {

// This program writes the anonymous-answer marker in lower case.
const QString kAnonymousMarker = session::kAnonymousAnswer.toLower();
const MoreStringStuff::VoteLabelStyle kLabels = MoreStringStuff::VoteLabelStyle::instructor();

QStringList cellsOf(const QString &line)
{
    return SF::cells(line, CSV::CsvDialect::instructor());
}

// A remote ID passed to a save: a 12-character web ID stays as it is, anything else takes
// the normalised form; "" stays "".
QString transferID(const QString &id)
{
    if (session::isWebID(id, session::WebIDRule::exactly()))
        return id;
    return DaviderChecksum::instructor::normalisedRemoteID(id);
}

QString sigDigitsPart(const PollData &p)
{
    return QLatin1Char('|') + (p.SignificantDigits > 0 ? QString::number(p.SignificantDigits) : QStringLiteral("16"));
}

// Strips every comma, blank and zero digit: what is left tells whether a letter line says
// anything.
bool saysSomething(const QString &cells)
{
    for (const QChar c : cells) {
        if (c != QLatin1Char(',') && c != QLatin1Char(' ') && c != QLatin1Char('0'))
            return true;
    }
    return false;
}

} // namespace

// ---- writer -------------------------------------------------------------------------------

fw::FolderItem Lecture::answerKeyFile(int version)
{
    return lectureLogsFolder(context()).child(lectureID() + QLatin1Char('-') + QString::number(version)
                                              + QStringLiteral(".spp"));
}

bool Lecture::save(const QString &sourceID, const QString &targetID)
{
    InstructorContext &ctx = icontext();
    if (ctx.handleStopPolling)
        ctx.handleStopPolling();
    const QString source = transferID(sourceID);
    const QString target = transferID(targetID);

    if (ctx.blnSelfPacedRunning && ctx.blnLogBase)
        logwriteline(QStringLiteral(" SELF-PACED   "));
    // Nothing to write without a current poll: the previous file stays as it is.
    if (!poll(-1))
        return false;

    writeLogSummary();
    const QByteArray bytes = sessionBytes(source, target);
    const fw::FolderItem file = dataFile();
    const fw::IoStatus status = fw::writeBytes(file, bytes);
    if (!status.ok()) {
        ctx.error(QStringLiteral("Error saving lecture data: ") + status.message());
        ctx.message(QStringLiteral("Error saving lecture data\n\nCouldn't open ") + file.absolutePath()
                    + QStringLiteral(" for writing"));
        return false;
    }
    afterSave(bytes);
    return true;
}

void Lecture::writeLogSummary()
{
    InstructorContext &ctx = icontext();
    if (ctx.blnLogBase) {
        const PollData *current = poll(-1);
        logwriteline(QString::number(current->rawVoteCount()) + QStringLiteral(" votes      ")
                     + QString::number(current->uniqueVoteCount()) + QStringLiteral(" participants "));
        logwriteline(QString::number(ctx.packetcount) + QStringLiteral(" packets "));
        const QStringList &entries = ctx.logstrings;
        const int n = int(entries.size());
        const QString indent = QStringLiteral("   ");
        for (int i = 0; i < n; ++i) {
            const QString &entry = entries.at(i);
            logwriteline(indent + entry);
            if (entry.contains(QLatin1Char('*')) || fw::contains(entry, QStringLiteral("numbuff")))
                continue;
            logshortwriteline(QString());
            if (i > 3) {
                for (int j = i - 3; j < i; ++j)
                    logshortwriteline(indent + entries.at(j));
            }
            logshortwriteline(entry);
            if (i + 3 < n - 1) {
                for (int j = i + 1; j <= i + 3; ++j)
                    logshortwriteline(indent + entries.at(j));
            }
            logshortwriteline(QString());
        }
        ctx.logstrings.clear();
    }
    if (ctx.blnLogNetvottle && !ctx.logstrings.isEmpty()) {
        for (const QString &entry : std::as_const(ctx.logstrings))
            logwriteline(entry);
        ctx.logstrings.clear();
    }
}

QStringList Lecture::responseLabels()
{
    InstructorContext &ctx = icontext();
    QStringList labels;
    QSet<fw::CaseBlindText> known;
    auto add = [&](const QString &label) {
        const qsizetype before = known.size();
        known.insert(fw::CaseBlindText{label});
        if (known.size() != before)
            labels.append(label);
    };

    for (int i = 0; i < pollCount(); ++i) {
        PollData &p = *polls[size_t(i)];
        const QString type = fw::upper(fw::trim(p.PollType));
        if (type == QStringLiteral("ALPHA") || type == QStringLiteral("NUMERIC")) {
            const double any = ctx.anyChoicePoints();
            // Each answer is examined once (case-blind); a vote that shares its text with the
            // one before it (a remote's repeated tries) is passed over without a lookup.
            QSet<fw::CaseBlindText> examined;
            const QString *previous = nullptr;
            for (int v = 1; v < p.Vote.size(); ++v) {
                const QString &vote = p.Vote.at(v);
                const bool repeated = previous && previous->constData() == vote.constData() && previous->size() == vote.size();
                previous = &vote;
                if (repeated)
                    continue;
                const qsizetype before = examined.size();
                examined.insert(fw::CaseBlindText{vote});
                if (examined.size() == before)
                    continue;
                if (session::isAnonymousAnswer(vote) || fw::trim(vote).isEmpty())
                    continue;
                if (p.scoreForVoteV2OnlyExactMarked(vote) > any)
                    add(vote);
            }
            if (ctx.anonymousFlag(i)) {
                for (const PollingAggregates &bin : p.PollingAggregatesA) {
                    if (!fw::trim(bin.VoteValue).isEmpty())
                        add(bin.VoteValue);
                }
            }
            for (PollingAggregates &bin : p.PollingAggregatesA) {
                if (!bin.boolCorrect)
                    continue;
                if (type == QStringLiteral("NUMERIC") && !bin.EquivalentVotes.isEmpty()) {
                    const bool listed = std::any_of(bin.EquivalentVotes.begin(), bin.EquivalentVotes.end(),
                                                    [&](const QString &e) { return fw::equals(e, bin.VoteValue); });
                    if (!listed)
                        bin.VoteValue = bin.EquivalentVotes.first();
                }
                add(bin.VoteValue);
            }
        }
        if (type == QStringLiteral("NUMERIC") && fw::equals(p.PollTypeChartType, QStringLiteral("DISTRIBUTED"))
            && !ctx.bUpdatingAggregates) {
            ctx.bUpdatingAggregates = true;
            if (ctx.calculateAggregatesNumeric)
                ctx.calculateAggregatesNumeric(p);
            ctx.bUpdatingAggregates = false;
        }
    }
    if (ctx.blnSelfPacedRunning && ctx.calculateAggregates) {
        for (auto &p : polls)
            ctx.calculateAggregates(*p);
    }
    return labels;
}

QByteArray Lecture::sessionBytes(const QString &source, const QString &target)
{
    InstructorContext &ctx = icontext();
    QString out; // the lines before the remotes' lines
    const int n = pollCount();

    // Line 1: scoring.
    SF::appendScoringLine(out, scoringLine(minimumParticipation()));

    // Undated polls take their neighbour's times and keep them.
    for (int i = 1; i < n; ++i) {
        if (!polls[size_t(i)]->StartDate)
            polls[size_t(i)]->StartDate = polls[size_t(i - 1)]->StartDate;
    }
    for (int i = n - 2; i >= 0; --i) {
        if (!polls[size_t(i)]->StopDate)
            polls[size_t(i)]->StopDate = polls[size_t(i + 1)]->StopDate;
    }

    // Lines 2 to 5.
    QStringList headers, starts, stops, corrects;
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        const QString type = fw::upper(fw::trim(p.PollType));
        QString header = p.Name;
        if (type == QStringLiteral("ALPHA"))
            header += QStringLiteral("|AN") + sigDigitsPart(p);
        else if (type == QStringLiteral("NUMERIC"))
            header += QStringLiteral("|NU") + sigDigitsPart(p);
        else if (type == QStringLiteral("MULTIPLE"))
            header += QStringLiteral("|MC|16");
        if (p.Deleted)
            header += QStringLiteral("|YY");
        else if (ctx.anonymousFlag(i) || p.AnonymousPolling)
            header += QStringLiteral("|AP");
        if (ctx.blnSelfPacedRunning)
            header += QStringLiteral("|SPP");
        headers.append(header);
        starts.append(SF::timeOfDayText(p.StartDate));
        stops.append(SF::timeOfDayText(p.StopDate));
        if (type.isEmpty() || type == QStringLiteral("MULTIPLE")) {
            corrects.append((p.Deleted ? QStringLiteral("Deleted_") : QString())
                            + MoreStringStuff::VoteLabel(p.correctAnswer(), kLabels));
        } else {
            corrects.append(p.CorrectAnswersV2.join(QLatin1Char('|')));
        }
    }
    SF::appendQuestionLine(out, headers);
    SF::appendStartTimeLine(out, starts);
    SF::appendStopTimeLine(out, stops);
    SF::appendCorrectAnswerLine(out, corrects);

    // Letter lines, when some multiple-choice question gives points or is anonymous.
    bool letters = false;
    for (const auto &p : polls) {
        if (!p->isMultipleChoice())
            continue;
        if (p->AnonymousPolling)
            letters = true;
        for (int choice = 1; choice <= 5 && !letters; ++choice)
            letters = p->scoreForVote(choice) > 0;
    }
    if (letters) {
        std::vector<std::array<std::int32_t, 6>> counted;
        for (const auto &p : polls)
            counted.push_back(p->isMultipleChoice() ? p->voteCounts() : std::array<std::int32_t, 6>{});
        for (int choice = 1; choice <= 5; ++choice) {
            QString cells;
            for (int i = 0; i < n; ++i) {
                const PollData &p = *polls[size_t(i)];
                if (!p.isMultipleChoice()) {
                    cells += QStringLiteral(", , , , , ,");
                    continue;
                }
                const std::int32_t count =
                    ctx.anonymousFlag(i) ? p.Counts[size_t(choice)] : counted[size_t(i)][size_t(choice)];
                cells += SF::integer(count) + QLatin1Char(',') + SF::generalNumber(p.scoreForVote(choice))
                         + QStringLiteral(", , , , ,");
            }
            if (saysSomething(cells)) {
                out += QStringLiteral("Response ") + MoreStringStuff::VoteLabel(choice, kLabels)
                       + QStringLiteral(", , ,") + cells;
                SF::appendLineEnd(out);
            }
        }
    }

    // Label lines of typed answers. A label's bin in a question is the last bin of a numeric
    // question that lists it among its typed answers, else the first bin (of a question that
    // is not multiple choice) that shows it; each question's bins are indexed once.
    const QStringList labels = responseLabels();
    if (!labels.isEmpty()) {
        struct BinIndex
        {
            QHash<fw::CaseBlindText, int> lastListing;
            QHash<fw::CaseBlindText, int> firstShowing;
        };
        std::vector<BinIndex> binsOf(size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i) {
            const PollData &p = *polls[size_t(i)];
            const bool numeric = fw::equals(fw::trim(p.PollType), QStringLiteral("NUMERIC"));
            const bool multiple = fw::equals(fw::trim(p.PollType), QStringLiteral("MULTIPLE"));
            BinIndex &index = binsOf[size_t(i)];
            for (int k = 0; k < int(p.PollingAggregatesA.size()); ++k) {
                const PollingAggregates &bin = p.PollingAggregatesA[size_t(k)];
                if (numeric) {
                    for (const QString &equivalent : bin.EquivalentVotes)
                        index.lastListing.insert(fw::CaseBlindText{fw::trim(equivalent)}, k);
                }
                if (!multiple && !index.firstShowing.contains(fw::CaseBlindText{bin.VoteValue}))
                    index.firstShowing.insert(fw::CaseBlindText{bin.VoteValue}, k);
            }
        }
        for (const QString &label : labels) {
            out += QStringLiteral("Response ") + SF::textCell(label) + QStringLiteral(", , , ");
            const fw::CaseBlindText key{label};
            for (int i = 0; i < n; ++i) {
                const PollData &p = *polls[size_t(i)];
                const BinIndex &index = binsOf[size_t(i)];
                int k = index.lastListing.value(key, -1);
                if (k < 0)
                    k = index.firstShowing.value(key, -1);
                if (k >= 0) {
                    const PollingAggregates &bin = p.PollingAggregatesA[size_t(k)];
                    out += SF::integer(bin.Count) + QStringLiteral(" ,") + SF::generalNumber(p.scoreForVoteV2(bin.VoteValue))
                           + QStringLiteral(", , , , ,");
                } else {
                    out += QStringLiteral(" , , , , , ,");
                }
            }
            SF::appendLineEnd(out);
        }
    }

    // Student lines, one per remote. On a transfer the source's line goes out under the
    // target's ID; when the target answered too, its answers fill the source's gaps and it
    // gets no line of its own. Each question's records are walked once, in the order kept,
    // into blocks under their remotes' positions; a question's score depends only on the
    // answer while the file is written, so each distinct answer is scored once.
    participants.sort();
    const QStringList &remotes = participants.list();
    const bool cap = fw::upper(fw::trim(ctx.settingText(QStringLiteral("SessionPoints"), QStringLiteral("MAX"))))
                     == QStringLiteral("MAX");
    const double maximum = maximumPerformancePoints();
    const bool merging = !source.isEmpty() && !target.isEmpty() && !fw::equals(source, target)
                         && participants.contains(source) && participants.contains(target);
    SF::StudentBlocks blocks(remotes, n);
    const int sourceAt = source.isEmpty() ? -1 : blocks.position(source);
    const int targetAt = merging ? blocks.position(target) : -1;
    SF::ByteWriter anonymous;
    anonymous.appendTextCell(kAnonymousMarker);
    const QByteArray anonymousCell = anonymous.take();
    for (int i = 0; i < n; ++i) {
        const PollData &p = *polls[size_t(i)];
        const bool anonymousPoll = ctx.anonymousFlag(i) || p.AnonymousPolling;
        SF::AnswerScores scores;
        auto score = [&](const session::VoteRecord &record) {
            double s = p.scoreFromPoints(record.remoteID);
            if (cap && maximum > 0 && maximum < s)
                s = maximum;
            return s;
        };
        double targetScore = 0;
        for (const session::VoteRecord &record : p.Participants) {
            const int at = blocks.position(record.remoteID);
            if (at < 0)
                continue;
            Q_ASSERT(p.Participants.find(record.remoteID) == &record);
            const SF::AnswerScores::Scored &scored = scores.of(record, score);
            blocks.sum(at) += scored.score;
            if (at == targetAt)
                targetScore = scored.score;
            blocks.beginBlock();
            SF::appendStudentBlock(blocks.blocks(), record, QByteArrayView(scored.cell),
                                   anonymousPoll ? &anonymousCell : nullptr);
            blocks.endBlock(at, i);
        }
        if (merging && !blocks.hasBlock(sourceAt, i) && blocks.hasBlock(targetAt, i)) {
            blocks.copyBlock(targetAt, sourceAt, i);
            blocks.sum(sourceAt) += targetScore;
        }
    }

    SF::ByteWriter bytes(3 * out.size() + blocks.blocks().size() + qsizetype(remotes.size()) * 64);
    bytes.appendText(out);
    for (int k = 0; k < remotes.size(); ++k) {
        if (merging && k == targetAt)
            continue;
        const QString &participant = remotes.at(k);
        QString remote = k == sourceAt ? target : participant;
        if (!remote.startsWith(QLatin1Char('#')))
            remote = QLatin1Char('#') + remote;
        bytes.appendTextCell(remote);
        bytes.append(',');
        bytes.appendQuotedCell(loanRemotes.studentFor(participant));
        bytes.append(',');
        bytes.appendText(SF::generalNumber(blocks.sum(k)));
        bytes.append(',');
        blocks.appendBlocks(bytes, k);
        bytes.appendLineEnd();
    }
    return bytes.take();
}

QString Lecture::sessionText(const QString &source, const QString &target)
{
    return fw::decodeUtf8(sessionBytes(source, target));
}

void Lecture::afterSave(QByteArrayView written)
{
    InstructorContext &ctx = icontext();
    if (ctx.blnSelfPacedRunning) {
        if (ctx.drawChart) {
            for (int k = 0; k < pollCount(); ++k)
                setChart(k, ctx.drawChart(k));
        }
        // The copy replaces the old one in one step: when the key cannot be copied (or is
        // the copy itself, as after a resume) the old copy stays.
        const fw::FolderItem copy = answerKeyFile(0);
        if (!ctx.answerkey.empty() && !ctx.answerkey.front().isNull())
            (void)ctx.answerkey.front().copyTo(copy, fw::FolderItem::Existing::Replace);
        else
            (void)fw::writeBytes(copy, QByteArray());
    }
    backup(written);
    if (ctx.blnShowingCommandBar && ctx.postTotals)
        ctx.postTotals();
}

void Lecture::transferVotes(const QString &source, const QString &target)
{
    save(source, target);
    load();
}

// ---- reader -------------------------------------------------------------------------------

void Lecture::emptyRecord()
{
    clearPolls();
    loanRemotes = session::LoanTable();
}

void Lecture::loadLines(const QStringList &lines)
{
    InstructorContext &ctx = icontext();
    ctx.ForceResetAnonymousPolling();

    loadQuestions(cellsOf(lines.at(1)));
    loadStartTimes(cellsOf(lines.at(2)));
    loadStopTimes(cellsOf(lines.at(3)));
    loadCorrects(cellsOf(lines.at(4)));
    PerformanceAnyChoice = ctx.anyChoicePoints();

    int i = 5;
    for (; i < lines.size() && fw::equals(fw::trim(fw::left(lines.at(i), 8)), QStringLiteral("RESPONSE")); ++i)
        loadResponseLines(cellsOf(lines.at(i)));
    for (const auto &p : polls)
        p->reserveVotes(int(lines.size()) - i);
    for (; i < lines.size(); ++i)
        loadStudent(cellsOf(lines.at(i)));

    loadScoring(cellsOf(lines.at(0)));
    ctx.QuestionIDX = pollCount();
}

void Lecture::loadScoring(const QStringList &cells)
{
    loadScoringValues(cells);
}

void Lecture::loadQuestions(const QStringList &cells)
{
    InstructorContext &ctx = icontext();
    const int count = SF::questionsInLine(cells, int(cells.size()));
    for (int i = 0; i < count; ++i) {
        const QStringList parts = fw::splitExact(fw::trim(cells.at(SF::column(i, 0))), QStringLiteral("|"));
        auto p = std::make_unique<PollData>(ctx, parts.value(0), QString());
        p->bResumedSession = true;
        for (int t = 1; t < parts.size(); ++t) {
            const QString &token = parts.at(t);
            if (fw::equals(token, QStringLiteral("AP"))) {
                p->AnonymousPolling = true;
                ctx.setAnonymousFlag(i);
            } else if (fw::equals(token, QStringLiteral("MC"))) {
                p->PollType = QStringLiteral("MULTIPLE");
            } else if (fw::equals(token, QStringLiteral("NU"))) {
                p->PollType = QStringLiteral("NUMERIC");
            } else if (fw::equals(token, QStringLiteral("AN"))) {
                p->PollType = QStringLiteral("ALPHA");
            } else if (fw::equals(token, QStringLiteral("YY"))) {
                p->Deleted = true;
            } else if (fw::isNumeric(token)) {
                p->significantchars = p->SignificantDigits = fw::toInt32(fw::val(token));
            } else {
                const QString rest = fw::trim(fw::replace(token, QStringLiteral("key*"), QString()));
                if (fw::contains(token, QStringLiteral("key*")) && fw::isNumeric(rest))
                    p->key = fw::toInt32(fw::val(rest));
            }
        }
        polls.push_back(std::move(p));
    }
}

void Lecture::loadCorrects(const QStringList &cells)
{
    forEachBlock(cells, [&](PollData &p, int i) {
        QString text = fw::trim(cells.at(SF::column(i, 0)));
        if (!p.isMultipleChoice()) {
            if (text.isEmpty())
                return;
            for (const QString &part : fw::splitExact(text, QStringLiteral("|"))) {
                p.CorrectAnswersV2.append(part);
                p.CorrectAnswersV2Points.push_back(0);
            }
            return;
        }
        // A deleted question keeps its correct answer behind the mark.
        if (fw::startsWith(text, QStringLiteral("Deleted_"))) {
            p.Deleted = true;
            text = fw::trim(text.mid(8));
        }
        p.setCorrectAnswer(MoreStringStuff::VoteNumber(text, kLabels));
    });
}

void Lecture::loadResponseLines(const QStringList &cells)
{
    const QString first = cells.value(0);
    if (!fw::equals(fw::left(first, 9), QStringLiteral("RESPONSE ")))
        return;
    const QString label = fw::trim(first.mid(9));
    for (int choice = 1; choice <= 5; ++choice) {
        if (fw::equals(label, MoreStringStuff::VoteLabel(choice, kLabels)))
            loadCounts(cells, choice);
    }

    forEachBlock(cells, [&](PollData &p, int i) {
        const std::int32_t votes = SF::wholeNumber(fw::trim(cells.at(SF::column(i, 0))));
        const std::int32_t points = SF::wholeNumber(fw::trim(cells.at(SF::column(i, 1))));
        if (votes <= 0)
            return;
        PollingAggregates bin;
        bin.Count = votes;
        bin.VoteValue = label;
        for (int k = 0; k < p.CorrectAnswersV2.size(); ++k) {
            if (!fw::equals(fw::trim(p.CorrectAnswersV2.at(k)), label))
                continue;
            if (int(p.CorrectAnswersV2Points.size()) <= k)
                p.CorrectAnswersV2Points.resize(size_t(k) + 1, 0.0);
            p.CorrectAnswersV2Points[size_t(k)] = points - PerformanceAnyChoice;
        }
        p.PollingAggregatesA.push_back(std::move(bin));
    });
}

void Lecture::loadCounts(const QStringList &cells, int choice)
{
    if (choice < 1 || choice > 5)
        return;
    forEachBlock(cells, [&](PollData &p, int i) {
        if (p.Points[size_t(choice)] != 0 || p.Counts[size_t(choice)] != 0)
            return;
        // The student lines replay every vote of a question that was not anonymous, and so
        // rebuild its counts; only an anonymous question keeps them here alone.
        if (p.AnonymousPolling)
            p.Counts[size_t(choice)] = SF::wholeNumber(fw::trim(cells.at(SF::column(i, 0))));
        p.Points[size_t(choice)] = SF::number(fw::trim(cells.at(SF::column(i, 1)))) - PerformanceAnyChoice;
    });
}

void Lecture::loadStudent(const QStringList &cells)
{
    if (cells.size() < 3)
        return;
    InstructorContext &ctx = icontext();

    const QString cell = fw::trim(cells.at(0));
    const QString remote = session::isWebID(cell, session::WebIDRule::exactly())
                               ? cell
                               : DaviderChecksum::normalisedRemoteID(DaviderChecksum::numericRemoteID(cell));

    const QString loan = fw::trim(cells.at(1));
    if (!loan.isEmpty())
        loanRemotes.set(remote, loan);

    const QString student = studentForRemote(remote);
    if (!student.isEmpty() && numAttempts(student) > 0) {
        ctx.message(student + QStringLiteral(" participated in this lecture (") + lectureName()
                    + QStringLiteral(") using more than one remote.\n\nThis could lead to scoring inconsistancies."));
    }

    bool answered = false;
    forEachBlock(cells, [&](PollData &p, int i) {
        ctx.QuestionIDX = i;
        QString vote = fw::trim(cells.at(SF::column(i, 0)));
        const double score = SF::number(cells.at(SF::column(i, 1)));
        const double time = SF::number(cells.at(SF::column(i, 2)));
        const std::int32_t tries = SF::wholeNumber(cells.at(SF::column(i, 3)));
        QString firstVote = fw::trim(cells.at(SF::column(i, 4)));
        const double firstTime = SF::number(cells.at(SF::column(i, 5)));

        if (ctx.anonymousFlag(i))
            p.AnonymousPolling = true;
        if (vote.isEmpty())
            return;
        if (session::isAnonymousAnswer(vote))
            vote = QStringLiteral("L");
        if (session::isAnonymousAnswer(firstVote))
            firstVote = QStringLiteral("L");

        p.recordVote(firstVote, remote, firstTime, -1, 0);
        if (const std::int32_t replayed = std::min(tries, std::int32_t(kMaxReplayedTries)); replayed > 1)
            p.recordVotes(vote, remote, time, replayed - 1, 0);
        keepStoredScore(p, remote, score, tries);
        answered = true;
    });
    if (answered)
        participants.add(remote);
}

} // namespace instructor
