// Any bytes as a course's session file, read from the course folder by the course's threaded
// read (the bytes as one file, their first half as another: a file cut short) and saved
// again: a save never loses or changes what was read: the heading lines, the points of each
// answer and every remote's votes read back as they were written (the vote counts and scores
// are worked out again from the student lines as they are read; a record of the five heading
// lines alone is no session to any reading). A file read in part stays as it is
// unless replacing it is agreed to; once it is, the file written reads back as the record
// that was read, and so does the file of a whole session. A file read whole gives each student
// line that holds an answer a remote of its own: lines merged into one remote (two lines of one
// remote, lines that name no remote) are not written back as they were read, so such a file
// counts as read in part (and, since a merged record may settle only at its second save, is
// compared from the second save on).
#include "common/session/Lecture.h"
#include "common/session/SessionFileFormat.h"

#include "common/base/CSV.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include "fuzz/DefaultFlags.h"
#include "fuzz/ScratchFolder.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::addDefaultFlags(argc, argv, {"-max_len=4096", "-entropic_feature_frequency_threshold=32"});
    return 0;
}

namespace {

// Names the check that failed before the run stops, so that a report says what was lost.
[[noreturn]] void fail(int line)
{
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a session's text holds of its file: the heading lines, the response lines that give an
// answer points (without their vote counts) and the student lines that hold a vote, with the
// remote, its loan and each question's last and first answer. Scores, attempts and times are
// worked out again as the lines are read (a line read before the response line that gives its
// answer points scores 0 until the file is written in order; a stored number of attempts
// counts only beside a score, and a single attempt's times are one), so they are left out.
QString held(const QString &text)
{
    QStringList kept;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringList cells = CSV::CSVFields(lines.at(n), CSV::CsvDialect::gradebook());
        if (n < 5) {
            // Each cell as it is read: trimmed (the session's name too).
            for (QString &cell : cells)
                cell = fw::trim(cell);
            kept.append(cells.join(QLatin1Char('\t')));
            continue;
        }
        bool holds = false;
        const bool response = lines.at(n).startsWith(QLatin1String("Response"));
        // A response line's label is its first cell without any "Response" in it (so a label
        // that holds the word loses it when it is read).
        if (response)
            cells[0] = fw::trim(fw::replaceAll(cells.at(0), QStringLiteral("Response"), QString()));
        for (qsizetype c = 3; c < cells.size(); c += 6) {
            if (response) {
                cells[c].clear();
                holds = holds || (c + 1 < cells.size() && fw::val(cells.at(c + 1)) != 0);
            } else {
                holds = holds || !cells.at(c).trimmed().isEmpty();
                for (const qsizetype worked : {c + 1, c + 2, c + 3, c + 5}) // all but the two answers
                    if (worked < cells.size())
                        cells[worked].clear();
            }
        }
        if (!response && cells.size() > 2)
            cells[2].clear();
        if (holds)
            kept.append(cells.join(QLatin1Char('\t')));
    }
    return kept.join(QStringLiteral("\r\n"));
}

// The student lines of a session file that hold an answer of a question that line 2 defines,
// sorted out and split as the gradebook's reader does.
int linesWithAnswers(const QByteArray &bytes, int questions)
{
    namespace SF = session::SessionFile;
    const QStringList lines = SF::lines(SF::textOf(bytes));
    int count = 0;
    for (qsizetype n = 5; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if ((trimmed.front() == u'R' || trimmed.front() == u'r') && fw::startsWith(fw::trim(line), QStringLiteral("Response")))
            continue;
        const QStringList cells = CSV::CSVFields(line, CSV::CsvDialect::gradebook());
        if (cells.size() < 3)
            continue;
        bool answer = false;
        for (int i = 0; i < SF::questionsInLine(int(cells.size()), questions); ++i) {
            const QString &vote = cells.at(SF::column(i, 0));
            answer = answer
                     || (!vote.trimmed().isEmpty() && (vote.contains(QLatin1Char('|')) || !fw::trim(vote).isEmpty()));
        }
        count += answer ? 1 : 0;
    }
    return count;
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(__LINE__);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fuzzing::ScratchFolder folder;
    static session::SessionContext context = [] {
        session::SessionContext c;
        c.rootFolder = fw::FolderItem(folder.path());
        return c;
    }();
    folder.clear();
    const QString sessionData = gradebook::Lecture::lectureLogsFolder(context).path();
    if (!QDir().mkpath(sessionData))
        fail(__LINE__);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList ids{QStringLiteral("L2401010000"), QStringLiteral("L2401010001")};
    const QByteArray files[] = {bytes, bytes.left(bytes.size() / 2)};
    for (int i = 0; i < 2; ++i)
        put(sessionData + QLatin1Char('/') + ids.at(i) + QStringLiteral(".csv"), files[i]);

    bool agree = false;
    int asked = 0;
    context.replaceDamagedFile = [&](const QString &, const QString &) {
        ++asked;
        return agree;
    };
    std::vector<gradebook::Lecture::ReadResult> read = gradebook::Lecture::readSessionFiles(context, ids, {}, {}, 2);
    for (int i = 0; i < 2; ++i) {
        gradebook::Lecture::ReadResult &result = read[size_t(i)];
        if (result.failure || !result.lecture)
            continue;
        gradebook::Lecture &lecture = *result.lecture;
        const QString path = lecture.dataFile().path();
        const QString text = lecture.sessionText();
        // A file read whole gives each of its lines that holds an answer a remote of its own
        // (a save writes one line per remote, so lines read into one remote would be lost).
        if (!lecture.damagedFile() && lecture.participants.count() != linesWithAnswers(files[i], lecture.pollCount()))
            fail(__LINE__);
        if (lecture.damagedFile()) {
            // Refused: nothing is written.
            agree = false;
            asked = 0;
            if (lecture.Save() || asked != 1 || contents(path) != files[i])
                fail(__LINE__);
            agree = true;
        }
        // Lines merged into one remote's records (a remote's lines, or lines that name no
        // remote) can leave a record that only a second save writes as it reads back: the
        // later line's tries cell of 1 beside the earlier line's first answer, which read back
        // becomes the answer (an "%AP%" that marks the question anonymous one reading later).
        // Such a file is named as read in part, and it is compared from one save later.
        const QString damage = lecture.readDamage();
        const bool merged = damage.contains(QStringLiteral("no remote ID on"))
                            || damage.contains(QStringLiteral("the remote of an earlier line again on"));
        if (!lecture.Save())
            fail(__LINE__);
        if (merged) {
            gradebook::Lecture settling(context, ids.at(i));
            if (settling.damagedFile() || !settling.Save())
                fail(__LINE__);
        }
        // The file written is read whole, and from then on a save changes nothing: the file
        // read, saved and read again holds what it held.
        gradebook::Lecture again(context, ids.at(i));
        if (again.damagedFile())
            fail(__LINE__);
        if (text.count(QLatin1Char('\n')) <= 5) {
            // The five heading lines alone are no session (no response and no student lines):
            // read again, they give an empty record, as such a file always does.
            if (again.pollCount() != 0)
                fail(__LINE__);
            continue;
        }
        const QString before = again.sessionText();
        if (!again.Save())
            fail(__LINE__);
        gradebook::Lecture third(context, ids.at(i));
        if (before.count(QLatin1Char('\n')) <= 5) {
            if (third.pollCount() != 0)
                fail(__LINE__);
        } else if (const QString was = held(before), is = held(third.sessionText()); is != was) {
            std::fprintf(stderr, "read:\n%s\nsaved and read again:\n%s\n", qPrintable(was), qPrintable(is));
            fail(__LINE__);
        }
    }
    context.replaceDamagedFile = {};
    // The labels an input added go with it (see the session reader's target).
    context.uniqueResponses = session::AnswerLabels();
    return 0;
}
