/*
 * Compares the free space of the results folder's file system, then the system's available memory,
 * against the limits, and returns the first shortage found. It also supplies the user's message
 * for that shortage. A value that cannot be read never counts as a shortage.
 */
#include "crawler/resource_guard.h"

#include <QFile>
#include <QStorageInfo>

namespace ovl {

namespace {

// MemAvailable of /proc/meminfo in bytes; -1 when it cannot be read.
qint64 availableMemory()
{
    // The MemAvailable value is in kB, so "MemAvailable: 2048 kB" gives 2097152 bytes. Without the
    // file or the line, the result is -1.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith("MemAvailable:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            // simplified() turns runs of spaces into one, so parts[1] is the number.
            return parts.size() >= 2 ? parts[1].toLongLong() * 1024 : -1;
        }
    return -1;
}

} // namespace

TResourceShortage CheckResources(const QString &resultsFolder, const TResourceLimits &limits)
{
    const QStorageInfo storage(resultsFolder);
    // Disk is checked first, so it is reported when both run short. A storage that is invalid or
    // not ready, such as a folder that does not exist, skips the disk check.
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < limits.MinFreeDiskBytes)
        return TResourceShortage::Disk;
    const qint64 memory = availableMemory();
    if (memory >= 0 && memory < limits.MinFreeMemoryBytes)
        return TResourceShortage::Memory;
    return TResourceShortage::None;
}

QString ResourceShortageText(TResourceShortage shortage, TLanguageID language)
{
    // Every language but German gets the English text. None gives an empty string.
    const bool german = language == lIdGerman;
    switch (shortage) {
    case TResourceShortage::Disk:
        return german ? QStringLiteral("Die Analyse wurde angehalten, weil im Ergebnisordner kaum noch Speicherplatz "
                                       "frei ist. Die bis dahin gesammelten Ergebnisse sind gespeichert.")
                      : QStringLiteral("The analysis was stopped because the results folder is running out of disk "
                                       "space. The results gathered so far have been saved.");
    case TResourceShortage::Memory:
        return german ? QStringLiteral("Die Analyse wurde angehalten, weil kaum noch Arbeitsspeicher frei ist. Die bis "
                                       "dahin gesammelten Ergebnisse sind gespeichert.")
                      : QStringLiteral("The analysis was stopped because the computer is running out of memory. The "
                                       "results gathered so far have been saved.");
    case TResourceShortage::None:
        break;
    }
    return QString();
}

} // namespace ovl
