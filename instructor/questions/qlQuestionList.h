// Prepared questions in memory: one qlQuestion per question, a qlQuestionList holding them,
// filled from a question-list file or from a self-paced answer key.
//
// The question-list file: line 1 the header "QLCSV" (accepted without quotes, in any case,
// with blanks around it, and nothing else on the line); every further line one question of
// quoted comma-separated cells, in one of three layouts chosen by the fourth cell:
//   MULTIPLE (20 cells): number, title, text, "MULTIPLE", labels A-E, points A-E, then the
//     six closing cells;
//   ALPHA / NUMERIC (11 + 2k cells): number, title, text, type, k pairs of answer and
//     points, "|||", then the six closing cells;
//   any other fourth cell: the older multiple-choice row without a type cell (19 cells).
// The closing cells: anonymous, correct answer, display option, timer direction, show
// correct answer, timer. CR, LF and CR LF all end a line; blank lines are skipped.
//
// A row with fewer cells than its layout needs (an answer list without "|||" among them)
// makes no question and is not counted: the list holds complete questions only.
#pragma once

#include "framework/io/FolderItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class qlQuestion
{
public:
    bool Anonymous = false;
    // Multiple choice: "A" to "E" or empty; from an answer key: the key's answer as split.
    QString Answer;
    QString AnswerA, AnswerB, AnswerC, AnswerD, AnswerE;
    // Alphanumeric and numeric questions: the correct answers and, at the same index, their
    // points (-1 for an answer without valid points).
    QStringList CorrectAnswersV2;
    QList<double> CorrectAnswersV2Points;
    int DisplayOptions = 0; // 0 colour, 1 monochrome, 2 pie
    QString PointsA, PointsB, PointsC, PointsD, PointsE; // the file's texts
    int PollingTimer = 0; // 1 counts down from Timer's duration, 0 counts up
    int QuestionNumber = 0;
    QString QuestionText;
    QString QuestionTitle;
    QString QuestionType = QStringLiteral("MULTIPLE"); // "MULTIPLE", "ALPHA" or "NUMERIC"
    bool ShowCorrectAnswer = false;
    int Timer = 0; // index n stands for (n + 1) x 15 seconds; -1 for none

    bool operator==(const qlQuestion &) const = default;
};

class qlQuestionList
{
public:
    int count = 0;
    std::vector<qlQuestion> Questions;

    // A new question with the starting values, appended.
    void Add();
    // Replaces the questions with those of a question-list file; a null item, a missing file
    // or a first line failing the header rule leave the list as it was.
    void Load(const fw::FolderItem &file);
    void LoadText(const QString &text);
    // Replaces the questions with those of a self-paced answer key ("AKCSV" header): each
    // row with an answer becomes an alphanumeric question with that one answer and its
    // points. count counts every non-blank row, those without an answer too. Anything
    // without the header leaves the list as it was.
    void LoadAnswerKey(const fw::FolderItem &file);
    void LoadAnswerKeyText(const QString &text);
    // Question-list files are written by the editor alone: this writes nothing.
    void Save(const fw::FolderItem &file) const;

    // The header rule of question-list files, on a file's first line.
    static bool isQuestionListHeader(const QString &firstLine);
};
