// "Web_Voting_Config.Xml": the web polling service's settings, in the "Resources" folder
// beside the programs. The root's first child element (the service element) holds the
// service's address and namespace, the service's own Basic credentials (Base64), whether
// the course chooser offers joining a host course and the satellite station's last choices;
// the root's last child, when the root has two or more children, holds the instructor's
// stored account (e-mail address in Base64; "Pwd" always written empty).
//
// Nothing is cached: every reader loads the file afresh. A file that is missing, larger than
// kMaxBytes, carries a DTD or is not well-formed reads like a missing one, and a writer never
// writes over it. Writers load the whole document, change their attributes and replace the
// file atomically (0600), keeping every element and attribute they do not touch.
//
// The instructor's password lives only in the secret store, one item per e-mail address,
// kept together with the service address it was typed for: a settings file that names
// another host reads no password. A password still held in an older file's "Pwd" moves into
// the store when it is read (the file then holds "Pwd" empty).
//
// The instructor program looks in "Resources" beside itself and creates that folder; the
// gradebook also looks beside itself and never creates or writes anything (its profile).
#pragma once

#include "framework/crypto/SecretStore.h"
#include "framework/io/FolderItem.h"
#include "framework/xml/Dom.h"

#include <QString>

#include <optional>

namespace fw::net {
class HttpClient;
}

namespace web {

struct ConfigProfile
{
    QString fileName = QStringLiteral("Web_Voting_Config.Xml");
    bool createResources = true;       // a reader creates a missing "Resources" folder
    bool besideProgramFallback = false; // no "Resources" file: look beside the program
    bool writable = true;

    static ConfigProfile instructor() { return {}; }
    static ConfigProfile gradebook()
    {
        return {QStringLiteral("Web_Voting_Config.xml"), false, true, false};
    }
};

class WebVotingConfig
{
public:
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
    // The secret store's service name for the instructor's password.
    static QString secretService() { return QStringLiteral("Vottle GO"); }

    // programFolder: the folder that holds the program. store: nullptr for the default store.
    explicit WebVotingConfig(fw::FolderItem programFolder, ConfigProfile profile = ConfigProfile::instructor(),
                             fw::crypto::SecretStore *store = nullptr);

    // GetXmlFile: the file's place (it may not exist).
    fw::FolderItem file() const;
    bool exists() const;
    // ReadXML: the document, or nullopt (missing, too large, a DTD, not XML, no root).
    std::optional<fw::xml::Document> read(QString *error = nullptr) const;
    // The same checks on bytes (downloads, replies, the fuzz target).
    static std::optional<fw::xml::Document> parse(const QByteArray &bytes, QString *error = nullptr);

    // Service element, trimmed; "" when the file, the element or the attribute is missing.
    QString serviceAttribute(const QString &name) const;
    QString FetchHostAddress() const { return serviceAttribute(QStringLiteral("wsHost")); }
    QString FetchNamespace() const { return serviceAttribute(QStringLiteral("wsNameSpace")); }
    bool FetchAuthFlag() const { return isTrue(serviceAttribute(QStringLiteral("AuthFlag"))); }
    QString FetchAuthUser() const { return serviceAttribute(QStringLiteral("AuthUsr")); } // Base64
    QString FetchAuthPwd() const { return serviceAttribute(QStringLiteral("AuthPwd")); }  // Base64
    bool CheckEnableRemote() const { return isTrue(serviceAttribute(QStringLiteral("ShowRemoteOption"))); }
    QString FetchSavedSatZipCode() const { return serviceAttribute(QStringLiteral("SatZipCode")); }
    QString FetchSatUnivName() const { return serviceAttribute(QStringLiteral("SatUnivName")); }
    QString FetchSatLastIndex() const { return serviceAttribute(QStringLiteral("SatLastIndex")); }

    // The stored e-mail address (decoded); "" without an instructor element.
    QString FetchUserName() const;
    // The stored password for that address and this file's service address, else "".
    QString FetchPassword() const;

    // Satellite choices (trimmed); false when nothing was written.
    bool SaveSatZipCode(const QString &value) { return saveServiceAttribute(QStringLiteral("SatZipCode"), value); }
    bool SaveSatUnivName(const QString &value) { return saveServiceAttribute(QStringLiteral("SatUnivName"), value); }
    bool SaveSatLastIndex(const QString &value) { return saveServiceAttribute(QStringLiteral("SatLastIndex"), value); }
    // The instructor's account: e-mail trimmed and lower-cased, "Pwd" empty, "AutoSave";
    // with remember the trimmed password goes into the store, else the address's item is
    // removed. False when there is no (readable) file or it could not be written. kept, when
    // given, tells what the store answered to the password: Done when it took it, Cancelled
    // when the teacher dismissed its own prompt, NotSaved otherwise (no secret service, no
    // service address, nothing to remember).
    bool SaveInstructorDetails(const QString &email, const QString &password, bool remember,
                               fw::crypto::SecretStore::Outcome *kept = nullptr);
    // Whether this computer keeps passwords: its secret store answers (holding one or not).
    bool keepsPasswords() const;
    // Keeps the trimmed password of the address in the secret store, for this file's service
    // address, as SaveInstructorDetails does (the file is not touched); false without a
    // secret service or a service address.
    bool KeepPassword(const QString &email, const QString &password);
    // Removes the address's kept password when it is that one (a refused password goes).
    void ForgetPassword(const QString &email, const QString &password);

    // download_WebVotingConfig: when the file is missing, fetches it from the URL (https
    // only; 5 s) and keeps it when it reads as a settings file with "wsHost" and
    // "wsNameSpace". True when a file was written.
    bool downloadIfMissing(fw::net::HttpClient &client, const QString &url, int timeoutSeconds = 5);

    // "TRUE" after trimming, any case.
    static bool isTrue(const QString &value);

private:
    bool saveServiceAttribute(const QString &name, const QString &value);
    bool write(const fw::xml::Document &doc) const;
    fw::crypto::SecretStore &store() const;
    fw::crypto::SecretStore::Outcome keepItem(const QString &account, const QString &host, const QString &password) const;

    fw::FolderItem m_programFolder;
    ConfigProfile m_profile;
    fw::crypto::SecretStore *m_store;
};

} // namespace web
