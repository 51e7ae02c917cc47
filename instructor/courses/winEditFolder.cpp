#include "instructor/courses/winEditFolder.h"

#include "common/base/Preferences.h"
#include "common/ui/DialogUtils.h"
#include "framework/core/Text.h"
#include "framework/io/IoFault.h"
#include "framework/io/Places.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Picture.h"
#include "instructor/app/App.h"
#include "instructor/app/MenuBar1.h"
#include "instructor/courses/CourseNames.h"
#include "instructor/courses/CourseWindows.h"
#include "instructor/courses/frmPleaseWait.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/modGraphics.h"
#include "instructor/web/modGeneralFunctions.h"

#include <QFile>
#include <QLineEdit>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

using namespace fw::ui;

namespace {
// Entries 1 to 30 of the refused characters, in the order the filter compares them; the
// quotation mark is compared by its code.
const QString refusedKeys = QStringLiteral("-></\\|,=+)(*&^%$#@!~`{}[]:;'.?");
} // namespace

winEditFolder::winEditFolder()
    : CourseDialog(FrameKind::GlobalFloating, QStringLiteral("Edit Course"),
                   QStringLiteral("Edit your course information."), QStringLiteral("Save"), 136, 266)
{
    for (TextField *field : {txtCourseName, txtCourseNumber, txtSectionNumber}) {
        field->KeyDown = [](const QString &key) { return HandleKeyPress(key); };
        field->setInsertFilter([](QChar ch) { return ch.unicode() < 32 || HandleKeyPress(QString(ch)); });
        field->LostFocus = [field] {
            const QString cleaned = cleanedFieldText(field->text());
            if (cleaned != field->text())
                field->setText(cleaned);
        };
    }
    cmdCreate->Action.connect(this, &winEditFolder::cmdCreate_Action);
    cmdCancel->Action.connect(this, &winEditFolder::cmdCancel_Action);
    Canvas1->KeyDown = [](const QString &) {
        CourseWindows::openHelp(helpTopic);
        return false;
    };
}

void winEditFolder::Load(const fw::FolderItem &classes, const QString &name)
{
    fClsFldr = classes;
    originalName = name;
    QString courseName = name, rest, number, section;
    if (const qsizetype dash = name.indexOf(QLatin1Char('-')); dash >= 0) {
        courseName = name.left(dash);
        rest = name.mid(dash + 1);
    }
    number = rest;
    if (const qsizetype dash = rest.indexOf(QLatin1Char('-')); dash >= 0) {
        number = rest.left(dash);
        section = rest.mid(dash + 1);
    }
    txtCourseName->setText(courseName);
    txtCourseNumber->setText(number);
    txtSectionNumber->setText(section);
}

bool winEditFolder::HandleKeyPress(const QString &key)
{
    if (key.isEmpty())
        return false;
    if (key == App::keyF1()) {
        CourseWindows::openHelp(helpTopic);
        return true;
    }
    const QString k = fw::trim(key);
    if (k.size() == 1 && refusedKeys.contains(k.at(0)))
        return true;
    return key.at(0).unicode() == 34;
}

bool winEditFolder::handleSpecialChars(QString &text) { return CourseNames::handleSpecialChars(text); }

QString winEditFolder::cleanedFieldText(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (!HandleKeyPress(QString(c)))
            out += c;
    return out;
}

void winEditFolder::showMessage(const QString &message, const QString &explanation)
{
    DialogUtils::ShowMessage(message, QStringLiteral("Vottle"), this, explanation, QString());
}

fw::IoStatus winEditFolder::renameFolder(const fw::FolderItem &folder, const QString &newName)
{
    if (folder.isNull() || !folder.exists())
        return fw::IoStatus::fromErrno(ENOENT, QStringLiteral("The course folder is missing:"), folder.path());
    const fw::FolderItem target = folder.parent().child(newName);
    if (fw::IoStatus fault = fw::injectedFault(folder.path(), fw::IoFault::Write); !fault)
        return fault;
    if (::renameat2(AT_FDCWD, QFile::encodeName(folder.path()).constData(), AT_FDCWD,
                    QFile::encodeName(target.path()).constData(), RENAME_NOREPLACE)
        == 0)
        return {};
    return fw::IoStatus::fromErrno(errno, QStringLiteral("Cannot rename %1 to").arg(folder.path()), target.path());
}

void winEditFolder::cmdCreate_Action()
{
    QString name = txtCourseName->text();
    const QString number = txtCourseNumber->text();
    const QString section = txtSectionNumber->text();
    if (fw::trim(name).isEmpty()) {
        showMessage(CourseNames::blankNameMessage);
        txtCourseName->setFocus();
        return;
    }
    name = fw::trim(name);
    if (handleSpecialChars(name)) {
        txtCourseName->setText(fw::trim(name));
        showMessage(CourseNames::specialCharactersMessage);
        txtCourseName->lineEdit()->setCursorPosition(0);
        txtCourseName->setFocus();
    }
    const QString newName = modGeneralFunctions::ReplaceSpecialCharacters(
        fw::trim(name).isEmpty() ? QString() : CourseNames::composeFolderName(name, number, section));
    if (newName.isEmpty()) {
        cName.clear();
        hide();
        return;
    }
    // The "Classes" folder of the program, whichever window opened the dialog.
    const fw::FolderItem classes = fClsFldr.isNull() ? fw::places::classesFolder() : fClsFldr;
    if (classes.child(newName).exists()) {
        showMessage(QStringLiteral("Course name already exists.  Please specify a unique course name."));
        return;
    }
    if (const QString problem = CourseNames::folderNameProblem(newName); !problem.isEmpty()) {
        showMessage(QStringLiteral("The course folder could not be renamed."), problem);
        return;
    }
    const QString oldName = fw::trim(originalName);
    const fw::FolderItem course = classes.child(oldName);

    // A web course is renamed on the service first; its own settings file says whether it
    // is one.
    bool renamedOnService = false;
    if (!modGeneralFunctions::GetXmlFile().isNull()
        && modGeneralFunctions::CheckConfigFile(
            course.child(QStringLiteral("SessionData")).child(QStringLiteral("config.csv")))) {
        frmPleaseWait::instance().show();
        const bool renamed = modGeneralFunctions::EditCourseOnServer(oldName, newName, this);
        frmPleaseWait::closeWindow();
        if (!renamed) {
            showMessage(QStringLiteral("Error connecting to server.  No data changed."));
            return;
        }
        renamedOnService = true;
    }

    if (const fw::IoStatus status = renameFolder(course, newName); !status) {
        QString reason = status.message();
        if (renamedOnService && !modGeneralFunctions::EditCourseOnServer(newName, oldName, this))
            reason += QStringLiteral("\n\nThe course is now named \"") + newName
                      + QStringLiteral("\" on the Vottle GO service and could not be renamed back to \"") + oldName
                      + QStringLiteral("\".");
        showMessage(QStringLiteral("The course folder could not be renamed."), reason);
        return;
    }
    followRename(course, classes.child(newName), oldName, newName);
    cName = newName;
    hide();
}

void winEditFolder::followRename(const fw::FolderItem &before, const fw::FolderItem &after, const QString &oldName,
                                 const QString &newName)
{
    // The course's "CourseName" setting is the name the chooser lists: it changes with the
    // folder, so the start window shows the new name whichever course is open.
    // A save that fails is told by the settings store with the system's reason, and loses
    // nothing: the start window saves the chosen course's name again when the course opens.
    const fw::FolderItem config = after.child(QStringLiteral("SessionData")).child(QStringLiteral("Config.csv"));
    if (config.exists())
        (void)Preferences::PrefsSaveSingleValueGivenFile(QStringLiteral("CourseName"), fw::Variant(newName), config);
    // The open course renamed: the program goes on in it under its new name.
    App &app = App::instance();
    if (!app.RootFolder.isNull() && app.RootFolder == before) {
        app.RootFolder = after;
        if (fw::equals(fw::trim(app.strCurrentCourseName), oldName))
            app.strCurrentCourseName = newName;
    }
}

void winEditFolder::cmdCancel_Action()
{
    cancel = true;
    cName.clear();
    hide();
}

QString editCourseFolder(const fw::FolderItem &classes, const QString &courseName)
{
    auto dialog = fw::ui::Window::create<winEditFolder>();
    QString name = courseName;
    name.remove(QStringLiteral("(*)"));
    dialog->Load(classes, fw::trim(name));
    dialog->showModal();
    const QString result = fw::trim(dialog->cName);
    dialog->close();
    return result;
}
