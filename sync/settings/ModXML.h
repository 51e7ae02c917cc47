// The sync program's settings store: the course-system registry "Pontivo.xml" (entries,
// login state, stored keys, course mappings) and the installation options "Config.xml",
// both in the folder given to the store (names matched case-blind).
//
// Every accessor sees its file as it is now: a reading is reused only while the file's
// identity, size and times are those it had when read (and is dropped on every write through
// the store), so a change made by another program shows at once. A save opens, changes and
// writes the whole registry without yielding in between (the secret store is asked before, never
// inside), under a named mutex that other programs' saves of the same file also take, and
// replaces the file atomically with mode 0600.
//
// A missing registry reads as an empty one (no entries, AutoLogin "False") and is not written
// until a save has something to keep. A file that exists but cannot be read or parsed is never
// written over: the registry's
// accessors then answer as with no document, the options' accessors give their defaults,
// and the unreadable-file reporter is told once, naming the file.
//
// Secrets of the instructor (saved password, own key, Canvas token, Desire2Learn user ID and
// key) go to the protected secret store, one item per entry Key and attribute, recording the
// entry's URL: an item saved for another URL reads as no saved secret. Their attributes are
// written empty. A value found only in the file (Base64) is still read.
#pragma once

#include "framework/crypto/SecretStore.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"
#include "framework/xml/Dom.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pontivo {

// What the sync program and the set-up wizard do differently, and the installation's own
// values (never written into the code).
struct StoreProfile
{
    QString registryFileName = QStringLiteral("Pontivo.xml");
    QString configFileName = QStringLiteral("Config.xml");
    // The service's default namespace URI (an installation setting).
    QString defaultNamespace;
    // The client value the key service expects from genuine clients (Base64 text; empty: the
    // Security Key cannot be checked).
    QString keyServiceClient = QString();
    // The installation's default Desire2Learn application ID and key.
    QString d2lAppId;
    QString d2lAppKey;
    // The wizard's default document also carries AuthUser, AuthPwd and AuthFlag.
    bool wizardDefaultDocument = false;
    // The address and namespace of the maker's Desire2Learn authentication service, which a
    // Desire2Learn registration writes into the registry's root (installation settings).
    QString d2lAuthServiceUrl = QString();
    QString d2lServiceNamespace = QString();
    // The secret store's service name.
    QString secretService = QStringLiteral("Pontivo");
    // The installation's support e-mail address, which the upload's "File not found" text
    // names; empty: the program's placeholder.
    QString supportAddress = QString();

    // The installation's values from an INI file delivered with the program (for example
    // "Resources/Installation.ini"), section [Sync]: ServiceNamespace, KeyServiceClient,
    // D2LAppID, D2LAppKey, D2LAuthServiceURL, D2LServiceNamespace, SupportAddress.
    // Values the file does not give stay as they are.
    StoreProfile withInstallation(const fw::FolderItem &iniFile) const;
};

// The outcome of a save: the file's write, and the secret store's answer when a secret was
// involved (NotSaved: nothing was kept, and nothing was written in the clear).
struct SaveResult
{
    bool entryFound = false;
    fw::IoStatus file;
    std::optional<fw::crypto::SecretStore::Outcome> secret;
    bool ok() const
    {
        return entryFound && file.ok() && (!secret || *secret == fw::crypto::SecretStore::Outcome::Done
                                           || *secret == fw::crypto::SecretStore::Outcome::NotFound);
    }
};

class ModXML
{
public:
    explicit ModXML(fw::FolderItem folder, StoreProfile profile = {});

    // Told once per unreadable file (until it reads again), with a message naming it.
    void setUnreadableReporter(std::function<void(const QString &message)> reporter) { m_report = std::move(reporter); }
    // The secret store to use (default: fw::crypto::SecretStore::instance()).
    void setSecretStore(fw::crypto::SecretStore *store) { m_secrets = store; }

    const StoreProfile &profile() const { return m_profile; }
    fw::FolderItem registryFile() const;
    fw::FolderItem configFile() const;

    // ---- the registry: root, CmsInfo and login fields ----
    std::optional<fw::xml::Document> ReadXml();
    QString FetchKeys();
    QString FetchDescription(const QString &key);
    int FetchLastSelectedIndex();
    QString FetchURL(const QString &key);
    QString FetchPassword(const QString &key);
    QString FetchUserName(const QString &key);
    QString FetchNameSpace();
    QString FetchHostAddress();
    QString FetchCMSType(const QString &key);
    SaveResult SaveLoginInfo(const QString &userName, const QString &password, const QString &key);
    SaveResult SaveSelectedIndex(int index);
    bool FetchAutoLogin();
    SaveResult SaveAutoLogin(const QString &value);
    // The teacher's choice of "Save my login credentials" at the last login ("SaveLogin" of
    // CmsInfo): false only when it reads "False"; a registry that never recorded one (as the
    // default document) answers true, the box's first state.
    bool FetchSaveLogin();
    SaveResult SaveSaveLogin(bool save);
    QString FetchWelcomeCaption();
    QString FetchSystemCaption();
    QString FetchCampusURLCaption();
    QString FetchUserNameCaption();
    QString FetchPasswordCaption();
    QString FetchIISAuthUser();
    QString FetchIISAuthPwd();
    bool FetchIISAuthFlag();

    // ---- the set-up wizard's registration of a course system ----
    struct Registration
    {
        // the service attributes of the root (this registration's values replace earlier ones)
        QString wsURL;
        QString wsNameSpace;
        QString authUser;       // as stored in "Config.xml" (Base64)
        QString authPwd;        // as stored in "Config.xml" (Base64)
        bool authFlag = false;
        // the entry
        QString type;           // "BB91", "Canvas", "D2L", "Moodle", "Sakai", "WebCtVista"
        QString sharedKey;      // single-sign-on key, or the Canvas universal token; may be empty
        QString description;
        QString url;
        QString d2lStudentRoleId; // Desire2Learn entries only
    };
    // Appends an entry (the Desire2Learn layout for type "D2L", else the general one) whose
    // Key is the count of entries after the append, or, when an entry already has that Key
    // (a hand-edited file), the highest numeric Key plus one; secrets are stored Base64 (76).
    // The service address and namespace replace the root's only when given, so an earlier
    // registration's service is kept; the Basic authentication attributes always follow the
    // options. entryFound is false when the registry could not be read: nothing is written
    // then. A missing registry is created by this write (a failure is in `file`).
    SaveResult RegisterNewCMS(const Registration &registration);

    // ---- stored keys and course mappings ----
    QString FetchSSOKey(const QString &key);
    QString FetchAdminSSOKey(const QString &key);
    QString fetch_D2L_Userid(const QString &key);
    QString fetch_D2L_Userkey(const QString &key);
    QString fetch_D2L_StudentRoleID(const QString &key);
    SaveResult SaveInstructorSSOKey(const QString &value, const QString &key);
    SaveResult SaveOAuthKey(const QString &value, const QString &key);
    SaveResult Save_D2L_Userid(const QString &value, const QString &key);
    SaveResult Save_D2L_Userkey(const QString &value, const QString &key);
    // courseName: the chosen course folder's name (double quotes are removed here).
    SaveResult SaveGradeLastIndex(const QString &courseIdentifier, const QString &courseName);
    QString FetchGradeLastIndex(const QString &courseName);

    // ---- installation options ("Config.xml") ----
    int getConfig_ConnectionTimeOut();
    bool GetConfigShowPasswordOption();
    bool GetShowPublishedCourseOption();
    QString GetConfigWebCTOption();
    bool CheckActivateSSO(const QString &typeCode, const QString &cmsId);
    QString fetchD2L_appID();
    QString fetchD2L_appKey();
    // The port of the Desire2Learn login's return address "http://127.0.0.1:<port>/secret",
    // which must match the application's Trusted URL: "D2L_CallbackPort", a whole number
    // from 1 to 65535; 9080 when missing or anything else.
    quint16 getConfig_D2L_CallbackPort();
    QString GetConfig_D2L_CourseOfferingOption();
    QString GetConfig_D2L_Instructor_DisplayName();
    QString GetConfig_D2L_Student_DisplayName();
    QString fetchURL_OLD();
    QString FetchAngelPointsPossibleDefault();
    QString FetchAngelCategoryDefault();
    QString FetchPointsPossible() { return FetchAngelPointsPossibleDefault(); }
    QString FetchCategory() { return FetchAngelCategoryDefault(); }
    // Both of them (points possible, category), each file looked at once.
    std::pair<QString, QString> FetchAngelDefaults();
    // The wizard's write: only into an existing, readable file, and only when its value
    // changes.
    fw::IoStatus setConfig_ShowSavePasswordOption(bool value);

    // ---- the set-up wizard's readers of "Config.xml" ----
    // The administrator answered "No" to single sign-on on the details page: the wizard's
    // CheckActivateSSO then says no for every type.
    bool bDontUseSSO = false;
    // Whether the options list the type in "ActivateSSO" (comma-separated, trimmed,
    // case-blind), unless bDontUseSSO.
    bool CheckActivateSSO(const QString &typeCode);
    bool FetchAuthFlag();
    QString FetchAuthUserName();
    QString FetchAuthPwd();
    QString FetchDefaultWebServiceURL_D2L();
    QString FetchDefaultNameSpace_D2L();
    bool getConfig_ShowUniversalToken();

    // Base64 (76) as the registry keeps encoded values, and its reading.
    static QString encode76(const QString &value);
    static QString decode76(const QString &stored);

private:
    class EditLock;
    enum class Missing { Create, Leave };
    // Read: the document is only looked at, and may be one kept from an earlier reading of the
    // unchanged file (its nodes are shared with that kept copy: never change them). Edit: a
    // reading of its own, to change and save.
    enum class Use { Read, Edit };
    // What tells one state of a file from another without reading it.
    struct Stamp
    {
        qint64 device = 0, inode = 0, size = 0, mtimeNs = 0, ctimeNs = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    struct Cached
    {
        QString path;
        QByteArray nativePath;
        Stamp stamp;
        fw::xml::Document doc;
    };
    std::optional<fw::xml::Document> load(const fw::FolderItem &file, Missing missing, Use use);
    std::optional<fw::xml::Document> registry();
    // A settings file's reading, through a kept one while that stands (see kept()).
    std::optional<fw::xml::Document> read(const QString &exactPath, fw::FolderItem (ModXML::*find)() const, Missing missing);
    static std::optional<Stamp> stampOf(const QByteArray &nativePath);
    std::optional<fw::xml::Document> kept(const QString &path) const;
    void keep(const fw::FolderItem &file, const Stamp &before, qint64 readAtNs, const fw::xml::Document &doc);
    fw::IoStatus save(const fw::xml::Document &doc);
    static fw::xml::NodePtr cmsInfo(const fw::xml::Document &doc);
    static fw::xml::NodePtr findEntry(const fw::xml::Document &doc, const QString &key);
    QString entryText(const QString &key, const QString &attribute);
    QString rootAttribute(const QString &attribute);
    SaveResult saveCmsInfo(const QString &attribute, const QString &value);
    QString fetchSecret(const QString &key, const QString &attribute, bool secret);
    SaveResult saveSecret(const QString &key, const QString &attribute, const QString &value,
                          const std::function<void(fw::xml::Node &entry)> &alsoSet = {});
    QString configValue(const QString &attribute, bool *present = nullptr);
    static QString rootValue(const std::optional<fw::xml::Document> &doc, const QString &attribute, bool *present = nullptr);
    fw::crypto::SecretStore &secrets();
    void reportUnreadable(const fw::FolderItem &file, const QString &why);

    fw::FolderItem m_folder;
    StoreProfile m_profile;
    std::function<void(const QString &)> m_report;
    fw::crypto::SecretStore *m_secrets = nullptr;
    QSet<QString> m_reported;
    std::vector<Cached> m_cache; // dropped on every write through the store
    // The paths of the two files under their names as the profile spells them ("" when a name
    // is no plain name or there is no folder).
    QString m_registryPath;
    QString m_configPath;
};

} // namespace pontivo
