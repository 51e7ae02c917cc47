// The course's simple question list, "QuestionList.csv" in the course folder: one question per
// line that is not blank, its first cell the question and its second its answer; no header
// line. A question-list file saved under this name (its first line passing the "QLCSV"
// header rule) gives no rows. The command bar asks it for the title of each coming poll.
#pragma once

#include "framework/core/Dictionary.h"
#include "framework/io/FolderItem.h"

#include <QList>

#include <optional>

namespace Questions {

// The position in use: set by nextQuestion and by a choice from the bar's question menu.
extern int questionIndex;

// Where the course's list lives. The course folder may change during a run (Change Course):
// the list follows it, and the rows of another course are never kept.
void setCourseFolder(const fw::FolderItem &folder);

fw::FolderItem questionFile();
// The rows, each with "Question" and, when it has a second cell, "Answer". A list that gave
// no rows is looked for again at every call; once read, it is kept for the rest of the run
// (while the course stays the same).
QList<fw::Dictionary> questionList();
int questionCount();
// Row i (from 0), none outside the rows.
std::optional<fw::Dictionary> question(int index);
std::optional<fw::Dictionary> currentQuestion();
// The row of the coming poll: questionIndex becomes the session's number of polls.
std::optional<fw::Dictionary> nextQuestion(int pollCount);

// Forgets the folder and the rows (tests).
void reset();

} // namespace Questions
