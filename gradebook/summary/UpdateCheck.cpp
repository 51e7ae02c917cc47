/*
 * Compares the version list of each program with the version in its property list and reduces the
 * result to a one-line verdict or a full history text. start() sends the first request;
 * pageReceived() stores that report, sends the second request from inside the first answer, and
 * after the second answer hands over to processWebUpdateInfo(). The two report texts meet in
 * explanation(), while versions and latestVersion are overwritten by the second program. The chain
 * asks, launches, quits and redraws through the Environment hooks, each tested before its call.
 */
#include "gradebook/summary/UpdateCheck.h"

#include "common/base/CSV.h"

#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"
#include "framework/ui/MessageDialog.h"

#include <algorithm>

namespace gradebook {

namespace {

// Doubles as a marker: processVersionHistory() compares with it to tell a missing version from a
// real one, so the version readers must return exactly this text when they fail.
const QString kUnknown = QStringLiteral("Unknown");

// A program's stand-in for a bundle name: "X.app" is the program X in the folder, looked up
// without regard to case.
fw::FolderItem programFor(const fw::FolderItem &folder, QString bundle, const QString &extension = QString())
{
    // The null item is passed on: currentVersion() turns it into "Unknown" and
    // processWebUpdateInfo() takes it as no updater.
    if (folder.isNull())
        return {};
    // With ".plist" as the extension, "Vottle.app" becomes "Vottle.plist"; a name without ".app"
    // is used whole.
    if (bundle.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        bundle.chop(4);
    return folder.child(bundle + extension);
}

QString levelText(int level)
{
    // The level starts at 0 in processVersionHistory() and is only ever raised, and 4 or more is
    // answered there with the full history, so the default case stands for 3.
    switch (level) {
    case 0: return QStringLiteral("Current Version Up To Date");
    case 1: return QStringLiteral("Upgrade Available");
    case 2: return QStringLiteral("Upgrade Recommended");
    default: return QStringLiteral("Upgrade Critical");
    }
}

} // namespace

fw::net::HttpRequest UpdateCheck::historyRequest(const QString &url)
{
    // A history file is a few lines: anything near the limit is not one.
    fw::net::HttpRequest request;
    request.url = url;
    request.maxBodyBytes = kMaxHistoryBytes;
    request.totalTimeoutSeconds = kHistoryDeadlineSeconds;
    return request;
}

UpdateCheck::UpdateCheck(Environment environment) : m_env(std::move(environment)) {}
UpdateCheck::~UpdateCheck() = default;

QString UpdateCheck::normalisedVersionNumber(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    QStringList keys;
    for (int i = 0; i < 4; ++i)
        keys.append(fw::format(double(fw::toIntSaturated<qint64>(fw::val(parts.value(i)))), QStringLiteral("0000")));
    return keys.join(QLatin1Char('.'));
}

QString UpdateCheck::versionFromPlist(const QString &text)
{
    const QString key = QStringLiteral("CFBundleShortVersionString");
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return kUnknown;
    QString after = text.mid(at + key.size());
    // Cutting at the next occurrence of the key keeps the search below from picking up a value
    // that follows a later entry.
    const qsizetype second = after.indexOf(key);
    if (second >= 0)
        after = after.left(second);
    const qsizetype open = after.indexOf(QLatin1String("<string>"));
    if (open < 0)
        return kUnknown;
    // 8 is the length of "<string>". From "<string> 4.2.1 </string>" the closing tag and the trim
    // leave "4.2.1"; without a closing tag the value runs to the next "<string>" or to the end of
    // the text.
    QString value = after.mid(open + 8);
    const qsizetype next = value.indexOf(QLatin1String("<string>"));
    if (next >= 0)
        value = value.left(next);
    const qsizetype close = value.indexOf(QLatin1String("</string>"));
    if (close >= 0)
        value = value.left(close);
    value = fw::trim(value);
    return value.isEmpty() ? kUnknown : value;
}

QString UpdateCheck::currentVersion(const fw::FolderItem &appFolder, const QString &bundle)
{
    const fw::FolderItem plist = programFor(appFolder, bundle, QStringLiteral(".plist"));
    // Without a readable file the version is "Unknown" and the report is still made.
    if (plist.isNull() || !plist.isFile())
        return kUnknown;
    const auto bytes = fw::readBytes(plist);
    if (!bytes)
        return kUnknown;
    return versionFromPlist(fw::decodeText(bytes.value()).text);
}

// A line holds three version parts, a level and a text: "4,2,1,2,Fixes" becomes "4.2.1 - Fixes" at
// level 2. The highest level among the lines newer than the installed version decides, so an
// important step in between is not hidden by a minor last one.
QString UpdateCheck::processVersionHistory(const QString &body, const QString &bundle)
{
    const QString installed = currentVersion(m_env.appFolder, bundle);
    const QString installedKey = normalisedVersionNumber(installed);
    const bool unknown = installed == kUnknown;
    versions.clear();
    int level = 0;
    for (const QString &line : StringStuff::lines(body)) {
        QStringList fields = CSV::CSVFields(line);
        if (fields.size() < 5)
            continue;
        for (QString &f : fields)
            f = fw::trim(f);
        const QString version = fields.at(0) + QLatin1Char('.') + fields.at(1) + QLatin1Char('.') + fields.at(2);
        // With no known installed version, every usable line counts towards the level.
        if (unknown || normalisedVersionNumber(version) > installedKey)
            level = std::max(level, fw::toIntSaturated<int>(fw::val(fields.at(3)))); // past 3 is critical
        // Putting each line in front makes the last line of the file the first entry, which is
        // then taken as the online version.
        versions.prepend(version + QStringLiteral(" - ") + fields.at(4));
    }
    // Without a usable line the report is empty and latestVersion keeps its earlier value; first()
    // below needs at least one entry.
    if (versions.isEmpty())
        return QString();
    latestVersion = fw::trim(versions.first().section(QLatin1Char('-'), 0, 0));

    QStringList details = {QStringLiteral("Local Version : ") + installed, QStringLiteral("Online Version : ") + latestVersion,
                           QStringLiteral("Version History...")};
    details += versions;

    const QStringList mine = installed.split(QLatin1Char('.'));
    const QStringList online = latestVersion.split(QLatin1Char('.'));
    // "Unknown" splits into a single part, so it skips this test and is answered by the level. For
    // a real version this test comes first and outranks the level.
    if (mine.size() >= 3 && online.size() >= 3) {
        bool upToDate = true;
        for (int i = 0; i < 3; ++i) {
            const double a = fw::val(mine.at(i));
            const double b = fw::val(online.at(i));
            // The first differing part decides: 4.10.0 against 4.9.9 stops at 10 and 9 and counts
            // as up to date. Three equal parts leave the flag true.
            if (a != b) {
                upToDate = a > b;
                break;
            }
        }
        if (upToDate)
            return QStringLiteral("No Update Required: Your version is up-to-date");
    }
    if (level >= 4)
        return fw::trim(details.join(QLatin1Char('\n')));
    return levelText(level);
}

QString UpdateCheck::explanation(bool updaterPresent) const
{
    QStringList lines = {QStringLiteral("Vottle"), VottleUpdates, QString(), QStringLiteral("Scorva"), ScorvaUpdates, QString()};
    if (updaterPresent) {
        lines << QStringLiteral("Note: To perform application updates you need to close Vottle (if Open) , Scorva and run Tarnwell")
              << QStringLiteral("Would you like to close Scorva now and Launch Tarnwell? ");
    } else {
        lines << QStringLiteral("Note: To perform application updates you need to close Vottle (if Open) , Scorva and manually run Tarnwell")
              << QStringLiteral("Would you like to close Scorva now?");
    }
    return lines.join(QLatin1Char('\n'));
}

bool UpdateCheck::askToQuit(fw::ui::Window *parent, const QString &explanation)
{
    fw::ui::MessageDialog d;
    d.icon = fw::ui::MessageDialog::Icon::Question;
    d.message = QStringLiteral("Upgrades Checked Sucessfully");
    d.explanation = explanation;
    d.actionButton = {QStringLiteral("No"), true, true, false};
    d.alternateButton = {QStringLiteral("Yes"), true, false, false};
    // The dialog hands back a pointer to one of its own buttons, so the address is compared while
    // d is still alive.
    return d.showModalWithin(parent) == &d.alternateButton;
}

void UpdateCheck::processWebUpdateInfo()
{
    const fw::FolderItem updater = programFor(m_env.appFolder, QStringLiteral("Tarnwell.app"));
    const bool present = !updater.isNull() && updater.exists();
    // A missing hook counts as "No": nothing is launched and the program stays open.
    if (!m_env.ask || !m_env.ask(explanation(present), present))
        return;
    // Tested again because the file can disappear while the question is open. The launch has to
    // come before quit.
    if (!updater.isNull() && updater.exists() && m_env.launch)
        m_env.launch(updater);
    if (m_env.quit)
        m_env.quit();
}

QString UpdateCheck::VottleVersionHistoryURL() const { return m_env.host + QStringLiteral("/MacUpgrades_V2/Vottleupdates.dat"); }
QString UpdateCheck::ScorvaVersionHistoryURL() const { return m_env.host + QStringLiteral("/MacUpgrades_V2/Scorvaupdates.dat"); }

bool UpdateCheck::running() const { return m_client && m_client->pendingCount() > 0; }

void UpdateCheck::start()
{
    if (fw::trim(m_env.host).isEmpty()) {
        if (m_env.showMessage)
            m_env.showMessage(QStringLiteral("No update server is set up for this installation."));
        return;
    }
    // A second start during a pending request is dropped, so that two chains do not mix their
    // reports.
    if (running())
        return;
    // The client is kept for later checks, so the CA file is set only once, when the client is
    // made.
    if (!m_client) {
        m_client = std::make_unique<fw::net::HttpClient>();
        if (!m_env.caFile.isEmpty())
            m_client->setCaFile(m_env.caFile);
    }
    if (m_env.redraw)
        m_env.redraw();
    m_client->send(historyRequest(VottleVersionHistoryURL()), [this](const fw::net::HttpResponse &r) { pageReceived(1, r); });
}

void UpdateCheck::pageReceived(int step, const fw::net::HttpResponse &response)
{
    // Only a whole 2xx answer is a history file; anything else ends the check silently.
    if (!response.succeeded())
        return;
    const QString body = fw::decodeText(response.body).text;
    if (step == 1) {
        // An empty report does not stop the chain; the question then shows a blank line under that
        // program's name.
        VottleUpdates = processVersionHistory(body, QStringLiteral("Vottle.app"));
        if (m_env.redraw)
            m_env.redraw();
        m_client->send(historyRequest(ScorvaVersionHistoryURL()), [this](const fw::net::HttpResponse &r) { pageReceived(2, r); });
        return;
    }
    ScorvaUpdates = processVersionHistory(body, QStringLiteral("Scorva.app"));
    processWebUpdateInfo();
}

} // namespace gradebook
