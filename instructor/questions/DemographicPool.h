// The course's pool of demographic questions and its file "Demographics.xml".
//
// A question is a row of 14 text cells (DemographicColumns): title, question text, answers A
// to E, the remote IDs that gave each answer in the last survey poll (column 9 has no role and
// stays empty) and the save-polling flag. The settings window holds the pool as two lists:
// the selected questions, in asking order, and the available ones.
//
// The file: an XML 1.0 document in UTF-8, root "QuestionList" with the attribute
// "AutoAdvance", one empty element "Q" per question with its 14 attributes in a fixed order
// (Title, Descrip, A ... E, A_Votes ... E_Votes, SavePoll, Selected). The selected questions
// come first, in asking order, then the available ones: the survey reads the selected
// questions in document order and stores its n-th question's answers into the n-th element.
// The bytes written: the XML declaration, then the whole document on one line with no text
// between elements, attributes in double quotes, an element without children in its empty
// form. Every value is trimmed before it is written; "SavePoll" is always "True".
//
// Reading refuses what is not a well-formed document, and any DOCTYPE or entity: the lists
// are left as they were and the caller is told "Invalid Demographic file format". Writing
// replaces the file atomically; a file that no longer parses is only replaced when the caller
// says so (the teacher confirmed), and is first kept beside it as "Demographics.xml.bad".
// Rows read from the file take their vote lists from the file as it stands at the save (by
// title), so that answers that a survey stored meanwhile are not lost.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"
#include "framework/xml/Dom.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace DemographicColumns {
inline constexpr int iColTitle = 0;
inline constexpr int iColDescrip = 1;
inline constexpr int iColA = 2;
inline constexpr int iColB = 3;
inline constexpr int iColC = 4;
inline constexpr int iColD = 5;
inline constexpr int iColE = 6;
inline constexpr int iColA_Votes = 7;
inline constexpr int iColB_Votes = 8;
// Column 9 has no role.
inline constexpr int iColC_Votes = 10;
inline constexpr int iColD_Votes = 11;
inline constexpr int iColE_Votes = 12;
inline constexpr int iColSavePolling = 13;
inline constexpr int Count = 14;
// The widths of the lists' columns: only the title shows.
inline constexpr const char *ColumnWidths = "*,0,0,0,0,0,0,0,0,0,0,0,0,0";
// The vote columns, A to E.
inline constexpr std::array<int, 5> Votes = {iColA_Votes, iColB_Votes, iColC_Votes, iColD_Votes, iColE_Votes};
} // namespace DemographicColumns

struct DemographicQuestion
{
    std::array<QString, DemographicColumns::Count> cells;
    // Identity while the pool is held in memory (moves and drags find rows by it).
    quint64 id = 0;
    // The vote cells came from the file; the save takes them from the file as it then is.
    bool votesFromFile = false;
    // The title the question has in the course's file (trimmed); empty for a question the
    // file does not hold yet. A delete removes the file's question by it.
    QString fileTitle;

    const QString &title() const { return cells[DemographicColumns::iColTitle]; }
    bool operator==(const DemographicQuestion &other) const = default;
};

class DemographicPool
{
public:
    static constexpr const char *FileName = "Demographics.xml";
    static constexpr const char *BadCopyName = "Demographics.xml.bad";
    static constexpr const char *InvalidFileMessage = "Invalid Demographic file format";

    // The 24 auto-advance intervals "00:10", "00:20" ... "04:00"; entry k is (k+1)*10 s.
    static const QStringList &intervalTexts();
    // The entry of that text (compared as it stands), or -1.
    static int intervalIndex(const QString &text);
    // The entry selected when the file names none: "00:30".
    static constexpr int DefaultIntervalIndex = 2;
    // The root's "AutoAdvance": the popup's trimmed text when the box is checked, else "False".
    static QString autoAdvanceValue(bool checked, const QString &popupText);

    // The course folder's "Demographics.xml", whether or not it exists.
    static fw::FolderItem questionListFile(const fw::FolderItem &courseFolder);

    std::vector<DemographicQuestion> selected;  // asking order, never sorted
    std::vector<DemographicQuestion> available; // sorted by title after each change

    enum class ReadStatus { NoFile, Read, Invalid, Unreadable };
    struct ReadResult
    {
        ReadStatus status = ReadStatus::NoFile;
        // The entry of the file's AutoAdvance when it is one of the 24 texts.
        std::optional<int> intervalIndex;
        QString message; // Invalid: InvalidFileMessage; Unreadable: the system's message
    };

    // Parses the document; nullopt (with a reason) for anything but a well-formed document
    // without DOCTYPE and entities. The pool's rows get fresh identities.
    struct Parsed
    {
        std::vector<DemographicQuestion> selected, available;
        QString autoAdvance; // trimmed
    };
    static std::optional<Parsed> parse(const QByteArray &bytes, QString *error = nullptr);
    // The document itself under the same refusals (the survey edits it in place).
    static std::optional<fw::xml::Document> parseDocument(const QByteArray &bytes, QString *error = nullptr);

    // Fills both lists from the file. No file: nothing changes. A file that cannot be read or
    // parsed: nothing changes and the result says why. eachQuestion runs after each row.
    ReadResult read(const fw::FolderItem &file, const std::function<void()> &eachQuestion = {});

    // The document's bytes for the two lists and the AutoAdvance value.
    QByteArray toBytes(const QString &autoAdvance, const std::function<void()> &eachQuestion = {}) const;

    // Replaces the file with the two lists (see above). A file there that is not a valid pool
    // is replaced only with replaceInvalid (after its copy "Demographics.xml.bad" is written);
    // otherwise the result is a failure with InvalidFileMessage and nothing is written.
    fw::IoStatus save(const fw::FolderItem &file, const QString &autoAdvance, bool replaceInvalid = false,
                      const std::function<void()> &eachQuestion = {});

    // Sorts the available list by title: case-blind, then case-sensitive; stable.
    void SortList();

    // A new row with a fresh identity (cells empty).
    DemographicQuestion newRow();

    // ">": the available rows at these positions go, in list order, to the end of the
    // selected list with title, text and answers trimmed and no vote cells or save flag;
    // then the available list is sorted. False when no position is given.
    bool addToSelected(const std::vector<int> &availableRows);
    // "<": the selected rows at these positions go back to the available list (the title as
    // it stands, text and answers trimmed, their polling results dropped); then sorted.
    bool removeFromSelected(const std::vector<int> &selectedRows);
    // "Move Up" / "Move Down" in the selected list: the whole question (vote cells included)
    // changes places with its neighbour, its title trimmed. The row's new position; the same
    // position when it cannot move, -1 for a position that is not a row.
    int moveUp(int selectedRow);
    int moveDown(int selectedRow);

    // The demographics editor's save: the row at editIndex of the available list (a new row
    // at its end when editIndex is -1 or not a row) gets the trimmed title, the question text
    // with its line breaks as "{/n}", the trimmed answers and "True" to save polling; its vote
    // cells stay. The row's position.
    int saveQuestion(int editIndex, const QString &title, const QString &question, const std::array<QString, 5> &answers);
    // A cell as the editor shows it: the first "%3F" becomes "?", then the first "&apos;" "'".
    static QString shownForEditing(const QString &cell);

    // Import from another course's file: both lists are replaced (only once the file parsed)
    // by its questions in file order, a title repeating an earlier one (case-blind, trimmed)
    // skipped; the vote cells stay empty. The auto-advance choice is not read.
    enum class ImportStatus { NotFound, Invalid, Unreadable, Imported };
    ImportStatus importFrom(const fw::FolderItem &file);

    // Delete: the available rows at these positions leave the list, and the same questions
    // leave the course's file as it stands now (replaced atomically); everything else in the
    // file, and every other change in the lists, waits for a Set. No file, or a file that is
    // not a valid pool: nothing is written. The list is then sorted.
    fw::IoStatus deleteAvailable(const std::vector<int> &availableRows, const fw::FolderItem &file);

    // Dragging between the lists. The drag text: a line per row, its 14 cells trimmed and
    // joined by "|" (an empty cell at the start of a line leaves no field), lines joined by
    // "[\n]". A drop of the current drag's own text moves its rows by identity, so a question
    // text holding "|" or "[\n]" arrives whole; any other text (from another program, or an
    // earlier drag that ended elsewhere) is parsed and adds rows but removes none.
    struct Drag
    {
        bool fromSelected = false;
        QString text;
        std::vector<quint64> ids; // emptied once the move is done
    };
    Drag startDrag(bool fromSelected, const std::vector<int> &rows) const;
    static QString dragLine(const DemographicQuestion &row);
    enum class DropResult { Refused, Added, Moved, Nothing };
    // A drop on the selected list (ontoSelected) or the available one: refused when the
    // latest drag began in that list. Added rows keep title (trimmed), text and answers only;
    // a line of fewer than seven fields ends the drop there. The available list is sorted.
    DropResult drop(bool ontoSelected, const QString &text, std::optional<Drag> &drag);

private:
    quint64 m_nextId = 1;
};
