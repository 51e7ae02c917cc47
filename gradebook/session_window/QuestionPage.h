#pragma once
// The question page of the session window as plain values, and the response grid's rules over
// a session's polls: grouping the votes into answer labels, filling the five grid rows (labels,
// counts, percentages, points, ticks, scroll range, locks), the points a row shows and the
// one-item edits of a question's accepted answers. The window copies the page into its
// controls; nothing here touches a widget, so every rule is tested without one.
#include "common/session/Lecture.h"
#include "common/session/PollData.h"

#include <QString>
#include <QStringList>

#include <array>

namespace gradebook::sessionwindow {

constexpr int kGridRows = 5;

// One row of the response grid: check box, answer label, points field, count, percentage.
struct GridRow
{
    bool ticked = false;
    bool checkEnabled = true;
    QString label;
    QString points = QStringLiteral("0");
    bool pointsEnabled = true;
    QString count = QStringLiteral("0");
    QString percent = QStringLiteral("0");
    bool visible = true;
    // The session's "Min Correct" that the fill added to the points shown for an accepted
    // answer (0 when none was added); storing the field takes it off again, so that the
    // stored points do not grow at every store.
    double minimumAdded = 0;
};

// The controls of the question page that the grid and the scoring editor read and write.
struct QuestionPage
{
    std::array<GridRow, kGridRows> rows;
    bool noAnswerMessageVisible = false;

    int scrollValue = 0;
    int scrollMaximum = 100;
    bool scrollEnabled = true;
    bool scrollVisible = true;

    QString figText = QStringLiteral("16"); // significant figures
    bool figEnabled = true;
    bool figWhite = false; // background set to white by a fill
    bool upDownEnabled = true;

    QString answerText; // accepted answers typed, separated by commas
    bool answerEnabled = true;
    int answerLimit = 0; // characters the field takes (0: no limit)

    bool versionVisible = false; // the answer-key version popup and its label
    QStringList versions;        // "1", "2", ...
    int versionIndex = -1;       // the chosen entry, -1 for none

    // The question's place and marks.
    bool firstEnabled = true, previousEnabled = true, nextEnabled = true, lastEnabled = true;
    bool clkPreviousVisible = true, clkNextVisible = true; // the picture buttons
    QString positionText;                                  // "3 of 12"
    QString typeText;                                      // "Type: Numeric"
    bool hintVisible = false;                              // "Separate with commas ..."
    QString titleText;
    bool titleEnabled = true;
    bool markVisible = false;
    QString markText; // "* Anonymous Polling", "* Question Deleted"
    QString deleteCaption = QStringLiteral("Delete Question");

    bool screenShotEnabled = true;
    bool histEnabled = true;

    // True while a fill writes rows, ticks and the scroll range: clicks on the check boxes
    // are ignored meanwhile.
    bool fillingData = false;

    // The text of the chosen version entry ("" when none is chosen).
    QString versionText() const { return versions.value(versionIndex); }
    // The version a row key carries: the chosen entry's number less one ("-1" with none).
    int versionTag() const;
};

// ---- grid rows --------------------------------------------------------------------------------

// Puts the five rows back to their empty state (unticked and enabled, "0" texts, no label).
void clearGrid(QuestionPage &page);
// Shows the rows and the scroll bar, or hides them and shows the no-answer message.
void hideShowGridControls(QuestionPage &page, bool show);

// ---- grouping ---------------------------------------------------------------------------------

// Rebuilds the poll's answer counts from all its votes (an anonymous poll keeps its counts)
// and registers each group as an answer label of the session's context.
void doGrouping(PollData &poll);
// The same for the votes of one answer-key version (a record without a version counts as
// version 0); every label ends in "|" and the version. Version -1 counts nothing.
void doGroupingAnswerKeyVersions(PollData &poll, int version);

// ---- filling the page -------------------------------------------------------------------------

// Refills the grid of question `qIndex` from its votes; hands the fill to
// refGridAnswerKeyVersions while the version popup is visible with an entry chosen.
void refGrid(Lecture &lecture, int qIndex, QuestionPage &page);
// The grid of the chosen answer-key version of a self-paced question, with that version's
// correct answer ticked.
void refGridAnswerKeyVersions(Lecture &lecture, int qIndex, QuestionPage &page);

// The position of question `qIndex` within its self-paced test: its index less the index of
// the session's first question with the same answer key (0 when none).
int testPosition(Lecture &lecture, int qIndex);

// Shows question `qIndex` on the page (updateQuestion; a negative index becomes 0): the
// navigation states and position, the version popup of a self-paced question (entries "1" up
// to one more than the highest version voted, the first chosen), the scroll bar (back to 0
// with five answer groups or fewer), type, figures, title, marks, the accepted answers with ","
// for "|", the field's limit, the locks of a deleted or anonymous question, then the grid.
void updateQuestionPage(Lecture &lecture, int &qIndex, QuestionPage &page);

// Deletes (true) or restores (false) question `qIndex`: the session's own minimum-responses
// value is dropped and the requirement worked out again. Returns the message for the teacher
// when the requirement falls or stays ("" when it rises or nothing changed).
QString deleteQuestion(Lecture &lecture, int qIndex, bool deleting);

// ---- scoring rules over the poll ----------------------------------------------------------------

// The best points recorded for an answer, as text ("0" when none; never below 0). For a
// numeric question the accepted answers are the typed ones (`answerFieldText` split at ",")
// when there are any, else the stored ones (`correctAnswers` split at "|").
QString getPointsForVote(const QString &answer, const LabelTable &points, int sigChars,
                         const QString &correctAnswers, const QString &type, const QString &answerFieldText);

// Adds the answer to the poll's accepted answers (remove false) or takes it out (remove
// true), then stores the list again without blank items.
void setRemoveCorrectAnswer(PollData &poll, const QString &answer, bool remove);

} // namespace gradebook::sessionwindow
