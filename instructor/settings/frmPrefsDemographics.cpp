// The Demographics tab's New, Edit, Delete and Import.
#include "instructor/settings/frmPrefs.h"

#include "common/ui/DialogUtils.h"
#include "framework/ui/FileDialog.h"
#include "framework/ui/ListDrag.h"
#include "instructor/app/App.h"
#include "instructor/questionwindows/winQuestion.h"

using namespace DemographicColumns;

void frmPrefs::cmdNew_Action()
{
    auto dialog = fw::ui::Window::create<winQuestion>(pool, [this] { showPool(); });
    dialog->iEditIndex = -1;
    hide();
    dialog->showModal();
    show();
    SortList();
}

void frmPrefs::cmdEdit_Action()
{
    const int r = lstAvailable->listIndex();
    if (r < 0 || r >= int(pool.available.size())) {
        DialogUtils::ShowMessage(QStringLiteral("No question selected."), QStringLiteral("Demographics"), this,
                                 QStringLiteral("Please select a question to edit and then try again."));
        return;
    }
    auto dialog = fw::ui::Window::create<winQuestion>(pool, [this] { showPool(); });
    const DemographicQuestion &row = pool.available[std::size_t(r)];
    dialog->txtTitle->setText(DemographicPool::shownForEditing(row.cells[iColTitle]));
    dialog->txtQuestion->setText(DemographicPool::shownForEditing(row.cells[iColDescrip]));
    for (int i = 0; i < 5; ++i)
        dialog->options[i]->setText(row.cells[std::size_t(iColA + i)]);
    dialog->cmdSaveAndNew->setVisible(false);
    dialog->iEditIndex = r;
    dialog->showModal();
    SortList();
}

void frmPrefs::cmdDelete_Action()
{
    const int row = lstAvailable->listIndex();
    if (row < 0) {
        DialogUtils::ShowMessage(QString(), QStringLiteral("Demographics Editor"), this,
                                 QStringLiteral("Please select a question to be deleted"));
        return;
    }
    const int answer = DialogUtils::ShowMessageResult(
        QString(), QStringLiteral("Demographics Editor"), this,
        QStringLiteral("Are you sure you want to delete this question?"), QStringLiteral("No"), QStringLiteral("Yes"), 0,
        QString(), QString());
    if (answer != 1)
        return;
    // The question leaves the course's file at once; the window's other changes wait for Set.
    const fw::IoStatus status = pool.deleteAvailable({row}, questionListFile());
    showPool();
    if (!status.ok())
        DialogUtils::ShowMessage(QString(), QStringLiteral("Demographics Editor"), this, status.message());
}

void frmPrefs::cmdImport_Action()
{
    const fw::FolderItem course = services().courseFolder ? services().courseFolder() : App::instance().RootFolder;
    fw::ui::SelectFolderDialog chooser;
    chooser.title = QStringLiteral("Select Folder");
    chooser.promptText = QStringLiteral("Select the previous class to import the question list from");
    chooser.initialFolder = course.parent();
    hide();
    const fw::FolderItem folder = chooser.showModal();
    show();
    if (folder.isNull())
        return;
    switch (pool.importFrom(DemographicPool::questionListFile(folder))) {
    case DemographicPool::ImportStatus::NotFound:
        DialogUtils::ShowMessage(QString(), QStringLiteral("Demographic Editor"), this,
                                 QStringLiteral("Demographic question list not found."));
        return;
    case DemographicPool::ImportStatus::Invalid:
    case DemographicPool::ImportStatus::Unreadable:
        // The lists stay as they were.
        DialogUtils::ShowMessage(QString(), QStringLiteral("Demographic Editor"), this,
                                 QLatin1String(DemographicPool::InvalidFileMessage));
        return;
    case DemographicPool::ImportStatus::Imported:
        break;
    }
    showPool();
}

QString frmPrefs::lstAvailable_DragRow()
{
    DraggingFrom = QStringLiteral("lstAvailable");
    m_drag = pool.startDrag(false, {lstAvailable->listIndex()});
    return m_drag->text;
}

QString frmPrefs::lstSelected_DragRow()
{
    DraggingFrom = QStringLiteral("lstSelected");
    m_drag = pool.startDrag(true, {lstSelected->listIndex()});
    return m_drag->text;
}

void frmPrefs::lstSelected_DropObject(const QString &text)
{
    if (pool.drop(true, text, m_drag) != DemographicPool::DropResult::Refused)
        showPool();
}

void frmPrefs::lstAvailable_DropObject(const QString &text)
{
    if (DraggingFrom == QLatin1String("lstAvailable"))
        return;
    const int answer = DialogUtils::ShowMessageResult(
        QString(), QStringLiteral("Demographics Editor"), this,
        QStringLiteral("Removing this question will delete any polling results associated with the question. Are you "
                       "sure you want to remove this question?"),
        QStringLiteral("No"), QStringLiteral("Yes"), 0, QString(), QString());
    if (answer != 1)
        return;
    if (pool.drop(false, text, m_drag) != DemographicPool::DropResult::Refused)
        showPool();
}

void frmPrefs::enableDemographicDrags()
{
    fw::ui::enableRowDragAndTextDrop(
        *lstAvailable,
        [this](int row) {
            if (lstAvailable->listIndex() < 0)
                lstAvailable->setListIndex(row);
            return lstAvailable_DragRow();
        },
        [this](const QString &text) { lstAvailable_DropObject(text); });
    fw::ui::enableRowDragAndTextDrop(
        *lstSelected,
        [this](int row) {
            if (lstSelected->listIndex() < 0)
                lstSelected->setListIndex(row);
            return lstSelected_DragRow();
        },
        [this](const QString &text) { lstSelected_DropObject(text); });
}
