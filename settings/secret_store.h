#pragma once
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace ovl {

// Where the settings keep their secrets (passwords, API keys): never in the settings
// file. The program uses the desktop keyring; tests use the in-memory store.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // The stored secret; nullopt when none is stored (or the store cannot answer).
    virtual std::optional<QString> read(const QString &key) = 0;
    // Stores or replaces; an empty value removes the entry.
    virtual void write(const QString &key, const QString &value) = 0;
    // True when secrets only live in memory for this run (no keyring answered).
    virtual bool memoryOnly() const = 0;
};

// Stands in for a working keyring; made with lasting = false it stands in for a
// desktop without one (memoryOnly() true).
class MemorySecretStore : public SecretStore
{
public:
    explicit MemorySecretStore(bool lasting = true) : m_lasting(lasting) {}
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    bool memoryOnly() const override { return !m_lasting; }

private:
    QHash<QString, QString> m_values;
    bool m_lasting;
};

// The desktop keyring (Secret Service through QtKeychain) under the given service
// name. When the keyring does not answer, the store falls back to memory for the rest
// of the run; memoryOnly() then turns true.
std::unique_ptr<SecretStore> makeKeyringSecretStore(const QString &service);

} // namespace ovl
