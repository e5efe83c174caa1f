#pragma once
// A file that replaces its target only once it has been written completely.
//
// The bytes go to a temporary file in the target's folder; commit() puts them on the
// disk and gives the temporary file the target's name in one rename. When anything
// fails (a full disk, a folder that is gone, a write the system refused) the temporary
// file is removed, the target stays as it was, and errorString() holds the system's
// reason ("No space left on device"). Every file the program writes for the user goes
// through here.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <stdexcept>

namespace ovl {

class AtomicWriteError : public std::runtime_error
{
public:
    explicit AtomicWriteError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class AtomicFile : public QIODevice
{
public:
    explicit AtomicFile(const QString &target);
    ~AtomicFile() override;   // removes the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file and opens this device on it (write only, unbuffered).
    bool open(OpenMode mode = WriteOnly) override;
    // The file that is replaced on commit.
    QString fileName() const { return m_target; }
    // The temporary file, for libraries that write to a path of their own; commit()
    // checks and renames it all the same.
    QString temporaryFileName() const { return m_temp; }

    // Syncs, closes and renames; false (with errorString()) when anything failed on
    // the way, in which case the target is untouched.
    bool commit();
    // Drops what was written; the target is untouched.
    void cancel();
    // "target: reason" for messages.
    QString errorText() const;
    // Bytes written so far, and the last of them (up to 4 KB): a writer that appends to
    // what another library wrote (a PDF's update section) reads its end here.
    qint64 bytesWritten() const { return m_written + m_buffer.size(); }
    QByteArray lastBytes() const { return m_tail.right(kTailSize); }
    // The first system error of a write, 0 when none.
    int systemError() const { return m_errno; }

    // Tests only: every file written from now on fails with `error` once it would hold
    // more than `bytes` bytes, as a device that is full fails (bytes < 0: off again).
    static void failWritesAfterForTesting(qint64 bytes, int error);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    void fail(int error);
    bool flushBuffer();
    static constexpr qint64 kBufferSize = 1 << 16;
    static constexpr qint64 kTailSize = 4096;
    void removeTemporary();

    QString m_target;
    QString m_temp;
    QString m_resolved;   // the file renamed over (a link's target)
    int m_fd = -1;
    int m_errno = 0;
    qint64 m_written = 0;
    QByteArray m_buffer;
    QByteArray m_tail;
    bool m_committed = false;
};

// Writes `bytes` to `path` through an AtomicFile; throws AtomicWriteError with
// errorText() when it fails.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace ovl
