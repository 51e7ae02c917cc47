#pragma once
// "Search Students": the students of the main window's grade list with their name, ID,
// registered remote, average and total; a search narrows the list (case-blind, literal);
// Export writes the listed rows to "Search_Students.csv" in the course folder. Close only
// hides the window (the opener keeps it); closing it for good clears the main window's flag.
//
// The export replaces the file atomically; when it cannot be written, the system's reason is
// shown and nothing claims success.
#include "framework/io/IoResult.h"
#include "framework/ui/Window.h"

#include <QStringList>
#include <functional>

class SearchField;

namespace fw::ui {
class Canvas;
class Graphics;
class ListBox;
class PushButton;
} // namespace fw::ui

namespace gradebook {

class winSearch : public fw::ui::Window {
    Q_OBJECT
public:
    static inline const QString helpTopic = QStringLiteral("Scorva_searchstudent");

    // The IDs to list, asked anew at every fill (the main window's order at that moment).
    explicit winSearch(std::function<QStringList()> sortedStudentID);

    SearchField *txtSearch;
    fw::ui::PushButton *cmdSearch, *cmdClear;
    fw::ui::ListBox *lstSearch;
    fw::ui::PushButton *cmdExport, *cmdClose;
    fw::ui::Canvas *Canvas2;

    void FillData();
    QString listDisplayForID(const QString &id) const;
    // The export's text (header and the listed rows, LF line ends).
    QString exportText() const;
    // Writes "Search_Students.csv"; why it could not, when it could not.
    fw::IoStatus writeExport();

    void cmdSearch_Action();
    void cmdClear_Action();
    void cmdExport_Action();
    void cmdClose_Action();
    bool lstSearch_CellTextPaint(fw::ui::Graphics &g, int row, int column, int x, int y);

protected:
    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;

private:
    QString remoteFor(const QString &id) const;
    std::function<QStringList()> m_ids;
};

} // namespace gradebook
