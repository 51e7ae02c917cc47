/*
 * Connects the shared dialogs and themes, and the application object's service callbacks, to this
 * program's implementations; the callbacks are stored here and run when they are invoked later.
 */
#include "instructor/ui/InstructorUI.h"

#include "framework/core/Dictionary.h"
#include "framework/xml/PlistUtils.h"
#include "instructor/app/App.h"
#include "instructor/ui/BugReporting.h"
#include "instructor/ui/InstructorDialogs.h"
#include "instructor/ui/PicMover.h"
#include "common/ui/modHelp.h"

namespace InstructorUI {

ThemeProfile themeProfile()
{
    ThemeProfile p = ThemeProfile::instructor();
    // Gives null when the file cannot be read as a property list, so users of the profile need to
    // accept a missing dictionary.
    p.readDictionary = [](const fw::FolderItem &file) -> std::shared_ptr<fw::Dictionary> {
        fw::Variant item;
        if (!fw::xml::PlistUtils::readItemFromFile(file, item))
            return nullptr;
        return item.objectAs<fw::Dictionary>();
    };
    return p;
}

void install(App &app)
{
    DialogUtils::useInstructorDialogs();
    Resources::setProfile(themeProfile());
    app.services.showHelp = [](const QString &topic) { modHelp::showHelp(topic); };
    app.services.errorReport = [](const QString &message) { DialogUtils::FErrBox(message, nullptr); };
    app.services.relocatePictures = [] { PicMover::RelocateJPGs(); };
}

} // namespace InstructorUI
