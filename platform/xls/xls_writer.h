#pragma once
// An Excel 97-2003 workbook (BIFF8 records in a compound file) written row by row.
//
// Rows go to a temporary file as they come, so a table of any length is written with
// flat memory; finish() puts the workbook together in the target file. Cells are text
// or numbers, never formulas: a text that starts with "=" stays that text.
//
// Usage:
//   xls::Workbook book(path);
//   book.beginSheet("Sheet1", {30.0, 12.0});   // column widths in characters (optional)
//   book.appendRow({xls::Cell::text("URL"), xls::Cell::text("Size")}, xls::Style::Header);
//   book.appendRow({xls::Cell::text("http://a/"), xls::Cell::number(1234)});
//   book.finish();
// Every method throws xls::WriteError when the file cannot be written; the target file
// is not touched before finish().
#include <QString>
#include <QTemporaryFile>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

namespace ovl::xls {

class WriteError : public std::runtime_error
{
public:
    explicit WriteError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct Cell
{
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString textValue;
    double numberValue = 0;
    int style = -1;    // a Style for this cell alone; -1: the row's
    int format = -1;   // a Workbook::addFormat look for this cell alone (before style); an
                       // empty cell with a format is written blank, so its fill and frame show

    static Cell empty() { return {}; }
    static Cell text(const QString &t) { return {Kind::Text, t, 0}; }
    static Cell number(double n) { return {Kind::Number, {}, n}; }
};

enum class Style {
    Plain,    // normal cell
    Wrapped,  // text wraps at the column's width
    Header,   // bold
    WrappedBold,
};

// A cell's own look: font, alignment, frame and fill. Colours are 0xRRGGBB (a higher
// byte is ignored).
struct Border
{
    enum Line : quint8 { None = 0, Thin = 1, Medium = 2, Thick = 5 };
    Line line = None;
    quint32 color = 0x000000;
    bool operator==(const Border &) const = default;
};

struct Format
{
    enum class Align : quint8 { General, Left, Centre, Right };
    bool bold = false, italic = false, underline = false;
    double points = 0;           // the font's size; 0: 10 points
    bool hasFontColor = false;   // else the reader's automatic colour
    quint32 fontColor = 0x000000;
    bool hasFill = false;        // a solid fill
    quint32 fill = 0xFFFFFF;
    Border left, top, right, bottom;
    Align align = Align::General;
    bool wrap = true;
    bool operator==(const Format &) const = default;
};

// Limits of the format.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
// Characters a text cell keeps, the format's limit (the rest is cut). Long texts go
// into the shared string table over CONTINUE records.
inline constexpr int kMaxCellText = 32767;

struct SheetOptions
{
    std::vector<double> columnWidths;   // in characters of the default font; empty: Excel's default
    bool showGridLines = true;
    std::vector<int> rowBreaks;         // a printed page starts at each of these rows (from 0)
    bool fitToPageWidth = false;        // printed scaled down to the paper's width
};

class Workbook
{
public:
    explicit Workbook(QString path);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Starts a new sheet (ends the one before). Names are cut to 31 characters; a
    // name used before, empty or holding one of : \ / ? * [ ] gets "SheetN" instead.
    void beginSheet(const QString &name, const SheetOptions &options = {});
    // The next row of the current sheet; columns past kMaxColumns are left out. Throws
    // when the sheet already holds kMaxRows rows (start another sheet). A row is at
    // least `minHeight` points tall (0: as its text needs).
    void appendRow(const std::vector<Cell> &cells, Style style = Style::Plain, double minHeight = 0);
    // Places a picture (the bytes of a PNG or JPEG file) on the current sheet: its top
    // left corner `x`, `y` pixels (96 an inch) right of and below the top left corner of
    // cell (row, column), `width` by `height` pixels. The same bytes are stored once.
    enum class PictureFormat { PNG, JPEG };
    void insertPicture(int row, int column, double x, double y, double width, double height, const QByteArray &bytes,
                       PictureFormat format);
    // Joins the cells from (row, column) to (lastRow, lastColumn) of the current sheet
    // into one; ranges outside the format's limits are left out.
    void mergeCells(int row, int column, int lastRow, int lastColumn);
    // Registers a look and returns its number for Cell::format (the same look gives the
    // same number). Colours share the format's 56-colour palette: past 56 distinct
    // colours, a colour takes the nearest one already in it. Past about 4,000 looks a
    // new look falls back to plain wrapped text (-1).
    int addFormat(const Format &format);
    // Rows written to the current sheet so far.
    int rowsInSheet() const { return m_row; }
    int sheetCount() const { return int(m_sheets.size()); }

    // Writes the workbook into the target file (a workbook without sheets gets one
    // empty sheet). Nothing may be added afterwards.
    void finish();

private:
    struct SheetInfo
    {
        QString name;
        qint64 start = 0;     // offset of the sheet's BOF in the temporary file
        qint64 dimensionsAt = 0;
        int rows = 0;
        int columns = 0;
        bool gridLines = true;
        std::vector<double> columnWidths;
        std::vector<std::array<quint16, 4>> merges;   // first row, last row, first column, last column
        std::vector<quint16> rowHeights;              // twips; 0: the default height
        struct Picture
        {
            int row, column;
            double x, y, width, height;
            int blip;   // index into m_blips
        };
        std::vector<Picture> pictures;
        int drawing = 0;   // its drawing's number (from 1) once written; 0: none
    };
    struct Blip
    {
        QByteArray bytes, uid;
        PictureFormat format;
        int references = 0;
    };
    QByteArray drawingRecords(SheetInfo &sheet);
    QByteArray drawingGroup() const;
    void endSheet();
    void write(const QByteArray &bytes);
    QString uniqueName(const QString &name) const;

    QString m_path;
    QTemporaryFile m_data;
    std::vector<SheetInfo> m_sheets;
    std::vector<QString> m_sharedStrings;   // the texts too long for a cell record
    std::vector<Format> m_formats;
    std::vector<Blip> m_blips;
    int m_drawings = 0;
    bool m_inSheet = false;
    bool m_finished = false;
    int m_row = 0;
};

} // namespace ovl::xls
