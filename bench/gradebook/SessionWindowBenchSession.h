/*
 * Builds one lecture by recording a vote from every remote on every question, with answers
 * computed from the remote and question numbers so that runs compare the same data. The
 * constructor does all the setup: context first, then the lecture, then its polls and their
 * grouping. benchSession hands out a single shared object, so a change one benchmark leaves behind
 * is there for the next.
 */
#pragma once
// The generated session the session window's benchmarks share: 1,000 remotes, 60 questions
// (a third each multiple-choice, numeric and alphanumeric with many distinct answers; the last
// ten a self-paced test with three answer-key versions), in a temporary course folder.
#include "gradebook/session_window/QuestionPage.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"
#include "common/session/SelfPaced.h"

#include <QTemporaryDir>

#include <memory>

namespace sessionbench {

using namespace gradebook::sessionwindow;

constexpr int kRemotes = 1000;
constexpr int kQuestions = 60;
constexpr int kPaced = 10;

struct Session
{
    // Declared first so it is destroyed last, after the lecture and context that use its path.
    QTemporaryDir dir;
    session::SessionContext context;
    std::unique_ptr<gradebook::Lecture> lecture;

    Session()
    {
        context.rootFolder = fw::FolderItem(dir.path());
        context.settings = [](const QString &key) -> std::optional<QString> {
            if (key == QLatin1String("PerformanceCorrectChoice"))
                return QStringLiteral("2");
            return std::nullopt;
        };
        lecture = std::make_unique<gradebook::Lecture>(context, QStringLiteral("L2403041000"));
        lecture->SelfPacedObject = std::make_unique<session::SelfPaced>();
        lecture->SelfPacedObject->AnswerKeyFiles.resize(1);
        for (int q = 0; q < kQuestions; ++q) {
            const bool paced = q >= kQuestions - kPaced;
            const char *type = paced ? "AN" : (q % 3 == 0 ? "MC" : (q % 3 == 1 ? "NU" : "AN"));
            gradebook::PollData *poll = lecture->newPoll(
                QStringLiteral("Q%1|%2%3").arg(q).arg(QLatin1String(type)).arg(paced ? QStringLiteral("|key*0") : QString()),
                QString());
            for (int r = 0; r < kRemotes; ++r) {
                // The multipliers share no factor with their moduli, so every value occurs: 200
                // remotes per letter, 25 per number, three or four per text answer.
                QString vote;
                if (QLatin1String(type) == QLatin1String("MC"))
                    vote = QString(QChar(u'A' + (r * 7 + q) % 5));
                else if (QLatin1String(type) == QLatin1String("NU"))
                    vote = QString::number((r * 13 + q) % 40) + QStringLiteral(".5");
                else
                    vote = QStringLiteral("answer %1").arg((r * 31 + q) % 300);
                // The suffix is the version, 0 to 2: at q = 50, remote 1 votes "answer 81|1".
                if (paced)
                    vote += QStringLiteral("|%1").arg(r % 3);
                const QString remote = DaviderChecksum::normalisedRemoteID(std::int32_t(0x010000 + r * 7));
                poll->recordVote(vote, remote, 1);
                // One question is enough to list each remote once.
                if (q == 0)
                    lecture->participants.add(remote);
            }
            poll->iTotalVotes = kRemotes;
            doGrouping(*poll);
            for (const auto &entry : poll->responseCounts.entries())
                context.uniqueResponses.add(entry.first);
        }
    }
};

// Built on the first call, so that benchmark's setup pays for it, and kept until the program ends.
inline Session &benchSession()
{
    static Session s;
    return s;
}

} // namespace sessionbench
