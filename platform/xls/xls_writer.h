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
    // when the sheet already holds kMaxRows rows (start another sheet).
    void appendRow(const std::vector<Cell> &cells, Style style = Style::Plain);
    // Joins the cells from (row, column) to (lastRow, lastColumn) of the current sheet
    // into one; ranges outside the format's limits are left out.
    void mergeCells(int row, int column, int lastRow, int lastColumn);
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
    };
    void endSheet();
    void write(const QByteArray &bytes);
    QString uniqueName(const QString &name) const;

    QString m_path;
    QTemporaryFile m_data;
    std::vector<SheetInfo> m_sheets;
    std::vector<QString> m_sharedStrings;   // the texts too long for a cell record
    bool m_inSheet = false;
    bool m_finished = false;
    int m_row = 0;
};

} // namespace ovl::xls
