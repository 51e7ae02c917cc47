#pragma once
// The response grid window ("Response Grid"): the cells of the ResponseGrid, five to a row
// and fifty to a page, with the answer legend, the paging buttons and the overflow message.
// A global floating window at level 51, placed from the course settings "GridLeft",
// "GridTop", "GridWidth" and "GridHeight".
#include "instructor/results/ResponseGrid.h"
#include "instructor/session/InstructorContext.h"

#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

#include <array>
#include <functional>
#include <memory>

namespace instructor::results {

// The list of cells: five equal columns, rows 25 pixels high, each cell on its colour.
class GridCanvas : public fw::ui::Canvas
{
public:
    explicit GridCanvas(fw::ui::Window *window);
    static constexpr int kRowHeight = 25;
    const ResponseGrid *grid = nullptr;
    void paint(fw::ui::Graphics &g) override;
};

class frmGrid : public fw::ui::Window
{
public:
    // setting reads a course setting (key, default); showingGrid receives App.blnShowingGrid;
    // secondScreen tells whether the windows are on a second screen.
    // saveSetting stores a placement setting at once (may be empty).
    frmGrid(ResponseGrid::Services services, std::function<QString(const QString &, const QString &)> setting,
            std::function<void(bool)> showingGrid, bool secondScreen = false,
            std::function<void(const QString &, int)> saveSetting = {});

    ResponseGrid grid;

    GridCanvas *lstVotes;
    fw::ui::PushButton *btnPrevious;
    fw::ui::Label *txtPage;
    fw::ui::PushButton *btnNext;
    std::array<fw::ui::Canvas *, 5> swatches{};
    std::array<fw::ui::Label *, 5> legendLabels{};
    fw::ui::Label *txtProcessing;

    void recordVote(const QString &vote, const QString &remote);
    void recordVote(int choice, const QString &remote);
    void clearVotes();
    // The session save's reset.
    void resetAfterSave();
    void btnPrevious_Action();
    void btnNext_Action();
    // Brings the controls in line with the grid's state.
    void showState();

protected:
    void Open() override;
    void Close() override;
    void Moved() override;
    void Resized() override;

private:
    void load_win();
    void save(const QString &key, int value);

    bool bOpening = false;
    bool moving = false;

    std::function<QString(const QString &, const QString &)> m_setting;
    std::function<void(bool)> m_showingGrid;
    bool m_secondScreen;
    std::function<void(const QString &, int)> m_saveSetting;
};

} // namespace instructor::results

namespace instructor::results {

// The program's one response grid: made (and shown) on first use, made again after it was
// closed, as the shared window is. The vote routing hands it votes while it is showing; the
// session save resets it while the setting "ShowGrid" is on.
class ResponseGridHost
{
public:
    explicit ResponseGridHost(InstructorContext &context);

    frmGrid &window();
    bool isOpen() const { return m_window && !m_window->isClosed(); }
    void recordVote(const QString &vote, const QString &remote) { window().recordVote(vote, remote); }
    // Poll start: empties the grid when "ShowGrid" is on and no self-paced test runs.
    void clearForPoll();
    // Session save: resets the grid when "ShowGrid" is on.
    void resetAfterSave();
    // The end of the class: the grid closes (when open).
    void close();

private:
    bool showGrid() const;

    InstructorContext &m_context;
    std::unique_ptr<frmGrid> m_window;
};

} // namespace instructor::results
