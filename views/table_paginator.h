#pragma once
// Lays a table out on pages and draws it: the header row (repeated on every page when
// asked), cell borders in one of six styles, the table fitted to the page width in
// four modes and centred, and the title, date, time and page number at one of six
// places each. Rows come one at a time, so any number of rows is drawn with flat
// memory. Used by printing, the print preview and the PDF export.
#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace ovl {

// Places of the title, date, time and page number.
enum TablePrintPosition { ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter };
// How the table is fitted to the page width.
enum TableFitMode { fitNever, fitGrow, fitShrink, fitAlways };

struct TablePageSetup
{
    // Lengths in tenths of a millimetre.
    int topMargin = 100, leftMargin = 100, bottomMargin = 100, rightMargin = 100;
    int rowSpacing = 0, columnSpacing = 0, titleSpacing = 100;
    bool landscape = true;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    int fitToPage = fitAlways;
    int borderStyle = 0;   // 0 solid, 1 dashed, 2 dotted, 3 dash dot, 4 dash dot dot, 5 none
    bool centerOnPage = true;
    bool repeatHeader = true;
    bool autoSizeRows = true;
    bool autoSizeColumns = true;
    bool printGraphics = true;   // cells hold text only: kept for the settings round trip
    int titlePosition = ppTopRight, datePosition = ppTopRight, timePosition = ppNone,
        pageNumberPosition = ppBottomRight;
    QString title;
    bool titleInFooter = false;   // the title also at the bottom left
    QString pageNumberSeparator = QStringLiteral("/");   // "n/total" when the total is known, else "n"
    QString dateFormat;                                  // empty: the short date format of the locale
    QDateTime printedAt = QDateTime::currentDateTime();
    QFont font = QFont(QStringLiteral("DejaVu Sans"), 8);

    QPageLayout pageLayout() const;
};

class TablePaginator
{
public:
    // device: where the pages go (a printer, a PDF writer, or any paint device for a
    // preview of the first page). painter: active on device, or nullptr to only count
    // pages. sample: the first rows, used to size the columns; gridWidths: column
    // widths in screen pixels, used when the columns are not sized to their contents.
    TablePaginator(QPaintDevice *device, QPainter *painter, TablePageSetup setup, QStringList headers,
                   const std::vector<QStringList> &sample, std::vector<int> gridWidths = {});

    // Pages needed in all, when known before drawing (a counting pass): page numbers
    // then read "n/total".
    void setTotalPages(int pages) { m_totalPages = pages; }
    // Only the pages from `first` to `last` (from 1; last 0: to the end) are drawn; the
    // others are laid out and skipped, so page numbers stay those of the whole table.
    void setPageRange(int first, int last)
    {
        m_firstPage = std::max(1, first);
        m_lastPage = last;
    }
    // Pages drawn so far.
    int drawnPages() const { return m_drawnPages; }
    // Draws the next row, starting a new page when it does not fit. Returns false once
    // the device has no next page (a preview) and the row did not fit.
    bool addRow(const QStringList &cells);
    // Ends the last page (a table without rows still gets its header).
    void finish();
    int pageCount() const { return m_page; }

private:
    void startPage();
    void drawRow(const QStringList &cells, double height, bool header);
    double rowHeight(const QStringList &cells, bool header) const;
    void drawMarks();
    bool pageShown() const;

    QPaintDevice *m_device;
    QPagedPaintDevice *m_paged;
    QPainter *m_painter;
    TablePageSetup m_setup;
    QStringList m_headers;
    std::vector<double> m_widths;   // in the table's own units (before scaling)
    double m_scale = 1;
    double m_dpmm = 1;              // device pixels per millimetre
    double m_pad = 2;
    double m_lineHeight = 10;
    QRectF m_body;                  // the table's area on the page, in device pixels
    double m_tableWidth = 0;
    double m_headerHeight = 0;
    double m_y = 0;                 // next row's top, in table units from m_body's top
    int m_page = 0;
    int m_totalPages = 0;
    int m_firstPage = 1, m_lastPage = 0;
    int m_drawnPages = 0;
    bool m_pageOpen = false;
    bool m_full = false;
};

} // namespace ovl
