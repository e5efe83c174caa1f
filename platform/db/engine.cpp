// The in-process engine's configuration folder: our firebird.conf and fbintl.conf,
// links to the engine's plug-ins, character-set module and message file, and a lock
// folder of our own. The folder is private to the user (mode 0700, owned by them).
#include "platform/db/database.h"
#include "platform/db/engine_shutdown.h"
#include "platform/db/fb_private.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::db {

namespace detail {
extern const char *const kFirebirdConf;
extern const char *const kFbIntlConf;
extern const char *const kSystemFirebirdRoot;
}

namespace {

std::once_flag g_once;
std::atomic<bool> g_used{false};   // a database was opened or created
QString g_root;
QString g_error;

// A folder only this user can reach: made when missing, refused when it is a link,
// belongs to someone else or is open to others.
bool privateFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QByteArray chooseBase()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat st{};
        if (::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
            const QByteArray base = runtime + "/ovelmark";
            if (privateFolder(base))
                return base;
        }
    }
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    const QByteArray base = tmp + "/ovelmark-" + QByteArray::number(::getuid());
    if (privateFolder(base))
        return base;
    // Someone else holds the usual name: use a fresh folder for this process.
    QByteArray pattern = base + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return pattern;
    return {};
}

bool writeIfChanged(const QString &path, const QByteArray &content)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

bool linkTo(const QString &link, const QString &target)
{
    const QFileInfo info(link);
    if (info.isSymLink() && info.symLinkTarget() == target)
        return true;
    if (info.exists() || info.isSymLink())
        QFile::remove(link);
    if (QFile::link(target, link))
        return true;
    // Another process may have made it in the meantime.
    return QFileInfo(link).symLinkTarget() == target;
}

void setUp()
{
    const QString system = QString::fromUtf8(detail::kSystemFirebirdRoot);
    if (!QFileInfo::exists(system + QStringLiteral("/plugins/libEngine12.so"))) {
        g_error = QStringLiteral("The Firebird engine was not found in %1 (package firebird3.0-server-core).")
                      .arg(system);
        return;
    }
    const QByteArray base = chooseBase();
    if (base.isEmpty()) {
        g_error = QStringLiteral("No private folder for the database engine could be made in %1.")
                      .arg(QDir::tempPath());
        return;
    }
    const QString baseDir = QFile::decodeName(base);
    const QString root = baseDir + QStringLiteral("/firebird");
    const QString lock = baseDir + QStringLiteral("/lock");
    QDir().mkpath(root + QStringLiteral("/intl"));
    QDir().mkpath(lock);
    ::chmod(QFile::encodeName(lock).constData(), 0700);

    const bool ok = writeIfChanged(root + QStringLiteral("/firebird.conf"), detail::kFirebirdConf)
        && writeIfChanged(root + QStringLiteral("/intl/fbintl.conf"), detail::kFbIntlConf)
        && linkTo(root + QStringLiteral("/plugins"), system + QStringLiteral("/plugins"))
        && linkTo(root + QStringLiteral("/firebird.msg"), system + QStringLiteral("/firebird.msg"))
        && linkTo(root + QStringLiteral("/intl/libfbintl.so"), system + QStringLiteral("/intl/libfbintl.so"));
    if (!ok) {
        g_error = QStringLiteral("The database engine's configuration could not be written to %1.").arg(root);
        return;
    }
    // Read by the client library when it first loads its configuration, which is
    // the first call into it; nothing here has called it yet.
    ::setenv("FIREBIRD", QFile::encodeName(root).constData(), 1);
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(lock).constData(), 1);
    g_root = root;
}

} // namespace

void initEmbeddedEngine()
{
    std::call_once(g_once, setUp);
    if (!g_error.isEmpty())
        throw DbError(g_error);
    g_used.store(true);
}

bool shutdownEmbeddedEngine(unsigned timeoutMs)
{
    if (!g_used.exchange(false))
        return true;
    Firebird::IStatus *status = detail::master()->getStatus();
    Firebird::CheckStatusWrapper st(status);
    Firebird::IProvider *dispatcher = detail::master()->getDispatcher();
    dispatcher->shutdown(&st, timeoutMs, fb_shutrsn_app_stopped);
    const bool ok = !(st.getState() & Firebird::IStatus::STATE_ERRORS);
    if (!ok)
        qWarning("the database engine did not shut down cleanly: %s",
                 qPrintable(detail::toError(status).message()));
    dispatcher->release();
    status->dispose();
    return ok;
}

QString embeddedEngineRoot()
{
    return g_root;
}

bool isRemoteDatabaseName(const QString &database)
{
    const QString name = database.trimmed();
    if (name.startsWith(QLatin1String("inet://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("inet4://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("inet6://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("xnet://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("\\\\")))
        return true;
    // "host:path" or "host/port:path": a colon before the first slash of a path
    // that does not start with a slash.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return false;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash < colon) {
        // "host/port:path": a port number between host and colon.
        const QString port = name.left(colon).mid(slash + 1);
        return !port.isEmpty()
            && std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); });
    }
    return true;
}

} // namespace ovl::db
