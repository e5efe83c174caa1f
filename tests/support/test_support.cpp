/*
 * Checks that TempHome points the platform's Documents location at its own created folder, that a
 * file written below it in a new subfolder reads back unchanged, and that HOME holds its earlier
 * value once the object ends.
 */
#include "support/temp_home.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

using ovl::test::TempHome;

TEST(TempHome, RedirectsDocumentsAndRestoresHome)
{
    const QByteArray before = qgetenv("HOME");
    {
        TempHome home;
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        EXPECT_EQ(QDir(docs).canonicalPath(), QDir(home.documents()).canonicalPath());
        EXPECT_TRUE(QDir(home.documents()).exists());
        ovl::test::writeFile(home.file(QStringLiteral("a/b.txt")), "x");
        EXPECT_EQ(ovl::test::readFile(home.file(QStringLiteral("a/b.txt"))), QByteArray("x"));
    }
    EXPECT_EQ(qgetenv("HOME"), before);
}
