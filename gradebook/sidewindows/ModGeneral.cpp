#include "gradebook/sidewindows/ModGeneral.h"

#include "common/base/CSV.h"
#include "common/coursesystem/CourseSystems.h"
#include "common/ui/DialogUtils.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"
#include "framework/ui/FileDialog.h"

#include <QRegularExpression>

namespace gradebook::ModGeneral {

bool CheckConfigText(const QString &text)
{
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(lineEnds)) {
        const QStringList fields = CSV::CSVFields(line);
        if (fields.size() < 2)
            continue;
        if (fw::upper(fw::trim(QString(fields[0]).remove(QLatin1Char('"')))) != QLatin1String("ENABLEWEBVOTING"))
            continue;
        if (fw::upper(fw::trim(QString(fields[1]).remove(QLatin1Char('"')))) == QLatin1String("TRUE"))
            return true;
    }
    return false;
}

bool CheckConfigFile(const fw::FolderItem &file)
{
    if (file.isNull() || !file.isFile())
        return false;
    const fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes)
        return false;
    return CheckConfigText(fw::decodeText(bytes.value()).text);
}

CmsCaption captionFor(const QString &cmsSetting)
{
    if (const CourseSystems::System *row = CourseSystems::forUpperSetting(cmsSetting))
        return {QString::fromLatin1(row->caption), QString::fromLatin1(row->rosterFile)};
    return {QStringLiteral("General"), QString()};
}

QString GetDisplayCaption(const CaptionServices &s)
{
    const CmsCaption c = captionFor(s.cmsSetting);
    if (c.rosterFile.isEmpty())
        return c.caption;
    if (s.courseFolder.child(c.rosterFile).exists())
        return c.caption;
    if (!s.syncProgram.isNull()) {
        if (ShowMessageResult(c.caption + QStringLiteral(" Roster not found"), QStringLiteral("Scorva"), s.parent,
                              QStringLiteral("Would you like to download your ") + c.caption
                                  + QStringLiteral(" roster now? (Recommended)"),
                              QStringLiteral("Download Later"), QStringLiteral("Download Roster"))
            == 1) {
            if (s.createRosterSocketFile)
                s.createRosterSocketFile();
            if (s.launch)
                s.launch(s.syncProgram);
        }
        return c.caption;
    }
    DialogUtils::ShowMessage(QStringLiteral("Roster not found"), QStringLiteral("Scorva"), s.parent,
                             QString(strCmsGeneralMessage)
                                 .replace(QStringLiteral("[Canvas]"), c.caption)
                                 .replace(QStringLiteral("[roster_canvas.csv]"), c.rosterFile));
    return c.caption;
}

std::optional<fw::FolderItem> ShowFileSaveAsDialog(const QString &extension, const QString &typeName,
                                                   const QString &suggested, const QString &title,
                                                   const QString &prompt, std::optional<fw::FolderItem> &lastSaved,
                                                   const fw::FolderItem &courseFolder)
{
    fw::ui::SaveFileDialog d;
    d.filter = {{fw::trim(typeName), fw::trim(extension).toLower()}};
    d.initialFolder = lastSaved && !lastSaved->isNull() ? lastSaved->parent() : courseFolder;
    if (!fw::trim(prompt).isEmpty())
        d.promptText = fw::trim(prompt);
    d.suggestedFileName = fw::trim(suggested);
    d.title = fw::trim(title);
    const fw::FolderItem chosen = d.showModal();
    if (chosen.isNull())
        return std::nullopt;
    lastSaved = chosen;
    return chosen;
}

int ShowMessageResult(const QString &message, const QString &title, fw::ui::Window *parent, const QString &explanation,
                      const QString &cancelCaption, const QString &actionCaption)
{
    return DialogUtils::ShowMessageResult(message, title, parent, explanation, cancelCaption, actionCaption, 3, QString(),
                                          actionCaption) == 1
        ? 1
        : 0;
}

} // namespace gradebook::ModGeneral
