/*
 * Looks up and updates each student's current question and key version in a self-paced test, and
 * converts answer keys to and from the text of their files. Students are found by a trimmed,
 * upper-cased form of the remote, through hash indexes that are rebuilt when the list behind them
 * is seen to have changed. The positions found there index the parallel vectors of question
 * pointers and versions. Keys are loaded through AnswerKeyCodec::read and saved through
 * AnswerKeyCodec::write, while readLines gives a flat list of rows without versions.
 */
#include "common/session/SelfPaced.h"

#include "common/session/LectureCore.h"
#include "common/session/SessionFileFormat.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/TextCodec.h"

#include <stdexcept>

namespace session {

namespace {

QString remoteKey(const QString &remote)
{
    return fw::upper(fw::trim(remote));
}

} // namespace

// ---- answer keys --------------------------------------------------------------------------

bool AnswerKeyFile::InitAnswer(int version, int row)
{
    if (version < 0 || row < 0 || version > kMaxAnswerKeyVersion)
        return false;
    // InitAnswer(2, 4) on a key with one version leaves three versions: the third has at least
    // five rows, the second is empty.
    while (int(Versions.size()) <= version)
        Versions.emplace_back();
    auto &answers = Versions[size_t(version)].Answers;
    while (int(answers.size()) <= row)
        answers.emplace_back();
    return true;
}

const AnswerRow *AnswerKeyFile::row(int version, int position) const
{
    if (version < 0 || version >= int(Versions.size()))
        return nullptr;
    const auto &answers = Versions[size_t(version)].Answers;
    if (position < 0 || position >= int(answers.size()))
        return nullptr;
    // The pointer leads into the vector itself, so it holds only until the versions or their rows
    // are grown or replaced.
    return &answers[size_t(position)];
}

// ---- the running test ---------------------------------------------------------------------

int SelfPaced::participantPosition(const QString &remote)
{
    if (!CurrentSession)
        throw std::logic_error("self-paced test without a session");
    const ParticipantList &participants = CurrentSession->participants;
    const QStringList &remotes = participants.list();
    // Gives each participant a pointer at question 1 before a position is returned, so callers can
    // index StudentQuestionPointers without a bounds check. The vector is only ever lengthened
    // here.
    while (StudentQuestionPointers.size() < size_t(remotes.size()))
        StudentQuestionPointers.push_back(1);
    // The index counts as current only while session, generation and length are all the same as
    // when it was built; a change in any one rebuilds it.
    if (m_indexedSession != CurrentSession || m_indexedGeneration != participants.generation()
        || m_indexedParticipants != remotes.size()) {
        // Indexed from the last to the first, so that the first of equal keys wins.
        m_participantPositions.clear();
        for (int i = int(remotes.size()) - 1; i >= 0; --i)
            m_participantPositions.insert(remoteKey(remotes.at(i)), i);
        m_indexedSession = CurrentSession;
        m_indexedGeneration = participants.generation();
        m_indexedParticipants = remotes.size();
    }
    return m_participantPositions.value(remoteKey(remote), -1);
}

int SelfPaced::studentPosition(const QString &remote) const
{
    // The list is indexed again when its length changed behind SetStudentVersion's back, or
    // when an indexed entry no longer holds its remote.
    const QString wanted = remoteKey(remote);
    // Works from the last entry to the first, so a repeated remote ends up at its first position.
    auto reindex = [&]() {
        m_studentPositions.clear();
        for (int i = int(StudentRIDS.size()) - 1; i >= 0; --i)
            m_studentPositions.insert(remoteKey(StudentRIDS.at(i)), i);
        m_indexedStudents = StudentRIDS.size();
    };
    // Confirms a hit against the list itself, because an entry can be replaced in place without
    // changing the length that is compared below.
    auto holds = [&](int at) { return at < StudentRIDS.size() && remoteKey(StudentRIDS.at(at)) == wanted; };
    if (m_indexedStudents != StudentRIDS.size())
        reindex();
    int at = m_studentPositions.value(wanted, -1);
    if (at >= 0 && !holds(at)) {
        reindex();
        at = m_studentPositions.value(wanted, -1);
    }
    return at;
}

std::int32_t SelfPaced::GetQuestionIndexByRemoteID(const QString &remote)
{
    const int position = participantPosition(remote);
    return position < 0 ? 1 : StudentQuestionPointers[size_t(position)];
}

std::int32_t SelfPaced::SetQuestionIndexToNextByRemoteID(const QString &remote)
{
    const int position = participantPosition(remote);
    if (position < 0)
        return 1;
    auto &pointer = StudentQuestionPointers[size_t(position)];
    // Stops at the last question: with three questions, a pointer at 3 stays 3. The reference
    // writes straight into the stored state.
    if (pointer < NumberofQuestions)
        ++pointer;
    return pointer;
}

std::int32_t SelfPaced::SetQuestionIndexToPreviousByRemoteID(const QString &remote)
{
    const int position = participantPosition(remote);
    if (position < 0)
        return 1;
    auto &pointer = StudentQuestionPointers[size_t(position)];
    // Question numbers start at 1, so stepping back from the first question leaves the pointer
    // there.
    if (pointer > 1)
        --pointer;
    return pointer;
}

std::int32_t SelfPaced::GetStudentVersion(const QString &remote) const
{
    const int at = studentPosition(remote);
    // -1 cannot be mistaken for a version, since versions count from 0.
    return at >= 0 ? StudentVersions[size_t(at)] : -1;
}

void SelfPaced::SetStudentVersion(const QString &remote, std::int32_t version)
{
    // A known remote has its version overwritten in place, so StudentRIDS and StudentVersions keep
    // matching positions.
    if (const int at = studentPosition(remote); at >= 0) {
        StudentVersions[size_t(at)] = version;
        return;
    }
    const QString wanted = remoteKey(remote);
    StudentRIDS.append(wanted);
    StudentVersions.push_back(version);
    // The lookup above has already brought the index up to the list's length, so adding this one
    // entry and the new length keeps it current without a rebuild.
    m_studentPositions.insert(wanted, int(StudentRIDS.size()) - 1);
    m_indexedStudents = StudentRIDS.size();
}

void SelfPaced::MatchAllVersionsToPrimaryVersion()
{
    if (Versions.size() < 2)
        return;
    const auto &primary = Versions[0].Answers;
    for (size_t i = 1; i < Versions.size(); ++i) {
        for (auto &row : Versions[i].Answers) {
            for (const auto &source : primary) {
                // Rows are paired by question number, not by place, so the versions may order
                // their questions differently. The search runs on after a match: if the primary
                // repeats a number, its last such row wins. A row without a match keeps its own
                // answer and points.
                if (row.AnswerNumber == source.AnswerNumber) {
                    row.AnswerText = source.AnswerText;
                    row.AnswerPoints = source.AnswerPoints;
                }
            }
        }
    }
}

// ---- files --------------------------------------------------------------------------------

void SelfPaced::LoadAnswerKey(const fw::FolderItem &file)
{
    const auto bytes = fw::readBytes(file);
    // A failed read is treated as empty text, which still appends a key with one empty version, so
    // the number of keys grows by one on each call.
    AnswerKeyFiles.push_back(AnswerKeyCodec::read(bytes ? fw::decodeUtf8(bytes.value()) : QString()));
}

fw::IoStatus SelfPaced::writeAnswerKeyInSessionFolder(const fw::FolderItem &file, int index) const
{
    if (index < 0 || index >= int(AnswerKeyFiles.size()))
        return fw::IoStatus::failure(-1, QStringLiteral("no answer key ") + QString::number(index));
    return fw::writeText(file, AnswerKeyCodec::write(AnswerKeyFiles[size_t(index)]));
}

namespace AnswerKeyCodec {

namespace {

std::int32_t wholeNumberOrZero(const QString &cell)
{
    const QString trimmed = fw::trim(cell);
    return fw::isNumeric(trimmed) ? fw::toInt32(fw::val(trimmed)) : 0;
}

// Whether the text's first line, its double quotes left out, is "AKCSV" (trimmed, in any
// case): no other text is split into lines.
bool startsWithKeyHeader(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
        ++end;
    QString header = text.first(end);
    header.remove(QLatin1Char('"'));
    return fw::upper(fw::trim(header)) == QStringLiteral("AKCSV");
}

} // namespace

AnswerKeyFile read(const QString &text)
{
    AnswerKeyFile key;
    // The first version exists before any line is read, so Versions.back() below is valid even
    // when the file has no separator.
    key.Versions.emplace_back();
    if (!startsWithKeyHeader(text))
        return key;
    const QStringList lines = SessionFile::lines(text, false);
    if (lines.size() < 2)
        return key;
    QString header = lines.first();
    header.remove(QLatin1Char('"'));
    if (fw::upper(fw::trim(header)) != QStringLiteral("AKCSV"))
        return key;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = SessionFile::cells(lines.at(i));
        // The lines "1,B,5", "---" and "1,C,5" give two versions of one row each. Lines of two
        // cells match neither branch and are skipped.
        if (cells.size() == 1) {
            const QString cell = fw::trim(cells.first());
            if (fw::startsWith(cell, QStringLiteral("---"))) {
                key.Versions.emplace_back();
            } else if (fw::isNumeric(cell)) {
                AnswerRow row;
                row.AnswerNumber = fw::toInt32(fw::val(cell));
                key.Versions.back().Answers.push_back(row);
            }
        } else if (cells.size() >= 3) {
            AnswerRow row;
            row.AnswerNumber = wholeNumberOrZero(cells.at(0));
            // A blank answer still makes a row here, which keeps the positions of the rows after
            // it; readLines drops such a line.
            row.AnswerText = fw::trim(cells.at(1));
            row.AnswerPoints = wholeNumberOrZero(cells.at(2));
            key.Versions.back().Answers.push_back(row);
        }
    }
    return key;
}

std::optional<KeyLines> readLines(const QString &text, RowRule rule)
{
    if (!startsWithKeyHeader(text))
        return std::nullopt;
    const QStringList lines = SessionFile::lines(text, false);
    if (lines.isEmpty())
        return std::nullopt;
    QString header = lines.first();
    header.remove(QLatin1Char('"'));
    if (fw::upper(fw::trim(header)) != QStringLiteral("AKCSV"))
        return std::nullopt;
    KeyLines key;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = SessionFile::cells(lines.at(i));
        if (cells.isEmpty())
            continue;
        const QString number = fw::trim(cells.at(0));
        KeyLine row;
        if (cells.size() == 1) {
            if (!fw::isNumeric(number))
                continue;
            row.AnswerNumber = fw::toInt32(fw::val(number));
        } else {
            const QString answer = fw::trim(cells.at(1));
            if (number.isEmpty() || answer.isEmpty())
                continue;
            row.AnswerNumber = wholeNumberOrZero(number);
            // With two rows read, the line "x,B,5" becomes question 3 for the Editor and 0 for
            // TestObject. A line holding only the number 0 takes the branch above and keeps 0.
            if (rule == RowRule::Editor && row.AnswerNumber == 0)
                row.AnswerNumber = std::int32_t(qMin<qsizetype>(key.Answers.size() + 1, INT32_MAX));
            row.AnswerText = answer;
            // Two cells are enough for a row here; missing or non-numeric points stay 0.
            if (cells.size() >= 3 && fw::isNumeric(fw::trim(cells.at(2))))
                row.AnswerPoints = fw::val(fw::trim(cells.at(2)));
        }
        key.Answers.push_back(row);
    }
    return key;
}

QString write(const AnswerKeyFile &key, const QString &lineEnd)
{
    QString out = QStringLiteral("\"AKCSV\"") + lineEnd;
    for (size_t v = 0; v < key.Versions.size(); ++v) {
        // Written only between versions: read() starts with one version in place, so a separator
        // before the first would shift them all by one.
        if (v > 0)
            out += QStringLiteral("---") + lineEnd;
        const auto &answers = key.Versions[v].Answers;
        for (size_t p = 0; p < answers.size(); ++p) {
            const AnswerRow &row = answers[p];
            // The number written is the row's place within its version, counted from 1 again after
            // each separator, and not its AnswerNumber.
            out += QString::number(qint64(p) + 1) + QLatin1Char(',');
            // The comma after the number is already written, so a removed second row becomes
            // "2,,0", a blank third row worth 5 points "3,,5".
            if (row.blnRemoveThis)
                out += QStringLiteral(",0");
            else if (fw::trim(row.AnswerText).isEmpty())
                out += QLatin1Char(',') + QString::number(row.AnswerPoints);
            else
                out += SessionFile::textCell(row.AnswerText) + QLatin1Char(',')
                       + QString::number(row.AnswerPoints);
            out += lineEnd;
        }
    }
    return out;
}

} // namespace AnswerKeyCodec

} // namespace session
