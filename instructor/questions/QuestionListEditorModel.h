// The question list editor's data, without widgets: the list's rows (position, title and the
// question's stored file row as its tag), the form's values of the shown question, the checks
// before a question is stored, the file row built from the form, the file's bytes and the
// decisions of the editor's Close.
//
// Rows are split quote-aware, as the list loader splits them, so a quoted cell holding a
// comma stays one cell when it is shown and stored again. The file is replaced atomically:
// a failed write leaves the old file whole and the editor open with its rows.
#pragma once

#include "framework/io/FolderItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the editor's form shows of one question.
struct EditorQuestion
{
    QString title;
    int typeIndex = 0; // cmbQuestionType: 0 none, 1 "Multiple Choice", 2 "Alphanumeric", 3 "Numeric"
    std::array<QString, 5> labels;  // txta ... txte
    std::array<QString, 5> points;  // txtapoints ... txtepoints
    std::vector<std::pair<QString, QString>> correctAnswers; // lstCorrectAnswers: answer, points
    bool anonymous = false;
    int answerIndex = 0;  // popAnswer: 0 "<None>", 1 ... 5 "A" ... "E"
    int display = 0;      // 0 colour, 1 monochrome, 2 pie chart
    bool countDown = false;
    bool showAnswer = false;
    int timerIndex = 0;   // cmbTime: n stands for (n + 1) x 15 s; -1 none selected
    bool operator==(const EditorQuestion &) const = default;
};

class QuestionListEditorModel
{
public:
    struct Row
    {
        QString title; // column 1
        QString tag;   // the question's file row; empty when never stored
    };
    // The outcome of the checks before a question is stored.
    struct Check
    {
        enum class Field { None, Title, Type, Label };
        bool ok = true;
        QString message;        // the explanation shown
        Field field = Field::None;
        int label = -1;         // 0 ... 4 for Field::Label
    };

    std::vector<Row> rows;
    int selected = -1;
    bool blnNewMode = false;
    bool bHasBeenModified = false;

    static const QString specialCharactersMessage;

    // The editor's special-character test: true when the character, trimmed and upper-cased,
    // is one the field key filter refuses, "+" and "^" excepted (they may be pasted).
    static bool HandleKeyPress(const QString &character);
    // The text without the characters HandleKeyPress refuses; the rest keep their order.
    static QString Unspecial(const QString &text);

    // Fills the rows from a file's text; false (and no rows) when the header is refused.
    bool loadText(const QString &text);
    // The shown question of a stored row; none for a row of fewer than two cells. Missing
    // cells read as empty.
    static std::optional<EditorQuestion> showData(const QString &tag);
    // The file row of the form's question with the given number cell.
    static QString SaveData(const EditorQuestion &q, int number);
    // Cleans the title and labels of refused characters and checks type and title; the form
    // keeps the cleaned texts.
    static Check validateData(EditorQuestion &q);
    // Stores the form's question: a new last row in new-question mode or with none selected,
    // else the selected row. The refused check when it was not stored.
    Check Save_Push(EditorQuestion &q);
    // Position number of row i as column 0 shows it.
    static QString number(int i) { return QString::number(i + 1); }

    // Editing the list: the selected row moves or goes; false when nothing changed.
    bool moveUp();
    bool moveDown();
    bool removeSelected();

    // The file: the header and every stored row, LF after each line, UTF-8.
    QByteArray fileBytes() const;

    // The editor's Close. The unsaved prompt answers 1 "Save", 2 "Don't Save", 0 "Cancel".
    struct CloseServices
    {
        std::function<int()> unsavedPrompt;
        std::function<void(const Check &refused)> refused;
        // The save dialog: the chosen path (its replace question asked), none when dismissed.
        std::function<std::optional<QString>()> saveDialog;
        // Asked before a file the dialog did not confirm is replaced; true to replace.
        std::function<bool(const QString &path)> confirmReplace;
        std::function<void(const QString &message)> writeFailed;
        std::function<void(const QString &path)> figureMaxPoints;
    };
    enum class CloseOutcome { StayOpen, Closed };
    // chosenFile is App.fiChosenQuestionList's path (empty: none); set to the file written.
    CloseOutcome close(EditorQuestion &shown, QString &chosenFile, const QString &courseFolder,
                       const CloseServices &services);
};
