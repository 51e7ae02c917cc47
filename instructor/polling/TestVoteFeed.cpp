/*
 * Reads scripted votes from text files beside the course folder and passes them straight to
 * Voting::ProcessVote, bypassing the session's vote queue. Blank lines separate groups: the
 * ordinary feed sends one group per call and keeps its place between calls, while the self-paced
 * feed rereads its file and sends everything at once.
 */
#include "instructor/polling/TestVoteFeed.h"

#include "instructor/polling/Voting.h"

#include "common/base/CSV.h"

#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"

namespace {

bool blank(const QString &line) { return fw::trim(line).isEmpty(); }

// The text of a feed file (the framework's text reading: UTF-8 or a byte-order mark); ""
// when it is missing or unreadable.
QString readFeed(const fw::FolderItem &file)
{
    if (file.isNull() || !file.exists())
        return QString();
    const auto text = fw::readText(file);
    return text.ok() ? text.value() : QString();
}

} // namespace

QString TestVoteFeed::feedFile(const QString &name) const
{
    const fw::FolderItem course = m_voting.context().courseFolder();
    if (course.isNull())
        return QString();
    return readFeed(course.parent().child(name));
}

void TestVoteFeed::RunAutoVote()
{
    instructor::InstructorContext &ctx = m_voting.context();
    if (fw::upper(fw::trim(ctx.settingText(QStringLiteral("AutoVote"), QStringLiteral("FALSE")))) != QLatin1String("TRUE"))
        return;
    if (ctx.blnSelfPacedRunning) {
        RunAutoVoteSelfPaced();
        return;
    }
    // Loaded once: later edits to the file go unseen while Answers holds entries, but a missing
    // file is tried again on the next click.
    if (Answers.isEmpty()) {
        const QStringList lines = StringStuff::lines(feedFile(QStringLiteral("v7votes.txt")));
        if (!lines.isEmpty() && fw::isNumeric(lines.first()))
            studentcount = fw::toInt32(fw::val(lines.first()));
        if (lines.size() > 1) {
            // The blank entry opens group 1, so the count b below reaches 1 before the first vote.
            Answers.append(QString());
            Answers.append(lines.mid(1));
        }
    }
    int blanks = 0;
    for (const QString &entry : Answers)
        blanks += blank(entry) ? 1 : 0;
    // Past the last group the feed starts over: with 3 blanks, a counter of 4 goes back to 1.
    if (blanks < fakevotecounter)
        fakevotecounter = 1;

    int b = 0;
    std::int32_t r = 0;
    for (const QString &entry : Answers) {
        if (blank(entry))
            ++b;
        if (b == fakevotecounter && !blank(entry))
            m_voting.ProcessVote(r + 1, entry.left(16), false, 0, 0);
        // Blank entries advance r too: with 20 remotes, entry 1 goes out as remote 2 and entry 20
        // as remote 1.
        r = r + 1 == studentcount ? 0 : r + 1;
    }
    ++fakevotecounter;
}

void TestVoteFeed::RunAutoVoteSelfPaced()
{
    const QStringList lines = StringStuff::lines(feedFile(QStringLiteral("v7sppvotes.txt")));
    std::int32_t question = 1;
    std::int32_t remote = 0;
    for (const QString &line : lines) {
        if (blank(line)) {
            ++question;
            remote = 0;
            continue;
        }
        QString vote = line;
        std::int32_t version = 0;
        // "B*3" gives vote "B" and version 2; without a numeric suffix the version stays 0. The
        // lower bound of minimum + 1 keeps the subtraction from overflowing.
        if (const qsizetype star = line.indexOf(QLatin1Char('*')); star >= 0) {
            vote = line.left(star);
            const QString number = line.mid(star + 1);
            if (fw::isNumeric(number))
                version = fw::toIntSaturated(fw::val(number), std::numeric_limits<std::int32_t>::min() + 1,
                                             std::numeric_limits<std::int32_t>::max()) - 1;
        }
        m_voting.ProcessVote(remote, vote.left(16), false, question, version);
        ++remote;
    }
}
