/*
 * Keeps secrets either in a plain hash (MemorySecretStore) or in the desktop keyring through
 * QtKeychain jobs, which runJob runs synchronously. The keyring store copies every write into its
 * own memory store. The first job that times out or fails switches it to that copy for the rest of
 * its life, and memoryOnly() then reports true. A read or delete that finds no entry does not
 * count as a failure.
 */
#include "settings/secret_store.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace ovl {

std::optional<QString> MemorySecretStore::read(const QString &key)
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::write(const QString &key, const QString &value)
{
    // An empty value erases the key, so a later read gives nullopt rather than an empty string.
    if (value.isEmpty())
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

namespace {

// Runs a keychain job to its end; a keyring that does not answer within the time-out
// counts as missing.
bool runJob(QKeychain::Job &job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] { done = true; loop.quit(); });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job.start();
    // If finished already fired inside start(), the loop is skipped. Otherwise it runs until
    // finished or the ten-second timer, and done stays false on a time-out.
    if (!done)
        loop.exec();
    return done;
}

class KeyringSecretStore : public SecretStore
{
public:
    explicit KeyringSecretStore(QString service) : m_service(std::move(service)) {}

    std::optional<QString> read(const QString &key) override
    {
        if (!m_fallback) {
            QKeychain::ReadPasswordJob job(m_service);
            job.setKey(key);
            const bool done = runJob(job);
            if (done && job.error() == QKeychain::NoError)
                return job.textData();
            if (done && job.error() == QKeychain::EntryNotFound)
                return std::nullopt;
            // From here on only the memory copy answers, and it holds just what this object wrote.
            m_fallback = true;
        }
        return m_memory.read(key);
    }

    void write(const QString &key, const QString &value) override
    {
        // The memory copy is written first, so it already holds the value if a keyring job below
        // fails.
        m_memory.write(key, value);
        if (m_fallback)
            return;
        if (value.isEmpty()) {
            QKeychain::DeletePasswordJob job(m_service);
            job.setKey(key);
            const bool done = runJob(job);
            if (!done || (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound))
                m_fallback = true;
            return;
        }
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setTextData(value);
        const bool done = runJob(job);
        if (!done || job.error() != QKeychain::NoError)
            m_fallback = true;
    }

    bool memoryOnly() const override { return m_fallback; }

private:
    QString m_service;
    MemorySecretStore m_memory;
    bool m_fallback = false;
};

} // namespace

std::unique_ptr<SecretStore> makeKeyringSecretStore(const QString &service)
{
    return std::make_unique<KeyringSecretStore>(service);
}

} // namespace ovl
