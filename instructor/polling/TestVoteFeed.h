#pragma once
// The test vote feed: with the course setting "AutoVote" on, a click on the command bar's
// clock sends scripted votes through vote routing as if the base had delivered them: the next
// group of "v7votes.txt" per click, or during a self-paced test all of "v7sppvotes.txt". Both
// files lie in the folder that holds the course folders.
#include <QString>
#include <QStringList>

#include <cstdint>

class Voting;

class TestVoteFeed
{
public:
    explicit TestVoteFeed(Voting &voting) : m_voting(voting) {}

    // The lines of "v7votes.txt" once loaded (entry 0 empty), the number of test remotes and
    // the group the next click sends.
    QStringList Answers;
    std::int32_t studentcount = 20;
    std::int32_t fakevotecounter = 1;

    // One click on the clock.
    void RunAutoVote();
    void RunAutoVoteSelfPaced();

private:
    QString feedFile(const QString &name) const;

    Voting &m_voting;
};
