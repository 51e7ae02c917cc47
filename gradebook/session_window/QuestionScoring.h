#pragma once
// The question scoring editor of the session window over the page's plain values: ticking a
// grid row, typing the accepted answers, typing a row's points, the self-paced answer key of
// the version shown, the significant-figures field, the typed-answer key filter, and the
// snapshot that Cancel restores. Every edit changes the session's objects at once; the
// window redraws the page when an operation says so.
#include "gradebook/session_window/QuestionPage.h"

#include "common/session/SelfPaced.h"

#include <QString>

#include <vector>

namespace gradebook::sessionwindow {

// The course's points for a correct answer ("PerformanceCorrectChoice", 0 when unset).
double correctChoicePoints(const Lecture &lecture);

// A press on the check box of grid row `row`, before the press toggles it: marks or unmarks
// the row's answer (a multiple-choice or self-paced question keeps one accepted answer).
// Ignored while the page is filling. Returns true when the caller must redraw the question
// page (a question without an answer key); otherwise the row's tick has been toggled here.
bool chkMouseDown(Lecture &lecture, int qIndex, QuestionPage &page, int row);
// Marks the row's answer when its box is clear, unmarks it when ticked.
void handleAnswerCheck(Lecture &lecture, int qIndex, QuestionPage &page, int row);

// Stores the points typed in grid row `row` for the row's answer.
void handleCorrectAnswerTextBox(Lecture &lecture, int qIndex, QuestionPage &page, int row);

// Writes (add) or marks for removal (not add) the self-paced answer of the question shown in
// the answer key of the version shown, and sets the typed-answer field to it.
void doKeyHandling(Lecture &lecture, int qIndex, QuestionPage &page, const QString &choice, double points,
                   bool add);

// Takes the typed accepted answers into the question and moves the correct-answer points from
// the old answers to the new ones; nothing moves while the answers are unchanged. Returns true
// when the caller must redraw the question page (an ordinary question).
bool handleTxtAnswerLostFocus(Lecture &lecture, int qIndex, QuestionPage &page);

// Whether a key typed into the accepted-answers field reaches it, by question type.
bool answerKeyAllowed(const QString &type, const QString &key);
// Keeps only the characters of a pasted text that the key filter would let through.
QString filterAnswerText(const QString &type, const QString &text);

// The significant-figures field: one step up or down, and its loss of focus (clamped to 1 to
// 8 for a numeric question, 1 to 16 otherwise); each stores the figure in the question.
void figuresUp(PollData &poll, QuestionPage &page);
void figuresDown(PollData &poll, QuestionPage &page);
void figuresLostFocus(PollData &poll, QuestionPage &page);

// Commits an edited title: the trimmed text becomes the question's title when it differs
// (without regard to case). True when it changed and the page must be redrawn.
bool commitTitle(Lecture &lecture, int qIndex, const QString &titleText);

// The mouse wheel over the grid: moves the scroll bar by the rows turned (nothing when it is
// at the top and the wheel turns up), kept within its range. True when the value changed (the
// scroll bar's change then refills the grid).
bool wheelGrid(QuestionPage &page, int deltaY);

// What the window restores on Cancel: per question its points per answer, answer groups,
// accepted answers, significant characters, trimmed title and deleted mark; the session's
// point limit and cap, its name and its minimum-responses override; and the self-paced answer
// keys whole.
class CancelSnapshot
{
public:
    // Taken once, when the window opens.
    void take(Lecture &lecture);
    // Puts the questions back (doRevertPoints) and then the session's values (the Cancel
    // action). May run more than once with the same result.
    void restore(Lecture &lecture) const;
    bool taken() const { return m_taken; }

private:
    struct Question
    {
        LabelTable points;
        LabelTable counts; // the groups of the figures at opening
        QString correctAnswers;
        QString sigChars;
        QString title;
        bool deleted = false;
    };
    bool m_taken = false;
    std::vector<Question> m_questions;
    QString m_pointLimit;
    double m_pointLimitValue = -1;
    QString m_name;
    int m_minParticipation = -1;
    bool m_hasAnswerKeys = false;
    std::vector<session::AnswerKeyFile> m_answerKeys;
};

} // namespace gradebook::sessionwindow
