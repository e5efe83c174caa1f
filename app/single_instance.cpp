#include "app/single_instance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace ovl {
namespace {
const QByteArray kRaiseRequest = "raise\n";
const QByteArray kRaiseAnswer = "ok\n";
}

QString singleInstanceName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUpper();
}

SingleInstanceGuard::SingleInstanceGuard(const QString &name, QObject *parent)
    : QObject(parent), m_name(name)
{
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::isGuarding() const
{
    return m_server && m_server->isListening();
}

namespace {
// Is somebody there? A running instance answers and is asked to come forward; a
// socket file left by a crashed one refuses the connection.
bool askRunningInstance(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(1000))
        return false;
    probe.write(kRaiseRequest);
    probe.waitForBytesWritten(1000);
    // Wait for the answer so the request is not lost when this process ends.
    probe.waitForReadyRead(2000);
    probe.disconnectFromServer();
    return true;
}
} // namespace

bool SingleInstanceGuard::tryAcquire()
{
    if (askRunningInstance(m_name))
        return false;

    m_server = new QLocalServer(this);
    // Only this user may talk to the guard.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
            // An instance that started just now may hold it; otherwise it is stale:
            // remove what the crashed instance left.
            if (askRunningInstance(m_name))
                return false;
            QLocalServer::removeServer(m_name);
            if (!m_server->listen(m_name))
                return true; // cannot guard; run unguarded
        } else {
            return true;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onConnection);
    return true;
}

void SingleInstanceGuard::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray data = socket->readAll();
            if (data.contains("raise")) {
                socket->write(kRaiseAnswer);
                socket->flush();
                if (m_raise)
                    m_raise();
            }
        });
    }
}

} // namespace ovl
