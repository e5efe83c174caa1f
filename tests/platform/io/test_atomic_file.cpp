// Files written through AtomicFile: complete or not at all, with the system's reason.
#include "platform/io/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ovl;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the target is left in the folder: no temporary file stays behind.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

struct FullDevice
{
    explicit FullDevice(qint64 after) { AtomicFile::failWritesAfterForTesting(after, ENOSPC); }
    ~FullDevice() { AtomicFile::failWritesAfterForTesting(-1, 0); }
};

} // namespace

TEST(AtomicFile, ReplacesTheTargetWholeAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    WriteFileAtomically(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    QByteArray big(300000, 'x');   // past the device's own buffer
    WriteFileAtomically(path, big);
    EXPECT_EQ(readAll(path), big);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.csv")});
}

// A device that fills up (here at 0 bytes, and in the middle of a large write) keeps
// the old file and reports "No space left on device", whatever the write's size.
TEST(AtomicFile, AFullDeviceKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.csv"));
    WriteFileAtomically(path, "the old export");
    for (qint64 after : {qint64(0), qint64(100), qint64(200000)}) {
        FullDevice full(after);
        try {
            WriteFileAtomically(path, QByteArray(300000, 'n'));
            ADD_FAILURE() << "no error at " << after;
        } catch (const AtomicWriteError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("keep.csv")));
        }
        EXPECT_EQ(readAll(path), QByteArray("the old export"));
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("keep.csv")});
    }
    // A library that writes the temporary file by its path is held to the same limit.
    {
        FullDevice full(10);
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        QFile direct(file.temporaryFileName());
        ASSERT_TRUE(direct.open(QIODevice::WriteOnly));
        direct.write(QByteArray(50, 'l'));
        direct.close();
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.systemError(), ENOSPC);
    }
    EXPECT_EQ(readAll(path), QByteArray("the old export"));
}

TEST(AtomicFile, AFolderThatIsNotThereFailsWithItsReason)
{
    QTemporaryDir dir;
    AtomicFile file(dir.filePath(QStringLiteral("missing/x.txt")));
    EXPECT_FALSE(file.open());
    EXPECT_EQ(file.systemError(), ENOENT);
    EXPECT_TRUE(file.errorText().contains(QStringLiteral("x.txt")));
}

TEST(AtomicFile, DroppedOrCancelledWritesLeaveNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    {
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        file.write("half");
    }   // never committed
    {
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        file.write("half");
        file.cancel();
        EXPECT_FALSE(file.commit());
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

// A link is followed: the file it points at gets the new text, the link stays a link.
TEST(AtomicFile, ALinkStaysALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    WriteFileAtomically(real, "a");
    ASSERT_TRUE(QFile::link(real, link));
    WriteFileAtomically(link, "b");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), QByteArray("b"));
}

// The same on a real device that is full: a small tmpfs, where the system allows this
// process to mount one (root with the right to mount); skipped elsewhere.
TEST(AtomicFile, ARealFullDeviceKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QByteArray where = QFile::encodeName(dir.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{where};
    const QString path = dir.filePath(QStringLiteral("keep.csv"));
    WriteFileAtomically(path, "the old export");
    // Fill what is left.
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    try {
        WriteFileAtomically(path, QByteArray(200000, 'n'));
        ADD_FAILURE() << "no error on a full device";
    } catch (const AtomicWriteError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << e.message().toStdString();
    }
    EXPECT_EQ(readAll(path), QByteArray("the old export"));
    EXPECT_EQ(entries(dir.path()).size(), 2);   // the export and the filler, no temporary file
}
