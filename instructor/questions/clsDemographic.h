#pragma once
// One question of the course's demographic survey while the program runs: its title, text,
// answer texts A to E and, for each answer, the remote IDs of the students who gave it. A
// question is named everywhere by its position in modDemographic::Demographic, from 0.
#include <QString>
#include <QStringList>

#include <cstdint>

struct clsDemographic
{
    QString A;
    QStringList A_Votes;
    QString B;
    bool blnHasVotes = false;
    bool blnSavePoll = false;
    QStringList B_Votes;
    QString C;
    QStringList C_Votes;
    QString D;
    QStringList D_Votes;
    QString E;
    QStringList E_Votes;
    // Position in the current session of the poll that asked this question; -1 none.
    std::int32_t qIndex = -1;
    QString qTitle;
    QString Question;
    // Which poll qIndex named when the question was asked (the owner's identity of it, 0:
    // none): the poll is found by it, so that polls leaving the session never make the
    // question read another poll's voters.
    std::uintptr_t qPoll = 0;

    // Answer k (0 A ... 4 E): its text and its voter list.
    const QString &answer(int k) const;
    QStringList &votes(int k);
    const QStringList &votes(int k) const;
    // blnSavePoll and asked in this session: its answers wait to be saved.
    bool pending() const { return blnSavePoll && qIndex >= 0; }
};
