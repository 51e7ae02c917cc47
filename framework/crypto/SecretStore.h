// The user's protected store of secrets (passwords, keys, tokens), one item per service
// and account name.
//
// The real store is the desktop's secret service (through QtKeychain). When none is
// available, a save fails ("not saved") and nothing is written anywhere else; a store that
// asked the user for something of its own (the password of a new keyring, say) and was
// cancelled answers "cancelled". The caller decides what to tell the user. Tests install a
// MemorySecretStore.
#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace fw::crypto {

class SecretStore
{
public:
    enum class Outcome { Done, NotFound, NotSaved, Unavailable, Cancelled };

    virtual ~SecretStore() = default;
    // The secret saved under the item, or nullopt (outcome says why: NotFound or Unavailable).
    virtual std::optional<QString> read(const QString &service, const QString &account, Outcome *outcome = nullptr) = 0;
    // Saves (replaces) the secret; Done, NotSaved, or Cancelled when the store answers but
    // did not take it because the user dismissed its own prompt.
    virtual Outcome write(const QString &service, const QString &account, const QString &secret) = 0;
    // Removes the item; Done, NotFound or Unavailable.
    virtual Outcome remove(const QString &service, const QString &account) = 0;

    // The store the programs use: the one installed with setDefault(), else the desktop's
    // secret service.
    static SecretStore &instance();
    // Installs a store (tests); nullptr goes back to the desktop's secret service.
    static void setDefault(std::shared_ptr<SecretStore> store);
};

// The desktop's secret service through QtKeychain. Each call waits for the service in a
// nested event loop.
class KeychainSecretStore : public SecretStore
{
public:
    std::optional<QString> read(const QString &service, const QString &account, Outcome *outcome = nullptr) override;
    Outcome write(const QString &service, const QString &account, const QString &secret) override;
    Outcome remove(const QString &service, const QString &account) override;
};

// A store in memory, for tests; setAvailable(false) makes it behave as a desktop without a
// secret service, setCancelsPrompts(true) as one whose prompt the user cancels at every save.
class MemorySecretStore : public SecretStore
{
public:
    std::optional<QString> read(const QString &service, const QString &account, Outcome *outcome = nullptr) override;
    Outcome write(const QString &service, const QString &account, const QString &secret) override;
    Outcome remove(const QString &service, const QString &account) override;

    void setAvailable(bool available) { m_available = available; }
    void setCancelsPrompts(bool cancels) { m_cancelsPrompts = cancels; }
    std::size_t size() const { return m_items.size(); }

private:
    bool m_available = true;
    bool m_cancelsPrompts = false;
    std::map<std::pair<QString, QString>, QString> m_items;
};

} // namespace fw::crypto
