#include "framework/ui/FileDialog.h"

#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"

#include <QDir>
#include <QFileDialog>
#include <QWidget>

#include <optional>

namespace fw::ui {

namespace {

QString filterLines(const std::vector<FileType> &filter)
{
    QStringList lines;
    for (const FileType &type : filter)
        lines << type.name + QStringLiteral(" (*.") + type.extension + QLatin1Char(')');
    return lines.join(QStringLiteral(";;"));
}

// The run through the hook; nullopt when no hook took it, a null item for no choice.
std::optional<FolderItem> hookedRun(Window *parent, const QString &title, const QString &prompt,
                                    const QString &suggested, const FolderItem &start, const QString &accept,
                                    bool suggestedWhenEmpty)
{
    ModalRun r;
    r.kind = ModalRun::Kind::FileDialog;
    r.parent = parent;
    r.title = title;
    r.message = prompt;
    r.explanation = suggested;
    r.buttons = {accept, QStringLiteral("Cancel")};
    if (!ModalHook::dispatch(r))
        return std::nullopt;
    QString typed = r.typedText;
    if (typed.isEmpty() && suggestedWhenEmpty)
        typed = suggested;
    if (!r.answered() || r.chosenButton != accept || typed.isEmpty())
        return FolderItem();
    if (QDir::isAbsolutePath(typed) || start.isNull())
        return FolderItem(typed);
    return start.child(typed);
}

} // namespace

QString FileDialog::filterText() const { return filterLines(filter); }

FolderItem FileDialog::run(Window *parent, Mode mode) const
{
    const ModalHook::RunScope modalRunOpen;
    const bool save = mode == Mode::Save;
    if (auto hooked = hookedRun(parent, title, promptText, suggestedFileName, initialFolder,
                                save ? QStringLiteral("Save") : QStringLiteral("Open"), save))
        return *hooked;

    QFileDialog dialog(parent ? parent->widget() : nullptr, title);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!initialFolder.isNull())
        dialog.setDirectory(initialFolder.path());
    if (!promptText.isEmpty())
        dialog.setLabelText(save ? QFileDialog::FileName : QFileDialog::LookIn, promptText);
    if (!suggestedFileName.isEmpty())
        dialog.selectFile(suggestedFileName);
    if (!filter.empty()) {
        dialog.setNameFilter(filterText());
        if (save)
            dialog.setDefaultSuffix(filter.front().extension);
    }
    if (left >= 0 && top >= 0)
        dialog.move(left, top);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return FolderItem(dialog.selectedFiles().constFirst());
}

FolderItem SelectFolderDialog::showModal() { return run(nullptr); }
FolderItem SelectFolderDialog::showModalWithin(Window *parent) { return run(parent); }

FolderItem SelectFolderDialog::run(Window *parent)
{
    const ModalHook::RunScope modalRunOpen;
    if (auto hooked = hookedRun(parent, title, promptText, QString(), initialFolder, QStringLiteral("Choose"), false))
        return *hooked;

    QFileDialog dialog(parent ? parent->widget() : nullptr, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!initialFolder.isNull())
        dialog.setDirectory(initialFolder.path());
    if (!promptText.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, promptText);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return FolderItem(dialog.selectedFiles().constFirst());
}

} // namespace fw::ui
