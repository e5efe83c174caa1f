// Workbooks written here are read back by a real reader of the format (python3-xlrd).
#include "platform/xls/xls_writer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ovl;

namespace {

// Every sheet as {name, rows: [[cell, ...], ...]} with numbers as numbers.
QJsonArray readBack(const QString &path, int maxRows = 1000000)
{
    const QString script = QStringLiteral(R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
out = []
for s in book.sheets():
    rows = []
    for r in range(min(s.nrows, int(sys.argv[2]))):
        rows.append([c.value if c.ctype != xlrd.XL_CELL_EMPTY else None for c in s.row(r)])
    out.append({"name": s.name, "nrows": s.nrows, "ncols": s.ncols, "rows": rows,
                "types": [[c.ctype for c in s.row(r)] for r in range(min(s.nrows, 3))]})
print(json.dumps(out))
)");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, QString::number(maxRows)});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

} // namespace

TEST(XlsWriter, TextAndNumbersReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xls"));
    xls::Workbook book(path);
    book.beginSheet(QStringLiteral("URLs"), {{40.0, 10.0, 12.0}, true, {}});
    book.appendRow({xls::Cell::text(QStringLiteral("URL")), xls::Cell::text(QStringLiteral("Size")),
                    xls::Cell::text(QStringLiteral("Note"))},
                   xls::Style::Header);
    book.appendRow({xls::Cell::text(QStringLiteral("http://a/ä")), xls::Cell::number(1234.5),
                    xls::Cell::text(QStringLiteral("=HYPERLINK(\"x\")"))});
    book.appendRow({xls::Cell::text(QStringLiteral("Ελληνικά 漢字 \"q\" <b>&amp;")), xls::Cell::number(-1),
                    xls::Cell::empty()},
                   xls::Style::Wrapped);
    book.appendRow({xls::Cell::text(QStringLiteral("line1\nline2")), xls::Cell::text(QString(5000, QLatin1Char('x'))),
                    xls::Cell::text(QStringLiteral("@SUM(A1)"))});
    book.finish();
    ASSERT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));

    const QJsonArray sheets = readBack(path);
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject s = sheets[0].toObject();
    EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("URLs"));
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 4);
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 3);
    const QJsonArray rows = s[QStringLiteral("rows")].toArray();
    EXPECT_EQ(rows[0].toArray()[1].toString(), QStringLiteral("Size"));
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("http://a/ä"));
    EXPECT_DOUBLE_EQ(rows[1].toArray()[1].toDouble(), 1234.5);
    // Formula-looking text stays text (cell type 1).
    EXPECT_EQ(rows[1].toArray()[2].toString(), QStringLiteral("=HYPERLINK(\"x\")"));
    EXPECT_EQ(s[QStringLiteral("types")].toArray()[1].toArray()[2].toInt(), 1);
    EXPECT_EQ(rows[2].toArray()[0].toString(), QStringLiteral("Ελληνικά 漢字 \"q\" <b>&amp;"));
    EXPECT_DOUBLE_EQ(rows[2].toArray()[1].toDouble(), -1);
    EXPECT_TRUE(rows[2].toArray()[2].isNull());
    EXPECT_EQ(rows[3].toArray()[0].toString(), QStringLiteral("line1\nline2"));
    EXPECT_EQ(rows[3].toArray()[1].toString(), QString(5000, QLatin1Char('x')));
}

// Texts past one record's room go into the shared string table over CONTINUE records,
// up to the format's 32,767 characters; rows with wrapped text grow to their lines.
TEST(XlsWriter, LongTextsAndGrowingRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    QString wide;
    for (int i = 0; i < 12000; ++i)
        wide += QStringLiteral("漢a");   // 24,000 characters, split across records mid-text
    const QString tooLong = QString(40000, QLatin1Char('z'));
    xls::Workbook book(path);
    book.beginSheet(QStringLiteral("S"), {{20.0, 20.0}, true, {}});
    book.appendRow({xls::Cell::text(QStringLiteral("short")), xls::Cell::text(wide)}, xls::Style::Plain);
    book.appendRow({xls::Cell::text(tooLong), xls::Cell::text(QString(9000, QLatin1Char('y')))}, xls::Style::Plain);
    book.appendRow({xls::Cell::text(QStringLiteral("https://www.example.test/") + QString(200, QLatin1Char('p'))),
                    xls::Cell::text(QStringLiteral("one line"))},
                   xls::Style::Wrapped);
    book.appendRow({xls::Cell::text(QStringLiteral("plain")), xls::Cell::text(QStringLiteral("row"))},
                   xls::Style::Wrapped);
    book.finish();

    const QJsonArray rows = readBack(path)[0].toObject()[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toArray()[1].toString(), wide);
    EXPECT_EQ(rows[1].toArray()[0].toString(), QString(xls::kMaxCellText, QLatin1Char('z')));
    EXPECT_EQ(rows[1].toArray()[1].toString(), QString(9000, QLatin1Char('y')));

    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, xlrd\n"
                            "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                            "print(' '.join(str(s.rowinfo_map[r].height if r in s.rowinfo_map else 0) for r in range(4)))"),
             path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList heights = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(heights.size(), 4) << p.readAllStandardError().toStdString();
    // 225 characters in a 20-character column: about a dozen lines, never one.
    EXPECT_GE(heights[2].toInt(), 255 * 9);
    EXPECT_EQ(heights[3].toInt(), 0);   // one line: the default height
}

TEST(XlsWriter, SmallAndEmptyWorkbooksAreValid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xls"));
    xls::Workbook book(path);
    book.finish();
    const QJsonArray sheets = readBack(path);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].toObject()[QStringLiteral("nrows")].toInt(), 0);
}

TEST(XlsWriter, SheetNamesAreMadeValidAndUnique)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.xls"));
    xls::Workbook book(path);
    book.beginSheet(QStringLiteral("Data"));
    book.beginSheet(QStringLiteral("data"));
    book.beginSheet(QStringLiteral("a/b"));
    book.beginSheet(QString(40, QLatin1Char('n')));
    book.finish();
    const QJsonArray sheets = readBack(path);
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(sheets[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Data"));
    EXPECT_EQ(sheets[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Sheet2"));
    EXPECT_EQ(sheets[2].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Sheet3"));
    EXPECT_EQ(sheets[3].toObject()[QStringLiteral("name")].toString(), QString(31, QLatin1Char('n')));
}

// A full sheet plus a second one makes a stream whose allocation table needs more
// sectors than the file header lists (the extension chain).
TEST(XlsWriter, LargeWorkbookAcrossSheetsReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    xls::Workbook book(path);
    const QString pad(60, QLatin1Char('p'));
    int written = 0;
    for (int sheet = 0; sheet < 2; ++sheet) {
        book.beginSheet(QStringLiteral("S%1").arg(sheet));
        for (int r = 0; r < xls::kMaxRows; ++r, ++written)
            book.appendRow({xls::Cell::number(written), xls::Cell::text(pad + QString::number(written))});
        EXPECT_THROW(book.appendRow({xls::Cell::number(0)}), xls::WriteError);
    }
    book.finish();
    EXPECT_GT(QFile(path).size(), 109LL * 128 * 512);
    const QJsonArray sheets = readBack(path, 2);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[1].toObject()[QStringLiteral("nrows")].toInt(), xls::kMaxRows);
    EXPECT_DOUBLE_EQ(sheets[1].toObject()[QStringLiteral("rows")].toArray()[1].toArray()[0].toDouble(),
                     xls::kMaxRows + 1);
}

TEST(XlsWriter, UnwritableTargetThrowsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/t.xls"));
    xls::Workbook book(path);
    book.appendRow({xls::Cell::text(QStringLiteral("a"))});
    EXPECT_THROW(book.finish(), xls::WriteError);
    EXPECT_FALSE(QFile::exists(path));
}
