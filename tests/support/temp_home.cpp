/*
 * Points HOME and XDG_CONFIG_HOME at a temporary folder holding Documents and .config, and unsets
 * XDG_DOCUMENTS_DIR, for the object's life; the destructor restores each variable. The file also
 * holds small file helpers and a scoped file-size limit for tests.
 */
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace ovl::test {

TempHome::TempHome()
{
    m_oldHome = qgetenv("HOME");
    // Whether a variable was set is recorded apart from its value, so the destructor can unset it
    // rather than leave it set but empty.
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_hadDocs = qEnvironmentVariableIsSet("XDG_DOCUMENTS_DIR");
    m_oldDocs = qgetenv("XDG_DOCUMENTS_DIR");

    QDir(m_dir.path()).mkpath(QStringLiteral("Documents"));
    QDir(m_dir.path()).mkpath(QStringLiteral(".config"));
    qputenv("HOME", m_dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    qunsetenv("XDG_DOCUMENTS_DIR");
}

TempHome::~TempHome()
{
    qputenv("HOME", m_oldHome);
    if (m_hadConfig) qputenv("XDG_CONFIG_HOME", m_oldConfig); else qunsetenv("XDG_CONFIG_HOME");
    if (m_hadDocs) qputenv("XDG_DOCUMENTS_DIR", m_oldDocs); else qunsetenv("XDG_DOCUMENTS_DIR");
}

QString TempHome::documents() const
{
    return m_dir.path() + QStringLiteral("/Documents");
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT here returns only from writeFile; the calling test continues.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

void withFileSizeLimit(qint64 maxBytes, const std::function<void()> &work)
{
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered and the hard limit is kept, so the old limit can be set again
    // afterwards: with maxBytes 1024, writes beyond 1024 bytes fail until then.
    small.rlim_cur = rlim_t(maxBytes);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    work();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace ovl::test
