#pragma once
// The response grid's contents without its window: one cell per remote (or student) that
// answered the running poll, five to a row and fifty to a page, coloured by the answer of a
// multiple-choice poll or in a checkerboard of two colours for typed answers; the legend and
// paging controls' visibility; the overflow state.
//
// The window draws `list` (rows of five cells, each with its text and its colour as text)
// and the visibility flags; the vote routing feeds recordVote.
#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace instructor::results {

class ResponseGrid
{
public:
    struct Services
    {
        // A colour of the current theme ("Grid.1" ... "Grid.5", "WindowBackdrop").
        std::function<QColor(const QString &name)> themeColour;
        // A course setting as text, or the default when absent.
        std::function<QString(const QString &key, const QString &defaultValue)> setting;
        // The student registered to the remote or lent it for the session; "" none.
        std::function<QString(const QString &remote)> studentForRemote;
        // The student to whom the current session lends the remote; "" when not lent.
        std::function<QString(const QString &remote)> lentTo;
        // A poll is running.
        std::function<bool()> pollRunning;
        // The running poll's type ("Multiple", "Alpha", "Numeric").
        std::function<QString()> voteType;
    };

    struct Cell
    {
        QString text;
        QString colour; // "#rrggbb"; "" no colour
    };

    static constexpr int rows = 10;
    static constexpr int cols = 5;
    static constexpr int kMaxEntries = 81; // a running poll's vote finding more overflows

    explicit ResponseGrid(Services services);

    // ---- state the window shows -------------------------------------------------------------
    int page = 0;
    QStringList ids;
    QStringList votes;
    QStringList ids_show_alternate_color;
    std::vector<std::array<Cell, cols>> list; // lstVotes
    bool listVisible = true;
    bool processingVisible = false; // "The number of votes has exceeded ..."
    bool legendVisible = false;
    bool previousVisible = false;
    bool nextVisible = false;
    bool pageLabelVisible = false;
    bool windowVisible = true;

    static const QString kProcessingText;

    // ---- operations ------------------------------------------------------------------------
    void recordVote(const QString &vote, const QString &remote);
    void recordVote(int choice, const QString &remote);
    void AddVote(const QString &key, const QString &colourText);
    void RefreshUI();
    // Empties the grid, hides the legend and goes back to the first page.
    void clearVotes();
    // The session save's reset: marks and entries emptied, the list shown again.
    void resetAfterSave();
    void btnPrevious_Action();
    void btnNext_Action();
    int voteCount() const { return int(votes.size()); }

    QColor colorForVote(const QString &vote) const;
    QColor colorForVoteAlphaNumeric(int index, const QString &vote) const;
    // The background of a cell of the list; nullopt for a row past the last (not painted).
    std::optional<QColor> cellBackground(int row, int column) const;
    // "page of pages" for the page label.
    QString pageText() const;

private:
    QColor theme(const QString &name) const;
    QString setting(const QString &key, const QString &defaultValue) const;
    bool running() const { return m_services.pollRunning && m_services.pollRunning(); }

    Services m_services;
};

} // namespace instructor::results
