#include "framework/ui/FileDialog.h"

#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"

#include <QDir>
#include <QFileDialog>
#include <QWidget>

namespace fw::ui {

FolderItem OpenFileDialog::showModal() { return run(nullptr); }
FolderItem OpenFileDialog::showModalWithin(Window *parent) { return run(parent); }

QString OpenFileDialog::filterText() const
{
    QStringList lines;
    for (const FileType &type : filter)
        lines << type.name + QStringLiteral(" (*.") + type.extension + QLatin1Char(')');
    return lines.join(QStringLiteral(";;"));
}

FolderItem OpenFileDialog::run(Window *parent)
{
    ModalRun r;
    r.kind = ModalRun::Kind::FileDialog;
    r.parent = parent;
    r.title = title;
    r.message = promptText;
    r.explanation = suggestedFileName;
    r.buttons = {QStringLiteral("Open"), QStringLiteral("Cancel")};
    if (ModalHook::dispatch(r)) {
        if (!r.answered() || r.chosenButton != QLatin1String("Open") || r.typedText.isEmpty())
            return {};
        if (QDir::isAbsolutePath(r.typedText) || initialFolder.isNull())
            return FolderItem(r.typedText);
        return initialFolder.child(r.typedText);
    }

    QFileDialog dialog(parent ? parent->widget() : nullptr, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!initialFolder.isNull())
        dialog.setDirectory(initialFolder.path());
    if (!promptText.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, promptText);
    if (!suggestedFileName.isEmpty())
        dialog.selectFile(suggestedFileName);
    if (!filter.empty())
        dialog.setNameFilter(filterText());
    if (left >= 0 && top >= 0)
        dialog.move(left, top);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return FolderItem(dialog.selectedFiles().constFirst());
}

} // namespace fw::ui
