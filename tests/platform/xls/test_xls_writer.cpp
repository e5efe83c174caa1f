// Workbooks written here are read back by a real reader of the format (python3-xlrd).
#include "platform/xls/xls_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ovl;

namespace {

// Every sheet as {name, rows: [[cell, ...], ...]} with numbers as numbers.
QJsonArray readBack(const QString &path, int maxRows = 1000000)
{
    // Prints one JSON object per sheet with its name, row and column counts, the values of at most
    // maxRows rows and the cell type codes of the first three rows. An empty cell becomes None in
    // Python, which is null in JSON.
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
    // The script reads the path from argv[1] and the row limit from argv[2].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, QString::number(maxRows)});
    EXPECT_TRUE(p.waitForFinished(120000));
    // On failure, the reader's stderr is shown, so a workbook it rejects reports the reader's own
    // complaint.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // If the output cannot be parsed, the result is an empty array, so the callers' size
    // assertions fail.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

} // namespace

TEST(XlsWriter, TextAndNumbersReadBackAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xls"));
    xls::Workbook book(path);
    // The first member gives the column widths, here in characters. The later test relies on a
    // 20-wide column holding about 20 characters per line.
    book.beginSheet(QStringLiteral("URLs"), {{40.0, 10.0, 12.0}, true, {}});
    book.appendRow({xls::Cell::text(QStringLiteral("URL")), xls::Cell::text(QStringLiteral("Size")),
                    xls::Cell::text(QStringLiteral("Note"))},
                   xls::Style::Header);
    // Text that starts with "=" or "@" must be written as text, never as a formula.
    book.appendRow({xls::Cell::text(QStringLiteral("http://a/ä")), xls::Cell::number(1234.5),
                    xls::Cell::text(QStringLiteral("=HYPERLINK(\"x\")"))});
    // Quotes, markup and characters outside Latin-1 must come back verbatim, with no escaping
    // added.
    book.appendRow({xls::Cell::text(QStringLiteral("Ελληνικά 漢字 \"q\" <b>&amp;")), xls::Cell::number(-1),
                    xls::Cell::empty()},
                   xls::Style::Wrapped);
    book.appendRow({xls::Cell::text(QStringLiteral("line1\nline2")), xls::Cell::text(QString(5000, QLatin1Char('x'))),
                    xls::Cell::text(QStringLiteral("@SUM(A1)"))});
    book.finish();
    // The workbook is written through a temporary file beside the target, and none may remain once
    // finish returns.
    ASSERT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));

    const QJsonArray sheets = readBack(path);
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject s = sheets[0].toObject();
    EXPECT_EQ(s[QStringLiteral("name")].toString(), QStringLiteral("URLs"));
    // Four rows, and three columns because the widest row has three cells.
    EXPECT_EQ(s[QStringLiteral("nrows")].toInt(), 4);
    EXPECT_EQ(s[QStringLiteral("ncols")].toInt(), 3);
    const QJsonArray rows = s[QStringLiteral("rows")].toArray();
    EXPECT_EQ(rows[0].toArray()[1].toString(), QStringLiteral("Size"));
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("http://a/ä"));
    EXPECT_DOUBLE_EQ(rows[1].toArray()[1].toDouble(), 1234.5);
    // Formula-looking text stays text (cell type 1).
    EXPECT_EQ(rows[1].toArray()[2].toString(), QStringLiteral("=HYPERLINK(\"x\")"));
    // Type code 1 is the reader's text type, read from row 1, column 2 of the types table.
    EXPECT_EQ(s[QStringLiteral("types")].toArray()[1].toArray()[2].toInt(), 1);
    EXPECT_EQ(rows[2].toArray()[0].toString(), QStringLiteral("Ελληνικά 漢字 \"q\" <b>&amp;"));
    EXPECT_DOUBLE_EQ(rows[2].toArray()[1].toDouble(), -1);
    // The empty cell is read back as null through the None mapping in the script.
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
    // 40,000 characters is past the format's limit; row 1 must come back cut to kMaxCellText
    // rather than rejected.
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

// A workbook finished with no sheet begun still gets one empty sheet, because a reader needs at
// least one.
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
    // "data" clashes with "Data" when case is ignored and "a/b" holds a character a sheet name
    // cannot have. Both fall back to "Sheet" plus their 1-based position, and a 40-character name
    // is cut to 31.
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
    // Sixty characters of padding per row make the stream large enough to pass the size checked
    // below.
    const QString pad(60, QLatin1Char('p'));
    int written = 0;
    for (int sheet = 0; sheet < 2; ++sheet) {
        book.beginSheet(QStringLiteral("S%1").arg(sheet));
        // written keeps counting across sheets, so sheet two starts at kMaxRows.
        for (int r = 0; r < xls::kMaxRows; ++r, ++written)
            book.appendRow({xls::Cell::number(written), xls::Cell::text(pad + QString::number(written))});
        // Once a sheet holds kMaxRows rows, one more row throws instead of being dropped.
        EXPECT_THROW(book.appendRow({xls::Cell::number(0)}), xls::WriteError);
    }
    book.finish();
    // The compound file header lists at most 109 allocation sectors, each covering 128 sectors of
    // 512 bytes. A larger file needs the extension chain.
    EXPECT_GT(QFile(path).size(), 109LL * 128 * 512);
    // Only two rows per sheet go into the JSON, which keeps the output small.
    const QJsonArray sheets = readBack(path, 2);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[1].toObject()[QStringLiteral("nrows")].toInt(), xls::kMaxRows);
    // Sheet one holds 0 to kMaxRows − 1, so sheet two's row 1 holds kMaxRows + 1.
    EXPECT_DOUBLE_EQ(sheets[1].toObject()[QStringLiteral("rows")].toArray()[1].toArray()[0].toDouble(),
                     xls::kMaxRows + 1);
}

TEST(XlsWriter, UnwritableTargetThrowsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/t.xls"));
    // Neither building the workbook nor adding a row touches the missing folder. Only finish
    // fails.
    xls::Workbook book(path);
    book.appendRow({xls::Cell::text(QStringLiteral("a"))});
    EXPECT_THROW(book.finish(), xls::WriteError);
    EXPECT_FALSE(QFile::exists(path));
}

namespace {

// Runs an inline script with the given arguments and returns its standard output. A timeout or a
// non-zero exit is recorded as a test failure, and whatever was printed is still returned.
QString runPython(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Cell looks as a reader resolves them: fonts, alignment, frame lines and solid fills
// through the palette; a blank cell with a look keeps its frame; more colours than the
// palette holds take the nearest one.
TEST(XlsWriter, CellLooksReadBackWithFontsFramesAndFills)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("looks.xls"));
    xls::Workbook book(path);
    xls::Format header;
    header.bold = true;
    header.hasFontColor = true;
    // Colours are 0xRRGGBB values, so 0xFFFFFF is white.
    header.fontColor = 0xFFFFFF;
    header.hasFill = true;
    header.fill = 0x2E5C8A;
    header.left = {xls::Border::Thick, 0x2E5C8A};
    header.bottom = {xls::Border::Thin, 0xC80000};
    xls::Format right;
    right.italic = true;
    right.points = 8;
    right.align = xls::Format::Align::Right;
    right.top = {xls::Border::Medium, 0x008000};
    const int h = book.addFormat(header), r = book.addFormat(right);
    // Adding an equal look again returns the first index instead of making a second format.
    EXPECT_EQ(book.addFormat(header), h);   // one look, one format
    std::vector<xls::Cell> row{xls::Cell::text(QStringLiteral("Title")), xls::Cell::empty(), xls::Cell::text(QStringLiteral("42"))};
    row[0].format = h;
    // The blank cell also gets the header look, so its frame and fill must still be written.
    row[1].format = h;
    row[2].format = r;
    book.appendRow(row);
    // Sixty shades of grey: four more than the palette holds.
    std::vector<xls::Cell> greys;
    for (int i = 0; i < 60; ++i) {
        xls::Format f;
        f.hasFill = true;
        // Multiplying by 0x010101 puts the same byte into red, green and blue; for example, i = 10
        // gives 40 and so 0x282828. The greys run 0 to 236 in steps of 4.
        f.fill = quint32(i * 4) * 0x010101;
        greys.push_back(xls::Cell::text(QString::number(i)));
        greys.back().format = book.addFormat(f);
    }
    book.appendRow(greys);
    book.finish();

    // For the first row's three cells, the script prints the cell type, font, alignment, fill and
    // the line style and colour of three frame sides, resolving colour indexes through the
    // workbook's palette. For the greys, it counts exact palette matches and the largest channel
    // difference.
    const QString out = runPython(QStringLiteral(R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
def rgb(i): return '%02x%02x%02x' % b.colour_map[i] if b.colour_map.get(i) else 'auto'
for c in range(3):
    x = b.xf_list[s.cell_xf_index(0, c)]
    f = b.font_list[x.font_index]
    d = x.border
    print(c, 'type', s.cell_type(0, c), 'bold', f.bold, 'italic', f.italic, 'colour', rgb(f.colour_index),
          'align', x.alignment.hor_align, 'fill', x.background.fill_pattern, rgb(x.background.pattern_colour_index),
          'left', d.left_line_style, rgb(d.left_colour_index), 'top', d.top_line_style, rgb(d.top_colour_index),
          'bottom', d.bottom_line_style, rgb(d.bottom_colour_index), 'size', f.height)
worst, exact = 0, 0
for c in range(60):
    x = b.xf_list[s.cell_xf_index(1, c)]
    got = b.colour_map[x.background.pattern_colour_index]
    worst = max(worst, max(abs(got[k] - c * 4) for k in range(3)))
    exact += got == (c * 4,) * 3
print('exact', exact, 'worst', worst)
)"),
                                  {path});
    // The reader reports the thick left line as style 5 and the thin bottom line as style 1, with
    // fill pattern 1 for the solid fill.
    EXPECT_TRUE(out.contains(u"0 type 1 bold 1 italic 0 colour ffffff align 0 fill 1 2e5c8a left 5 2e5c8a top 0 000000 bottom 1 c80000"))
        << out.toStdString();
    // The blank cell of the header: the same look, so the frame and fill go on.
    EXPECT_TRUE(out.contains(u"1 type 6 bold 1 italic 0 colour ffffff align 0 fill 1 2e5c8a")) << out.toStdString();
    // The right-aligned cell has no font colour, so the reader shows "auto", and it has no fill
    // pattern.
    EXPECT_TRUE(out.contains(u"2 type 1 bold 0 italic 1 colour auto align 3 fill 0")) << out.toStdString();
    // Font height is in twentieths of a point: 200 is the default 10 points, and 160 is the 8
    // points set on the right-aligned look.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("^0 .* size 200$"), QRegularExpression::MultilineOption)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("^2 .* size 160$"), QRegularExpression::MultilineOption)))
        << out.toStdString();
    // The medium top line of the right-aligned look is reported as style 2.
    EXPECT_TRUE(out.contains(u"top 2 008000")) << out.toStdString();
    // The first row's four colours and 52 greys fill the palette; the other eight greys
    // (208 to 236) take the nearest of grey 204 and white.
    EXPECT_TRUE(out.contains(u"exact 52 worst 24")) << out.toStdString();
}

// Pictures: stored once in the workbook's picture store however often they are placed,
// each placed picture a shape with its anchor and a picture object. The drawing
// records are walked as a reader walks them: every container's length must add up.
TEST(XlsWriter, PicturesAreStoredOnceAndAnchoredAtTheirCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pictures.xls"));
    // A picture larger than one record, so the store goes on in CONTINUE records.
    QByteArray big(20000, '\0');
    // The bytes behind the PNG signature are a fixed pattern, so the stored copy can be compared
    // by hash. The total is 20,008 bytes, more than one record holds.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) & 0xFF);
    big.prepend("\x89PNG\r\n\x1a\n");
    const QByteArray small("\xFF\xD8\xFF\xE0 small jpeg \xFF\xD9");
    xls::Workbook book(path);
    book.beginSheet(QStringLiteral("One"), {{10.0, 10.0, 10.0}, true, {}});
    book.appendRow({xls::Cell::text(QStringLiteral("above"))});
    book.appendRow({xls::Cell::text(QStringLiteral("with picture"))}, xls::Style::Plain, 60);
    // The arguments are row, column, x and y offsets in pixels, then width and height. Column A,
    // 10 characters wide, is 70 px, so 10 + 100 px ends 40 px into column B.
    book.insertPicture(1, 0, 10, 5, 100, 40, big, xls::Workbook::PictureFormat::PNG);
    book.insertPicture(1, 2, 0, 0, 20, 20, small, xls::Workbook::PictureFormat::JPEG);
    book.appendRow({xls::Cell::text(QStringLiteral("below"))});
    book.beginSheet(QStringLiteral("Two"));
    book.appendRow({xls::Cell::text(QStringLiteral("again"))});
    // The same bytes on a second sheet must point to the existing store entry rather than be
    // stored again.
    book.insertPicture(0, 0, 0, 0, 64, 17, big, xls::Workbook::PictureFormat::PNG);
    book.finish();
    // Before the record-level checks, this confirms the reader still opens both sheets.
    EXPECT_EQ(readBack(path).size(), 2);   // still a workbook a reader opens

    // Splits the Workbook stream into records and joins the picture store's record with the
    // CONTINUE records after it. It then walks the nested drawing records, checking that each fits
    // inside its container. It prints each stored picture's instance and the hash of its bytes
    // after the 17-byte header, each sheet's picture references and anchors, and the objects per
    // sheet.
    const QString out = runPython(QStringLiteral(R"(
import sys, struct, hashlib
from xlrd import compdoc
data = open(sys.argv[1], 'rb').read()
mem, base, size = compdoc.CompDoc(data).locate_named_stream('Workbook')
stream = mem[base:base + size]
records, pos = [], 0
while pos + 4 <= len(stream):
    rid, n = struct.unpack_from('<HH', stream, pos)
    records.append((rid, stream[pos + 4:pos + 4 + n])); pos += 4 + n
errors = []
def walk(buf, at, end, found, depth=0):
    while at < end:
        vi, typ, n = struct.unpack_from('<HHI', buf, at)
        ver, inst = vi & 0xF, vi >> 4
        body = at + 8
        if body + n > end: errors.append('record 0x%x runs past its container' % typ); return
        if ver == 0xF: walk(buf, body, body + n, found, depth + 1)
        if typ == 0xF007: walk(buf, body + 36, body + n, found, depth + 1)   # a stored picture's own record
        found.append((typ, inst, buf[body:body + n]))
        at = body + n
group = b''
for i, (rid, d) in enumerate(records):
    if rid == 0xEB: group = d; j = i + 1
    if rid == 0xEB:
        while records[j][0] == 0x3C: group += records[j][1]; j += 1
found = []
walk(group, 0, len(group), found)
blips = [(inst, hashlib.md5(d[17:]).hexdigest()) for typ, inst, d in found if typ in (0xF01E, 0xF01D)]
print('blips', blips)
sheet, drawing, objects = -1, b'', []
for rid, d in records:
    if rid == 0x809 and struct.unpack_from('<H', d, 2)[0] == 0x10:
        sheet += 1; drawing = b''
    if rid == 0xEC: drawing += d
    if rid == 0x5D: objects.append((sheet, struct.unpack_from('<H', d, 4)[0]))
    if rid == 0x0A and sheet >= 0 and drawing:
        shapes = []
        walk(drawing, 0, len(drawing), shapes)
        pibs = [struct.unpack_from('<I', d, 2)[0] for typ, inst, d in shapes if typ == 0xF00B]
        anchors = [struct.unpack_from('<9H', d) for typ, inst, d in shapes if typ == 0xF010]
        print('sheet', sheet, 'pictures', pibs, 'anchors', [a[1:] for a in anchors])
        drawing = b''
print('objects', objects)
print('errors', errors)
)"),
                                  {path});
    const QString bigMd5 = QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex());
    const QString smallMd5 = QString::fromLatin1(QCryptographicHash::hash(small, QCryptographicHash::Md5).toHex());
    // Both hashes matching the input shows each picture is stored once, byte for byte, in the
    // order it was first placed.
    EXPECT_TRUE(out.contains(QStringLiteral("blips [(1760, '%1'), (1130, '%2')]").arg(bigMd5, smallMd5))) << out.toStdString();
    // Sheet one: the big picture (store entry 1) from 10 px into column A of row 2 to
    // 110 px, which ends 40 px into column B (70 px wide); the small one in column C.
    EXPECT_TRUE(out.contains(u"sheet 0 pictures [1, 2]")) << out.toStdString();
    // The script prints the last eight of each anchor's nine 16-bit fields.
    EXPECT_TRUE(out.contains(u"(0, 146, 1, 16, 1, 585, 1, 144)")) << out.toStdString();
    EXPECT_TRUE(out.contains(u"sheet 1 pictures [1]")) << out.toStdString();
    // Each placed picture has one object: two on sheet 0 and one on sheet 1.
    EXPECT_TRUE(out.contains(u"objects [(0, 8), (0, 8), (1, 8)]")) << out.toStdString();
    // An empty list means every drawing record fit inside its container.
    EXPECT_TRUE(out.contains(u"errors []")) << out.toStdString();
}
