#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace ovl::test {

// A fresh HOME (with its own Documents folder and XDG config) for the life of the
// object; the previous environment comes back when it ends.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString documents() const;   // <home>/Documents, created
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldConfig, m_oldDocs;
    bool m_hadConfig = false, m_hadDocs = false;
};

// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes a whole file, creating its folder; fails the test on error.
void writeFile(const QString &path, const QByteArray &data);

// Runs work with files limited to maxBytes, standing in for a full disk (the limit
// holds for root as well); the limit and the signal it raises are restored after.
void withFileSizeLimit(qint64 maxBytes, const std::function<void()> &work);

} // namespace ovl::test
