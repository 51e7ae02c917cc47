/*
 * Reads, changes and creates the XML settings file of the web voting service and keeps the
 * instructor's password in a secret store. The methods hold no parsed copy between calls: file()
 * picks the path, read() applies the limits and parses, and changes made on that document go back
 * whole through write(). The root's first child describes the service, its last the instructor. A
 * stored password is tied to the service host, so reading one needs the file and the store
 * together.
 */
#include "common/web/WebVotingConfig.h"

#include "framework/core/Text.h"
#include "framework/crypto/SecretStore.h"
#include "framework/io/FileData.h"
#include "framework/net/Encoding.h"
#include "framework/net/HttpClient.h"

#include <QUrl>

namespace web {

namespace {

QString decode64(const QString &text)
{
    return QString::fromUtf8(fw::net::base64Decode(text.toLatin1()));
}

QString encode64(const QString &text)
{
    return QString::fromLatin1(fw::net::base64Encode(text.toUtf8(), 76));
}

// The instructor element: the root's last child when the root has two or more.
fw::xml::NodePtr instructorElement(const fw::xml::Document &doc)
{
    const auto root = doc.root();
    // A lone child is the service element and must not be taken for the instructor.
    if (!root || root->elementCount() < 2)
        return nullptr;
    return root->elementAt(root->elementCount() - 1);
}

} // namespace

WebVotingConfig::WebVotingConfig(fw::FolderItem programFolder, ConfigProfile profile, fw::crypto::SecretStore *store)
    : m_programFolder(std::move(programFolder)), m_profile(std::move(profile)), m_store(store)
{
}

fw::crypto::SecretStore &WebVotingConfig::store() const
{
    return m_store ? *m_store : fw::crypto::SecretStore::instance();
}

// " true " counts; "1", "yes" and an empty value do not.
bool WebVotingConfig::isTrue(const QString &value) { return fw::upper(fw::trim(value)) == QLatin1String("TRUE"); }

fw::FolderItem WebVotingConfig::file() const
{
    if (m_programFolder.isNull())
        return {};
    const fw::FolderItem resources = m_programFolder.child(QStringLiteral("Resources"));
    if (m_profile.createResources && !resources.exists())
        (void)resources.createFolder(); // a folder not made fails the write into it, which says so to its caller
    // The file in Resources comes first. The one beside the program is chosen only when that is
    // absent and the profile allows it, and it is returned whether or not it exists, so a write
    // goes there too. With neither a Resources folder nor the fallback the result is null.
    const fw::FolderItem inResources = resources.isFolder() ? resources.child(m_profile.fileName) : fw::FolderItem();
    if (m_profile.besideProgramFallback && (inResources.isNull() || !inResources.exists()))
        return m_programFolder.child(m_profile.fileName);
    return inResources;
}

bool WebVotingConfig::exists() const
{
    const fw::FolderItem f = file();
    return !f.isNull() && f.isFile();
}

std::optional<fw::xml::Document> WebVotingConfig::parse(const QByteArray &bytes, QString *error)
{
    if (bytes.size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("the file is larger than 16 MB");
        return std::nullopt;
    }
    // A document type can define entities that grow far beyond the file's size, so such text is
    // refused before the parser sees it.
    if (bytes.contains("<!DOCTYPE") || bytes.contains("<!doctype")) {
        if (error)
            *error = QStringLiteral("the file declares a document type");
        return std::nullopt;
    }
    return fw::xml::Document::parse(bytes, error);
}

std::optional<fw::xml::Document> WebVotingConfig::read(QString *error) const
{
    const fw::FolderItem f = file();
    if (f.isNull() || !f.isFile()) {
        if (error)
            *error = QStringLiteral("there is no settings file");
        return std::nullopt;
    }
    if (f.length() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("the file is larger than 16 MB");
        return std::nullopt;
    }
    const auto bytes = fw::readBytes(f);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("the file cannot be read");
        return std::nullopt;
    }
    return parse(bytes.value(), error);
}

QString WebVotingConfig::serviceAttribute(const QString &name) const
{
    const auto doc = read();
    if (!doc || !doc->root())
        return {};
    const auto service = doc->root()->elementAt(0);
    return service ? fw::trim(service->attribute(name)) : QString();
}

QString WebVotingConfig::FetchUserName() const
{
    const auto doc = read();
    if (!doc)
        return {};
    const auto inst = instructorElement(*doc);
    return inst ? decode64(fw::trim(inst->attribute(QStringLiteral("UserName")))) : QString();
}

QString WebVotingConfig::FetchPassword() const
{
    const auto doc = read();
    if (!doc)
        return {};
    const auto inst = instructorElement(*doc);
    if (!inst)
        return {};
    // Decoded, trimmed and in lower case, as the saving methods form it, because it is the key of
    // the stored item.
    const QString account = fw::lower(fw::trim(decode64(fw::trim(inst->attribute(QStringLiteral("UserName"))))));
    const auto service = doc->root()->elementAt(0);
    const QString host = service ? fw::trim(service->attribute(QStringLiteral("wsHost"))) : QString();
    if (!account.isEmpty()) {
        // An item is the host, a line feed and the password. Splitting at the first line feed
        // leaves a later one in the password.
        if (const auto item = store().read(secretService(), account)) {
            const qsizetype nl = item->indexOf(QLatin1Char('\n'));
            // An item kept for another service address is none.
            if (nl >= 0 && !host.isEmpty() && item->left(nl) == host)
                return item->mid(nl + 1);
        }
    }
    const QString legacy = decode64(fw::trim(inst->attribute(QStringLiteral("Pwd"))));
    if (legacy.isEmpty())
        return {};
    // An older file's password moves into the store; the file keeps it only when the store
    // did not take it.
    if (m_profile.writable && !account.isEmpty() && !host.isEmpty()
        && store().write(secretService(), account, host + QLatin1Char('\n') + fw::trim(legacy))
               == fw::crypto::SecretStore::Outcome::Done) {
        // Blanked only now that the store has the password; done earlier, a refusal by the store
        // could lose it.
        inst->setAttribute(QStringLiteral("Pwd"), QString());
        (void)write(*doc); // not written, the file keeps the password, which is read as before
    }
    return legacy;
}

bool WebVotingConfig::write(const fw::xml::Document &doc) const
{
    if (!m_profile.writable)
        return false;
    const fw::FolderItem f = file();
    if (f.isNull())
        return false;
    fw::WriteOptions options;
    options.permissions = 0600;
    return fw::writeBytes(f, doc.toBytes(), options).ok();
}

bool WebVotingConfig::saveServiceAttribute(const QString &name, const QString &value)
{
    auto doc = read();
    if (!doc || !doc->root())
        return false;
    const auto service = doc->root()->elementAt(0);
    if (!service)
        return false;
    // The node belongs to the parsed document, so write() saves this change along with everything
    // else.
    service->setAttribute(name, fw::trim(value));
    return write(*doc);
}

// The return value speaks for the file and kept for the store, so one can fail while the other
// succeeds. kept starts as NotSaved, and an early return, a missing host or remember being false
// leaves it so.
bool WebVotingConfig::SaveInstructorDetails(const QString &email, const QString &password, bool remember,
                                            fw::crypto::SecretStore::Outcome *kept)
{
    if (kept)
        *kept = fw::crypto::SecretStore::Outcome::NotSaved;
    auto doc = read();
    if (!doc || !doc->root())
        return false;
    const auto root = doc->root();
    const QString account = fw::lower(fw::trim(email));
    fw::xml::NodePtr inst;
    // With only the service element present a new element is appended; the next save finds it as
    // the last child and reuses it.
    if (root->elementCount() <= 1)
        inst = root->appendChild(fw::xml::Node::element(QStringLiteral("InstDetails")));
    else
        inst = root->elementAt(root->elementCount() - 1);
    inst->setAttribute(QStringLiteral("UserName"), encode64(account));
    // The password is not put into the file here, even when the store refuses it, and one left
    // from an older file is wiped.
    inst->setAttribute(QStringLiteral("Pwd"), QString());
    inst->setAttribute(QStringLiteral("AutoSave"), remember ? QStringLiteral("True") : QStringLiteral("False"));
    const auto service = root->elementAt(0);
    const QString host = service ? fw::trim(service->attribute(QStringLiteral("wsHost"))) : QString();
    if (remember && !host.isEmpty()) {
        const fw::crypto::SecretStore::Outcome answered = keepItem(account, host, password);
        if (kept)
            *kept = answered == fw::crypto::SecretStore::Outcome::Done || answered == fw::crypto::SecretStore::Outcome::Cancelled
                        ? answered
                        : fw::crypto::SecretStore::Outcome::NotSaved;
    } else
        store().remove(secretService(), account);
    return write(*doc);
}

fw::crypto::SecretStore::Outcome WebVotingConfig::keepItem(const QString &account, const QString &host,
                                                           const QString &password) const
{
    // The host goes in front so that FetchPassword can reject the item once the settings name
    // another service.
    return store().write(secretService(), account, host + QLatin1Char('\n') + fw::trim(password));
}

bool WebVotingConfig::keepsPasswords() const
{
    // Starts as the negative answer, so a read that leaves it untouched counts as no store. The
    // password read is dropped.
    fw::crypto::SecretStore::Outcome outcome = fw::crypto::SecretStore::Outcome::Unavailable;
    (void)store().read(secretService(), fw::lower(fw::trim(FetchUserName())), &outcome);
    return outcome != fw::crypto::SecretStore::Outcome::Unavailable;
}

// Unlike SaveInstructorDetails it leaves the file alone, and only Done counts as success: a
// cancelled request gives false.
bool WebVotingConfig::KeepPassword(const QString &email, const QString &password)
{
    const QString account = fw::lower(fw::trim(email));
    const QString host = FetchHostAddress();
    if (!m_profile.writable || account.isEmpty() || host.isEmpty() || fw::trim(password).isEmpty())
        return false;
    return keepItem(account, host, password) == fw::crypto::SecretStore::Outcome::Done;
}

void WebVotingConfig::ForgetPassword(const QString &email, const QString &password)
{
    const QString account = fw::lower(fw::trim(email));
    if (account.isEmpty())
        return;
    const auto item = store().read(secretService(), account);
    // Removes the item only while it holds this password, so a different one stays. Without a line
    // feed indexOf gives -1 and the whole item is compared.
    if (item && item->mid(item->indexOf(QLatin1Char('\n')) + 1) == fw::trim(password))
        store().remove(secretService(), account);
}

// False is not always a failure: it is also the answer when the file already exists, which is then
// left as it is.
bool WebVotingConfig::downloadIfMissing(fw::net::HttpClient &client, const QString &url, int timeoutSeconds)
{
    if (!m_profile.writable || exists())
        return false;
    const QUrl parsed(fw::trim(url));
    if (parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false; // the file names where the account goes: never taken over plain http
    fw::net::HttpRequest request;
    request.url = fw::trim(url);
    request.connectTimeoutSeconds = timeoutSeconds;
    request.stallTimeoutSeconds = timeoutSeconds;
    request.totalTimeoutSeconds = timeoutSeconds;
    request.maxBodyBytes = kMaxBytes;
    // No redirect is followed, so the https check above holds for the address that answers.
    request.maxRedirects = 0;
    const fw::net::HttpResponse response = client.sendAndWait(request);
    if (!response.succeeded() || response.body.trimmed().isEmpty())
        return false;
    const auto doc = parse(response.body);
    if (!doc || !doc->root())
        return false;
    // A reply can parse and still not be a settings file. Saving one without host or namespace
    // would also block later downloads, since exists() would then be true.
    const auto service = doc->root()->elementAt(0);
    if (!service || fw::trim(service->attribute(QStringLiteral("wsHost"))).isEmpty()
        || fw::trim(service->attribute(QStringLiteral("wsNameSpace"))).isEmpty())
        return false;
    // The request may have waited up to timeoutSeconds, so the first check can be out of date.
    if (exists())
        return false; // written meanwhile
    const fw::FolderItem f = file();
    if (f.isNull())
        return false;
    fw::WriteOptions options;
    options.permissions = 0600;
    // The bytes are stored as received and not rebuilt from the parsed document, which served only
    // for the checks.
    return fw::writeBytes(f, response.body, options).ok();
}

} // namespace web
