/*
 * Lists students in a five-column table, lets a search field narrow it and writes what is listed
 * to a CSV file. FillData() builds the rows from the ID callback and the shared services, on
 * opening and again on Clear. The list control is the only store of the result: searching works on
 * it, painting reads its cells and row tags, and exportText() reads its cells back. An export
 * therefore follows the list as it stands, not the full set of students.
 */
#include "gradebook/sidewindows/winSearch.h"

#include "gradebook/sidewindows/SideServices.h"

#include "gradebook/course/Sessions.h"

#include "common/roster/DaviderChecksum.h"
#include "common/roster/RemoteTranslation.h"
#include "common/roster/StudentRoster.h"
#include "common/ui/SearchField.h"
#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "common/ui/winProgress.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"

using namespace fw::ui;

namespace gradebook {

namespace {
// The order must match the cells FillData() pushes for each row. The column count 5 is also
// written out in FillData() and exportText(), so a new column means changing all of these.
const QStringList headings = {QStringLiteral("Name"), QStringLiteral("Student ID"), QStringLiteral("Remote ID"),
                              QStringLiteral("Average"), QStringLiteral("Total")};
}

winSearch::winSearch(std::function<QStringList()> sortedStudentID)
    : Window(FrameKind::MovableModal, 573, 325), m_ids(std::move(sortedStudentID))
{
    setTitle(QStringLiteral("Search Students"));
    setMinimumSize(414, 235);
    setMinimizeBox(false);
    txtSearch = add<SearchField>(QStringLiteral("txtSearch"), 20, 20, 349, 22);
    // The flags read as left, top, right, bottom. The field is held on both sides and widens with
    // the window, the list grows both ways, and the buttons keep to the right edge.
    txtSearch->setLocks(true, true, true, false);
    cmdSearch = add<PushButton>(QStringLiteral("cmdSearch"), 381, 20, 80, 20);
    cmdSearch->setCaption(QStringLiteral("Search"));
    cmdClear = add<PushButton>(QStringLiteral("cmdClear"), 473, 20, 80, 20);
    cmdClear->setCaption(QStringLiteral("Clear"));
    for (PushButton *b : {cmdSearch, cmdClear})
        b->setLocks(false, true, true, false);
    lstSearch = add<ListBox>(QStringLiteral("lstSearch"), 20, 54, 533, 217);
    lstSearch->setLocks(true, true, true, true);
    cmdExport = add<PushButton>(QStringLiteral("cmdExport"), 381, 288, 80, 20);
    cmdExport->setCaption(QStringLiteral("Export"));
    cmdClose = add<PushButton>(QStringLiteral("cmdClose"), 473, 288, 80, 20);
    cmdClose->setCaption(QStringLiteral("Close"));
    for (PushButton *b : {cmdExport, cmdClose})
        b->setLocks(false, false, true, true);
    Canvas2 = add<Canvas>(QStringLiteral("Canvas2"), 20, 287, 22, 22);
    Canvas2->setLocks(true, false, false, true);
    wireHelpCanvas(Canvas2, helpTopic, true);

    // Each call puts its second control directly after its first, so the calls must follow the
    // chain: list, Clear, search field, Export, Close, Search.
    QWidget::setTabOrder(lstSearch->widget(), cmdClear->widget());
    QWidget::setTabOrder(cmdClear->widget(), txtSearch->widget());
    QWidget::setTabOrder(txtSearch->widget(), cmdExport->widget());
    QWidget::setTabOrder(cmdExport->widget(), cmdClose->widget());
    QWidget::setTabOrder(cmdClose->widget(), cmdSearch->widget());

    txtSearch->DoSearch = [](const QString &) { return false; };
    // Return presses Search and Escape presses Clear, through the buttons' own actions. The result
    // is false for every key, these two included.
    txtSearch->KeyDown = [this](const QString &key) {
        if (key == QStringLiteral("\r"))
            cmdSearch->push();
        else if (key == QStringLiteral("\x1b"))
            cmdClear->push();
        return false;
    };
    lstSearch->CellBackgroundPaint = [this](Graphics &g, int row, int column) {
        return modGraphics::listCellBackgroundPaint(*lstSearch, g, row, column, modGraphics::SelectedRow::Plain);
    };
    lstSearch->CellTextPaint.connect(this, &winSearch::lstSearch_CellTextPaint);
    cmdSearch->Action.connect(this, &winSearch::cmdSearch_Action);
    cmdClear->Action.connect(this, &winSearch::cmdClear_Action);
    cmdExport->Action.connect(this, &winSearch::cmdExport_Action);
    cmdClose->Action.connect(this, &winSearch::cmdClose_Action);
}

// Empty without a registration service as well as for a student without a remote; the painting
// code shows both cases in red.
QString winSearch::remoteFor(const QString &id) const
{
    RemoteTranslation *r = sideServices().registrations;
    return r ? r->remoteForStudent(id) : QString();
}

QString winSearch::listDisplayForID(const QString &id) const
{
    StudentRoster *roster = sideServices().roster;
    // With both names empty the trimmed text is just ",", and the ID is shown instead. A last name
    // alone, such as Lee, stays as "Lee,".
    const QString name = roster ? fw::trim(roster->studentLastName(id) + QStringLiteral(", ") + roster->studentFirstName(id))
                                : QString();
    return name.isEmpty() || name == QLatin1String(",") ? id : name;
}

void winSearch::FillData()
{
    lstSearch->deleteAllRows();
    lstSearch->setColumnCount(5);
    for (int c = 0; c < 5; ++c) {
        lstSearch->setHeading(c, headings[c]);
        lstSearch->setColumnType(c, ListBox::CellType::Normal);
    }
    const QStringList ids = m_ids ? m_ids() : QStringList();
    Sessions *sessions = sideServices().sessions;
    // At least 1, so the average below never divides by zero. A total of 7.5 over 3 sessions shows
    // 2.50.
    const int count = sessions ? std::max(1, sessions->sessionCount(true)) : 1;
    const QString task = QStringLiteral("Processing Session Data...");
    winProgress &progress = winProgress::shared();
    progress.update(task, QString());
    // The progress window is shared, so every way out of this method after this point must reach
    // the hide() below.
    progress.show();
    std::vector<QStringList> rows;
    rows.reserve(size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString &id = ids[i];
        progress.update(task, double(i + 1), double(ids.size()));
        const double total = sessions ? sessions->scores().termTotal(id) : 0;
        rows.push_back({listDisplayForID(id), id, DaviderChecksum::normalisedRemoteID(remoteFor(id)),
                        fw::format(total / count, QStringLiteral("0.00")), fw::format(total, QStringLiteral("0.00"))});
    }
    lstSearch->setRows(rows);
    // Tags go on after setRows(), when the rows exist. No ID is skipped above, so row i belongs to
    // ids[i]. The tag must hold a QString, the type the painting code casts to.
    for (qsizetype i = 0; i < ids.size(); ++i)
        lstSearch->setRowTag(int(i), std::any(ids[i]));
    progress.hide();
    lstSearch->setColumnResizable(0, true);
}

bool winSearch::lstSearch_CellTextPaint(Graphics &g, int row, int column, int x, int y)
{
    const QString text = fw::trim(lstSearch->cell(row, column));
    // Tested before the selection, so the name of a student without a remote stays red even in the
    // selected row. The pointer form of any_cast gives null for a missing or different tag instead
    // of throwing.
    if (column == 0) {
        const std::any tag = lstSearch->rowTag(row);
        const QString *id = std::any_cast<QString>(&tag);
        if (text.startsWith(QLatin1Char('#')) || (id && remoteFor(*id).isEmpty())) {
            g.setForeColor(QColor(255, 50, 61));
            g.drawString(text, x, y);
            return true;
        }
    }
    if (row == lstSearch->listIndex()) {
        g.setForeColor(Qt::white);
        g.drawString(text, x, y);
        return true;
    }
    return false;
}

// Commas inside a cell become spaces so that they cannot split a column: "Lee, Ann" is written as
// "Lee  Ann" with two spaces. Each line ends with a separator; the rows are trimmed, so theirs is
// a bare comma, while the header keeps the space after it.
QString winSearch::exportText() const
{
    QString out;
    for (const QString &h : headings)
        out += fw::trim(h) + QStringLiteral(", ");
    out += QLatin1Char('\n');
    for (int row = 0; row < lstSearch->listCount(); ++row) {
        QString line;
        for (int c = 0; c < 5; ++c)
            line += fw::trim(lstSearch->cell(row, c)).replace(QLatin1Char(','), QLatin1Char(' ')) + QStringLiteral(", ");
        out += fw::trim(line) + QLatin1Char('\n');
    }
    return out;
}

fw::IoStatus winSearch::writeExport()
{
    const fw::FolderItem course = sideServices().rootFolder ? sideServices().rootFolder() : fw::FolderItem();
    // Stops before a path is built, so that a missing course folder gets a message of its own.
    if (course.isNull())
        return fw::IoStatus::failure(ENOENT, QStringLiteral("Cannot write Search_Students.csv: no course folder"));
    return fw::writeBytes(course.child(QStringLiteral("Search_Students.csv")), exportText().toUtf8());
}

void winSearch::cmdExport_Action()
{
    // Needed only for the path in the success message; writeExport() asks for the folder itself.
    const fw::FolderItem course = sideServices().rootFolder ? sideServices().rootFolder() : fw::FolderItem();
    // A file that could not be written says why (the system's own reason, a full disk as much
    // as a folder it may not write).
    if (const fw::IoStatus written = writeExport(); !written.ok()) {
        plainMessage(written.message() + QLatin1Char('.'), this);
        return;
    }
    plainMessage(QStringLiteral("Exported Sucessfully '") + fw::trim(course.child(QStringLiteral("Search_Students.csv")).path())
                     + QLatin1Char('\''),
                 this);
}

void winSearch::cmdSearch_Action() { txtSearch->setSearchTarget(lstSearch); }

void winSearch::cmdClear_Action()
{
    // The text is emptied first, then the list is rebuilt from the ID callback, which brings back
    // rows a search had removed.
    txtSearch->setText(QString());
    FillData();
}

void winSearch::cmdClose_Action() { hide(); }

void winSearch::Open()
{
    // Keeps the window out of sight while FillData() rebuilds the list behind the progress window.
    hide();
    FillData();
    modGraphics::MoveToCenter(*this);
}

void winSearch::Close()
{
    if (sideServices().mainWindow)
        sideServices().mainWindow->blnSearchScreenDisplayed = false;
}

bool winSearch::KeyDown(const QString &key)
{
    if (isHelpKey(key))
        modHelp::showHelp(helpTopic);
    return false;
}

} // namespace gradebook
