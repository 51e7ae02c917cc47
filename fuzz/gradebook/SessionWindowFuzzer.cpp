// Any bytes as one question of a session (type, significant characters, votes, accepted
// answers, points) through the response grid and the scoring editor: grouping, the page per
// question and per answer-key version, ticks, typed answers and typed points. Nothing may
// crash, every grouping's counts add up to the votes counted, and Cancel restores the
// session's text.
#include "gradebook/session_window/QuestionScoring.h"

#include "common/session/Lecture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace gradebook::sessionwindow;

namespace {

double countedVotes(const gradebook::PollData &poll)
{
    double total = 0;
    for (const double count : poll.responseCounts.numbers())
        total += count;
    return total;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))
                                  .split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return 0;
    session::SessionContext context;
    context.rootFolder = fw::FolderItem(dir.path());
    context.settings = [](const QString &key) -> std::optional<QString> {
        if (key == QLatin1String("PerformanceCorrectChoice"))
            return QStringLiteral("2");
        return std::nullopt;
    };
    gradebook::Lecture lecture(context, QStringLiteral("L2403041000"));
    lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
    lecture.SelfPacedObject->AnswerKeyFiles.resize(1);
    const bool paced = lines.size() > 2 && lines[2].contains(QLatin1Char('|'));
    gradebook::PollData *poll = lecture.newPoll(paced ? QStringLiteral("Q|key*0") : QStringLiteral("Q"), QString());
    poll->qType = lines[0];
    poll->qSigChars = fw::toInt32(fw::val(lines[1]));
    int remote = 0;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.startsWith(QLatin1String("="))) {
            poll->setQCorrectAnswer(line.mid(1));
        } else if (line.startsWith(QLatin1String("$"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            poll->responsePoints.set(line.mid(1, eq < 0 ? -1 : eq - 1), eq < 0 ? QString() : line.mid(eq + 1));
        } else {
            poll->recordVote(line, QStringLiteral("R%1").arg(++remote), 1);
        }
    }
    poll->iTotalVotes = poll->Participants.count();

    doGrouping(*poll);
    if (countedVotes(*poll) != poll->Participants.count())
        fail("the counts of all votes do not add up");
    for (int version = -1; version < 3; ++version) {
        doGroupingAnswerKeyVersions(*poll, version);
        if (countedVotes(*poll) > poll->Participants.count())
            fail("the counts of one version exceed the votes");
    }

    // Cancel restores the scoring, not the counts that a refill regroups: both texts are
    // taken with the counts of the same grouping, each label known to the run as a session
    // read from its file makes it.
    const auto regroup = [&] {
        paced ? doGroupingAnswerKeyVersions(*poll, 0) : doGrouping(*poll);
        for (const gradebook::LabelTable *table : {&poll->responseCounts, &poll->responsePoints}) {
            for (const auto &entry : table->entries())
                context.uniqueResponses.add(entry.first);
        }
    };
    CancelSnapshot snapshot;
    snapshot.take(lecture);
    regroup();
    const QString before = lecture.sessionText();

    QuestionPage page;
    page.figText = lines[1];
    page.versionVisible = paced;
    page.versions = QStringList{"1", "2"};
    page.versionIndex = paced ? 0 : -1;
    for (int scroll : {0, 3, 1000}) {
        page.scrollValue = scroll;
        refGrid(lecture, 0, page);
    }
    for (int row = 0; row < kGridRows; ++row) {
        page.scrollValue = 0;
        refGrid(lecture, 0, page);
        chkMouseDown(lecture, 0, page, row);
        page.rows[size_t(row)].points = QStringLiteral("1.5");
        handleCorrectAnswerTextBox(lecture, 0, page, row);
    }
    page.answerText = lines.last();
    handleTxtAnswerLostFocus(lecture, 0, page);
    figuresUp(*poll, page);
    figuresLostFocus(*poll, page);
    refGrid(lecture, 0, page);

    snapshot.restore(lecture);
    regroup();
    if (lecture.sessionText() != before) {
        std::fprintf(stderr, "%s\n----\n%s\n", qPrintable(before), qPrintable(lecture.sessionText()));
        fail("Cancel did not restore the session");
    }
    return 0;
}
