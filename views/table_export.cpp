/*
 * Writes a result table to a file in one of eight formats, or draws it on a printer, from rows
 * read again from the database rather than from the grid. fromGrid() captures the statement,
 * headers, fields, source columns and widths. ExportTable() reads rows through SourceRows, on a
 * connection and snapshot transaction of their own, and feeds them to WriteTable(). Every format
 * but XLS goes through Output into an AtomicFile that replaces the target only on commit. Progress
 * counts rows and throws ExportCancelled when it finds the cancel flag set, and
 * TableExportJob::run() turns every outcome into one finished() signal.
 */
#include "views/table_export.h"

#include "platform/io/atomic_file.h"
#include "platform/xls/xls_writer.h"
#include "settings/app_settings.h"
#include "views/grid_display.h"
#include "views/result_grid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTableView>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace ovl {

namespace {

// The number of rows read before PDF or print layout starts and handed to TablePaginator with the
// headers. Printing reads them in a first pass that stops after this many.
constexpr int kSampleRows = 100;

// Every failure leaves as std::runtime_error carrying the message, and TableExportJob::run()
// reports its what() through finished().
[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

// A file written through a buffer; nothing replaces the target until commit().
class Output
{
public:
    // Throws with the file's error text when the file cannot be opened. The buffer is reserved a
    // little beyond one flush's worth.
    explicit Output(const QString &path) : m_file(path)
    {
        if (!m_file.open())
            fail(m_file.errorText());
        m_buffer.reserve(kFlushAt + 4096);
    }
    void write(const QByteArray &b)
    {
        // Data reaches the file in chunks of at least 256 KiB, and a failed or short write throws
        // with the file's error text.
        m_buffer += b;
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void write(const QString &s) { write(s.toUtf8()); }
    void flush()
    {
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            fail(m_file.errorText());
        m_buffer.clear();
    }
    // Flushes the buffered tail before committing; without the flush the file would lose its last
    // rows.
    void commit()
    {
        flush();
        if (!m_file.commit())
            fail(m_file.errorText());
    }
    // The PDF path hands this file to QPdfWriter, which writes to it directly and bypasses the
    // buffer, so the buffer stays empty there.
    AtomicFile &file() { return m_file; }

private:
    static constexpr int kFlushAt = 1 << 18;
    AtomicFile m_file;
    QByteArray m_buffer;
};

// Written first in the CSV and ASCII files.
const QByteArray kBom("\xEF\xBB\xBF");

// A PDF text string in UTF-16 with its byte-order mark, as hex: any character, and
// nothing that could end the string early.
QByteArray pdfText(const QString &text)
{
    // Each UTF-16 unit becomes exactly four hex digits: adding 0x10000 makes number() give five,
    // and mid(1) drops the leading 1. Example: 'A' is 0x41, so 0x10041 gives "10041", written as
    // "0041". A character outside the BMP comes out as its two surrogate units.
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

// Appends an update section to the PDF written so far into `file` that gives it a new
// document information dictionary. Left out when the end of the file is not the
// classic cross-reference table Qt writes.
void AppendPdfInformation(AtomicFile &file, const std::vector<std::pair<const char *, QString>> &entries)
{
    // Works on the file's last bytes. It finds the last trailer and the startxref after it, then
    // reads the previous cross-reference offset, /Size and /Root. It gives up silently on anything
    // it cannot parse.
    const QByteArray tail = file.lastBytes();
    const qsizetype trailerAt = tail.lastIndexOf("trailer");
    const qsizetype startAt = tail.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return;
    const QByteArray trailer = tail.mid(trailerAt, startAt - trailerAt);
    const QList<QByteArray> after = tail.mid(startAt + 9).simplified().split(' ');
    const qsizetype sizeAt = trailer.indexOf("/Size"), rootAt = trailer.indexOf("/Root");
    if (after.isEmpty() || sizeAt < 0 || rootAt < 0)
        return;
    bool ok1 = false, ok2 = false;
    const qint64 previous = after.first().toLongLong(&ok1);
    const QList<QByteArray> sizeWords = trailer.mid(sizeAt + 5).simplified().split(' ');
    // A /Size that stands last in the dictionary reads as "12>>", so the brackets are stripped
    // before toInt().
    const int size = sizeWords.value(0).replace(">>", "").toInt(&ok2);
    const QList<QByteArray> rootWords = trailer.mid(rootAt + 5).simplified().split(' ');
    if (!ok1 || !ok2 || rootWords.size() < 3)
        return;
    // The root reference is rebuilt from its first two words, object and generation number, plus
    // "R".
    const QByteArray root = rootWords[0] + ' ' + rootWords[1] + " R";
    // Offsets are absolute file positions: the new object starts one byte past the end, after the
    // leading line break, and the cross-reference section starts right after "endobj". Example:
    // with /Size 12, the information dictionary becomes object 12 and the new trailer says /Size
    // 13 and /Info 12 0 R. /Prev points to the old startxref offset, so readers still find every
    // earlier object.
    const qint64 objectAt = file.bytesWritten() + 1;
    QByteArray update = "\n" + QByteArray::number(size) + " 0 obj\n<<";
    for (const auto &[key, value] : entries)
        update += " /" + QByteArray(key) + ' ' + pdfText(value);
    update += " >>\nendobj\n";
    const qint64 xrefAt = file.bytesWritten() + update.size();
    update += "xref\n" + QByteArray::number(size) + " 1\n" +
              QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<< /Size " + QByteArray::number(size + 1) + " /Root " + root + " /Info " +
              QByteArray::number(size) + " 0 R /Prev " + QByteArray::number(previous) + " >>\nstartxref\n" +
              QByteArray::number(xrefAt) + "\n%%EOF\n";
    file.write(update);
}

QString csvCell(const QString &text, bool number, const TableExportOptions &o)
{
    // Numbers go out as given. Text first has its control characters other than line ends
    // replaced, then gets the spreadsheet prefix.
    const QString t = number ? text : SpreadsheetSafeText(CsvCellText(text));
    // Quotes are added when the cell holds the delimiter, a quote, a line break, or a leading or
    // trailing blank. They are also added always when csvAlwaysQuote is set, and for empty cells
    // when csvQuoteEmpty is. Example: a"b becomes "a""b"; the text =SUM becomes '=SUM and stays
    // unquoted when neither option is set.
    const bool needs = t.contains(o.csvDelimiter) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
                       t.contains(QLatin1Char('\r')) || (t.startsWith(QLatin1Char(' ')) || t.endsWith(QLatin1Char(' ')));
    if (o.csvAlwaysQuote || needs || (t.isEmpty() && o.csvQuoteEmpty)) {
        QString q = t;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return t;
}

// With `entities`, every character above 127 becomes a numeric reference, and a surrogate pair is
// first joined into one code point, so U+1F600 gives &#128512;. Control characters other than line
// break and tab become a blank in both modes.
QString htmlEscape(const QString &text, bool entities)
{
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default:
            if (entities && c.unicode() > 127) {
                char32_t code = c.unicode();
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    code = QChar::surrogateToUcs4(c, text[++i]);
                out += QStringLiteral("&#%1;").arg(quint32(code));
            } else if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) {
                out += QLatin1Char(' ');
            } else {
                out += c;
            }
        }
    }
    return out;
}

QString rtfEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + QString(c);
        else if (u == '\n')
            out += QLatin1String("\\line ");
        else if (u < 0x20)
            out += QLatin1Char(' ');
        else if (u > 127)
            out += QStringLiteral("\\u%1?").arg(qint16(u));   // signed 16-bit, as the format wants
        else
            out += c;
    }
    return out;
}

QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// XML 1.0 allows no control characters but tab and the line ends.
QString xmlText(const QString &text)
{
    // htmlEscape() without entities already turns those control characters, carriage return
    // included, into blanks and escapes markup, quotes and ampersands. Non-ASCII text passes as
    // UTF-8.
    QString out = htmlEscape(text, false);
    return out;
}

// A field name as an element name: letters, digits, "_", "-" and "."; others become "_".
QString xmlName(const QString &field)
{
    QString n;
    for (QChar c : field)
        n += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                     c == QLatin1Char('.')
                 ? c
                 : QLatin1Char('_');
    // Example: "Page Title" becomes Page_Title, "1st" becomes _1st and an empty name becomes _.
    // Letters outside ASCII also become "_".
    if (n.isEmpty() || !(n[0].isLetter() || n[0] == QLatin1Char('_')))
        n.prepend(QLatin1Char('_'));
    return n;
}

QPageSize pdfPageSize(int index)
{
    static const QPageSize::PageSizeId sizes[] = {QPageSize::A0, QPageSize::A1, QPageSize::A2, QPageSize::A3,
                                                  QPageSize::A4, QPageSize::A5, QPageSize::A6, QPageSize::Letter,
                                                  QPageSize::Legal};
    // Indexes 0 to 8 pick from the list; any other setting value gives A4.
    return QPageSize(index >= 0 && index < int(std::size(sizes)) ? sizes[index] : QPageSize::A4);
}

class Progress
{
public:
    Progress(const std::atomic<bool> *cancel, const std::function<void(qint64)> &report)
        : m_cancel(cancel), m_report(report)
    {
        m_timer.start();
    }
    void step()
    {
        ++m_done;
        // Only every 64th row looks at the flag and the clock, and a report goes out at most once
        // per 50 ms, so the per-row cost stays small on large tables.
        if ((m_done & 63) == 0) {
            if (m_cancel && m_cancel->load())
                throw ExportCancelled{};
            if (m_report && m_timer.elapsed() >= 50) {
                m_report(m_done);
                m_timer.restart();
            }
        }
    }
    // Checks the flag once more, so a cancel that came after the last 64-row check still throws.
    // It then reports the final count.
    void end()
    {
        if (m_cancel && m_cancel->load())
            throw ExportCancelled{};
        if (m_report)
            m_report(m_done);
    }

private:
    const std::atomic<bool> *m_cancel;
    std::function<void(qint64)> m_report;
    QElapsedTimer m_timer;
    qint64 m_done = 0;
};

} // namespace

// Every control character, line breaks and tab included, and DEL become blanks. An ASCII-export
// cell therefore stays on its line and never adds a column.
QString OneLineCellText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

// Keeps line feeds and carriage returns, which csvCell() then quotes; a tab and every other
// control character become a blank.
QString CsvCellText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r')) || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

// A leading =, +, -, @, tab or carriage return gets an apostrophe in front, which spreadsheet
// programs read as marking the cell as text, not a formula. Example: the text "-12" becomes
// "'-12". Empty text stays empty.
QString SpreadsheetSafeText(const QString &text)
{
    if (!text.isEmpty() && (text[0] == QLatin1Char('=') || text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-') ||
                            text[0] == QLatin1Char('@') || text[0] == QLatin1Char('\t') || text[0] == QLatin1Char('\r')))
        return QLatin1Char('\'') + text;
    return text;
}

// Every format loops over the header count n, so a row with fewer texts writes empty cells and
// extra texts are dropped. Each row calls steps.step(), and each format calls steps.end() before
// its output is committed or finished. A cancelled export therefore throws before that point.
void WriteTable(TableExportFormat format, const QString &path, const QStringList &headers, const QStringList &fields,
                const std::function<bool(ExportRow &)> &next, const TableExportOptions &o,
                const std::vector<int> &columnWidths, const std::atomic<bool> *cancel,
                const std::function<void(qint64)> &progress)
{
    Progress steps(cancel, progress);
    ExportRow row;
    const int n = int(headers.size());

    switch (format) {
    case TableExportFormat::Ascii:
    case TableExportFormat::Csv: {
        Output out(path);
        // The byte-order mark comes before the header line, and every line ends in CR LF.
        out.write(kBom);
        const bool csv = format == TableExportFormat::Csv;
        // CSV separates cells with the configured delimiter and quotes them through csvCell().
        // ASCII separates with tabs and flattens each cell with OneLineCellText(). The header line
        // passes no number flags, so headers are always treated as text.
        auto line = [&](const QStringList &cells, const std::vector<bool> *numbers) {
            QString s;
            for (int c = 0; c < n; ++c) {
                if (c)
                    s += csv ? QString(o.csvDelimiter) : QStringLiteral("\t");
                const QString t = c < cells.size() ? cells[c] : QString();
                if (csv)
                    s += csvCell(t, numbers && size_t(c) < numbers->size() && (*numbers)[size_t(c)], o);
                else
                    s += OneLineCellText(t);
            }
            out.write(s + QStringLiteral("\r\n"));
        };
        line(headers, nullptr);
        while (next(row)) {
            line(row.texts, &row.isNumber);
            steps.step();
        }
        steps.end();
        out.commit();
        return;
    }
    case TableExportFormat::Json: {
        Output out(path);
        // Each row is an object keyed by field name, with every value a string and a comma before
        // each object but the first. Example with fields A and B:
        // {"Record":[\n{"A":"1","B":"x"}\n]}. No rows gives {"Record":[\n]}.
        out.write(QByteArray("{\"Record\":["));
        bool first = true;
        while (next(row)) {
            QString s = first ? QStringLiteral("\n{") : QStringLiteral(",\n{");
            first = false;
            for (int c = 0; c < n; ++c)
                s += (c ? QStringLiteral(",") : QString()) + jsonString(fields.value(c)) + QLatin1Char(':') +
                     jsonString(row.texts.value(c));
            out.write(s + QLatin1Char('}'));
            steps.step();
        }
        out.write(QByteArray("\n]}\n"));
        steps.end();
        out.commit();
        return;
    }
    case TableExportFormat::Xml: {
        Output out(path);
        QStringList names;
        for (int c = 0; c < n; ++c)
            names << xmlName(fields.value(c));
        out.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<List>\n"));
        while (next(row)) {
            QString s = QStringLiteral("<Record>");
            for (int c = 0; c < n; ++c) {
                const QString t = row.texts.value(c);
                if (!t.isEmpty())   // empty cells are left out
                    s += QStringLiteral("<%1>%2</%1>").arg(names[c], xmlText(t));
            }
            out.write(s + QStringLiteral("</Record>\n"));
            steps.step();
        }
        out.write(QByteArray("</List>\n"));
        steps.end();
        out.commit();
        return;
    }
    case TableExportFormat::Html: {
        Output out(path);
        // Line breaks in cells become <br>, or <br /> for XHTML, after escaping, so the tag itself
        // is never escaped.
        const QString br = o.htmlXhtml ? QStringLiteral("<br />") : QStringLiteral("<br>");
        auto cell = [&](const QString &text) {
            return htmlEscape(text, o.htmlEntities).replace(QLatin1Char('\n'), br);
        };
        QString head;
        if (o.htmlXhtml)
            head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD "
                                  "XHTML 1.0 Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/"
                                  "xhtml1-transitional.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n");
        else
            head = QStringLiteral("<!DOCTYPE html>\n<html>\n");
        head += QStringLiteral("<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"%1>\n"
                               "<title>%2</title>\n")
                    .arg(o.htmlXhtml ? QStringLiteral(" /") : QString(), cell(o.title));
        // The style block is written only when at least one of fonts, colours or no-wrap is
        // chosen.
        if (o.htmlFonts || o.htmlColors || o.htmlNoWrap) {
            head += QStringLiteral("<style type=\"text/css\">\n");
            if (o.htmlFonts)
                head += QStringLiteral("table { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; }\n");
            if (o.htmlColors)
                head += QStringLiteral("th { background-color: #E6E6E6; color: #000000; }\n");
            if (o.htmlNoWrap)
                head += QStringLiteral("td, th { white-space: nowrap; }\n");
            head += QStringLiteral("</style>\n");
        }
        // The table's width percentage, border, spacing and padding come from the options as
        // numbers.
        head += QStringLiteral("</head>\n<body>\n<table width=\"%1%\" border=\"%2\" cellspacing=\"%3\" "
                               "cellpadding=\"%4\">\n<tr>")
                    .arg(o.htmlTableWidth)
                    .arg(o.htmlBorder)
                    .arg(o.htmlCellSpacing)
                    .arg(o.htmlCellPadding);
        for (const QString &h : headers)
            head += QStringLiteral("<th>%1</th>").arg(cell(h));
        out.write(head + QStringLiteral("</tr>\n"));
        while (next(row)) {
            QString s = QStringLiteral("<tr>");
            for (int c = 0; c < n; ++c)
                s += QStringLiteral("<td>%1</td>").arg(cell(row.texts.value(c)));
            out.write(s + QStringLiteral("</tr>\n"));
            steps.step();
        }
        out.write(QByteArray("</table>\n</body>\n</html>\n"));
        steps.end();
        out.commit();
        return;
    }
    case TableExportFormat::Doc: {
        Output out(path);
        // Cell right edges in twips, from the grid's widths (15 twips per pixel).
        QString cells;
        int edge = 0;
        for (int c = 0; c < n; ++c) {
            // A column without a positive width counts as 120 pixels. Example: widths 100 and 200
            // give right edges at 1500 and 4500 twips.
            const int w = c < int(columnWidths.size()) && columnWidths[size_t(c)] > 0 ? columnWidths[size_t(c)] : 120;
            edge += w * 15;
            cells += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                                    "\\clbrdrr\\brdrs\\brdrw10\\cellx%1")
                         .arg(edge);
        }
        // The header declares one font and a colour table whose entry 2 is the grey that \clcbpat2
        // refers to, then sets the landscape page and its margins.
        out.write(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red0\\green0\\blue0;\\red230\\green230\\blue230;}\n"
                                 "\\paperw16838\\paperh11906\\landscape\\margl567\\margr567\\margt567\\margb567\\fs18\n"));
        if (!o.title.isEmpty())
            out.write(QStringLiteral("{\\pard\\b\\fs24 %1\\par}\n").arg(rtfEscape(o.title)));
        auto rtfRow = [&](const QStringList &texts, bool header) {
            // The header row gets bold text, \trhdr and, with docCellColors, grey shading in every
            // cell definition. Data rows reuse the plain cell definitions.
            QString s = QStringLiteral("\\trowd\\trgaph70") +
                        (header ? QString(cells).replace(QStringLiteral("\\cellx"),
                                                         o.docCellColors ? QStringLiteral("\\clcbpat2\\cellx")
                                                                         : QStringLiteral("\\cellx"))
                                : cells) +
                        QStringLiteral("\n");
            if (header)
                s += QStringLiteral("\\trhdr");
            for (int c = 0; c < n; ++c)
                s += QStringLiteral("\\pard\\intbl%1 %2\\cell").arg(header ? QStringLiteral("\\b") : QString(),
                                                                     rtfEscape(texts.value(c)));
            out.write(s + QStringLiteral("\\b0\\row\n"));
        };
        rtfRow(headers, true);
        // A word processor lays out one long table in time that grows with the square of
        // its rows (a 40,000-row table did not open in ten minutes): the rows go into
        // tables of a few hundred, joined by a paragraph one point high.
        constexpr int kRowsPerTable = 250;
        int inTable = 0;
        while (next(row)) {
            // Example: rows 1 to 250 fill the first table. Row 251 writes the one-point paragraph
            // and starts the second table at count 1, and so on. Only the first table has the
            // header row.
            if (++inTable > kRowsPerTable) {
                out.write(QByteArray("{\\pard\\plain\\fs2\\sl-20\\slmult0\\par}\n"));
                inTable = 1;
            }
            rtfRow(row.texts, false);
            steps.step();
        }
        out.write(QByteArray("\\pard\\par}\n"));
        steps.end();
        out.commit();
        return;
    }
    case TableExportFormat::Xls: {
        xls::Workbook book(path);
        xls::SheetOptions sheet;
        sheet.showGridLines = o.xlsGridLines;
        // Pixel widths become sheet widths at 7 pixels per unit, never below 4. Either the
        // cell-size setting or the auto-resize setting turns this on.
        if (o.xlsColumnWidths)
            for (int w : columnWidths)
                sheet.columnWidths.push_back(std::max(4.0, w / 7.0));
        std::vector<xls::Cell> header;
        for (const QString &h : headers)
            header.push_back(xls::Cell::text(h));
        auto startSheet = [&](int number) {
            book.beginSheet(QStringLiteral("Sheet%1").arg(number), sheet);
            book.appendRow(header, xls::Style::Header);
        };
        startSheet(1);
        std::vector<xls::Cell> cells;
        while (next(row)) {
            if (book.rowsInSheet() >= xls::kMaxRows)
                startSheet(book.sheetCount() + 1);   // the rest goes on, under the header, on the next sheet
            cells.clear();
            for (int c = 0; c < n; ++c) {
                // Cells SourceRows marked as numbers go in as numbers from row.numbers; all others
                // go in as their display text.
                if (size_t(c) < row.isNumber.size() && row.isNumber[size_t(c)])
                    cells.push_back(xls::Cell::number(row.numbers[size_t(c)]));
                else
                    cells.push_back(xls::Cell::text(row.texts.value(c)));
            }
            book.appendRow(cells, o.xlsWrap ? xls::Style::Wrapped : xls::Style::Plain);
            steps.step();
        }
        steps.end();
        book.finish();
        return;
    }
    case TableExportFormat::Pdf: {
        Output out(path);
        std::vector<QStringList> sample;
        std::vector<QStringList> pending;
        bool more = true;
        // Up to 100 rows are read before the writer starts, so the paginator gets them along with
        // the headers. `more` records whether next() returned false. The later loop tests it
        // first, so next() is never called again once the source has run out.
        while (int(sample.size()) < kSampleRows && (more = next(row)))
            sample.push_back(row.texts);
        QPdfWriter pdf(&out.file());
        pdf.setCreator(QStringLiteral("Tenvoric Ovelmark"));
        pdf.setTitle(o.title);
        pdf.setResolution(300);
        // The page layout comes from o.page, which TableExportOptionsFromSettings() fills from the
        // PDF settings.
        pdf.setPageLayout(o.page.pageLayout());
        QPainter painter;
        // begin() fails when the writer cannot produce the file, and the export then ends with the
        // path in its message.
        if (!painter.begin(&pdf))
            fail(QStringLiteral("%1: the PDF file cannot be written").arg(QDir::toNativeSeparators(path)));
        TablePaginator pages(&pdf, &painter, o.page, headers, sample, columnWidths);
        // Sample rows are drawn first, in order, then the rest of the stream; both count as
        // progress.
        for (const QStringList &r : sample) {
            pages.addRow(r);
            steps.step();
        }
        sample.clear();
        while (more && next(row)) {
            pages.addRow(row.texts);
            steps.step();
        }
        pages.finish();
        painter.end();
        // The document information gets the view description as its subject: Qt's PDF
        // writer has no field for it, so an update section is appended.
        AppendPdfInformation(out.file(), {{"Title", o.title},
                                          {"Subject", o.description},
                                          {"Creator", QStringLiteral("Tenvoric Ovelmark")},
                                          {"Producer", QStringLiteral("Tenvoric Ovelmark")}});
        steps.end();
        out.commit();
        return;
    }
    }
}

// Captures what ExportTable() needs to read the grid's rows again. That is the statement that
// gives all rows, the connection details, the view id and the row count, and for each column its
// header, field, source column and pixel width. No source rows, no columns or an empty statement
// return a source with empty SQL. ExportTable() and PrintTable() reject such a source, and
// ForEachSourceRow() skips it.
TableExportSource TableExportSource::fromGrid(const TResultGrid &grid, const QString &database,
                                              const db::ConnectionOptions &connection)
{
    TableExportSource s;
    const ResultGridModel *model = grid.model();
    const ResultSetModel *rows = model->source();
    if (!rows || model->columnCount() == 0)
        return s;
    s.statement = rows->allRowsStatement();
    if (s.statement.sql.isEmpty())
        return s;
    s.database = database;
    s.connection = connection;
    s.viewId = model->viewId();
    s.rowCount = rows->rowCount();
    for (int c = 0; c < model->columnCount(); ++c) {
        s.headers << model->headerData(c, Qt::Horizontal).toString();
        const QString field = model->columns()[size_t(c)].field;
        s.fields << field;
        // SourceRows gives an empty cell for a negative source column.
        s.sourceColumns.push_back(rows->fieldColumn(field));
        s.columnWidths.push_back(grid.table()->columnWidth(c));
    }
    return s;
}

namespace {

// Only these stored types can be exported as numbers; every other type, including numeric-looking
// text, stays text.
bool isNumberType(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
           type == QMetaType::Float || type == QMetaType::Short || type == QMetaType::UInt ||
           type == QMetaType::ULongLong;
}

// Reads a source's rows on a connection of its own and turns them into cell texts.
class SourceRows
{
public:
    // Members initialise in declaration order, so the connection is open before the snapshot
    // transaction and the query that use it. Named parameters are bound before execution. m_source
    // is a reference, so the TableExportSource must outlive this reader.
    explicit SourceRows(const TableExportSource &s)
        : m_source(s), m_connection(db::Connection::open(s.database, s.connection)),
          m_transaction(m_connection, db::TransactionOptions{db::Isolation::Snapshot, true, 0}),
          m_query(m_connection, s.statement.sql)
    {
        for (const auto &[name, value] : s.statement.params)
            m_query.setValue(name, value);
        m_query.execute(m_transaction);
    }
    bool next(ExportRow &row)
    {
        if (!m_query.next())
            return false;
        const int n = int(m_source.sourceColumns.size());
        row.texts.clear();
        row.isNumber.assign(size_t(n), false);
        row.numbers.assign(size_t(n), 0);
        // Each cell is turned into text by LocalCellText() and then passed through
        // GridDisplayText() for the view and column.
        for (int c = 0; c < n; ++c) {
            const int sc = m_source.sourceColumns[size_t(c)];
            const QVariant v = sc >= 0 ? m_query.value(sc) : QVariant();
            const QString local = LocalCellText(v);
            const QString shown = GridDisplayText(m_source.viewId, c, local);
            row.texts << shown;
            // A stored number that the view shows as it is stays a number.
            if (v.isValid() && !v.isNull() && isNumberType(v.typeId()) && shown == local) {
                row.isNumber[size_t(c)] = true;
                row.numbers[size_t(c)] = v.toDouble();
            }
        }
        return true;
    }

private:
    const TableExportSource &m_source;
    db::Connection m_connection;
    db::Transaction m_transaction;
    db::Query m_query;
};

} // namespace

void ExportTable(TableExportFormat format, const QString &path, const TableExportSource &source,
                 const TableExportOptions &options, const std::atomic<bool> *cancel,
                 const std::function<void(qint64)> &progress)
{
    // An empty statement, such as fromGrid() returns for an empty grid, fails before any file is
    // opened.
    if (source.statement.sql.isEmpty())
        fail(QStringLiteral("The table shows no rows to export."));
    std::unique_ptr<SourceRows> rows;
    // Database errors while opening or reading become runtime errors with the database's message,
    // the same kind every other failure throws.
    try {
        rows = std::make_unique<SourceRows>(source);
    } catch (const db::DbError &e) {
        fail(e.message());
    }
    auto next = [&rows](ExportRow &r) {
        try {
            return rows->next(r);
        } catch (const db::DbError &e) {
            fail(e.message());
        }
    };
    WriteTable(format, path, source.headers, source.fields, next, options, source.columnWidths, cancel, progress);
}

void ForEachSourceRow(const TableExportSource &source, const std::function<bool(const ExportRow &)> &visit,
                      const std::atomic<bool> *cancel)
{
    // An empty statement visits nothing. The loop stops without an error when `visit` returns
    // false or the cancel flag is set, so callers check the flag themselves afterwards.
    if (source.statement.sql.isEmpty())
        return;
    try {
        SourceRows rows(source);
        ExportRow r;
        while (rows.next(r)) {
            if ((cancel && cancel->load()) || !visit(r))
                return;
        }
    } catch (const db::DbError &e) {
        fail(e.message());
    }
}

TableExportOptions TableExportOptionsFromSettings(const TApplicationSettingsObject &s, TableExportOptions o,
                                                  const QString &title, const QString &description)
{
    o.title = title;
    o.description = description;
    // The first character of the setting, or a comma when the setting is empty.
    o.csvDelimiter = s.FCSVDelimiterChar.isEmpty() ? QLatin1Char(',') : s.FCSVDelimiterChar.at(0);
    // No-quoting wins over quote-empty, which wins over always-quote, and always-quote also quotes
    // empty cells. With none of the three set, the quoting options keep the values passed in `o`.
    if (s.FCSVNoQuoting) {
        o.csvQuoteEmpty = false;
        o.csvAlwaysQuote = false;
    } else if (s.FCSVQuoteEmptyCells) {
        o.csvQuoteEmpty = true;
        o.csvAlwaysQuote = false;
    } else if (s.FCSVAlwaysQuote) {
        o.csvQuoteEmpty = true;
        o.csvAlwaysQuote = true;
    }
    o.htmlTableWidth = s.FHTMLTableWidth;
    o.htmlColors = s.FHTMLUseTableColors;
    o.htmlFonts = s.FHTMLUseTableFonts;
    o.htmlEntities = s.FHTMLConvertSpecialCharacters;
    o.htmlNoWrap = s.FHTMLExportAsNonBreakingText;
    o.htmlXhtml = s.FHTMLExportXHTMLCompatible;
    o.htmlBorder = s.FHTMLBorderSize;
    o.htmlCellSpacing = s.FHTMLCellSpacing;
    o.htmlCellPadding = s.FHTMLCellPadding;
    o.docCellColors = s.FDOCExportCellBackgroundAndColors;
    o.xlsGridLines = s.FXLSShowGridLines;
    o.xlsColumnWidths = s.FXLSExportCellSizes || s.FXLSAutoResizeTable;
    // The page set-up starts from defaults, so nothing in the o.page passed in survives into the
    // PDF layout.
    o.page = TablePageSetup();
    o.page.title = title;
    o.page.landscape = s.FPDFPageOrientation == 1;
    o.page.pageSize = pdfPageSize(s.FPDFPageSizeFormat);
    o.page.repeatHeader = s.FPDFRepeatHeaderRowOnEachPage;
    o.page.fitToPage = s.FPDFFitTableToPage ? fitAlways : fitNever;
    // The PDF carries the title at the top and bottom and the page number as "%d".
    o.page.titlePosition = ppTopLeft;
    o.page.titleInFooter = true;
    o.page.datePosition = ppNone;
    o.page.timePosition = ppNone;
    o.page.pageNumberPosition = ppBottomRight;
    o.page.pageNumberSeparator.clear();
    return o;
}

TablePageSetup TablePrintSetupFromSettings(const TApplicationSettingsObject &s, const QString &title)
{
    TablePageSetup p;
    // Millimetre settings become tenths of a millimetre, rounded: 12.5 mm gives 125.
    auto tenths = [](double mm) { return int(std::lround(mm * 10)); };
    p.borderStyle = s.FTableGeneralPrintBorderStyle;
    p.centerOnPage = s.FTablePrintSettingsCenterOnPage;
    p.fitToPage = s.FTableGeneralPrintFitToPage;
    p.autoSizeColumns = s.FTablePrintSettingsAutoSizeColumns;
    p.autoSizeRows = s.FTablePrintSettingsAutoSizeRows;
    p.printGraphics = s.FTablePrintSettingsPrintGraphics;
    p.repeatHeader = s.FTablePrintSettingsRepeatFixedRows;
    p.datePosition = s.FTableGeneralPrintDatePosition;
    p.timePosition = s.FTableGeneralPrintTimePosition;
    p.title = title;
    p.titlePosition = s.FTableGeneralPrintTitlePosition;
    p.titleSpacing = tenths(s.FTablePrintSettingsTitleSpacing);
    p.pageNumberSeparator = QStringLiteral("/");
    p.pageNumberPosition = s.FTableGeneralPrintPageNumberPosition;
    p.rowSpacing = tenths(s.FTablePrintSettingsRowSpacing);
    p.columnSpacing = tenths(s.FTablePrintSettingsColumnSpacing);
    p.topMargin = tenths(s.FTablePrintSettingsTopMargin);
    p.leftMargin = tenths(s.FTablePrintSettingsLeftMargin);
    p.bottomMargin = tenths(s.FTablePrintSettingsBottomMargin);
    p.rightMargin = tenths(s.FTablePrintSettingsRightMargin);
    // Orientation value 1 gives landscape; any other value gives portrait.
    p.landscape = s.FTablePrintPageOrientation == 1;
    return p;
}

// Reads the table from the database several times. One pass collects the sample rows, one counts
// pages when page numbers carry a total, and one more draws each copy. Cancellation is checked
// between passes and, during the first copy, by Progress.
void PrintTable(QPagedPaintDevice &printer, const TableExportSource &source, TablePageSetup setup,
                const std::atomic<bool> *cancel, const std::function<void(qint64)> &progress)
{
    if (source.statement.sql.isEmpty())
        fail(QStringLiteral("The table shows no rows to print."));
    // A printer keeps what its print dialog set up (paper size, copies, range, duplex,
    // a file to print to); the set-up gives the orientation, and the paginator draws the
    // margins itself.
    auto *qprinter = dynamic_cast<QPrinter *>(&printer);
    QPageLayout layout = setup.pageLayout();
    // With a QPrinter, the dialog's paper size replaces the set-up's. Full-page mode measures from
    // the paper's edge, so the paginator places the margins itself.
    if (qprinter) {
        layout.setPageSize(qprinter->pageLayout().pageSize());
        qprinter->setFullPage(true);
    }
    printer.setPageLayout(layout);
    // When the dialog asked for all pages, firstPage 1 and lastPage 0 go to the paginator.
    int firstPage = 1, lastPage = 0;
    if (qprinter && qprinter->printRange() == QPrinter::PageRange) {
        firstPage = qprinter->fromPage();
        lastPage = qprinter->toPage();
    }
    // A print engine that makes no copies itself (a PDF file) gets them drawn: the
    // whole table once per copy, as a collated printout.
    int copies = 1;
    if (qprinter && qprinter->copyCount() > 1 && !qprinter->supportsMultipleCopies())
        copies = qprinter->copyCount();
    std::vector<QStringList> sample;
    ForEachSourceRow(source, [&sample](const ExportRow &r) {
        sample.push_back(r.texts);
        return int(sample.size()) < kSampleRows;
    }, cancel);
    int total = 0;
    // The counting pass has no painter and draws nothing. It runs only when the page number is
    // shown with a separator, as in "3/12", so the drawing passes can print the total.
    if (!setup.pageNumberSeparator.isEmpty() && setup.pageNumberPosition != ppNone) {
        TablePaginator count(&printer, nullptr, setup, source.headers, sample, source.columnWidths);
        ForEachSourceRow(source, [&count](const ExportRow &r) { return count.addRow(r.texts); }, cancel);
        count.finish();
        total = count.pageCount();
    }
    if (cancel && cancel->load())
        throw ExportCancelled{};
    QPainter painter;
    if (!painter.begin(&printer))
        fail(QStringLiteral("The printer cannot be opened."));
    Progress steps(cancel, progress);
    // Each copy runs a fresh paginator over a fresh read of the rows, starting on a new page after
    // the first. Progress counts only the first copy, so it ends at the row count.
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.newPage();
        TablePaginator pages(&printer, &painter, setup, source.headers, sample, source.columnWidths);
        pages.setTotalPages(total);
        pages.setPageRange(firstPage, lastPage);
        ForEachSourceRow(source, [&](const ExportRow &r) {
            pages.addRow(r.texts);
            if (copy == 0)
                steps.step();
            return true;
        }, cancel);
        pages.finish();
        if (pages.drawnPages() == 0)
            break;   // a range past the table's end prints nothing, once
        if (cancel && cancel->load())
            break;
    }
    if (cancel && cancel->load()) {
        // Printers cannot take back pages already sent; a PDF printer leaves its file.
        painter.end();
        throw ExportCancelled{};
    }
    // A false return from end() is reported as a failure after every page has been drawn.
    if (!painter.end())
        fail(QStringLiteral("The printer did not take the pages."));
    steps.end();
}

// The print job keeps Pdf as its format, but run() chooses printing by the printer pointer alone.
// The set-up goes into m_options.page, which run() passes to PrintTable().
TableExportJob::TableExportJob(std::shared_ptr<QPagedPaintDevice> printer, TableExportSource source,
                               TablePageSetup setup)
    : m_format(TableExportFormat::Pdf), m_source(std::move(source)), m_printer(std::move(printer))
{
    m_options.page = std::move(setup);
}

TableExportJob::TableExportJob(TableExportFormat format, QString path, TableExportSource source,
                               TableExportOptions options)
    : m_format(format), m_path(std::move(path)), m_source(std::move(source)), m_options(std::move(options))
{
}

void TableExportJob::run()
{
    // The row count captured by fromGrid() goes out as the total with every progress signal.
    const qint64 total = m_source.rowCount;
    // Exactly one finished() is emitted: an empty message on success, the cancelled flag for
    // ExportCancelled, or the exception's text for any other std::exception.
    try {
        auto report = [this, total](qint64 done) { emit progress(done, total); };
        if (m_printer)
            PrintTable(*m_printer, m_source, m_options.page, &m_cancel, report);
        else
            ExportTable(m_format, m_path, m_source, m_options, &m_cancel, report);
        emit finished(QString(), false);
    } catch (const ExportCancelled &) {
        emit finished(QString(), true);
    } catch (const std::exception &e) {
        emit finished(QString::fromStdString(e.what()), false);
    }
}

} // namespace ovl
