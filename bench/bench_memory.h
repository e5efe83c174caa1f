#pragma once
// Resident and peak resident memory of this process in MB, for the benchmarks.
#include <QByteArray>
#include <QFile>
#include <utility>

namespace ovl::bench {

inline std::pair<double, double> memoryMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    double rss = 0, hwm = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n')) {
            auto kb = [&](const char *key) { return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024; };
            if (line.startsWith("VmRSS:"))
                rss = kb("VmRSS:");
            else if (line.startsWith("VmHWM:"))
                hwm = kb("VmHWM:");
        }
    return {rss, hwm};
}

} // namespace ovl::bench
