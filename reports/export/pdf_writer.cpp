// PDF: the pages drawn through QPdfWriter, then a pass through libqpdf that adds what
// QPdfWriter cannot: author, subject and producer, viewer preferences, an outline of
// the report's anchors, and the permissions (encrypted with a random owner password;
// never for PDF/A, which forbids encryption).
#include "reports/export/export_util.h"
#include "reports/export/writers.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace ovl::report::writers {

namespace {

// Zero margins make the paintable area the whole page, so the rectangle that pdf() passes to
// paintPage covers the full sheet. The page is always portrait, and its size is the prepared
// page's width and height converted to points.
QPageLayout layoutOf(const PreparedPage &page)
{
    return QPageLayout(QPageSize(QSizeF(page.width * exportutil::kPointsPerUnit, page.height * exportutil::kPointsPerUnit),
                                 QPageSize::Point),
                       QPageLayout::Portrait, QMarginsF());
}

// toStdString yields UTF-8, which is the form newUnicodeString takes. qpdf then chooses the PDF
// string encoding that can hold the text.
QPDFObjectHandle text(const QString &value)
{
    return QPDFObjectHandle::newUnicodeString(value.toStdString());
}

// Reads the bytes QPdfWriter produced into qpdf and edits the trailer's Info dictionary and the
// document catalog in place. It then serialises the whole file again into memory. Any qpdf
// exception escapes to pdf(), which turns it into an ExportError.
QByteArray postProcess(const QByteArray &drawn, const PreparedReport &report, const ExportOptions &options)
{
    QPDF pdf;
    // The name "report" only labels this input in qpdf's messages; the data comes from drawn.
    pdf.processMemoryFile("report", drawn.constData(), size_t(drawn.size()));
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // When QPdfWriter left no usable Info entry, a new indirect dictionary is made and linked from
    // the trailer, so the keys below always have a place to go.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    // Each key is replaced even when its option is empty, so an empty option yields an empty
    // string rather than whatever QPdfWriter wrote.
    info.replaceKey("/Title", text(options.title));
    info.replaceKey("/Author", text(options.author));
    info.replaceKey("/Creator", text(options.creator));
    info.replaceKey("/Producer", text(options.producer));
    info.replaceKey("/Subject", text(options.subject));

    QPDFObjectHandle root = pdf.getRoot();
    // A fresh dictionary replaces any ViewerPreferences the catalog already had. Every flag is
    // written explicitly as true or false.
    QPDFObjectHandle prefs = QPDFObjectHandle::newDictionary();
    prefs.replaceKey("/HideToolbar", QPDFObjectHandle::newBool(options.viewerHideToolbar));
    prefs.replaceKey("/HideMenubar", QPDFObjectHandle::newBool(options.viewerHideMenubar));
    prefs.replaceKey("/HideWindowUI", QPDFObjectHandle::newBool(options.viewerHideWindowUI));
    prefs.replaceKey("/FitWindow", QPDFObjectHandle::newBool(options.viewerFitWindow));
    prefs.replaceKey("/CenterWindow", QPDFObjectHandle::newBool(options.viewerCenterWindow));
    // /None asks viewers to print at actual size; /AppDefault leaves scaling to the viewer.
    prefs.replaceKey("/PrintScaling", QPDFObjectHandle::newName(options.viewerPrintScaling ? "/AppDefault" : "/None"));
    root.replaceKey("/ViewerPreferences", prefs);

    // Pages come back in document order. pdf() draws one page per report page, so index p here is
    // report page p.
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (options.outline && !pages.empty()) {
        // One entry per anchor in page order; a report without anchors gets one per page.
        std::vector<std::pair<QString, AnchorTarget>> entries(report.anchors().begin(), report.anchors().end());
        // Entries are sorted by page, then by distance from the top. Anchors with the same page
        // and y keep the order the anchors() container gave them.
        std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
            return a.second.page != b.second.page ? a.second.page < b.second.page : a.second.y < b.second.y;
        });
        // The fallback entries are titled "1", "2", … and point at the top of each page (y 0).
        if (entries.empty())
            for (int p = 0; p < report.pageCount(); ++p)
                entries.push_back({QString::number(p + 1), AnchorTarget{p, 0}});
        QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        QPDFObjectHandle previous;
        QPDFObjectHandle first;
        int count = 0;
        for (const auto &[name, target] : entries) {
            // A target outside the drawn pages is skipped. count therefore counts only the items
            // actually written.
            if (target.page < 0 || size_t(target.page) >= pages.size())
                continue;
            // PDF y rises from the bottom and report y from the top, so the destination's top is
            // the page height minus y, both in points. For example, on an 842 pt page an anchor
            // 100 pt down gives a top of 742.
            const double height = report.page(target.page).height * exportutil::kPointsPerUnit;
            QPDFObjectHandle dest = QPDFObjectHandle::newArray();
            dest.appendItem(pages[size_t(target.page)].getObjectHandle());
            // /XYZ takes left, top and zoom. The null zoom keeps the viewer's current zoom.
            dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
            dest.appendItem(QPDFObjectHandle::newReal(0.0, 2));
            dest.appendItem(QPDFObjectHandle::newReal(height - target.y * exportutil::kPointsPerUnit, 2));
            dest.appendItem(QPDFObjectHandle::newNull());
            // Each item is indirect because /Prev, /Next and /Parent of other objects refer to it.
            QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            item.replaceKey("/Title", text(name));
            item.replaceKey("/Parent", outlines);
            item.replaceKey("/Dest", dest);
            // Items form a doubly linked list in entry order; the first one written becomes
            // /First.
            if (previous.isInitialized()) {
                previous.replaceKey("/Next", item);
                item.replaceKey("/Prev", previous);
            } else {
                first = item;
            }
            previous = item;
            ++count;
        }
        // If no entry had a valid page, neither /Outlines nor /PageMode is set.
        if (count > 0) {
            outlines.replaceKey("/First", first);
            outlines.replaceKey("/Last", previous);
            // A positive /Count gives the number of visible top-level items.
            outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
            root.replaceKey("/Outlines", outlines);
            // /UseOutlines asks the viewer to open with the bookmarks panel shown.
            root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        }
    }

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setCompressStreams(options.compressed);
    // Encryption applies only when at least one of the four permissions is off. With all four on,
    // the file is written unencrypted.
    const bool restricted = !(options.permitPrint && options.permitModify && options.permitCopy && options.permitAnnotations);
    if (restricted && !options.pdfA) {
        // The owner password is two random 64-bit values in hex, and it is never shown or stored.
        // The permissions therefore cannot be lifted with it, while the empty user password lets
        // anyone open the file without a prompt.
        const QByteArray owner = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                 + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        // R6 is AES-256. The arguments after the owner password are: accessibility (always
        // allowed), extraction ← permitCopy, assembly ← permitModify, annotations and form filling
        // ← permitAnnotations, other modification ← permitModify, printing full or none, and
        // metadata encrypted.
        writer.setR6EncryptionParameters("", owner.constData(), true, options.permitCopy, options.permitModify,
                                         options.permitAnnotations, options.permitAnnotations, options.permitModify,
                                         options.permitPrint ? qpdf_r3p_full : qpdf_r3p_none, true);
    }
    writer.write();
    // getBuffer hands ownership of the buffer to the caller; unique_ptr frees it after the copy
    // below.
    std::unique_ptr<Buffer> buffer(writer.getBuffer());
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

} // namespace

// Paints every report page into an in-memory QPdfWriter, post-processes the bytes with qpdf, then
// writes them to path and returns a list holding only path. A painter that cannot start, or a qpdf
// error, ends in ExportError.
QStringList pdf(const PreparedReport &report, const ExportOptions &options, const QString &path, const ChartDrawer *charts)
{
    QByteArray drawn;
    {
        // The inner block destroys the writer and buffer before drawn is used. painter.end() has
        // finished the PDF data by then.
        QBuffer buffer(&drawn);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(options.pdfA ? QPagedPaintDevice::PdfVersion_A1b : QPagedPaintDevice::PdfVersion_1_6);
        writer.setTitle(options.title);
        writer.setCreator(options.creator);
        // At 300 dpi, writer.width() and height() are device pixels at that resolution, so
        // paintPage receives each page in 300-dpi pixels.
        writer.setResolution(300);
        // The first page's size must be set before painter.begin. With no pages, the writer keeps
        // its default page layout.
        if (report.pageCount() > 0)
            writer.setPageLayout(layoutOf(report.page(0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ExportError(exportutil::writeErrorText(path, QStringLiteral("PDF")));
        for (int p = 0; p < report.pageCount(); ++p) {
            // The layout is changed before newPage so each new page takes its own report page's
            // size; pages may differ.
            if (p > 0) {
                writer.setPageLayout(layoutOf(report.page(p)));
                writer.newPage();
            }
            paintPage(painter, QRectF(0, 0, writer.width(), writer.height()), report, p, charts);
        }
        painter.end();
    }
    QByteArray finished;
    // qpdf reports failures as std::exception; its message becomes part of the ExportError text.
    try {
        finished = postProcess(drawn, report, options);
    } catch (const std::exception &e) {
        throw ExportError(exportutil::writeErrorText(path, QString::fromUtf8(e.what())));
    }
    // writeFile is reached only after post-processing has succeeded.
    exportutil::writeFile(path, finished);
    return {path};
}

} // namespace ovl::report::writers
