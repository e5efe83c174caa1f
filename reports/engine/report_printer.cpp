/*
 * Sends a prepared report's pages to a QPrinter, each printer page at that report page's own paper
 * size and with no margins. printReport clamps the printer's page range to the report, expands
 * copies into its own sequence of page indices and paints each one through paintPage into the
 * whole printable area. printReportWithDialog lets the user choose printer, range and copies
 * first, then hands the configured printer to printReport.
 */
#include "reports/engine/report_printer.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace ovl::report {

bool printReport(const PreparedReport &report, QPrinter &printer, const ChartDrawer *charts)
{
    const int count = report.pageCount();
    if (count == 0)
        return false;
    // The printer's page numbers are 1-based and clamped to the report: with 10 pages, a range of
    // 3..15 prints 3..10, and a to-page of 0 means up to the last page.
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    } else if (printer.printRange() == QPrinter::CurrentPage && printer.fromPage() > 0) {
        from = to = std::min(count, printer.fromPage());
    }
    // A start past the end, such as from-page 12 of a 10-page report, gives from 12 and to 10, so
    // nothing is printed.
    if (from > to)
        return false;
    const int copies = std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    // The device is told one copy because the copies are already in the sequence; the chosen count
    // is put back after painting.
    printer.setCopyCount(1);

    // Zero-based page indices: 2 collated copies of pages 1..3 give 0,1,2,0,1,2, uncollated ones
    // 0,0,1,1,2,2.
    std::vector<int> sequence;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = from; p <= to; ++p)
                sequence.push_back(p - 1);
    } else {
        for (int p = from; p <= to; ++p)
            for (int c = 0; c < copies; ++c)
                sequence.push_back(p - 1);
    }

    auto pageSize = [&](int index) {
        const PreparedPage &page = report.page(index);
        return QPageSize(QSizeF(page.width / kUnitsPerMm, page.height / kUnitsPerMm), QPageSize::Millimeter);
    };
    printer.setFullPage(true);
    // The first page's size must be set before begin; every later page sets its own size just
    // before newPage.
    printer.setPageSize(pageSize(sequence.front()));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool ok = true;
    for (size_t i = 0; i < sequence.size() && ok; ++i) {
        if (i > 0) {
            printer.setPageSize(pageSize(sequence[i]));
            ok = printer.newPage();
            if (!ok)
                break;
        }
        const QRectF target(0, 0, printer.width(), printer.height());
        paintPage(painter, target, report, sequence[i], charts);
        ok = printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
    }
    const bool ended = painter.end();
    printer.setCopyCount(copies);
    return ok && ended && printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

PrintOutcome printReportWithDialog(QWidget *parent, const PreparedReport &report, const ChartDrawer *charts)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    // max(1, ...) keeps the dialog's range valid for an empty report, which printReport then
    // refuses, giving Failed.
    dialog.setMinMax(1, std::max(1, report.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() != QDialog::Accepted)
        return PrintOutcome::Cancelled;
    return printReport(report, printer, charts) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

} // namespace ovl::report
