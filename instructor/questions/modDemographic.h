#pragma once
// The course's demographic survey in the instructor program: the selected questions of
// "Demographics.xml" (Demographic, in file order), the file's auto-advance time (strTimer),
// the voter lists rebuilt from the polls that asked the questions, the saving of those lists
// into the file when a poll stops, and the text a question viewer shows.
//
// The survey's progress (the question being asked, automatic advance, the viewer on show) is
// poll control's; the calls below take what they need of it as arguments.
//
// The file is outside input: a DOCTYPE, entities or anything not well-formed is refused with
// "Invalid Demographic file format". A save replaces the file atomically; the pending
// questions are released (qIndex -1, list read again) only after the file was written, so a
// failed save is tried again at the next stop. Nothing here yields to the event loop.
#include "instructor/questions/clsDemographic.h"

#include "framework/io/FolderItem.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class modDemographic
{
public:
    static constexpr const char *InvalidFileMessage = "Invalid Demographic file format";
    static constexpr const char *AnonymousMessage =
        "The answers of an anonymous demographic question are not stored.";

    // What a poll of the current session answered: its participants' remote IDs and latest
    // votes, in the poll's order, and whether it was taken anonymously.
    struct PollAnswers
    {
        bool anonymous = false;
        std::vector<std::pair<QString, QString>> votes; // remote ID, vote
    };

    struct Services
    {
        // The open course's folder.
        std::function<fw::FolderItem()> courseFolder;
        // The identity of the current session's poll at that position (0: none).
        std::function<std::uintptr_t(int pollIndex)> pollAt;
        // The answers of the poll with that identity; none when the session holds it no more.
        std::function<std::optional<PollAnswers>(std::uintptr_t poll)> answersOf;
        // The plain message box.
        std::function<void(const QString &text)> message;
        // Logged, not shown.
        std::function<void(const QString &text)> log;
        // The characters whose percent escapes titles and question texts may carry.
        QString specialCharacters;
        // The list was read again (titles and strTimer changed).
        std::function<void()> listChanged;
    };

    Services services;
    std::vector<clsDemographic> Demographic;
    QString strTimer;

    // The course's "Demographics.xml", whether or not it exists.
    fw::FolderItem questionListFile() const;
    // Rebuilds Demographic from the file (a missing file: empty, strTimer kept).
    void readQuestionList();
    // The same from the file's bytes; false (list empty, told) when they are refused.
    bool readQuestionList(const QByteArray &bytes);
    // readQuestionList, after saving the answers of questions still waiting (none are lost).
    void getQuestionList();
    // A poll started while question index was asked: the question is tied to that poll.
    void questionAsked(int index, int pollIndex);
    // Rebuilds the voter lists of every pending question from its poll. True when one was.
    bool getResultsFromPoll();

    enum class SaveOutcome { Nothing, Saved, Failed };
    // The stop of a poll while question currentQuestion (-1: none) is asked: the pending
    // questions' voter lists go into the file. Failed: told, nothing released.
    SaveOutcome SaveResults(int currentQuestion);

    // The remote IDs joined by commas, each trimmed; leading empty ones leave nothing.
    static QString stringArrayToCsv(const QStringList &values);
    // What the question viewer shows for a question (line ends are carriage returns).
    static QString questionText(const clsDemographic &question);
    // The counter of a survey run: "3 of 7".
    QString counterText(int index) const;
    // The question at that position, or none.
    const clsDemographic *question(int index) const;
    QStringList titles() const;

private:
    SaveOutcome savePending();
    std::vector<int> m_refreshed; // the questions whose lists the last rebuild refilled
};
