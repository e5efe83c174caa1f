/*
 * Reads the reference files kept beside the text tests. testDataPath resolves a name in the folder
 * the build passes as OVL_TEXTS_TEST_DIR; readGivenTexts splits a tab-separated file after its
 * header line into GivenText rows, unescaping both text columns; readReferenceIds returns the ids
 * one per non-empty line. A missing or empty file is reported as a test failure and gives an empty
 * result.
 */
#include "tests/texts/texts_fixture.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>

namespace ovl::test {

QString testDataPath(const QString &name)
{
    return QDir(QStringLiteral(OVL_TEXTS_TEST_DIR)).filePath(name);
}

QString unescapeText(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash as the very last character has nothing to escape, so it is kept as it
        // stands.
        if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar c = s[++i];
        // Any other escaped character stands for itself, so a doubled backslash gives one
        // backslash.
        if (c == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (c == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (c == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else
            out += c;
    }
    return out;
}

std::vector<GivenText> readGivenTexts(const QString &fileName)
{
    const QByteArray data = readFile(testDataPath(fileName));
    EXPECT_FALSE(data.isEmpty()) << fileName.toStdString() << " not found";
    std::vector<GivenText> out;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (qsizetype n = 1; n < lines.size(); ++n) { // line 0 is the header
        if (lines[n].isEmpty())
            continue;
        const QStringList cols = lines[n].split(QLatin1Char('\t'));
        // A row without exactly three columns is reported and skipped, so one bad row does not
        // hide the checks on the rest.
        EXPECT_EQ(cols.size(), 3) << fileName.toStdString() << " line " << n + 1;
        if (cols.size() != 3)
            continue;
        GivenText g{cols[0], unescapeText(cols[1]), std::nullopt};
        // The marker \N in the German column means no German is given, which leaves the optional
        // empty.
        if (cols[2] != QLatin1String("\\N"))
            g.german = unescapeText(cols[2]);
        out.push_back(g);
    }
    return out;
}

QStringList readReferenceIds()
{
    const QByteArray data = readFile(testDataPath(QStringLiteral("text_ids.txt")));
    EXPECT_FALSE(data.isEmpty()) << "text_ids.txt not found";
    return QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace ovl::test
