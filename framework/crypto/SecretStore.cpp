#include "framework/crypto/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace fw::crypto {

namespace {

std::shared_ptr<SecretStore> &installed()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

// Runs a keychain job to its end in a nested loop.
void runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

bool unavailable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser
        || error == QKeychain::OtherError;
}

} // namespace

SecretStore &SecretStore::instance()
{
    if (auto &s = installed())
        return *s;
    static KeychainSecretStore keychain;
    return keychain;
}

void SecretStore::setDefault(std::shared_ptr<SecretStore> store)
{
    installed() = std::move(store);
}

std::optional<QString> KeychainSecretStore::read(const QString &service, const QString &account, Outcome *outcome)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        if (outcome)
            *outcome = Outcome::Done;
        return job.textData();
    }
    if (outcome)
        *outcome = unavailable(job.error()) ? Outcome::Unavailable : Outcome::NotFound;
    return std::nullopt;
}

SecretStore::Outcome KeychainSecretStore::write(const QString &service, const QString &account, const QString &secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setTextData(secret);
    runJob(job);
    if (job.error() == QKeychain::NoError)
        return Outcome::Done;
    if (job.error() == QKeychain::AccessDeniedByUser)
        return Outcome::Cancelled;
    // A desktop keyring whose own prompt the user dismissed (the password of a new keyring)
    // fails the save with a general error ("Object does not exist at path .../collection/
    // login"), where a desktop without a secret service fails every call. So a store that
    // still answers a lookup was there and was declined.
    Outcome answered = Outcome::Unavailable;
    (void)read(service, account, &answered);
    return answered == Outcome::Unavailable ? Outcome::NotSaved : Outcome::Cancelled;
}

SecretStore::Outcome KeychainSecretStore::remove(const QString &service, const QString &account)
{
    // The secret service's delete succeeds whether or not the item was there, so a missing
    // item is found by looking first.
    Outcome found = Outcome::Done;
    read(service, account, &found);
    if (found != Outcome::Done)
        return found;
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    runJob(job);
    if (job.error() == QKeychain::NoError)
        return Outcome::Done;
    return job.error() == QKeychain::EntryNotFound ? Outcome::NotFound : Outcome::Unavailable;
}

std::optional<QString> MemorySecretStore::read(const QString &service, const QString &account, Outcome *outcome)
{
    Outcome result = Outcome::Unavailable;
    std::optional<QString> value;
    if (m_available) {
        auto it = m_items.find({service, account});
        if (it != m_items.end()) {
            value = it->second;
            result = Outcome::Done;
        } else {
            result = Outcome::NotFound;
        }
    }
    if (outcome)
        *outcome = result;
    return value;
}

SecretStore::Outcome MemorySecretStore::write(const QString &service, const QString &account, const QString &secret)
{
    if (!m_available)
        return Outcome::NotSaved;
    if (m_cancelsPrompts)
        return Outcome::Cancelled;
    m_items[{service, account}] = secret;
    return Outcome::Done;
}

SecretStore::Outcome MemorySecretStore::remove(const QString &service, const QString &account)
{
    if (!m_available)
        return Outcome::Unavailable;
    return m_items.erase({service, account}) ? Outcome::Done : Outcome::NotFound;
}

} // namespace fw::crypto
