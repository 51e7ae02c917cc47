/*
 * Reads a course's question list on demand and hands out its rows by position. setCourseFolder has
 * to come first, since the file is derived from the folder; questionList then loads the rows, and
 * the lookups go through it. Folder, file, rows and questionIndex are kept between calls.
 */
#include "instructor/questions/Questions.h"

#include "common/base/CSV.h"
#include "common/base/FolderItemExtensions.h"
#include "instructor/questions/qlQuestionList.h"

namespace Questions {

int questionIndex = -1;

namespace {
fw::FolderItem g_folder;
fw::FolderItem g_file;
QList<fw::Dictionary> g_rows;
} // namespace

void setCourseFolder(const fw::FolderItem &folder)
{
    // The same path keeps the rows already read. A null folder does not pass this test, so it
    // clears them.
    if (!g_folder.isNull() && !folder.isNull() && g_folder.absolutePath() == folder.absolutePath())
        return;
    g_folder = folder;
    g_file = fw::FolderItem();
    g_rows.clear();
}

fw::FolderItem questionFile()
{
    if (g_file.isNull() && !g_folder.isNull())
        g_file = g_folder.child(QStringLiteral("QuestionList.csv"));
    return g_file;
}

QList<fw::Dictionary> questionList()
{
    // Empty rows stand for not read yet, so a file added later is found by the next call.
    if (g_rows.isEmpty()) {
        // A question-list file saved under this name is no simple list: its rows would title
        // polls with question numbers.
        const QStringList lines = StringStuff::lines(FolderItemExtensions::stringText(questionFile()));
        if (!lines.isEmpty() && qlQuestionList::isQuestionListHeader(lines.first()))
            return g_rows;
        QStringList names{QStringLiteral("Question"), QStringLiteral("Answer")};
        if (std::optional<QList<fw::Dictionary>> rows = CSV::LoadCSVFile(questionFile(), names))
            g_rows = *rows;
    }
    return g_rows;
}

int questionCount()
{
    return int(questionList().size());
}

std::optional<fw::Dictionary> question(int index)
{
    const QList<fw::Dictionary> rows = questionList();
    if (index < 0 || index >= rows.size())
        return std::nullopt;
    return rows.at(index);
}

std::optional<fw::Dictionary> currentQuestion()
{
    // A questionIndex of -1 passes this test and is turned away by the range check in question.
    if (questionCount() > 0 && questionIndex < questionCount())
        return question(questionIndex);
    return std::nullopt;
}

std::optional<fw::Dictionary> nextQuestion(int pollCount)
{
    // Rows count from 0, so after 3 polls this is row 3, the fourth question.
    questionIndex = pollCount;
    return currentQuestion();
}

void reset()
{
    questionIndex = -1;
    g_folder = fw::FolderItem();
    g_file = fw::FolderItem();
    g_rows.clear();
}

} // namespace Questions
