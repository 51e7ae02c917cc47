// PontivoAdmin's application object: one instance (the named mutex "PontivoAdmin"), the
// settings store over "Pontivo.xml" and "Config.xml" in the program folder (beside Pontivo,
// Vottle and Scorva, which read them), the wizard's shared state, and the single instances
// of its four pages. Each page accessor yields the open page or creates and shows a new one.
#pragma once

#include "syncadmin/app/ModGeneralDeclarations.h"
#include "syncadmin/app/ModWebService.h"

#include "sync/settings/ModXML.h"

#include "framework/io/FolderItem.h"
#include "framework/rt/NamedMutex.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace fw::ui {
class Window;
}

namespace pontivoadmin {

class winWelcome;
class winDetails;
class winDetails_D2L;
class winMessage;
class D2LBrowserLogin;

class App
{
public:
    struct Hooks
    {
        fw::FolderItem programFolder;        // null: the running program's folder
        pontivo::StoreProfile profile;       // the wizard's profile is applied on top
        std::function<void(int code)> quit;  // default: leaves the event loop
        ModWebService::Links web;            // CA file, Unix time, SOAP time-out
        // The maker's support page for setting up the sync program (the final page's link).
        QString supportUrl = QStringLiteral("https://support.example.com/pontivo/setup");
        // The Desire2Learn browser login (null: the Valence client's, valenceBrowserLogin).
        std::function<std::unique_ptr<D2LBrowserLogin>()> d2lLogin;
    };

    explicit App(Hooks hooks);
    ~App();
    static App *instance();

    // ---- properties ----
    QString wizardXmlFileName = QStringLiteral("Pontivo.xml");
    QString thisApplicationName = QStringLiteral("Pontivo");

    // Start-up: false when another wizard runs (told, and the program ends); else the
    // welcome page is open.
    bool Event_Open();

    pontivo::ModXML &settings() { return m_settings; }
    ModGeneralDeclarations &state() { return m_state; }
    const Hooks &hooks() const { return m_hooks; }
    fw::FolderItem programFolder() const { return m_programFolder; }
    std::unique_ptr<D2LBrowserLogin> newD2LLogin();

    // ---- pages ----
    winWelcome &welcomePage();
    winDetails &detailsPage();
    winDetails_D2L &d2lPage();
    winMessage &messagePage();
    winWelcome *openWelcomePage() const;
    winDetails *openDetailsPage() const;
    winDetails_D2L *openD2LPage() const;
    winMessage *openMessagePage() const;

    // Writes the save-login choice into "Config.xml" and appends the entry to "Pontivo.xml".
    // On a failure (a file not written, the registry unreadable) tells the administrator on
    // the page, with the system's reason, and gives false: neither file is changed then (the
    // choice is put back when the entry could not be appended), so another Finish starts
    // afresh and adds the entry once.
    bool registerCms(const pontivo::ModXML::Registration &registration, bool allowSavedLogin, fw::ui::Window *page);

    // DialogUtils.ShowMessage with the program's name as the title, as a sheet of the page.
    void showMessage(const QString &message, const QString &explanation, fw::ui::Window *page);
    void quit(int code = 0);

private:
    template <class Page> Page &page(QPointer<Page> &slot);

    Hooks m_hooks;
    fw::FolderItem m_programFolder;
    pontivo::ModXML m_settings;
    ModGeneralDeclarations m_state;
    std::unique_ptr<fw::NamedMutex> m_mutex;
    QPointer<winWelcome> m_welcome;
    QPointer<winDetails> m_details;
    QPointer<winDetails_D2L> m_d2l;
    QPointer<winMessage> m_message;
};

namespace modGraphics {
// Centres the window on the main screen.
void MoveToCenter(fw::ui::Window &window);
} // namespace modGraphics

} // namespace pontivoadmin
