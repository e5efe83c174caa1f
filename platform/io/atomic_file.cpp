/*
 * Writes each file through a hidden temporary file beside its target and renames it over the
 * target only in commit(). Small writes gather in a 64 KB buffer that is flushed when full and at
 * commit, and the last 4 KB are kept for lastBytes(). The first system error is kept in m_errno;
 * after it every write fails, and commit removes the temporary file instead of renaming it. A
 * process-wide test limit can make writes stop after a byte count, as a full device does.
 */
#include "platform/io/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl {

namespace {

// Shared by every AtomicFile: -1 means no limit; otherwise the byte count past which flushBuffer
// and commit fail with g_failError.
std::atomic<qint64> g_failAfter{-1};
std::atomic<int> g_failError{0};

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

void AtomicFile::failWritesAfterForTesting(qint64 bytes, int error)
{
    // The error is stored before the limit, so a writer that already sees the new limit also sees
    // its error.
    g_failError = error;
    g_failAfter = bytes;
}

AtomicFile::AtomicFile(const QString &target) : m_target(target) {}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        removeTemporary();
}

bool AtomicFile::open(OpenMode mode)
{
    // ReadOnly is also part of ReadWrite, so any mode that reads is refused; a committed file
    // cannot be opened again.
    if (isOpen() || m_committed || (mode & ReadOnly)) {
        setErrorString(QStringLiteral("invalid open"));
        return false;
    }
    // A link is followed: its target is what gets replaced, the link stays.
    const QFileInfo info(m_target);
    QString target = info.absoluteFilePath();
    // A dangling link has an empty canonical path; then the link itself is replaced.
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        target = info.canonicalFilePath();
    const QFileInfo real(target);
    // For "/data/report.xls" this gives "/data/.report.xls.XXXXXX"; mkostemp fills in the X's in
    // place, which is why m_temp is decoded from the pattern afterwards.
    QByteArray pattern =
        QFile::encodeName(real.absolutePath() + QStringLiteral("/.") + real.fileName() + QStringLiteral(".XXXXXX"));
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_errno = errno;
        setErrorString(systemReason(m_errno));
        return false;
    }
    m_temp = QFile::decodeName(pattern);
    m_resolved = target;
    // The new file gets the old one's permissions, or those a new file would get.
    struct stat st{};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        ::fchmod(m_fd, st.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is set back at once; a mask of 022 gives
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
    m_written = 0;
    m_errno = 0;
    m_buffer.clear();
    // Unbuffered makes QIODevice hand every write straight to writeData.
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 AtomicFile::writeData(const char *data, qint64 len)
{
    if (m_errno != 0 || m_fd < 0)
        return -1;
    // Small writes (a PDF writer makes many) are gathered; an error of a gathered
    // write surfaces at the next write or at commit().
    m_buffer.append(data, len);
    const qint64 keep = std::min<qint64>(len, kTailSize);
    m_tail.append(data + (len - keep), keep);
    // The tail grows to 8 KB before it is cut back to 4 KB, so the cut happens once per 4 KB
    // written and not on every write.
    if (m_tail.size() > 2 * kTailSize)
        m_tail.remove(0, m_tail.size() - kTailSize);
    if (m_buffer.size() >= kBufferSize && !flushBuffer())
        return -1;
    return len;
}

bool AtomicFile::flushBuffer()
{
    if (m_errno != 0 || m_fd < 0)
        return false;
    const char *data = m_buffer.constData();
    const qint64 len = m_buffer.size();
    const qint64 limit = g_failAfter.load();
    qint64 allowed = len;
    // With limit 100, 80 bytes written and 50 buffered, only 20 are written; done is then less
    // than len, and the write fails.
    if (limit >= 0 && m_written + len > limit)
        allowed = std::max<qint64>(0, limit - m_written);
    qint64 done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(m_fd, data + done, size_t(allowed - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        // A short write leaves the loop to write the rest.
        done += n;
    }
    m_written += done;
    m_buffer.clear();
    if (done < len) {
        fail(g_failError.load());
        return false;
    }
    return true;
}

void AtomicFile::fail(int error)
{
    // Only the first error is kept; an error of 0 becomes EIO.
    if (m_errno == 0)
        m_errno = error ? error : EIO;
    setErrorString(systemReason(m_errno));
}

bool AtomicFile::commit()
{
    if (m_committed)
        return true;
    if (m_fd < 0) {
        if (m_errno == 0)
            fail(EBADF);
        return false;
    }
    // A failure here sets m_errno, which every later step checks.
    flushBuffer();
    // A library that wrote the temporary file by its path is held to the same limit.
    const qint64 limit = g_failAfter.load();
    struct stat st{};
    if (m_errno == 0 && limit >= 0 && ::fstat(m_fd, &st) == 0 && st.st_size > limit)
        fail(g_failError.load());
    // EINVAL means the file cannot be synced, which is not treated as a failure.
    if (m_errno == 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        fail(errno);
    // The descriptor is closed even after a failure so that it is released.
    if (::close(m_fd) != 0 && m_errno == 0)
        fail(errno);
    m_fd = -1;
    QIODevice::close();
    if (m_errno == 0 && ::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_resolved).constData()) != 0)
        fail(errno);
    if (m_errno != 0) {
        removeTemporary();
        return false;
    }
    m_committed = true;
    // Syncing the folder puts the rename itself on the disk.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_resolved).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::cancel()
{
    if (m_errno == 0)
        fail(ECANCELED);
    removeTemporary();
}

void AtomicFile::removeTemporary()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (isOpen())
        QIODevice::close();
    if (!m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
        m_temp.clear();
    }
}

QString AtomicFile::errorText() const
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_target), errorString());
}

void WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicFile file(path);
    // When anything fails, the destructor of file removes the temporary file before the exception
    // leaves.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit())
        throw AtomicWriteError(file.errorText());
}

} // namespace ovl
