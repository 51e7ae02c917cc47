#pragma once
// The session core with a program's own polls: what every program's session record does
// with its list of polls the same way, whatever its poll type. A program's session record
// derives from LectureWithPolls<its PollData>, and adds its vote recording, its scoring and
// its session file reader and writer.
//
// The poll type needs `Deleted`, `StartDate`, `StopDate` (std::optional<fw::Date>),
// `running()`, `setScore(remote, score)` and `setNumTries(remote, tries)`.
#include "common/session/LectureCore.h"
#include "common/session/SelfPaced.h"
#include "common/session/SessionFileFormat.h"

#include "framework/core/Date.h"
#include "framework/core/Text.h"
#include "framework/io/SharedFile.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace session {

template <class Poll>
class LectureWithPolls : public LectureCore
{
public:
    // The most votes replayed from one tries cell of a session file; a larger count is kept
    // as the record's number of tries all the same.
    static constexpr int kMaxReplayedTries = 100;

    using LectureCore::LectureCore;

    std::vector<std::unique_ptr<Poll>> polls;

    bool hasData() const { return !polls.empty() && participants.count() > 0; }
    std::int32_t participantCount() const { return participants.count(); }

    // ---- polls -------------------------------------------------------------------------

    // The poll at the index (negative: the current poll), or none.
    Poll *poll(int index) const
    {
        if (index < 0)
            index = pollIndex;
        if (index < 0 || index >= int(polls.size()))
            return nullptr;
        return polls[size_t(index)].get();
    }
    int pollCount() const override { return int(polls.size()); }
    int activePollCount() const override
    {
        return int(std::count_if(polls.begin(), polls.end(), [](const auto &p) { return !p->Deleted; }));
    }
    // True while the current poll is open.
    virtual bool runningPoll() const
    {
        const Poll *current = poll(-1);
        return current && current->running();
    }

    // ---- point limit -------------------------------------------------------------------

    // The points the session's polls can give (each program counts them its own way).
    virtual double availablePerformancePoints() const = 0;
    // By the point limit: "Sum" all available points, "Max" at most the cap, else none.
    double performancePoints() const
    {
        const QString limit = pointLimit();
        if (fw::equals(limit, QStringLiteral("Sum")))
            return availablePerformancePoints();
        if (fw::equals(limit, QStringLiteral("Max")))
            return std::min(availablePerformancePoints(), maximumPerformancePoints());
        return 0;
    }
    double totalPoints() const { return participationPoints + performancePoints(); }

    // ---- reading the session file ----------------------------------------------------------

    // Reads the answer keys and then the session file; a session file that cannot be read
    // leaves the record empty. It calls the program's overrides below, so a program calls it
    // from its own constructor's body at the earliest.
    void load()
    {
        const fw::FolderItem file = dataFile();
        if (file.isNull())
            return;
        loadAnswerKeys();
        m_readDamage.clear();
        std::optional<QByteArray> bytes = SessionFile::readBytes(file);
        if (!bytes) {
            emptyRecord();
            if (file.isFile()) // a session file, not one missing or something else in its place
                m_readDamage = QStringLiteral("it could not be read");
            else
                m_fileVersion = fw::FileVersion::missing();
            return;
        }
        loadFileBytes(std::move(*bytes));
    }
    // Reads the record from a session file's bytes as load() reads the file (the answer keys
    // are not touched).
    void loadFileBytes(QByteArray fileBytes)
    {
        m_readDamage.clear();
        m_fileVersion = fw::FileVersion::of(fileBytes);
        QByteArray *bytes = &fileBytes;
        // Every line the writer writes ends with a line end, and it writes the five heading
        // lines at least: a file that is cut is read as far as its last whole line, and its
        // heading lines as far as they go.
        m_readDamage = SessionFile::wholeLinesOnly(*bytes);
        SessionFile::Lines lines = linesOf(*bytes);
        if (!bytes->isEmpty() && lines.size() < 5 && m_readDamage.isEmpty())
            m_readDamage = QStringLiteral("it ends within its heading lines");
        if (!m_readDamage.isEmpty() && lines.size() <= 5) {
            bytes->append(QByteArray("\r\n").repeated(int(6 - lines.size())));
            lines = linesOf(*bytes);
        }
        loadSessionLines(lines);
        // Student lines the reader could not file under a remote of their own: a save would
        // not write them back as they stand.
        if (!m_unreadLines.isEmpty()) {
            if (!m_readDamage.isEmpty())
                m_readDamage += QStringLiteral("; ");
            m_readDamage += m_unreadLines.describe();
        }
        sessionFileRead(*bytes);
    }
    // Reads a session file's text (the answer keys are not touched): empties the record, then
    // takes in every line of a file that has more than the five heading lines.
    void loadSessionText(const QString &text) { loadSessionLines(SessionFile::Lines(text)); }

    // The answer-key file of the session's self-paced test with the version.
    virtual fw::FolderItem answerKeyFile(int version) = 0;

    // One time of day per question (on the day of reading), for as many polls as the line
    // holds whole blocks of.
    void loadStartTimes(const QStringList &cells) { loadTimes(cells, &Poll::StartDate); }
    void loadStopTimes(const QStringList &cells) { loadTimes(cells, &Poll::StopDate); }
    // The same over the cells of a line as views.
    void loadStartTimes(const SessionFile::CellSpans &cells) { loadTimes(cells, &Poll::StartDate); }
    void loadStopTimes(const SessionFile::CellSpans &cells) { loadTimes(cells, &Poll::StopDate); }
    // Reads the question, start-time, stop-time and accepted-answer lines (lines 2 to 5), each
    // line's cells as views (split by the program's dialect into `cells`); the program reads
    // the questions and the accepted answers by its own rules.
    template <class Questions, class Corrects>
    void loadHeadingLines(const SessionFile::Lines &lines, const CSV::CsvDialect &dialect, SessionFile::CellSpans &cells,
                          Questions &&questions, Corrects &&corrects)
    {
        cells.read(lines.at(1), dialect);
        questions(cells);
        cells.read(lines.at(2), dialect);
        loadStartTimes(cells);
        cells.read(lines.at(3), dialect);
        loadStopTimes(cells);
        cells.read(lines.at(4), dialect);
        corrects(cells);
    }

protected:
    // Calls visit(poll, i) for each poll i of which the line holds a whole block of cells.
    template <class Visit>
    void forEachBlock(const QStringList &cells, Visit &&visit)
    {
        forEachBlockOf(int(cells.size()), std::forward<Visit>(visit));
    }
    // The same for a line of that many cells.
    template <class Visit>
    void forEachBlockOf(int cellCount, Visit &&visit)
    {
        const int count = SessionFile::questionsInLine(cellCount, pollCount());
        for (int i = 0; i < count; ++i)
            visit(*polls[size_t(i)], i);
    }

    // Where the program keeps the self-paced test the answer keys are read into, and the
    // last answer-key version it looks for.
    virtual std::unique_ptr<SelfPaced> &selfPacedTest() = 0;
    virtual int lastAnswerKeyVersion() const = 0;
    // Empties the record before it is read.
    virtual void emptyRecord() { clearPolls(); }
    // Takes in the lines of a session file (more than five), as views of its text.
    virtual void loadLines(const SessionFile::Lines &lines) = 0;
    // loadSessionText over the file's lines.
    void loadSessionLines(const SessionFile::Lines &lines)
    {
        emptyRecord();
        m_readingDay.reset();
        m_unreadLines = UnreadLines();
        if (lines.size() <= 5)
            return;
        loadLines(lines);
    }
    // The lines of a session file's bytes, as views of its text.
    static SessionFile::Lines linesOf(const QByteArray &bytes) { return SessionFile::Lines(SessionFile::textOf(bytes)); }
    // The bytes of the session file that load() has just read the record from.
    virtual void sessionFileRead(const QByteArray &) {}
    // The version of the session file this record was last read from (missing: there was
    // none; unknown: it could not be read, or the record was not read from a file); the
    // program's save keeps it as the version it writes.
    fw::FileVersion m_fileVersion;

    // Reads the answer-key files from version 0 on, up to the first one missing, into the
    // self-paced test, which is made when the first one is found.
    void loadAnswerKeys()
    {
        std::unique_ptr<SelfPaced> &test = selfPacedTest();
        const int last = lastAnswerKeyVersion();
        for (int n = 0; n <= last; ++n) {
            const fw::FolderItem keyFile = answerKeyFile(n);
            if (keyFile.isNull() || !keyFile.isFile())
                break;
            if (!test)
                test = std::make_unique<SelfPaced>();
            test->LoadAnswerKey(keyFile);
            answerKeyRead(*test, keyFile);
        }
    }
    // A program that also reads each key file by its own row rule does it here.
    virtual void answerKeyRead(SelfPaced &, const fw::FolderItem &) {}

    // Empties the polls and the participants; the first poll becomes the current one.
    void clearPolls()
    {
        polls.clear();
        participants.clear();
        pollIndex = 0;
    }

    // The scoring line of the session file, with the minimum number of answers as the
    // program counts it.
    SessionFile::ScoringLine scoringLine(int minReply) const
    {
        SessionFile::ScoringLine line;
        line.performance = maximumPerformancePoints();
        line.participation = participationPoints;
        line.minReply = minReply;
        line.minCorrect = minimumCorrect;
        line.name = mLectureName;
        return line;
    }

    // Takes in the cap, the participation points, the minimum correct and the name of a
    // scoring line; gives back all its values for what the program reads further.
    SessionFile::ScoringValues loadScoringValues(const QStringList &cells)
    {
        const SessionFile::ScoringValues values = SessionFile::readScoringLine(cells);
        if (values.performance)
            setMaximumPerformancePoints(*values.performance);
        if (values.participation)
            participationPoints = *values.participation;
        if (values.minCorrect)
            minimumCorrect = *values.minCorrect;
        if (values.name)
            setLectureName(*values.name);
        return values;
    }

    // After a student cell's answers were replayed: a stored score is kept with the cell's
    // count of tries, and so is a count of tries larger than the replay went.
    static void keepStoredScore(Poll &p, const QString &remote, double score, int tries)
    {
        if (score > 0) {
            p.setScore(remote, score);
            p.setNumTries(remote, tries);
        } else if (tries > kMaxReplayedTries) {
            p.setNumTries(remote, tries);
        }
    }

    // The day of reading, for the start and stop times: taken at the first time read (the
    // clock's local date is not asked for a file that holds none).
    std::optional<fw::Date> m_readingDay;
    const fw::Date &readingDay()
    {
        if (!m_readingDay)
            m_readingDay = fw::Date::now().datePart();
        return *m_readingDay;
    }

private:
    template <class Cells>
    void loadTimes(const Cells &cells, std::optional<fw::Date> Poll::*field)
    {
        QString dayPrefix;
        forEachBlockOf(int(cells.size()), [&](Poll &p, int i) {
            const QStringView cell = cellView(cells, SessionFile::column(i, 0));
            p.*field = cell.contains(QLatin1Char(':')) ? SessionFile::timeOfDay(cell, readingDay(), dayPrefix)
                                                       : std::nullopt;
        });
    }
    static QStringView cellView(const QStringList &cells, int i) { return cells.at(i); }
    static QStringView cellView(const SessionFile::CellSpans &cells, int i) { return cells.view(i); }
};

} // namespace session
