#pragma once
// The instructor program's start of a self-paced test and its reading of the test's answer key,
// over the session model's `session::SelfPaced`. The program installs `installSelfPacedRun`
// once, so that `SelfPaced::Run` (called by the command bar when it opens on a prepared test)
// creates the test's polls and starts polling.
#include "common/session/SelfPaced.h"

#include "framework/io/FolderItem.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace instructor {

class Lecture;

struct SelfPacedRunServices
{
    // The program's question type for the next start ("Alpha" once Run has begun).
    std::function<void(const QString &voteType)> setVoteType;
    // True when the program runs without a base; no quiz command is then sent.
    std::function<bool()> runBaseless;
    // The base's quiz command: the number of questions (at least 1) and a number 0 to 99.
    std::function<void(int questions, int random)> enableQuiz;
    std::function<void(bool running)> setSelfPacedRunning;
    // The session the test's polls join; none leaves the test without polls.
    std::function<Lecture *()> currentSession;
    // How many answer-key files the program has read (the context's answerkey); the polls' `key` is
    // the last one's position, -1 with none.
    std::function<int()> answerKeyCount;
    // The command bar's start button.
    std::function<void()> startPolling;
    // A number from 0 to 99 for the quiz command.
    std::function<int()> random100;
};

// Starts the test: the base in quiz mode, one "Alpha" poll per question with the self-paced
// picture, the key's correct answers and points, then polling. The test's polls follow what
// the session already held (offsetpoll), and its positions count from its own first poll, as
// the routing of the students' answers does (Lecture::selfPacedFirstPoll): earlier polls keep
// their pictures, answers and votes. Key rows beyond the test's polls are left out.
void runSelfPaced(session::SelfPaced &test, const SelfPacedRunServices &services);

// Makes `SelfPaced::Run` call runSelfPaced with these services.
void installSelfPacedRun(SelfPacedRunServices services);

// The question picture of every self-paced poll (drawn once, then shared).
const QImage &selfPacedPicture();

// Reads the answer-key file into the test's key, replacing it whatever the outcome. The file
// is read as named (never renamed). True when it begins with the answer-key header; the file
// is then appended to `answerKeyFiles` and blnHasKey set. `error` gets the reason of a false.
bool loadTestAnswerKey(session::SelfPaced &test, const fw::FolderItem &file,
                       std::vector<fw::FolderItem> &answerKeyFiles, QString *error = nullptr);

} // namespace instructor
