/*
 * Shows the modal list of course folders and hands back the one picked, and also resolves a course
 * named by text. The constructor fills the list and preselects the remembered course; Start then
 * sets selectedFolder, writes the choice to "Options.csv" and hides the window, while Exit closes
 * it with blnQuitApp set. The caller reads these two fields once the window is gone. The static
 * helpers keep no state, and findCourse shares the folder listing with the window.
 */
#include "gradebook/app/CourseChooser.h"

#include "gradebook/app/MenuBar1.h"

#include "common/base/CSV.h"
#include "common/base/Preferences.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/Places.h"
#include "framework/io/TextCodec.h"

#include <QDir>

namespace gradebook {

namespace {
const QString kSelectedClass = QStringLiteral("SelectedClass");
} // namespace

CourseChooser::CourseChooser() : Window(fw::ui::FrameKind::MovableModal, 360, 300 + fw::ui::MenuBar::barHeight())
{
    using namespace fw::ui;
    // Controls are placed below the menu bar, so y is added to every top edge; the window height
    // includes the same bar height. The buttons end at y + 284 of the y + 300 available.
    const int y = MenuBar::barHeight();
    setTitle(QStringLiteral("Scorva - Choose a Course"));
    MenuBar1::instance().attach(this);
    auto *prompt = add<Label>(QStringLiteral("lblPrompt"), 20, y + 12, 320, 20);
    prompt->setText(QStringLiteral("Choose the course to open:"));
    lstClasses = add<ListBox>(QStringLiteral("lstClasses"), 20, y + 36, 320, 210);
    lstClasses->setLocks(true, true, true, true);
    cmdExit = add<PushButton>(QStringLiteral("cmdExit"), 160, y + 262, 80, 22);
    cmdExit->setCaption(QStringLiteral("Exit"));
    cmdExit->setCancel(true);
    cmdExit->setLocks(false, false, true, true);
    cmdStart = add<PushButton>(QStringLiteral("cmdStart"), 260, y + 262, 80, 22);
    cmdStart->setCaption(QStringLiteral("Start"));
    cmdStart->setDefault(true);
    cmdStart->setLocks(false, false, true, true);

    const fw::FolderItem classes = fw::places::classesFolder();
    const QString remembered = rememberedCourse(classes);
    for (const QString &name : courseNames(classes)) {
        lstClasses->addRow(name);
        // The row just added is the last one, hence listCount() - 1. The comparison ignores case,
        // so a remembered "physics-101" still selects "Physics-101".
        if (fw::equals(name, remembered))
            lstClasses->setListIndex(lstClasses->listCount() - 1);
    }
    // Nothing was remembered, or its folder is no longer there: fall back to the first row, so
    // that Start works at once.
    if (lstClasses->listIndex() < 0 && lstClasses->listCount() > 0)
        lstClasses->setListIndex(0);
    // Change is attached only after the list is filled, so the button's first state has to be set
    // here.
    cmdStart->setEnabled(lstClasses->listCount() > 0);
    lstClasses->Change = [this] { cmdStart->setEnabled(lstClasses->listIndex() >= 0); };
    lstClasses->DoubleClick = [this] { cmdStart_Action(); };
    cmdStart->Action = [this] { cmdStart_Action(); };
    cmdExit->Action = [this] {
        blnQuitApp = true;
        close();
    };
}

void CourseChooser::cmdStart_Action()
{
    // A double-click comes here without passing through the Start button's enabled state, so the
    // row is checked again.
    const int row = lstClasses->listIndex();
    if (row < 0)
        return;
    const QString name = lstClasses->list(row);
    const fw::FolderItem classes = fw::places::classesFolder();
    selectedFolder = classes.child(name);
    (void)rememberCourse(classes, name);
    // The flag starts as true, so every way out other than this one counts as quitting.
    blnQuitApp = false;
    hide();
}

QStringList CourseChooser::courseNames(const fw::FolderItem &classes)
{
    if (classes.isNull() || !classes.isFolder())
        return {};
    // Only directories are listed, so "Options.csv" in the same folder never shows up as a course.
    // The sort below replaces QDir's order with that of fw::compare.
    QStringList names = QDir(classes.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return fw::compare(a, b) < 0; });
    return names;
}

QString CourseChooser::rememberedCourse(const fw::FolderItem &classes)
{
    const fw::FolderItem options = classes.child(QStringLiteral("Options.csv"));
    if (!options.isFile())
        return {};
    const auto bytes = fw::readBytes(options);
    if (!bytes)
        return {};
    fw::Dictionary dict;
    CSV::setCSVString(dict, fw::decodeText(bytes.value()).text);
    // A "(*)" mark is dropped before trimming, so "Physics-101 (*)" gives "Physics-101", which can
    // be matched with a folder name. A missing key ends up as no remembered course.
    return fw::trim(dict.value(fw::Variant(kSelectedClass)).toText().remove(QStringLiteral("(*)")));
}

// Rewrites the whole file from a new dictionary: the selected course goes in first, then the old
// entries in their order. A missing file counts as empty and is created.
fw::IoStatus CourseChooser::rememberCourse(const fw::FolderItem &classes, const QString &name)
{
    const fw::FolderItem options = classes.child(QStringLiteral("Options.csv"));
    fw::Dictionary old;
    if (options.isFile()) {
        const auto bytes = fw::readBytes(options);
        if (!bytes)
            return bytes.status(); // never written over what could not be read
        CSV::setCSVString(old, fw::decodeText(bytes.value()).text);
    }
    fw::Dictionary dict;
    dict.setValue(fw::Variant(kSelectedClass), fw::Variant(name));
    for (qsizetype i = 0; i < old.count(); ++i) {
        // The old selection is skipped whatever its case; otherwise a "selectedclass" entry could
        // survive beside the new one, or the old value replace it.
        if (!fw::equals(old.key(i).toText(), kSelectedClass))
            dict.setValue(old.key(i), old.valueAt(i));
    }
    // Mode 0600 lets only the owner read and write the file.
    return fw::writeText(options, CSV::CSVString(dict), {.permissions = 0600});
}

NamedCourse findCourse(const fw::FolderItem &classes, const QString &name)
{
    const QString wanted = fw::trim(name);
    NamedCourse found;
    if (wanted.isEmpty()) {
        found.problem = QStringLiteral("No course was named.");
        return found;
    }
    const QStringList folders = CourseChooser::courseNames(classes);
    // A folder name match returns at once, before any "Config.csv" is read; shown names count only
    // when no folder matches.
    for (const QString &folder : folders) {
        if (fw::equals(fw::trim(folder), wanted)) {
            found.folder = classes.child(folder);
            return found;
        }
    }
    QStringList shown;
    for (const QString &folder : folders) {
        const fw::FolderItem course = classes.child(folder);
        // The store gets a function that yields the path of this course's "Config.csv"; the folder
        // is captured by value, so the function does not depend on the loop variable.
        Preferences::SettingsStore settings(Preferences::SettingsProfile::gradebook(), [course] {
            return course.child(QStringLiteral("SessionData")).child(QStringLiteral("Config.csv"));
        });
        if (fw::equals(fw::trim(settings.PrefsString(QStringLiteral("CourseName"))), wanted)) {
            shown.append(folder);
            found.folder = course;
        }
    }
    if (shown.size() > 1) {
        // The loop left the last match here. With two courses showing "Physics 101", it must be
        // cleared so that neither opens by chance.
        found.folder = {};
        found.problem = QStringLiteral("Several courses are named ") + wanted + QStringLiteral(" (in the folders ")
                        + shown.join(QStringLiteral(", ")) + QStringLiteral("); name the course by its folder.");
    } else if (shown.isEmpty()) {
        found.problem = QStringLiteral("There is no course named ") + wanted + QStringLiteral(".");
    }
    return found;
}

QString courseArgument(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--course"));
    // For "--course Physics-101" at positions 1 and 2, at is 1 and value(2) is the name. A missing
    // value gives "", which findCourse answers with "No course was named."
    return at >= 0 ? arguments.value(at + 1) : QString();
}

} // namespace gradebook
