/*
 * Serves the settings in two XML files of one folder: a registry of course systems with its login
 * options, and a file of installation options. Lookups go through a cache of parsed documents, in
 * which a reading stands while the file's stamp on disk is unchanged. Edits bypass that cache:
 * they take a lock named after the file, parse the file afresh, change the nodes, write the whole
 * document back and empty the cache. Passwords and keys go to the secret store, tied to the
 * entry's URL, and their attribute in the registry is blanked. A file that cannot be parsed is
 * reported and left alone, so reads fall back to defaults and edits write nothing.
 */
#include "sync/settings/ModXML.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"
#include "framework/core/Text.h"
#include "framework/core/Utf8.h"
#include "framework/io/FileData.h"
#include "framework/net/Encoding.h"
#include "framework/rt/NamedMutex.h"

#include <QFile>
#include <QSettings>

#include <limits>

#include <sys/stat.h>
#include <time.h>

namespace pontivo {

using fw::crypto::SecretStore;
using fw::xml::Document;
using fw::xml::Node;
using fw::xml::NodePtr;

namespace {

// The default document puts the second of these directly under the first, as its first child. That
// position matters, because cmsInfo() takes the root's first child element without looking at its
// name.
const QString kCmsRoot = QStringLiteral("CmsRoot");
const QString kCmsInfo = QStringLiteral("CmsInfo");

bool readsTrue(const QString &value)
{
    return fw::equals(fw::trim(value), QStringLiteral("TRUE"));
}


} // namespace

// Gives back a changed copy and leaves this profile as it was. Each value falls back to the one
// already in the profile when its key is absent from the file. A key that is present but blank
// replaces the value with an empty string.
StoreProfile StoreProfile::withInstallation(const fw::FolderItem &iniFile) const
{
    StoreProfile p = *this;
    if (!iniFile.isFile())
        return p;
    QSettings ini(iniFile.path(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Sync"));
    p.defaultNamespace = ini.value(QStringLiteral("ServiceNamespace"), p.defaultNamespace).toString().trimmed();
    p.keyServiceClient = ini.value(QStringLiteral("KeyServiceClient"), p.keyServiceClient).toString().trimmed();
    p.d2lAppId = ini.value(QStringLiteral("D2LAppID"), p.d2lAppId).toString().trimmed();
    p.d2lAppKey = ini.value(QStringLiteral("D2LAppKey"), p.d2lAppKey).toString().trimmed();
    p.d2lAuthServiceUrl = ini.value(QStringLiteral("D2LAuthServiceURL"), p.d2lAuthServiceUrl).toString().trimmed();
    p.d2lServiceNamespace = ini.value(QStringLiteral("D2LServiceNamespace"), p.d2lServiceNamespace).toString().trimmed();
    p.supportAddress = ini.value(QStringLiteral("SupportAddress"), p.supportAddress).toString().trimmed();
    return p;
}

// Works out both full paths once, so that a cached lookup needs no search of the folder. The
// lambda reads m_folder and m_profile, so both must be set before it runs.
ModXML::ModXML(fw::FolderItem folder, StoreProfile profile) : m_folder(std::move(folder)), m_profile(std::move(profile))
{
    const auto exact = [this](const QString &name) {
        // A null folder or a name that is not a plain one gives an empty path. kept() answers
        // nothing for such a path, so the look-up then goes on through registryFile() or
        // configFile().
        return m_folder.isNull() || !fw::FolderItem::isPlainName(name) ? QString()
                                                                       : fw::FolderItem(m_folder.path() + u'/' + name).path();
    };
    m_registryPath = exact(m_profile.registryFileName);
    m_configPath = exact(m_profile.configFileName);
}

fw::FolderItem ModXML::registryFile() const
{
    return m_folder.child(m_profile.registryFileName);
}

fw::FolderItem ModXML::configFile() const
{
    return m_folder.child(m_profile.configFileName);
}

// A store set in m_secrets takes precedence; without one, the shared instance is used.
SecretStore &ModXML::secrets()
{
    return m_secrets ? *m_secrets : SecretStore::instance();
}

// Base64 over the UTF-8 bytes, broken into lines of 76 characters. This is an encoding and hides
// nothing; decode76() reverses it without a key.
QString ModXML::encode76(const QString &value)
{
    return QString::fromLatin1(fw::net::base64Encode(value.toUtf8(), 76));
}

QString ModXML::decode76(const QString &stored)
{
    const QString t = fw::trim(stored);
    if (t.isEmpty())
        return {};
    return fw::fromUtf8(fw::net::base64Decode(t.toLatin1()));
}

// Tells of each path once, since many small lookups may hit the same bad file one after the other.
// load() takes the path off the list after a good parse, so a later failure is told again.
void ModXML::reportUnreadable(const fw::FolderItem &file, const QString &why)
{
    if (m_reported.contains(file.path()))
        return;
    m_reported.insert(file.path());
    if (m_report)
        m_report(QStringLiteral("The settings file \"%1\" could not be read (%2). It has been left as it is; "
                                "until it is mended, its settings are not used.")
                     .arg(file.path(), why));
}

// Takes the identity, size and times of a regular file. Nothing comes back when the file cannot be
// examined or is something else, such as a folder, and callers then treat the reading as one that
// cannot be kept.
std::optional<ModXML::Stamp> ModXML::stampOf(const QByteArray &nativePath)
{
    struct stat st {};
    if (::stat(nativePath.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Joins seconds and nanoseconds into one number, so 5 s and 20 ns become 5000000020. Stamps
    // then compare to the full precision that the system reports.
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return Stamp{qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

// The reading kept of the file at this path, while the file's stamp is the one it was read
// with.
std::optional<Document> ModXML::kept(const QString &path) const
{
    if (path.isEmpty())
        return std::nullopt;
    for (const Cached &c : m_cache) {
        if (c.path != path)
            continue;
        // The file is examined anew at each lookup, so a change by another program is noticed
        // without any message from it.
        const auto now = stampOf(c.nativePath);
        if (now && *now == c.stamp)
            return c.doc;
        // The search can stop at a stale entry, because keep() removes the old entry for a path
        // before it adds another.
        return std::nullopt;
    }
    return std::nullopt;
}

// A file kept under the exact name asked for is the one a case-blind look-up finds whenever
// that name exists (the exact name wins), so one look at its stamp both finds it and tells
// whether its reading stands. A file kept under another spelling is looked up again (an entry
// of the exact name may have come since).
std::optional<Document> ModXML::read(const QString &exactPath, fw::FolderItem (ModXML::*find)() const, Missing missing)
{
    if (auto doc = kept(exactPath))
        return doc;
    // load() asks the cache once more, this time with the path that was really found. That is how
    // a file kept under another spelling still gets the use of its cached reading.
    return load((this->*find)(), missing, Use::Read);
}

// A reading is kept only when the file stood still while it was read and its contents were
// last written longer ago than the file system's timestamps can tell apart from now; a change
// made later then always shows in its stamp (a replacement in its identity, a write in place
// in its size or times).
void ModXML::keep(const fw::FolderItem &file, const Stamp &before, qint64 readAtNs, const Document &doc)
{
    constexpr qint64 kSettledNs = 2'000'000'000;
    // The old reading goes first, even if the new one turns out not to be fit for keeping.
    std::erase_if(m_cache, [&file](const Cached &c) { return c.path == file.path(); });
    QByteArray nativePath = QFile::encodeName(file.path());
    const auto after = stampOf(nativePath);
    // The file is examined again after the read and must match the stamp from before it. The last
    // test wants the write to be at least two seconds old: for a read at 10.0 s, a file modified
    // at 8.5 s is not kept, while one modified at 7.9 s is.
    if (!after || !(*after == before) || before.mtimeNs > readAtNs - kSettledNs)
        return;
    m_cache.push_back({file.path(), std::move(nativePath), before, doc});
}

// Has three outcomes: the parsed file, the default document when the file is missing and the
// caller asked for Create, or nothing. Nothing stands for a file that could not be read or parsed,
// or a missing one under Leave. An edit that gets nothing must stop, or it would overwrite a file
// that its owner could still mend.
std::optional<Document> ModXML::load(const fw::FolderItem &file, Missing missing, Use use)
{
    // Use::Edit neither takes a reading from the cache nor puts one there. The nodes an edit
    // changes are therefore freshly parsed ones, and an edit that fails to save leaves no trace in
    // later lookups.
    if (use == Use::Read)
        if (auto doc = kept(file.path()))
            return doc;
    if (file.exists()) {
        // The stamp and the clock are both taken before the bytes are read. A write that lands
        // during the read then shows as a difference when keep() compares the stamps.
        const auto before = stampOf(QFile::encodeName(file.path()));
        timespec readAt {};
        ::clock_gettime(CLOCK_REALTIME, &readAt); // the file system's clock, not the program's
        auto bytes = fw::readBytes(file);
        if (!bytes) {
            reportUnreadable(file, bytes.errorMessage());
            return std::nullopt;
        }
        QString error;
        auto doc = Document::parse(bytes.value(), &error);
        if (!doc) {
            reportUnreadable(file, error);
            return std::nullopt;
        }
        // A good parse ends the silence for this path, so the next failure will be reported.
        m_reported.remove(file.path());
        if (use == Use::Read && before)
            keep(file, *before, qint64(readAt.tv_sec) * 1000000000 + readAt.tv_nsec, *doc);
        return doc;
    }
    if (missing == Missing::Leave)
        return std::nullopt;
    // A missing registry reads as the default document; it is written only by a save, when
    // there is something to keep (the program folder may well be read-only).
    auto root = Node::element(kCmsRoot);
    root->setAttribute("wsURL", "");
    root->setAttribute("wsNameSpace", "");
    // These three root attributes appear in the default document only for a profile that asks for
    // them. RegisterNewCMS() sets them in either case.
    if (m_profile.wizardDefaultDocument) {
        root->setAttribute("AuthUser", "");
        root->setAttribute("AuthPwd", "");
        root->setAttribute("AuthFlag", "");
    }
    auto info = root->appendChild(Node::element(kCmsInfo));
    info->setAttribute("Last_Selected_Index", "");
    info->setAttribute("Last_Used", "");
    info->setAttribute("AutoLogin", "False");
    // (An edit's own save writes it, so that a full disk is told by that save's reason.)
    return Document(root);
}

// Callers hold the EditLock from before their ReadXml() until this returns, since the whole
// document is written and any change made in between would be lost.
fw::IoStatus ModXML::save(const Document &doc)
{
    // Every cached reading is dropped before the write, so lookups after it parse the file again
    // whether or not the write succeeded.
    m_cache.clear();
    fw::WriteOptions options;
    // Read and write for the owner alone, as the registry holds user names and the AuthPwd
    // attribute.
    options.permissions = 0600;
    return fw::writeBytes(registryFile(), doc.toBytes(), options);
}

// Held around every open-change-write of the registry, so that two programs (the sync
// program and the set-up wizard) saving at once never drop each other's change.
class ModXML::EditLock
{
public:
    // The mutex is named after the file's path, so programs that edit the same file wait for each
    // other, while the registry and the options file have locks of their own. Construct it before
    // reading the document that is to be changed.
    explicit EditLock(const fw::FolderItem &file) : m_mutex(QStringLiteral("edit ") + file.path()) { m_mutex.enter(); }

private:
    fw::NamedMutex m_mutex;
};

// The reading that edits start from: straight from disk, past the cache. Call it with the EditLock
// held. If the registry is missing it yields the default document, and the edit's save() then
// creates the file.
std::optional<Document> ModXML::ReadXml()
{
    return load(registryFile(), Missing::Create, Use::Edit);
}

// The reading for lookups, which may come from the cache. Don't change its nodes; edits use
// ReadXml().
std::optional<Document> ModXML::registry()
{
    return read(m_registryPath, &ModXML::registryFile, Missing::Create);
}

NodePtr ModXML::cmsInfo(const Document &doc)
{
    return doc.root() ? doc.root()->elementAt(0) : nullptr;
}

// Compares keys with the blanks around them removed. When two entries share a key, the first one
// in the file is used.
NodePtr ModXML::findEntry(const Document &doc, const QString &key)
{
    const NodePtr info = cmsInfo(doc);
    if (!info)
        return nullptr;
    const QString wanted = fw::trim(key);
    for (const NodePtr &entry : info->elements())
        if (fw::equals(fw::trim(entry->attribute("Key")), wanted))
            return entry;
    return nullptr;
}

// An unreadable registry, an unknown key and a blank attribute all give an empty string, so a
// caller cannot tell them apart.
QString ModXML::entryText(const QString &key, const QString &attribute)
{
    const auto doc = registry();
    if (!doc)
        return {};
    const NodePtr entry = findEntry(*doc, key);
    return entry ? fw::trim(entry->attribute(attribute)) : QString();
}

QString ModXML::rootAttribute(const QString &attribute)
{
    const auto doc = registry();
    return doc ? fw::trim(doc->root()->attribute(attribute)) : QString();
}

// ---- registry ----

QString ModXML::FetchKeys()
{
    // Each key is followed by a bar, the last one too: entries 1 and 2 give "1|2|". Splitting the
    // result on the bar therefore leaves an empty last part.
    const auto doc = registry();
    if (!doc)
        return {};
    const NodePtr info = cmsInfo(*doc);
    QString keys;
    if (info)
        for (const NodePtr &entry : info->elements())
            keys += entry->attribute("Key") + u'|';
    return keys;
}

QString ModXML::FetchDescription(const QString &key) { return entryText(key, "Desc"); }
QString ModXML::FetchURL(const QString &key) { return entryText(key, "URL"); }
QString ModXML::FetchUserName(const QString &key) { return entryText(key, "UserName"); }
QString ModXML::FetchCMSType(const QString &key) { return entryText(key, "Type"); }

// Gives -1 when the registry cannot be read or the attribute is absent. A value that is there but
// does not convert to an int gives 0.
int ModXML::FetchLastSelectedIndex()
{
    const auto doc = registry();
    if (!doc)
        return -1;
    const NodePtr info = cmsInfo(*doc);
    if (!info || !info->hasAttribute("Last_Selected_Index"))
        return -1;
    const QString value = fw::trim(info->attribute("Last_Selected_Index"));
    return fw::toIntChecked<int>(fw::val(value)).value_or(0);
}

QString ModXML::FetchNameSpace()
{
    const auto doc = registry();
    if (!doc)
        return m_profile.defaultNamespace;
    const QString value = doc->root()->attribute("wsNameSpace");
    // Blanks count only for the test: a value that holds more than blanks is returned just as it
    // is stored, untrimmed.
    return fw::trim(value).isEmpty() ? m_profile.defaultNamespace : value;
}

QString ModXML::FetchHostAddress()
{
    const auto doc = registry();
    if (!doc)
        return {};
    const QString value = doc->root()->attribute("wsURL");
    return fw::trim(value).isEmpty() ? QString() : value;
}

// Off by default: an unreadable registry or a missing attribute gives false. FetchSaveLogin()
// leans the other way and is true unless the attribute says FALSE.
bool ModXML::FetchAutoLogin()
{
    const auto doc = registry();
    const NodePtr info = doc ? cmsInfo(*doc) : nullptr;
    return info && readsTrue(info->attribute("AutoLogin"));
}

bool ModXML::FetchSaveLogin()
{
    const auto doc = registry();
    const NodePtr info = doc ? cmsInfo(*doc) : nullptr;
    return !info || !fw::equals(fw::trim(info->attribute("SaveLogin")), QStringLiteral("FALSE"));
}

QString ModXML::FetchWelcomeCaption() { return rootAttribute("WelcomeCaption"); }
QString ModXML::FetchSystemCaption() { return rootAttribute("SystemCaption"); }
QString ModXML::FetchCampusURLCaption() { return rootAttribute("URLCaption"); }
QString ModXML::FetchUserNameCaption() { return rootAttribute("UserNameCaption"); }
QString ModXML::FetchPasswordCaption() { return rootAttribute("PasswordCaption"); }
// These three come from the registry's root and are set by RegisterNewCMS(). FetchAuthFlag(),
// FetchAuthUserName() and FetchAuthPwd() read similar attributes from the options file instead.
QString ModXML::FetchIISAuthUser() { return rootAttribute("AuthUser"); }
QString ModXML::FetchIISAuthPwd() { return rootAttribute("AuthPwd"); }
bool ModXML::FetchIISAuthFlag() { return readsTrue(rootAttribute("AuthFlag")); }

// Carries out the whole edit for one attribute of the info element: lock, fresh read, change,
// save. If there is no such element, entryFound stays as SaveResult sets it and nothing is
// written.
SaveResult ModXML::saveCmsInfo(const QString &attribute, const QString &value)
{
    SaveResult result;
    EditLock lock(registryFile());
    auto doc = ReadXml();
    const NodePtr info = doc ? cmsInfo(*doc) : nullptr;
    if (!info)
        return result;
    result.entryFound = true;
    info->setAttribute(attribute, value);
    result.file = save(*doc);
    return result;
}

SaveResult ModXML::SaveSelectedIndex(int index)
{
    return saveCmsInfo(QStringLiteral("Last_Selected_Index"), QString::number(index));
}

SaveResult ModXML::SaveAutoLogin(const QString &value)
{
    return saveCmsInfo(QStringLiteral("AutoLogin"), fw::trim(value));
}

SaveResult ModXML::SaveSaveLogin(bool save)
{
    return saveCmsInfo(QStringLiteral("SaveLogin"), save ? QStringLiteral("True") : QStringLiteral("False"));
}

// ---- registration ----

SaveResult ModXML::RegisterNewCMS(const Registration &r)
{
    // Sets the service attributes on the root and appends one entry, all in a single save. The
    // lock also covers the choice of the new Key, so two programs registering at once cannot pick
    // the same number.
    SaveResult result;
    EditLock lock(registryFile());
    auto doc = ReadXml();
    const NodePtr info = doc ? cmsInfo(*doc) : nullptr;
    if (!info)
        return result;
    result.entryFound = true;
    const NodePtr root = doc->root();
    // An attribute the file lacks is added (in the order of the wizard's default document);
    // a blank service address or namespace leaves the earlier registration's.
    const auto setRoot = [&](const char *name, const QString &value, bool onlyWhenGiven) {
        // With onlyWhenGiven, a blank value leaves an attribute that exists untouched and adds one
        // that is missing.
        if (!onlyWhenGiven || !value.isEmpty() || !root->hasAttribute(name))
            root->setAttribute(name, onlyWhenGiven && value.isEmpty() ? root->attribute(name) : value);
    };
    setRoot("wsURL", fw::trim(r.wsURL), true);
    setRoot("wsNameSpace", fw::trim(r.wsNameSpace), true);
    root->setAttribute("AuthUser", fw::trim(r.authUser));
    root->setAttribute("AuthPwd", fw::trim(r.authPwd));
    root->setAttribute("AuthFlag", r.authFlag ? QStringLiteral("True") : QStringLiteral("False"));

    const QString type = fw::trim(r.type);
    const QString code = fw::upper(type);
    // The new Key: the count of entries with this one; when a hand edit left that number
    // taken, one more than the highest number in use.
    qint64 count = 1;
    qint64 highest = 0;
    QSet<QString> taken;
    for (const NodePtr &e : info->elements()) {
        // Other elements may sit beside the entries; they are not counted and their keys are not
        // looked at.
        if (e->name() != u"CMS")
            continue;
        ++count;
        const QString k = fw::trim(e->attribute("Key"));
        taken.insert(k);
        bool numeric = false;
        const qint64 n = k.toLongLong(&numeric);
        if (numeric && n > highest)
            highest = n;
    }
    // With entries 1 and 2 the count is 3, which is free and becomes the Key. With entries 1 and 3
    // the count is again 3 but is taken, so the highest number plus one gives 4.
    const qint64 newKey = taken.contains(QString::number(count)) ? highest + 1 : count;
    const NodePtr entry = info->appendChild(Node::element("CMS"));
    entry->setAttribute("Key", QString::number(newKey));
    entry->setAttribute("Type", type);
    const QString sharedKey = fw::trim(r.sharedKey);
    // D2L entries have their own set of attributes; the others get ssoKey here and instSSOKey at
    // the end. The user id and user key start blank and are filled in later through saveSecret().
    if (CourseSystems::isFamily(code, CourseSystems::Family::D2L)) {
        entry->setAttribute("D2L_Userid", QString());
        entry->setAttribute("D2L_Userkey", QString());
        entry->setAttribute("D2L_StudentRoleId", encode76(fw::trim(r.d2lStudentRoleId)));
    } else {
        entry->setAttribute("ssoKey", sharedKey.isEmpty() ? QString() : encode76(sharedKey));
    }
    entry->setAttribute("Desc", fw::trim(r.description));
    entry->setAttribute("UserName", QString());
    entry->setAttribute("Pwd", QString());
    entry->setAttribute("URL", fw::trim(r.url));
    QString roster;
    QString upload;
    const QString lines = QStringLiteral("|NEW LINE + CARRIAGE RETURN|");
    // Both texts join a file name, the line-ending marker and the delimiter. A file "r.txt" with a
    // comma as delimiter gives "r.txt|NEW LINE + CARRIAGE RETURN|,". A system that is unknown or
    // has no delimiter leaves both blank.
    if (const CourseSystems::System *system = CourseSystems::forTypeCode(code); system && system->entryDelimiter) {
        const QString delimiter = QString::fromLatin1(system->entryDelimiter);
        roster = QString::fromLatin1(system->rosterFile) + lines + delimiter;
        if (system->entryUploadFile)
            upload = QString::fromLatin1(system->entryUploadFile) + lines + delimiter;
    }
    entry->setAttribute("RosterFileName", roster);
    entry->setAttribute("UploadFileName", upload);
    if (!CourseSystems::isFamily(code, CourseSystems::Family::D2L))
        entry->setAttribute("instSSOKey", QString());
    result.file = save(*doc);
    return result;
}

// ---- secrets ----

QString ModXML::fetchSecret(const QString &key, const QString &attribute, bool secret)
{
    // Looks in the secret store first and then falls back to the encoded attribute in the
    // registry. With secret false the store is not asked at all, as for the D2L student role,
    // which RegisterNewCMS() writes to the registry itself.
    const auto doc = registry();
    if (!doc)
        return {};
    const NodePtr entry = findEntry(*doc, key);
    if (!entry)
        return {};
    if (secret) {
        const QString url = fw::trim(entry->attribute("URL"));
        // The account name is the entry's Key and the attribute, such as "3/Pwd". It must be built
        // the same way here and in saveSecret(), or a stored secret would not be found again.
        const QString account = fw::trim(entry->attribute("Key")) + u'/' + attribute;
        if (const auto item = secrets().read(m_profile.secretService, account)) {
            // The stored text is the entry's URL, a line feed and the secret. It is used only if
            // the URL still matches, so a secret saved for one address is not handed out after the
            // entry is pointed at another. The split is at the first line feed, so a secret may
            // contain more of them.
            const qsizetype nl = item->indexOf(u'\n');
            if (nl >= 0 && item->left(nl) == url)
                return item->mid(nl + 1);
        }
    }
    if (!entry->hasAttribute(attribute))
        return {};
    return decode76(entry->attribute(attribute));
}

// Works in two stages: the secret goes to the store, then the registry is edited under its lock.
// The result reports them separately, in secret and file, and a caller should look at both. A
// blank value removes the stored secret.
SaveResult ModXML::saveSecret(const QString &key, const QString &attribute, const QString &value,
                              const std::function<void(Node &entry)> &alsoSet)
{
    SaveResult result;
    QString url;
    QString account;
    {
        const auto doc = registry();
        const NodePtr entry = doc ? findEntry(*doc, key) : nullptr;
        // An unknown key ends the call here, before the store is touched.
        if (!entry)
            return result;
        url = fw::trim(entry->attribute("URL"));
        account = fw::trim(entry->attribute("Key")) + u'/' + attribute;
    }
    const QString trimmed = fw::trim(value);
    // The secret store may wait on the desktop's service: ask it before the file is opened
    // for its change.
    if (trimmed.isEmpty())
        result.secret = secrets().remove(m_profile.secretService, account);
    else
        result.secret = secrets().write(m_profile.secretService, account, url + u'\n' + trimmed);

    EditLock lock(registryFile());
    auto doc = ReadXml();
    // The entry is looked up again in the fresh reading, because the registry may have changed
    // while the store was being asked. If it has gone, the registry is not written, though the
    // store already has its answer in the result.
    const NodePtr entry = doc ? findEntry(*doc, key) : nullptr;
    if (!entry)
        return result;
    result.entryFound = true;
    // Runs before the save, so the extra change and the blanked attribute reach the disk in the
    // same write.
    if (alsoSet)
        alsoSet(*entry);
    entry->setAttribute(attribute, QString()); // never in the clear, whatever the store said
    result.file = save(*doc);
    return result;
}

QString ModXML::FetchPassword(const QString &key) { return fetchSecret(key, "Pwd", true); }
QString ModXML::FetchSSOKey(const QString &key) { return fw::trim(fetchSecret(key, "instSSOKey", true)); }
QString ModXML::FetchAdminSSOKey(const QString &key) { return fw::trim(fetchSecret(key, "ssoKey", true)); }
QString ModXML::fetch_D2L_Userid(const QString &key) { return fw::trim(fetchSecret(key, "D2L_Userid", true)); }
QString ModXML::fetch_D2L_Userkey(const QString &key) { return fw::trim(fetchSecret(key, "D2L_Userkey", true)); }
QString ModXML::fetch_D2L_StudentRoleID(const QString &key) { return fw::trim(fetchSecret(key, "D2L_StudentRoleId", false)); }

SaveResult ModXML::SaveLoginInfo(const QString &userName, const QString &password, const QString &key)
{
    const QString user = fw::trim(userName);
    // The user name stays in the registry as plain text; the password goes by way of the store.
    return saveSecret(key, "Pwd", password, [&](Node &entry) { entry.setAttribute("UserName", user); });
}

SaveResult ModXML::SaveInstructorSSOKey(const QString &value, const QString &key) { return saveSecret(key, "instSSOKey", value); }
SaveResult ModXML::SaveOAuthKey(const QString &value, const QString &key) { return saveSecret(key, "ssoKey", value); }
SaveResult ModXML::Save_D2L_Userid(const QString &value, const QString &key) { return saveSecret(key, "D2L_Userid", value); }
SaveResult ModXML::Save_D2L_Userkey(const QString &value, const QString &key) { return saveSecret(key, "D2L_Userkey", value); }

// ---- course mapping ----

SaveResult ModXML::SaveGradeLastIndex(const QString &courseIdentifier, const QString &courseName)
{
    // Records one course identifier per course name. An existing record for the name is replaced
    // in its place; otherwise one is added, along with its holder element if the registry has none
    // yet.
    SaveResult result;
    EditLock lock(registryFile());
    auto doc = ReadXml();
    if (!doc)
        return result;
    result.entryFound = true;
    // Double quotes are dropped from the name here and in FetchGradeLastIndex(), which keeps the
    // two in step. Names that differ only in their quotes therefore share one record.
    const QString name = QString(courseName).remove(u'"');
    auto c = Node::element("C");
    c->setAttribute("CourseName", name);
    c->setAttribute("MapWith", courseIdentifier);
    NodePtr holder = doc->root()->firstElement("LastSelectedCourse");
    if (!holder) {
        holder = doc->root()->appendChild(Node::element("LastSelectedCourse"));
        holder->appendChild(c);
    } else {
        NodePtr old;
        for (const NodePtr &e : holder->elements()) {
            if (e->name() == QLatin1String("C") && e->attribute("CourseName") == name) {
                old = e;
                break;
            }
        }
        if (old)
            holder->replaceChild(old, c);
        else
            holder->appendChild(c);
    }
    result.file = save(*doc);
    return result;
}

QString ModXML::FetchGradeLastIndex(const QString &courseName)
{
    const auto doc = registry();
    if (!doc)
        return QStringLiteral("-1");
    const QString name = QString(courseName).remove(u'"');
    // Goes through each holder element in turn, whereas SaveGradeLastIndex() writes to the first.
    // A course without a record gives "-1".
    for (const NodePtr &holder : doc->root()->elements()) {
        if (holder->name() != QLatin1String("LastSelectedCourse"))
            continue;
        for (const NodePtr &c : holder->elements())
            if (c->name() == QLatin1String("C") && c->attribute("CourseName") == name)
                return c->attribute("MapWith");
    }
    return QStringLiteral("-1");
}

// ---- installation options ----

QString ModXML::rootValue(const std::optional<Document> &doc, const QString &attribute, bool *present)
{
    // The present flag tells a missing attribute from a blank one, as both return an empty string.
    // Callers whose default applies only to a missing attribute need it.
    const bool has = doc && doc->root()->hasAttribute(attribute);
    if (present)
        *present = has;
    return has ? fw::trim(doc->root()->attribute(attribute)) : QString();
}

QString ModXML::configValue(const QString &attribute, bool *present)
{
    // Missing::Leave means that no default document is made up for the options: without the file,
    // each attribute simply counts as absent.
    return rootValue(read(m_configPath, &ModXML::configFile, Missing::Leave), attribute, present);
}

int ModXML::getConfig_ConnectionTimeOut()
{
    bool present = false;
    const QString value = configValue("LMS_ConnectionTimeOut", &present);
    const double n = present ? fw::val(value) : 0;
    // Thirty is the least that is returned: "10", a missing attribute and a value that is not a
    // number all give 30, while "45" gives 45. The test is written in the negative so that a NaN
    // is caught as well.
    if (!(n > 30))
        return 30;
    return fw::toIntSaturated<int>(n);
}

bool ModXML::GetConfigShowPasswordOption()
{
    bool present = false;
    const QString value = configValue("ShowSavePasswordOption", &present);
    // The option shows unless the file says FALSE. GetShowPublishedCourseOption() differs in that
    // a missing attribute means false there, while any value other than FALSE, even a blank one,
    // means true.
    return !(present && fw::equals(value, QStringLiteral("FALSE")));
}

bool ModXML::GetShowPublishedCourseOption()
{
    bool present = false;
    const QString value = configValue("ShowPublishedCoursesOnly", &present);
    return present && !fw::equals(value, QStringLiteral("FALSE"));
}

QString ModXML::GetConfigWebCTOption() { return configValue("WebCT"); }

bool ModXML::CheckActivateSSO(const QString &typeCode, const QString &cmsId)
{
    // This form needs an admin key for the entry before it looks at the list, and it does not
    // consult bDontUseSSO. The form that takes the type code alone does the reverse.
    if (fw::trim(FetchAdminSSOKey(cmsId)).isEmpty())
        return false;
    const QString list = configValue("ActivateSSO");
    if (list.isEmpty())
        return false;
    const QString wanted = fw::upper(fw::trim(typeCode));
    // Both sides are trimmed and put in upper case, so a list of "abc, d2l" matches the type code
    // "D2L".
    for (const QString &item : fw::split(list, QStringLiteral(",")))
        if (fw::upper(fw::trim(item)) == wanted)
            return true;
    return false;
}

QString ModXML::fetchD2L_appID()
{
    const QString v = configValue("D2L_appID");
    return v.isEmpty() ? m_profile.d2lAppId : v;
}

QString ModXML::fetchD2L_appKey()
{
    const QString v = configValue("D2L_appKey");
    return v.isEmpty() ? m_profile.d2lAppKey : v;
}

quint16 ModXML::getConfig_D2L_CallbackPort()
{
    bool ok = false;
    const uint port = configValue("D2L_CallbackPort").toUInt(&ok);
    // Text that is not a number, 0 and anything above 65535 all give 9080, so "70000" is not cut
    // down to some other port.
    return ok && port >= 1 && port <= 65535 ? static_cast<quint16>(port) : quint16(9080);
}

QString ModXML::GetConfig_D2L_CourseOfferingOption()
{
    // The value has two parts, a switch and a text: "True|Fall" gives "Fall" and "False|Fall"
    // gives nothing. When the second part is missing, value(1) yields an empty string and does not
    // fail.
    const QStringList parts = fw::split(configValue("D2L_ShowCourseOffering"), QStringLiteral("|"));
    if (fw::upper(fw::trim(parts.value(0))) != QLatin1String("TRUE"))
        return {};
    return fw::trim(parts.value(1));
}

QString ModXML::GetConfig_D2L_Instructor_DisplayName()
{
    bool present = false;
    const QString v = configValue("D2L_Instructor_DisplayName", &present);
    // An attribute that is present but blank is returned blank; the default stands in just for a
    // missing one.
    return present ? v : QStringLiteral("Instructor");
}

QString ModXML::GetConfig_D2L_Student_DisplayName()
{
    bool present = false;
    const QString v = configValue("D2L_Student_DisplayName", &present);
    return present ? v : QStringLiteral("Student");
}

QString ModXML::fetchURL_OLD() { return configValue("WebServiceURL_OLD"); }

bool ModXML::CheckActivateSSO(const QString &typeCode)
{
    if (bDontUseSSO)
        return false;
    const QString list = configValue("ActivateSSO");
    if (list.isEmpty())
        return false;
    const QString wanted = fw::upper(fw::trim(typeCode));
    for (const QString &item : fw::split(list, QStringLiteral(",")))
        if (fw::upper(fw::trim(item)) == wanted)
            return true;
    return false;
}

bool ModXML::FetchAuthFlag() { return readsTrue(configValue("AuthFlag")); }
QString ModXML::FetchAuthUserName() { return configValue("AuthUserName"); }
QString ModXML::FetchAuthPwd() { return configValue("AuthPwd"); }
QString ModXML::FetchDefaultWebServiceURL_D2L() { return configValue("authWebServiceURL_D2L"); }
QString ModXML::FetchDefaultNameSpace_D2L() { return configValue("wsNameSpace_D2L"); }
bool ModXML::getConfig_ShowUniversalToken() { return readsTrue(configValue("ShowUniversalToken")); }

QString ModXML::FetchAngelPointsPossibleDefault()
{
    // A registry attribute that exists wins even when it is blank; the options file is asked only
    // if the attribute is absent.
    if (const auto doc = registry())
        if (const NodePtr info = cmsInfo(*doc); info && info->hasAttribute("PointsPossible"))
            return fw::trim(info->attribute("PointsPossible"));
    return configValue("AngelPointsPossible");
}

QString ModXML::FetchAngelCategoryDefault()
{
    if (const auto doc = registry())
        if (const NodePtr info = cmsInfo(*doc); info && info->hasAttribute("Category"))
            return fw::trim(info->attribute("Category"));
    return configValue("AngelCategory");
}

std::pair<QString, QString> ModXML::FetchAngelDefaults()
{
    // Gives the same answers as the two methods above, but takes both values from one reading of
    // each file. An empty optional means not found yet, which keeps a blank registry value from
    // being replaced by the installation's.
    std::optional<QString> points, category;
    if (const auto doc = registry()) {
        if (const NodePtr info = cmsInfo(*doc)) {
            if (info->hasAttribute("PointsPossible"))
                points = fw::trim(info->attribute("PointsPossible"));
            if (info->hasAttribute("Category"))
                category = fw::trim(info->attribute("Category"));
        }
    }
    // The options file is left unread when the registry has supplied both values.
    if (!points || !category) {
        const auto options = read(m_configPath, &ModXML::configFile, Missing::Leave);
        if (!points)
            points = rootValue(options, QStringLiteral("AngelPointsPossible"));
        if (!category)
            category = rootValue(options, QStringLiteral("AngelCategory"));
    }
    return {*points, *category};
}

// Edits the options file under a lock of its own. Success is also returned when there was nothing
// to write, so it does not prove that the file now holds the choice.
fw::IoStatus ModXML::setConfig_ShowSavePasswordOption(bool value)
{
    const fw::FolderItem file = configFile();
    EditLock lock(file);
    auto doc = load(configFile(), Missing::Leave, Use::Edit);
    if (!doc)
        return fw::IoStatus::success(); // no file (or an unreadable one): nothing is written
    // The comparison below is exact, so a file that says "TRUE" is rewritten with "True".
    const QString text = value ? QStringLiteral("True") : QStringLiteral("False");
    // A file that holds the choice already is left as it is (also on a full disk).
    if (doc->root()->hasAttribute("ShowSavePasswordOption") && doc->root()->attribute("ShowSavePasswordOption") == text)
        return fw::IoStatus::success();
    m_cache.clear();
    doc->root()->setAttribute("ShowSavePasswordOption", text);
    return fw::writeBytes(file, doc->toBytes());
}

} // namespace pontivo
