// SVG through QSvgGenerator: all pages one below the other in one file, or one file per
// page when multi-page is on.
#include "reports/export/export_util.h"
#include "reports/export/writers.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

namespace ovl::report::writers {

namespace {

// Draws the pages from up to to - 1 into one SVG in memory, stacked top to bottom. The canvas is
// as wide as the widest page and as tall as all of them together, in report units at 96 dpi.
QByteArray render(const PreparedReport &report, int from, int to, const ExportOptions &options, const ChartDrawer *charts)
{
    double width = 0, height = 0;
    for (int p = from; p < to; ++p) {
        width = std::max(width, report.page(p).width);
        height += report.page(p).height;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(qCeil(width), qCeil(height)));
    generator.setViewBox(QRectF(0, 0, width, height));
    generator.setResolution(96);
    generator.setTitle(options.title);
    generator.setDescription(options.creator);
    QPainter painter(&generator);
    double y = 0;
    for (int p = from; p < to; ++p) {
        // save and restore undo each translate, so every page starts at y, the summed height of
        // the pages above it.
        painter.save();
        painter.translate(0, y);
        drawPage(painter, report, p, charts);
        painter.restore();
        y += report.page(p).height;
    }
    painter.end();
    return bytes;
}

} // namespace

QStringList svg(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    // Writes a single file unless multi-page is on and there are at least two pages. A report
    // without pages yields one file with a 0 by 0 canvas.
    if (!options.multiPage || report.pageCount() <= 1) {
        exportutil::writeFile(path, render(report, 0, report.pageCount(), options, charts));
        return {path};
    }
    QStringList files;
    for (int p = 0; p < report.pageCount(); ++p) {
        const QString file = exportutil::pagedPath(path, p);
        exportutil::writeFile(file, render(report, p, p + 1, options, charts));
        files << file;
    }
    return files;
}

} // namespace ovl::report::writers
