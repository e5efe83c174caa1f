#pragma once
// A blog ping server on 127.0.0.1 for the ping tests: Debian's Python running
// xmlrpc_peer.py, whose request path picks the answer (/ok, /refuse, /odd, /missing,
// /stall, /moved301, /moved302). The port is read from its first line.
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovl::test {

struct XmlRpcPeer
{
    XmlRpcPeer()
    {
        log = dir.filePath(QStringLiteral("pings.txt"));
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(OVL_SOURCE_DIR "/tests/tools/xmlrpc_peer.py"), log});
        EXPECT_TRUE(process.waitForReadyRead(10000)) << "the peer did not start";
        port = process.readLine().trimmed().toInt();
    }
    ~XmlRpcPeer()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
    }
    // Every ping that reached the method: site name TAB URL.
    QStringList pings() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QTemporaryDir dir;
    QString log;
    QProcess process;
    int port = 0;
};

} // namespace ovl::test
