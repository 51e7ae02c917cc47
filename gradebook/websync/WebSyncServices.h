#pragma once
// What the web registration sync takes from the gradebook: the loaded sessions and the
// registration table, the course's "WebCode" setting and folders, the installation's hosts
// ("Resources/Installation.ini", [Gradebook]: RegistrationHost, WebHost, CaFile), the page
// fetch and the web answering lookup. None of the hosts is built in: a lookup without its
// host set is an "Error:" reply.
#include "gradebook/course/Sessions.h"

#include "common/roster/RemoteTranslation.h"

#include "framework/io/FolderItem.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace gradebook {

struct WebSyncServices
{
    Sessions *sessions = nullptr;
    RemoteTranslation *table = nullptr;
    // Rebuilds the main window's grade grid.
    std::function<void()> fillData;
    // The course setting "WebCode" (read at every use).
    std::function<QString()> webCode;
    // The course folder ("WebReg.dat") and its "SessionData" folder (the conflict log).
    fw::FolderItem courseFolder;
    fw::FolderItem sessionData;

    // The web registration service: "host" or "host:port".
    QString registrationHost;
    // The maker's web host (school lists, the error text).
    QString webHost;
    // A CA trusted for these hosts (the simulator's); empty: the system's store only.
    QString caFile;

    // Whether loaded sessions still allow the alternate remote-ID lookup.
    bool *runAlternateRemoteIdProcess = nullptr;
    // The program's version (the bulk address's test).
    int versionMajor = 0;
    int versionMinor = 0;

    // The page fetch (unset: PageFetch with caFile): the address, the largest body kept.
    std::function<QByteArray(const QString &address, qint64 maxBytes)> fetch;
    // The web answering lookup: whether its settings file exists, and the lookup of a
    // 12-character ID, which returns the payload and sets the error text (empty on success).
    std::function<bool()> webAnswering;
    std::function<QString(const QString &id, QString &wsError)> getRegisteredStudent;

    static constexpr qint64 kLookupCap = 1024 * 1024;
    static constexpr qint64 kBatchCap = 16 * 1024 * 1024;

    QByteArray get(const QString &address, qint64 maxBytes) const;
    QString code() const { return webCode ? webCode() : QString(); }
    GradebookContext &context() const { return sessions->context(); }
};

} // namespace gradebook
