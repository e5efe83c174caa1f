#include "platform/xls/xls_writer.h"

#include "platform/io/atomic_file.h"
#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ovl::xls {

WriteError::WriteError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

namespace {

// Record numbers of the BIFF8 records written here.
enum : quint16 {
    rEOF = 0x000A,
    rCODEPAGE = 0x0042,
    rWINDOW1 = 0x003D,
    rFONT = 0x0031,
    rCOLINFO = 0x007D,
    rBOUNDSHEET = 0x0085,
    rHPAGEBREAKS = 0x001B,
    rWSBOOL = 0x0081,
    rSETUP = 0x00A1,
    rMERGEDCELLS = 0x00E5,
    rDIMENSIONS = 0x0200,
    rNUMBER = 0x0203,
    rLABEL = 0x0204,
    rWINDOW2 = 0x023E,
    rSTYLE = 0x0293,
    rXF = 0x00E0,
    rBOF = 0x0809,
    rROW = 0x0208,
    rSST = 0x00FC,
    rLABELSST = 0x00FD,
    rCONTINUE = 0x003C,
    rBLANK = 0x0201,
    rPALETTE = 0x0092,
    rMSODRAWINGGROUP = 0x00EB,
    rMSODRAWING = 0x00EC,
    rOBJ = 0x005D,
};

// The most data one record holds; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;
// Texts up to this length go into their cell's own record; longer ones into the shared
// string table, which CONTINUE records let grow to the format's 32,767 characters.
constexpr int kMaxLabelText = 4100;

// Cell formats: 0..14 are the style formats every workbook carries, 15 the default
// cell format; ours follow.
constexpr quint16 kXfPlain = 15, kXfWrapped = 16, kXfHeader = 17, kXfWrappedBold = 18;
// The cell formats of Workbook::addFormat follow ours; the format holds about 4,050.
constexpr int kFirstFormatXf = 19;
constexpr int kMaxFormats = 4000;
// Colours are indexes into a palette of 56 (8 to 63); 64 and 65 are the reader's own
// foreground and background, 0x7FFF a font's automatic colour.
constexpr int kPaletteFirst = 8, kPaletteSize = 56;

quint16 xfFor(Style style)
{
    switch (style) {
    case Style::Header: return kXfHeader;
    case Style::Wrapped: return kXfWrapped;
    case Style::WrappedBold: return kXfWrappedBold;
    case Style::Plain: break;
    }
    return kXfPlain;
}

constexpr quint32 kEndOfChain = 0xFFFFFFFE, kFreeSect = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD,
                  kDifSect = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr qint64 kMiniStreamCutoff = 4096;

struct Bytes
{
    QByteArray b;
    void u8(quint8 v) { b.append(char(v)); }
    void u16(quint16 v)
    {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    }
    void u32(quint32 v)
    {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char c[8];
        qToLittleEndian(bits, c);
        b.append(c, 8);
    }
    void zeros(int n) { b.append(n, '\0'); }
    // The header of a drawing record: version and instance, type, length of what follows.
    void art(quint16 version, quint16 instance, quint16 type, quint32 length)
    {
        u16(quint16(version | instance << 4));
        u16(type);
        u32(length);
    }
    // The characters after a length: one byte each when every one fits (flag 0), else
    // UTF-16 little-endian (flag 1).
    void chars(const QString &s)
    {
        const bool wide = std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
        u8(wide ? 1 : 0);
        for (QChar c : s) {
            if (wide)
                u16(c.unicode());
            else
                u8(quint8(c.unicode()));
        }
    }
    void shortString(const QString &s)
    {
        u8(quint8(s.size()));
        chars(s);
    }
    void longString(const QString &s)
    {
        u16(quint16(s.size()));
        chars(s);
    }
};

QByteArray record(quint16 id, const QByteArray &data)
{
    Bytes r;
    r.u16(id);
    r.u16(quint16(data.size()));
    r.b.append(data);
    return r.b;
}

QByteArray bof(quint16 kind)
{
    Bytes d;
    d.u16(0x0600);   // BIFF8
    d.u16(kind);     // 0x0005 workbook globals, 0x0010 worksheet
    d.u16(0x0DBB);   // build
    d.u16(0x07CC);   // year
    d.u32(0);        // file history
    d.u32(0x06);     // lowest version that may read the file
    return record(rBOF, d.b);
}

QByteArray font(bool bold, bool italic = false, bool underline = false, quint16 color = 0x7FFF, quint16 twentieths = 200)
{
    Bytes d;
    d.u16(twentieths);      // the size in twentieths of a point (10 points unless set)
    d.u16(quint16((bold ? 0x0001 : 0) | (italic ? 0x0002 : 0)));   // the bold flag for readers of older files
    d.u16(color);
    d.u16(bold ? 700 : 400);
    d.u16(0);               // no super- or subscript
    d.u8(underline ? 1 : 0);
    d.u8(0);                // family
    d.u8(0);                // character set
    d.u8(0);
    d.shortString(QStringLiteral("Arial"));
    return record(rFONT, d.b);
}

// One cell format. A style format (parent 0xFFF) or a cell format on style 0.
QByteArray xf(bool style, quint16 fontIndex, bool wrap)
{
    Bytes d;
    d.u16(fontIndex);
    d.u16(0);                                     // number format "General"
    d.u16(style ? 0xFFF5 : 0x0001);               // locked; style: parent 0xFFF
    d.u8(quint8(0x20 | (wrap ? 0x08 : 0)));       // bottom aligned, wrap
    d.u8(0);                                      // no rotation
    // Attributes the cell format sets itself (for a style: the ones it leaves).
    quint8 used = style ? 0xF4 : 0;
    if (!style && fontIndex != 0)
        used |= 0x08;   // font
    if (!style && wrap)
        used |= 0x10;   // alignment
    d.u8(0);
    d.u8(used);
    d.u32(0);                                     // no borders
    d.u32(0);
    d.u16(0x20C0);                                // pattern colours: automatic
    return record(rXF, d.b);
}

QByteArray styleNormal()
{
    Bytes d;
    d.u16(0x8000);   // built-in style on format 0
    d.u8(0);         // "Normal"
    d.u8(0xFF);
    return record(rSTYLE, d.b);
}

// The palette, fonts and cell formats the looks of Workbook::addFormat need.
struct FormatTables
{
    QByteArray fonts;     // FONT records after the five fixed ones
    QByteArray xfs;       // one XF per look, in order
    QByteArray palette;   // a PALETTE record, or nothing when no look has a colour
};

FormatTables formatTables(const std::vector<Format> &formats)
{
    FormatTables t;
    std::vector<quint32> palette;
    auto red = [](quint32 c) { return long((c >> 16) & 0xFF); };
    auto green = [](quint32 c) { return long((c >> 8) & 0xFF); };
    auto blue = [](quint32 c) { return long(c & 0xFF); };
    auto colorIndex = [&](quint32 c) -> quint16 {
        c &= 0xFFFFFF;
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == c)
                return quint16(kPaletteFirst + int(i));
        if (palette.size() < size_t(kPaletteSize)) {
            palette.push_back(c);
            return quint16(kPaletteFirst + int(palette.size()) - 1);
        }
        // Full: the nearest colour of the palette.
        size_t best = 0;
        long bestDistance = -1;
        for (size_t i = 0; i < palette.size(); ++i) {
            const long dr = red(c) - red(palette[i]), dg = green(c) - green(palette[i]), db = blue(c) - blue(palette[i]);
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return quint16(kPaletteFirst + int(best));
    };
    // Fonts 0 to 3 and 5 are written before these; index 4 does not exist.
    std::vector<std::array<quint16, 5>> fontKeys;   // bold, italic, underline, colour, size
    auto fontIndex = [&](const Format &f) -> quint16 {
        const quint16 color = f.hasFontColor ? colorIndex(f.fontColor) : quint16(0x7FFF);
        // Sizes from 1 to 409 points, as readers hold them.
        const quint16 size = f.points > 0 ? quint16(std::clamp(std::lround(f.points * 20), 20L, 8180L)) : quint16(200);
        const std::array<quint16, 5> key{quint16(f.bold), quint16(f.italic), quint16(f.underline), color, size};
        if (key == std::array<quint16, 5>{0, 0, 0, 0x7FFF, 200})
            return 0;
        if (key == std::array<quint16, 5>{1, 0, 0, 0x7FFF, 200})
            return 5;
        for (size_t i = 0; i < fontKeys.size(); ++i)
            if (fontKeys[i] == key)
                return quint16(6 + i);
        fontKeys.push_back(key);
        t.fonts += font(f.bold, f.italic, f.underline, color, size);
        return quint16(6 + fontKeys.size() - 1);
    };
    for (const Format &f : formats) {
        Bytes d;
        d.u16(fontIndex(f));
        d.u16(0);                        // number format "General"
        d.u16(0x0001);                   // locked, on style 0
        d.u8(quint8(int(f.align) | (f.wrap ? 0x08 : 0)));   // top aligned
        d.u8(0);                         // no rotation
        d.u8(0);
        const bool borders = f.left.line || f.top.line || f.right.line || f.bottom.line;
        d.u8(quint8(0x08 | 0x10 | (borders ? 0x20 : 0) | (f.hasFill ? 0x40 : 0)));
        auto line = [&](const Border &b) { return quint32(b.line); };
        auto lineColor = [&](const Border &b) { return b.line ? quint32(colorIndex(b.color)) : 0u; };
        d.u32(line(f.left) | line(f.right) << 4 | line(f.top) << 8 | line(f.bottom) << 12 | lineColor(f.left) << 16
              | lineColor(f.right) << 23);
        d.u32(lineColor(f.top) | lineColor(f.bottom) << 7 | (f.hasFill ? 1u << 26 : 0u));
        d.u16(f.hasFill ? quint16(colorIndex(f.fill) | 65 << 7) : quint16(0x20C0));
        t.xfs += record(rXF, d.b);
    }
    if (!palette.empty()) {
        Bytes d;
        d.u16(quint16(kPaletteSize));
        for (int i = 0; i < kPaletteSize; ++i) {
            const quint32 c = size_t(i) < palette.size() ? palette[size_t(i)] : 0xFFFFFF;
            d.u8(quint8(red(c)));
            d.u8(quint8(green(c)));
            d.u8(quint8(blue(c)));
            d.u8(0);
        }
        t.palette = record(rPALETTE, d.b);
    }
    return t;
}

QByteArray window1()
{
    Bytes d;
    d.u16(0);
    d.u16(0);
    d.u16(0x4000);
    d.u16(0x2000);
    d.u16(0x0038);   // scroll bars and sheet tabs shown
    d.u16(0);        // active sheet
    d.u16(0);        // first visible tab
    d.u16(1);        // selected sheets
    d.u16(0x0258);   // tab bar width
    return record(rWINDOW1, d.b);
}

QByteArray boundSheet(quint32 offset, const QString &name)
{
    Bytes d;
    d.u32(offset);
    d.u8(0);   // visible
    d.u8(0);   // worksheet
    d.shortString(name);
    return record(rBOUNDSHEET, d.b);
}

QByteArray dimensions(int rows, int columns)
{
    Bytes d;
    d.u32(0);
    d.u32(quint32(rows));
    d.u16(0);
    d.u16(quint16(columns));
    d.u16(0);
    return record(rDIMENSIONS, d.b);
}

QByteArray window2(bool gridLines, bool selected)
{
    Bytes d;
    quint16 flags = 0x0004 | 0x0010 | 0x0020 | 0x0080;   // headers, zeros, default colour, outline
    if (gridLines)
        flags |= 0x0002;
    if (selected)
        flags |= 0x0200 | 0x0400;
    d.u16(flags);
    d.u16(0);
    d.u16(0);
    d.u32(64);   // header colour: automatic
    d.u16(0);
    d.u16(0);
    d.u32(0);
    return record(rWINDOW2, d.b);
}

// The shared string table: every string as UTF-16, split over CONTINUE records where
// a record is full (a string's characters go on after a repeated option byte).
QByteArray sharedStrings(const std::vector<QString> &strings)
{
    if (strings.empty())
        return {};
    QByteArray out;
    Bytes cur;
    cur.u32(quint32(strings.size()));
    cur.u32(quint32(strings.size()));
    quint16 id = rSST;
    auto flush = [&] {
        out += record(id, cur.b);
        cur.b.clear();
        id = rCONTINUE;
    };
    for (const QString &text : strings) {
        if (cur.b.size() + 5 > kMaxRecordData)   // length, options and one character stay together
            flush();
        cur.u16(quint16(text.size()));
        cur.u8(1);
        qsizetype i = 0;
        while (i < text.size()) {
            qsizetype room = (kMaxRecordData - cur.b.size()) / 2;
            if (room <= 0) {
                flush();
                cur.u8(1);
                room = (kMaxRecordData - 1) / 2;
            }
            const qsizetype take = std::min(room, text.size() - i);
            for (qsizetype k = 0; k < take; ++k)
                cur.u16(text[i + k].unicode());
            i += take;
        }
    }
    flush();
    return out;
}

QByteArray globals(const std::vector<QString> &names, const std::vector<qint64> &sheetStarts,
                   const std::vector<QString> &strings, const std::vector<Format> &formats,
                   const QByteArray &drawingGroup, qint64 &size)
{
    const QByteArray sst = sharedStrings(strings);
    const FormatTables looks = formatTables(formats);
    // Built twice: first to learn its own size, which the sheet offsets depend on.
    auto build = [&](qint64 base) {
        QByteArray g = bof(0x0005);
        Bytes cp;
        cp.u16(1200);   // UTF-16
        g += record(rCODEPAGE, cp.b);
        g += window1();
        for (int i = 0; i < 4; ++i)
            g += font(false);
        g += font(true);   // index 5: the fourth index does not exist in this format
        g += looks.fonts;
        for (int i = 0; i < 15; ++i)
            g += xf(true, 0, false);
        g += xf(false, 0, false);   // 15
        g += xf(false, 0, true);    // 16
        g += xf(false, 5, false);   // 17
        g += xf(false, 5, true);    // 18
        g += looks.xfs;             // 19 on
        g += styleNormal();
        g += looks.palette;
        for (size_t i = 0; i < names.size(); ++i)
            g += boundSheet(quint32(base + sheetStarts[i]), names[i]);
        g += drawingGroup;
        g += sst;
        g += record(rEOF, {});
        return g;
    };
    size = build(0).size();
    return build(size);
}

void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    if (type != 0) {
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian(quint16(name[i].unicode()), e.data() + 2 * i);
        qToLittleEndian(quint16((name.size() + 1) * 2), e.data() + 64);
        e[66] = char(type);
        e[67] = 1;   // black
    }
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

Workbook::Workbook(QString path) : m_path(std::move(path))
{
    if (!m_data.open())
        throw WriteError(m_data.errorString());
}

Workbook::~Workbook() = default;

void Workbook::write(const QByteArray &bytes)
{
    if (m_data.write(bytes) != bytes.size())
        throw WriteError(m_data.errorString());
}

QString Workbook::uniqueName(const QString &name) const
{
    QString n = name.left(31);
    static const QString bad = QStringLiteral(":\\/?*[]");
    const bool invalid = n.trimmed().isEmpty() || std::any_of(n.begin(), n.end(), [](QChar c) {
                             return bad.contains(c) || c.unicode() < 0x20;
                         });
    auto used = [this](const QString &candidate) {
        return std::any_of(m_sheets.begin(), m_sheets.end(), [&](const SheetInfo &s) {
            return s.name.compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    if (!invalid && !used(n))
        return n;
    for (int i = int(m_sheets.size()) + 1;; ++i) {
        const QString candidate = QStringLiteral("Sheet%1").arg(i);
        if (!used(candidate))
            return candidate;
    }
}

void Workbook::beginSheet(const QString &name, const SheetOptions &options)
{
    if (m_finished)
        throw WriteError(QStringLiteral("The workbook is finished"));
    endSheet();
    SheetInfo s;
    s.name = uniqueName(name);
    s.start = m_data.pos();
    s.gridLines = options.showGridLines;
    s.columnWidths = options.columnWidths;
    m_sheets.push_back(s);
    m_inSheet = true;
    m_row = 0;
    write(bof(0x0010));
    std::vector<int> breaks;
    for (int r : options.rowBreaks)
        if (r > 0 && r < kMaxRows)
            breaks.push_back(r);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    if (breaks.size() > 1026)   // the most one record holds
        breaks.resize(1026);
    if (options.fitToPageWidth) {
        Bytes d;
        // Automatic page breaks shown, outline symbols below and right; fit to pages.
        d.u16(0x04C1 | 0x0100);
        write(record(rWSBOOL, d.b));
    }
    if (!breaks.empty()) {
        Bytes d;
        d.u16(quint16(breaks.size()));
        for (int r : breaks) {
            d.u16(quint16(r));
            d.u16(0);
            d.u16(quint16(kMaxColumns - 1));
        }
        write(record(rHPAGEBREAKS, d.b));
    }
    if (options.fitToPageWidth) {
        // One page wide, as many pages tall as the rows need.
        Bytes d;
        d.u16(0);       // the printer's paper size
        d.u16(100);     // scale, ignored when fitting
        d.u16(1);       // first page number
        d.u16(1);       // pages wide
        d.u16(0);       // pages tall: any
        d.u16(0x0006);  // portrait; paper size, scale and orientation not set (the printer's)
        d.u16(0);
        d.u16(0);
        for (int k = 0; k < 16; ++k)   // header and footer margins: 0.5 inches each (doubles)
            d.u8(k == 6 || k == 14 ? 0xE0 : k == 7 || k == 15 ? 0x3F : 0);
        d.u16(1);       // copies
        write(record(rSETUP, d.b));
    }
    int col = 0;
    for (double w : options.columnWidths) {
        if (col >= kMaxColumns)
            break;
        Bytes d;
        d.u16(quint16(col));
        d.u16(quint16(col));
        d.u16(quint16(std::clamp(std::lround(w * 256), 256L, 255L * 256)));
        d.u16(kXfPlain);
        d.u16(0);
        d.u16(0);
        write(record(rCOLINFO, d.b));
        ++col;
    }
    m_sheets.back().dimensionsAt = m_data.pos();
    write(dimensions(0, 0));   // filled in when the sheet ends
}

void Workbook::appendRow(const std::vector<Cell> &cells, Style style, double minHeight)
{
    if (!m_inSheet)
        beginSheet(QString());
    if (m_row >= kMaxRows)
        throw WriteError(QStringLiteral("A sheet holds at most %1 rows").arg(kMaxRows));
    const quint16 rowXf = xfFor(style);
    QByteArray out;
    const int n = std::min<int>(int(cells.size()), kMaxColumns);
    // A row with wrapped text grows to its lines (readers keep a row's stored height,
    // and wrapped text would run over the rows below): about one line per column width
    // of characters, 12.75 points a line.
    {
        const std::vector<double> &widths = m_sheets.back().columnWidths;
        int lines = 1;
        for (int c = 0; c < n; ++c) {
            const Cell &cell = cells[size_t(c)];
            const Style st = cell.style >= 0 && cell.style <= int(Style::WrappedBold) ? Style(cell.style) : style;
            const bool wraps = cell.format >= 0 && size_t(cell.format) < m_formats.size()
                                   ? m_formats[size_t(cell.format)].wrap
                                   : st == Style::Wrapped || st == Style::WrappedBold;
            if (cell.kind != Cell::Kind::Text || !wraps)
                continue;
            auto widthOf = [&widths](int col) { return size_t(col) < widths.size() ? widths[size_t(col)] : 8.43; };
            double width = widthOf(c);
            // A cell joined with its neighbours wraps at the joined width.
            for (const auto &m : m_sheets.back().merges)
                if (m[0] == m_row && m[2] == c) {
                    for (int k = c + 1; k <= m[3]; ++k)
                        width += widthOf(k);
                    break;
                }
            const int perLine = std::max(1, int(std::floor(width * 1.1)) - 1);
            int cellLines = 0;
            for (const QStringView line : QStringView(cell.textValue).left(kMaxCellText).split(u'\n'))
                cellLines += std::max<int>(1, int((line.size() + perLine - 1) / perLine));
            lines = std::max(lines, cellLines);
        }
        const int twips = std::min(std::max(lines * 255, int(std::lround(minHeight * 20))), 8190);
        if (twips > 255) {
            m_sheets.back().rowHeights.resize(size_t(m_row) + 1, 0);
            m_sheets.back().rowHeights[size_t(m_row)] = quint16(twips);
            Bytes d;
            d.u16(quint16(m_row));
            d.u16(0);
            d.u16(quint16(n));
            d.u16(quint16(twips));   // custom height
            d.u16(0);
            d.u16(0);
            d.u16(0x0140);   // height set by us; bit 8 always set
            d.u16(kXfPlain);
            out += record(rROW, d.b);
        }
    }
    for (int c = 0; c < n; ++c) {
        const Cell &cell = cells[size_t(c)];
        Bytes d;
        d.u16(quint16(m_row));
        d.u16(quint16(c));
        const bool ownLook = cell.format >= 0 && size_t(cell.format) < m_formats.size();
        if (ownLook)
            d.u16(quint16(kFirstFormatXf + cell.format));
        else
            d.u16(cell.style >= 0 && cell.style <= int(Style::WrappedBold) ? xfFor(Style(cell.style)) : rowXf);
        if (cell.kind == Cell::Kind::Empty || (cell.kind == Cell::Kind::Text && cell.textValue.isEmpty())) {
            if (ownLook)
                out += record(rBLANK, d.b);
        } else if (cell.kind == Cell::Kind::Number && std::isfinite(cell.numberValue)) {
            d.f64(cell.numberValue);
            out += record(rNUMBER, d.b);
        } else if (cell.kind != Cell::Kind::Empty && !cell.textValue.isEmpty()) {
            QString t = cell.kind == Cell::Kind::Number ? QString::number(cell.numberValue)
                                                         : cell.textValue.left(kMaxCellText);
            // A cut must not leave half of a surrogate pair behind.
            if (t.size() == kMaxCellText && t.back().isHighSurrogate())
                t.chop(1);
            if (t.size() > kMaxLabelText) {
                d.u32(quint32(m_sharedStrings.size()));
                m_sharedStrings.push_back(t);
                out += record(rLABELSST, d.b);
            } else {
                d.longString(t);
                out += record(rLABEL, d.b);
            }
        }
    }
    write(out);
    SheetInfo &s = m_sheets.back();
    ++m_row;
    s.rows = m_row;
    s.columns = std::max(s.columns, n);
}

int Workbook::addFormat(const Format &format)
{
    const auto it = std::find(m_formats.begin(), m_formats.end(), format);
    if (it != m_formats.end())
        return int(it - m_formats.begin());
    if (m_formats.size() >= size_t(kMaxFormats))
        return -1;
    m_formats.push_back(format);
    return int(m_formats.size()) - 1;
}

void Workbook::mergeCells(int row, int column, int lastRow, int lastColumn)
{
    if (!m_inSheet)
        beginSheet(QString());
    if (row < 0 || column < 0 || lastRow < row || lastColumn < column || lastRow >= kMaxRows || lastColumn >= kMaxColumns
        || (row == lastRow && column == lastColumn))
        return;
    m_sheets.back().merges.push_back({quint16(row), quint16(lastRow), quint16(column), quint16(lastColumn)});
}

void Workbook::insertPicture(int row, int column, double x, double y, double width, double height,
                             const QByteArray &bytes, PictureFormat format)
{
    if (!m_inSheet)
        beginSheet(QString());
    if (bytes.isEmpty() || row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns || width <= 0 || height <= 0)
        return;
    const QByteArray uid = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    int blip = -1;
    for (size_t i = 0; i < m_blips.size(); ++i)
        if (m_blips[i].uid == uid && m_blips[i].bytes == bytes)
            blip = int(i);
    if (blip < 0) {
        m_blips.push_back({bytes, uid, format, 0});
        blip = int(m_blips.size()) - 1;
    }
    ++m_blips[size_t(blip)].references;
    m_sheets.back().pictures.push_back({row, column, std::max(0.0, x), std::max(0.0, y), width, height, blip});
}

// A sheet's pictures: one drawing whose first record holds the drawing's frame, each
// picture a shape record followed by its object record.
QByteArray Workbook::drawingRecords(SheetInfo &sheet)
{
    if (sheet.pictures.empty())
        return {};
    sheet.drawing = ++m_drawings;
    const quint32 firstShape = quint32(sheet.drawing) * 1024;
    // Pixels of a column and a row, as the widths and heights written give them.
    auto columnPixels = [&sheet](int c) {
        return size_t(c) < sheet.columnWidths.size()
                   ? std::clamp(std::lround(sheet.columnWidths[size_t(c)] * 256), 256L, 255L * 256) * 7.0 / 256.0
                   : 64.0;
    };
    auto rowPixels = [&sheet](int r) {
        const quint16 twips = size_t(r) < sheet.rowHeights.size() ? sheet.rowHeights[size_t(r)] : 0;
        return (twips ? twips : 255) / 15.0;
    };
    // A point of the sheet as a cell and the offset into it (1/1024 of the column,
    // 1/256 of the row, the anchor's units).
    auto place = [](int start, double offset, int limit, auto pixels, double fraction, quint16 &cell, quint16 &into) {
        int i = start;
        while (i + 1 < limit && offset >= pixels(i)) {
            offset -= pixels(i);
            ++i;
        }
        cell = quint16(i);
        into = quint16(std::clamp(std::lround(offset / pixels(i) * fraction), 0L, long(fraction) - 1));
    };

    constexpr quint32 kShapeLength = 16 + 14 + 26 + 8;   // shape, one property, anchor, client data
    constexpr quint32 kGroupLength = 40;
    const quint32 shapes = quint32(sheet.pictures.size());
    const quint32 groupLength = (8 + kGroupLength) + shapes * (8 + kShapeLength);

    QByteArray out;
    for (size_t i = 0; i < sheet.pictures.size(); ++i) {
        const SheetInfo::Picture &p = sheet.pictures[i];
        Bytes d;
        if (i == 0) {
            d.art(0xF, 0, 0xF002, 16 + 8 + groupLength);       // the drawing
            d.art(0, quint16(sheet.drawing), 0xF008, 8);
            d.u32(shapes + 1);                                  // shapes, with the group
            d.u32(firstShape + shapes);                         // the last shape's number
            d.art(0xF, 0, 0xF003, groupLength);                 // the shapes
            d.art(0xF, 0, 0xF004, kGroupLength);                // the group shape itself
            d.art(1, 0, 0xF009, 16);
            d.zeros(16);
            d.art(2, 0, 0xF00A, 8);
            d.u32(firstShape);
            d.u32(0x0005);                                      // group, patriarch
        }
        d.art(0xF, 0, 0xF004, kShapeLength);
        d.art(2, 75, 0xF00A, 8);                                // a picture frame
        d.u32(firstShape + quint32(i) + 1);
        d.u32(0x0A00);                                          // has an anchor and a type
        d.art(3, 1, 0xF00B, 6);
        d.u16(0x4104);                                          // the picture: a stored blip
        d.u32(quint32(p.blip + 1));
        quint16 c0, dx0, r0, dy0, c1, dx1, r1, dy1;
        const auto rowsLimit = kMaxRows, columnsLimit = kMaxColumns;
        place(p.column, p.x, columnsLimit, columnPixels, 1024, c0, dx0);
        place(p.row, p.y, rowsLimit, rowPixels, 256, r0, dy0);
        place(p.column, p.x + p.width, columnsLimit, columnPixels, 1024, c1, dx1);
        place(p.row, p.y + p.height, rowsLimit, rowPixels, 256, r1, dy1);
        d.art(0, 0, 0xF010, 18);
        d.u16(0x0000);                                          // moves and sizes with its cells
        for (quint16 v : {c0, dx0, r0, dy0, c1, dx1, r1, dy1})
            d.u16(v);
        d.art(0, 0, 0xF011, 0);
        out += record(rMSODRAWING, d.b);

        Bytes o;
        o.u16(0x0015);   // common object data
        o.u16(0x0012);
        o.u16(0x0008);   // a picture
        o.u16(quint16(i + 1));
        o.u16(0x6011);   // locked, printed
        o.zeros(12);
        o.u16(0x0007);   // its clipboard format: none of the listed ones
        o.u16(0x0002);
        o.u16(0xFFFF);
        o.u16(0x0008);   // picture flags
        o.u16(0x0002);
        o.u16(0x0000);
        o.u32(0);        // end
        out += record(rOBJ, o.b);
    }
    return out;
}

// The workbook's store of pictures, which the sheets' drawings name by number, split
// over CONTINUE records where one record is full.
QByteArray Workbook::drawingGroup() const
{
    if (m_blips.empty())
        return {};
    Bytes store;
    for (const Blip &b : m_blips) {
        const bool png = b.format == PictureFormat::PNG;
        const quint32 blipLength = 17 + quint32(b.bytes.size());
        store.art(2, png ? 6 : 5, 0xF007, 36 + 8 + blipLength);
        store.u8(png ? 6 : 5);   // its type for Windows and Mac
        store.u8(png ? 6 : 5);
        store.b.append(b.uid);
        store.u16(0x00FF);
        store.u32(8 + blipLength);
        store.u32(quint32(b.references));
        store.u32(0);            // the picture follows here, not in another stream
        store.u8(0);
        store.u8(0);             // no name
        store.u8(0);
        store.u8(0);
        store.art(0, png ? 0x6E0 : 0x46A, png ? 0xF01E : 0xF01D, blipLength);
        store.b.append(b.uid);
        store.u8(0xFF);
        store.b.append(b.bytes);
    }
    Bytes clusters;
    quint32 shapesSaved = 0, lastShape = 0;
    for (const SheetInfo &s : m_sheets)
        if (s.drawing > 0) {
            const quint32 shapes = quint32(s.pictures.size()) + 1;
            clusters.u32(quint32(s.drawing));
            clusters.u32(shapes + 1);
            shapesSaved += shapes;
            lastShape = std::max(lastShape, quint32(s.drawing) * 1024 + shapes);
        }
    Bytes g;
    const quint32 dggLength = 16 + quint32(clusters.b.size());
    const quint32 storeLength = quint32(store.b.size());
    const quint32 total = (8 + dggLength) + (8 + storeLength) + (8 + 18) + (8 + 16);
    g.art(0xF, 0, 0xF000, total);
    g.art(0, 0, 0xF006, dggLength);
    g.u32(lastShape + 1);
    g.u32(quint32(m_drawings) + 1);
    g.u32(shapesSaved);
    g.u32(quint32(m_drawings));
    g.b.append(clusters.b);
    g.art(0xF, quint16(m_blips.size()), 0xF001, storeLength);
    g.b.append(store.b);
    g.art(3, 3, 0xF00B, 18);   // default look of shapes: no text, white fill, black line
    g.u16(0x00BF);
    g.u32(0x00080008);
    g.u16(0x0181);
    g.u32(0x08000041);
    g.u16(0x01C0);
    g.u32(0x08000040);
    g.art(0, 4, 0xF11E, 16);   // the colours of the split menu
    g.u32(0x0800000D);
    g.u32(0x0800000C);
    g.u32(0x08000017);
    g.u32(0x100000F7);
    QByteArray out;
    for (qsizetype at = 0; at < g.b.size(); at += kMaxRecordData)
        out += record(at == 0 ? rMSODRAWINGGROUP : rCONTINUE, g.b.mid(at, kMaxRecordData));
    return out;
}

void Workbook::endSheet()
{
    if (!m_inSheet)
        return;
    SheetInfo &s = m_sheets.back();
    write(drawingRecords(s));
    write(window2(s.gridLines, m_sheets.size() == 1));
    // At most 1027 ranges per record.
    for (size_t first = 0; first < s.merges.size(); first += 1027) {
        const size_t n = std::min<size_t>(1027, s.merges.size() - first);
        Bytes d;
        d.u16(quint16(n));
        for (size_t i = first; i < first + n; ++i)
            for (quint16 v : s.merges[i])
                d.u16(v);
        write(record(rMERGEDCELLS, d.b));
    }
    write(record(rEOF, {}));
    const qint64 end = m_data.pos();
    if (!m_data.seek(s.dimensionsAt))
        throw WriteError(m_data.errorString());
    write(dimensions(s.rows, s.columns));
    if (!m_data.seek(end))
        throw WriteError(m_data.errorString());
    m_inSheet = false;
}

void Workbook::finish()
{
    if (m_finished)
        throw WriteError(QStringLiteral("The workbook is finished"));
    if (m_sheets.empty())
        beginSheet(QString());
    endSheet();
    m_finished = true;
    std::vector<QString> names;
    std::vector<qint64> starts;
    for (const SheetInfo &s : m_sheets) {
        names.push_back(s.name);
        starts.push_back(s.start);
    }
    qint64 globalsSize = 0;
    const QByteArray head = globals(names, starts, m_sharedStrings, m_formats, drawingGroup(), globalsSize);
    const qint64 sheetBytes = m_data.size();
    // A stream shorter than the cut-off would belong in the mini stream: pad it.
    const qint64 streamSize = std::max(globalsSize + sheetBytes, kMiniStreamCutoff);
    if (streamSize > 0xFFFFFFFFLL)
        throw WriteError(QStringLiteral("The table is too large for the XLS format"));

    // Sectors: the stream, one directory sector, the allocation table, its extension.
    const qint64 streamSectors = (streamSize + kSector - 1) / kSector;
    qint64 fatSectors = 0, difSectors = 0;
    for (;;) {
        const qint64 total = streamSectors + 1 + fatSectors + difSectors;
        const qint64 needFat = (total + 127) / 128;
        const qint64 needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDif == difSectors)
            break;
        fatSectors = needFat;
        difSectors = needDif;
    }
    const quint32 dirSector = quint32(streamSectors);
    const quint32 fatStart = dirSector + 1;
    const quint32 difStart = fatStart + quint32(fatSectors);

    AtomicFile out(m_path);
    if (!out.open())
        throw WriteError(out.errorString());
    auto put = [&out](const QByteArray &b) {
        if (out.write(b) != b.size())
            throw WriteError(out.errorString());
    };

    QByteArray header(kSector, '\0');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), sig, 8);
    qToLittleEndian(quint16(0x003E), header.data() + 24);   // minor version
    qToLittleEndian(quint16(0x0003), header.data() + 26);   // major version 3: 512-byte sectors
    qToLittleEndian(quint16(0xFFFE), header.data() + 28);   // little-endian
    qToLittleEndian(quint16(9), header.data() + 30);        // sector size 2^9
    qToLittleEndian(quint16(6), header.data() + 32);        // mini sector size 2^6
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, dirSector);
    put32(header, 56, quint32(kMiniStreamCutoff));
    put32(header, 60, kEndOfChain);                          // no mini allocation table
    put32(header, 68, difSectors ? difStart : kEndOfChain);
    put32(header, 72, quint32(difSectors));
    for (int i = 0; i < 109; ++i)
        put32(header, 76 + 4 * i, i < fatSectors ? fatStart + quint32(i) : kFreeSect);
    put(header);

    // The stream: globals, the sheets from the temporary file, padding to the sector.
    put(head);
    if (!m_data.seek(0))
        throw WriteError(m_data.errorString());
    for (;;) {
        const QByteArray chunk = m_data.read(1 << 20);
        if (chunk.isEmpty())
            break;
        put(chunk);
    }
    if (m_data.error() != QFileDevice::NoError)
        throw WriteError(m_data.errorString());
    put(QByteArray(int(streamSectors * kSector - (globalsSize + sheetBytes)), '\0'));

    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += directoryEntry(QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(streamSize));
    dir += directoryEntry({}, 0, kNoStream, 0, 0);
    dir += directoryEntry({}, 0, kNoStream, 0, 0);
    put(dir);

    // The allocation table, written a sector at a time.
    const qint64 total = streamSectors + 1 + fatSectors + difSectors;
    QByteArray fat(kSector, '\0');
    int inSector = 0;
    for (qint64 i = 0; i < fatSectors * 128; ++i) {
        quint32 v = kFreeSect;
        if (i < streamSectors)
            v = i + 1 < streamSectors ? quint32(i + 1) : kEndOfChain;
        else if (i == dirSector)
            v = kEndOfChain;
        else if (i >= fatStart && i < difStart)
            v = kFatSect;
        else if (i >= difStart && i < total)
            v = kDifSect;
        put32(fat, inSector * 4, v);
        if (++inSector == 128) {
            put(fat);
            inSector = 0;
        }
    }
    // The extension lists the allocation sectors past the 109 of the header.
    for (qint64 d = 0; d < difSectors; ++d) {
        QByteArray dif(kSector, '\0');
        for (int k = 0; k < 127; ++k) {
            const qint64 f = 109 + d * 127 + k;
            put32(dif, 4 * k, f < fatSectors ? fatStart + quint32(f) : kFreeSect);
        }
        put32(dif, 508, d + 1 < difSectors ? difStart + quint32(d + 1) : kEndOfChain);
        put(dif);
    }
    if (!out.commit())
        throw WriteError(out.errorString());
}

} // namespace ovl::xls
