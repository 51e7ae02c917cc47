#include "syncadmin/app/App.h"

#include "syncadmin/app/D2LBrowserLogin.h"
#include "syncadmin/app/winDetails.h"
#include "syncadmin/app/winDetails_D2L.h"
#include "syncadmin/app/winMessage.h"
#include "syncadmin/app/winWelcome.h"

#include "common/ui/DialogUtils.h"

#include "framework/io/FileData.h"
#include "framework/io/Places.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Screen.h"

#include <QCoreApplication>

#include <cerrno>

namespace pontivoadmin {

namespace {

App *g_app = nullptr;

fw::FolderItem folderOf(const App::Hooks &h) { return h.programFolder.isNull() ? fw::places::installRoot() : h.programFolder; }

pontivo::StoreProfile wizardProfile(pontivo::StoreProfile p)
{
    p.wizardDefaultDocument = true;
    return p;
}

} // namespace

App::App(Hooks hooks)
    : m_hooks(std::move(hooks)), m_programFolder(folderOf(m_hooks)), m_settings(m_programFolder, wizardProfile(m_hooks.profile))
{
    g_app = this;
}

App::~App()
{
    fw::ui::Window::setLastWindowClosedAction({});
    for (fw::ui::Window *w : std::initializer_list<fw::ui::Window *>{m_welcome, m_details, m_d2l, m_message})
        delete w;
    if (g_app == this)
        g_app = nullptr;
}

App *App::instance() { return g_app; }

bool App::Event_Open()
{
    m_mutex = std::make_unique<fw::NamedMutex>(QStringLiteral("PontivoAdmin"));
    if (!m_mutex->tryEnter()) {
        fw::ui::MessageDialog d;
        d.message = QStringLiteral("PontivoAdmin is already running.  Only one instance of PontivoAdmin can run at a time.");
        d.showModal();
        quit(0);
        return false;
    }
    (void)welcomePage();
    // Closing the final page (the only page with a close box) leaves no window: the wizard
    // ends rather than run on unseen, holding its lock.
    fw::ui::Window::setLastWindowClosedAction([this] { quit(0); });
    return true;
}

std::unique_ptr<D2LBrowserLogin> App::newD2LLogin()
{
    return m_hooks.d2lLogin ? m_hooks.d2lLogin() : valenceBrowserLogin(m_hooks.web.caFile, m_hooks.web.timeoutSeconds);
}

template <class Page> Page &App::page(QPointer<Page> &slot)
{
    if (slot && !slot->isClosed())
        return *slot;
    if (slot)
        slot->deleteLater();
    slot = new Page(*this);
    slot->show();
    return *slot;
}

winWelcome &App::welcomePage() { return page(m_welcome); }
winDetails &App::detailsPage() { return page(m_details); }
winDetails_D2L &App::d2lPage() { return page(m_d2l); }
winMessage &App::messagePage() { return page(m_message); }

namespace {
template <class Page> Page *openPage(const QPointer<Page> &p) { return p && !p->isClosed() ? p.data() : nullptr; }
} // namespace

winWelcome *App::openWelcomePage() const { return openPage(m_welcome); }
winDetails *App::openDetailsPage() const { return openPage(m_details); }
winDetails_D2L *App::openD2LPage() const { return openPage(m_d2l); }
winMessage *App::openMessagePage() const { return openPage(m_message); }

void App::showMessage(const QString &message, const QString &explanation, fw::ui::Window *page)
{
    DialogUtils::ShowMessage(message, thisApplicationName, page, explanation);
}

namespace {

// What a Finish that wrote nothing tells: the system's reason and what to do.
QString notWrittenText(const fw::IoStatus &failure, const QString &written)
{
    const bool full = failure.code() == ENOSPC || failure.code() == EDQUOT;
    return QStringLiteral("%1. %2; %3 and press Finish again.")
        .arg(failure.message(), written.isEmpty() ? QStringLiteral("Nothing has been written") : written,
             full ? QStringLiteral("free some room on the disk") : QStringLiteral("mend or move the file"));
}

} // namespace

bool App::registerCms(const pontivo::ModXML::Registration &registration, bool allowSavedLogin, fw::ui::Window *page)
{
    const QString heading = QStringLiteral("The course system could not be registered.");
    // The choice goes first: the entry is the one part a second Finish would add twice.
    const fw::FolderItem config = m_settings.configFile();
    const fw::IoResult<QByteArray> before = fw::readBytes(config);
    if (const fw::IoStatus chosen = m_settings.setConfig_ShowSavePasswordOption(allowSavedLogin); !chosen) {
        showMessage(heading, notWrittenText(chosen, {}), page);
        return false;
    }
    const pontivo::SaveResult saved = m_settings.RegisterNewCMS(registration);
    if (saved.entryFound && saved.file.ok())
        return true;
    // The entry is not there: the choice made for it is taken back.
    QString written;
    if (before && fw::readBytes(config).valueOr({}) != before.value()) {
        if (const fw::IoStatus back = fw::writeBytes(config, before.value()); !back)
            written = QStringLiteral("Only the save-login choice was written, into \"%1\" (it could not be put back: %2)")
                          .arg(config.path(), back.message());
    }
    const fw::IoStatus failure =
        saved.entryFound ? saved.file
                         : fw::IoStatus::failure(-1, QStringLiteral("\"%1\" could not be read as a configuration file")
                                                         .arg(m_settings.registryFile().path()));
    showMessage(heading, notWrittenText(failure, written), page);
    return false;
}

void App::quit(int code)
{
    if (m_hooks.quit)
        m_hooks.quit(code);
    else
        QCoreApplication::exit(code);
}

namespace modGraphics {

void MoveToCenter(fw::ui::Window &window)
{
    const fw::ui::ScreenInfo s = fw::ui::screen(0);
    window.setTop(int(s.height / 2.0 - window.height() / 2.0));
    window.setLeft(int(s.width / 2.0 - window.width() / 2.0));
}

} // namespace modGraphics

} // namespace pontivoadmin
