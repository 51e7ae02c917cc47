#include "instructor/selfpaced/SelfPacedProgress.h"

#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/session/SelfPaced.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace instructor {

QString percentText(int count, int questions)
{
    if (questions <= 0)
        return QStringLiteral("0%");
    const double share = double(count) * 100.0 / double(questions);
    return QString::number(qint64(std::floor(share + 0.5))) + QLatin1Char('%');
}

namespace {

// Whether the answer, trimmed and in upper case, is the key's (already in that form); an ASCII
// answer is compared as it stands, without making its upper-case copy.
bool sameAnswer(const QString &key, const QString &answer)
{
    const QString trimmed = fw::trim(answer);
    if (trimmed.size() != key.size())
        return key == fw::upper(trimmed);
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        char16_t c = trimmed.at(i).unicode();
        if (c >= 0x80)
            return key == fw::upper(trimmed);
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c != key.at(i).unicode())
            return false;
    }
    return true;
}

} // namespace

ProgressFigures scoreProgress(const Lecture &lecture, const session::SelfPaced *test, const ProgressLookups &lookups)
{
    ProgressFigures figures;
    // The test's polls: from its first (after what the session held when it started), as many
    // as bear its key.
    const int polls = lecture.pollCount();
    const int first = test ? std::clamp(test->offsetpoll, 0, polls) : 0;
    int n = 0;
    if (polls > first) {
        const std::int32_t lastKey = lecture.poll(polls - 1)->key;
        for (int i = first; i < polls; ++i)
            if (lecture.poll(i)->key == lastKey)
                ++n;
    }
    const int questions = test ? test->NumberofQuestions : 0;
    const bool hasKey = test && test->blnHasKey;
    // The key's answers in the form they are compared in, once per refresh.
    QStringList keyAnswers;
    if (test && test->Key)
        for (const session::KeyLine &row : test->Key->Answers)
            keyAnswers << fw::upper(fw::trim(row.AnswerText));

    // One pass over the test's records (a lookup of every participant in every question would
    // visit them all over memory, which with a full class costs more than the rest).
    const QStringList &remotes = lecture.participants.list();
    std::vector<int> answeredBy(size_t(remotes.size()), 0), correctBy(size_t(remotes.size()), 0);
    lecture.forEachParticipantAnswer(first, n, [&](int participant, int q, const session::VoteRecord &record) {
        ++answeredBy[size_t(participant)];
        if (q < keyAnswers.size() && sameAnswer(keyAnswers.at(q), record.vote))
            ++correctBy[size_t(participant)];
    });

    qint64 scoreTotal = 0, completeTotal = 0;
    for (qsizetype p = 0; p < remotes.size(); ++p) {
        const QString &remote = remotes.at(p);
        const int answered = answeredBy[size_t(p)], correct = correctBy[size_t(p)];
        ProgressRow row;
        row.username = remote;
        if (questions > 0) {
            row.complete = percentText(answered, questions);
            row.score = hasKey ? percentText(correct, questions) : QStringLiteral("NA");
        } else {
            row.complete = row.score = QStringLiteral("0%");
        }
        const QString student = lookups.studentForRemote ? lookups.studentForRemote(remote) : QString();
        if (!student.isEmpty()) {
            row.username = student;
            QString name = lookups.studentName ? lookups.studentName(student) : QString();
            const qsizetype blank = name.indexOf(QLatin1Char(' '));
            if (blank >= 0)
                name.replace(blank, 1, QStringLiteral(", "));
            row.name = name;
        }
        for (auto [cell, total] : {std::pair{&row.score, &scoreTotal}, std::pair{&row.complete, &completeTotal}}) {
            const QString number = QString(*cell).remove(QLatin1Char('%'));
            if (fw::isNumeric(number))
                *total += qint64(fw::val(number));
        }
        figures.rows.push_back(std::move(row));
    }
    if (!figures.rows.empty()) {
        const qint64 rows = qint64(figures.rows.size());
        figures.classAverage = hasKey ? QStringLiteral("Class Average:  %1%").arg(scoreTotal / rows)
                                      : QStringLiteral("Class Average:  NA");
        figures.averageComplete = QStringLiteral("Average Complete:  %1%").arg(completeTotal / rows);
    }
    return figures;
}

} // namespace instructor
