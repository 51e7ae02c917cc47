#pragma once
// The update check: the version-history file of each program fetched from the update host
// over HTTPS (certificates verified), compared with the version installed beside the
// gradebook, and one question that offers to quit and start the updater.
//
// The chain: the instructor program's file, then the gradebook's, then the question. A
// transport failure or any status but 2xx ends the chain silently at that request; the
// report texts keep their earlier values.
#include "framework/io/FolderItem.h"
#include "framework/net/HttpClient.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace fw::ui {
class Window;
}

namespace gradebook {

class UpdateCheck
{
public:
    struct Environment
    {
        // The folder that holds the gradebook (its sibling programs and their ".plist").
        fw::FolderItem appFolder;
        // "https://host" of the update files; empty: the check says so and stops.
        QString host;
        // A CA file trusted instead of the system's store (tests); empty: the system's.
        QString caFile;
        // The question; true when the teacher answered "Yes" (quit and update).
        std::function<bool(const QString &explanation, bool updaterPresent)> ask;
        // A message with one OK button.
        std::function<void(const QString &message)> showMessage;
        std::function<bool(const fw::FolderItem &program)> launch;
        std::function<void()> quit;
        // Redraws the main window between the steps.
        std::function<void()> redraw;
    };

    explicit UpdateCheck(Environment environment);
    ~UpdateCheck();

    // The version key: the first four "."-parts as numbers, each at least four digits.
    static QString normalisedVersionNumber(const QString &version);
    // The version of the program "X.app" installed in the folder (its "X.plist"), or
    // "Unknown".
    static QString currentVersion(const fw::FolderItem &appFolder, const QString &bundle);
    // The version text after "CFBundleShortVersionString" in a property-list text, or
    // "Unknown".
    static QString versionFromPlist(const QString &text);

    // One program's report from its history file (sets versions and latestVersion).
    QString processVersionHistory(const QString &body, const QString &bundle);
    // The question over both reports; may start the updater and quit.
    void processWebUpdateInfo();
    // The question as a message dialog within the window: "No" is the default button and
    // Escape's answer too; only a click on "Yes" answers true.
    static bool askToQuit(fw::ui::Window *parent, const QString &explanation);
    // The explanation the question shows.
    QString explanation(bool updaterPresent) const;

    // Starts the chain (returns at once; the answers arrive on the event loop).
    void start();
    bool running() const;

    QString VottleUpdates;
    QString ScorvaUpdates;
    QString latestVersion;
    QStringList versions;
    QString VottleVersionHistoryURL() const;
    QString ScorvaVersionHistoryURL() const;

    // A history file larger than this, or not all there within the deadline, ends the check
    // as a transport failure does.
    static constexpr qint64 kMaxHistoryBytes = 1024 * 1024;
    static constexpr int kHistoryDeadlineSeconds = 60;
    static fw::net::HttpRequest historyRequest(const QString &url);

private:
    void pageReceived(int step, const fw::net::HttpResponse &response);

    Environment m_env;
    std::unique_ptr<fw::net::HttpClient> m_client;
};

} // namespace gradebook
