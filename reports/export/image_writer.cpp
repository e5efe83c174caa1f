// Page images: BMP and JPEG through Qt, GIF through giflib, TIFF through libtiff (all
// pages as frames of one file when multi-image is on). Without multi-image every page
// goes to its own file: the chosen name for the first page, name_2 and so on after it.
#include "reports/export/export_util.h"
#include "reports/export/writers.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <tiffio.h>

namespace ovl::report::writers {

namespace {

// Pixels per report unit: 144 dots per inch, sharp enough to read small table text.
constexpr double kScale = 1.5;

// Draws one prepared page on a white RGB32 image at kScale pixels per report unit, then crops and
// converts it to black and white if those options are set. For example, a page 794 units wide
// gives 1191 pixels (794 × 1.5). qMax(1, …) keeps a page of zero size from making a null image.
QImage renderPage(const PreparedReport &report, int page, const ExportOptions &options, const ChartDrawer *charts)
{
    const PreparedPage &p = report.page(page);
    QImage image(qMax(1, qRound(p.width * kScale)), qMax(1, qRound(p.height * kScale)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own scope so that painting has ended before the crop below
        // reads the pixels.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintPage(painter, QRectF(0, 0, image.width(), image.height()), report, page, charts);
    }
    if (options.crop) {
        // The bounds start inverted (left at the width, right at -1), so the first pixel that is
        // not white sets all four. On an all-white page they stay inverted, and the check below
        // leaves the image as it is.
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            // Each scanline is read as QRgb words. The 0xFFFFFF mask drops the alpha byte, so only
            // the colour decides whether a pixel counts as white.
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) != 0xFFFFFF) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        // A QRect built from two points includes both corners, so right and bottom are the last
        // inked pixels. Ink from x 10 to x 20 keeps 11 columns.
        if (right >= left && bottom >= top)
            image = image.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    // A threshold to one bit gives pure black and white. Grayscale8 then stores that as one byte
    // per pixel, a format tiffEncode writes as a single grey sample.
    if (options.monochrome)
        image = image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither)
                    .convertToFormat(QImage::Format_Grayscale8);
    return image;
}

// Encodes into memory through QImageWriter. A quality of zero or less leaves the writer's default
// (BMP passes -1); any other value is clamped into 1..100. A failed write becomes an ExportError
// carrying the writer's message.
QByteArray qtEncode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality > 0)
        writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image))
        throw ExportError(writer.errorString());
    return bytes;
}

// Output callback for giflib: UserData is the QByteArray handed to EGifOpen. Returning the full
// length reports every byte as taken.
int gifWrite(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

QByteArray gifEncode(const QImage &source)
{
    // An 8-bit indexed image has a palette of at most 256 colours and one byte per pixel, the row
    // layout EGifPutLine takes.
    const QImage image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, gifWrite, &error);
    if (!gif)
        throw ExportError(QString::fromUtf8(GifErrorString(error)));
    // The colour map is always made with 256 entries, so slots past the image's own table are
    // filled with white.
    std::vector<GifColorType> colours(256, GifColorType{255, 255, 255});
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < table.size() && i < 256; ++i)
        colours[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
    ColorMapObject *map = GifMakeMapObject(256, colours.data());
    // The screen descriptor carries the map as the global palette with 8 bits of colour
    // resolution. The image descriptor passes no local map, so the global one applies.
    bool ok = map && EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map) != GIF_ERROR
              && EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < image.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(image.constScanLine(y)), image.width()) != GIF_ERROR;
    if (map)
        GifFreeMapObject(map);
    // The file is closed even after a failed line, so the handle is released before the error is
    // thrown.
    if (EGifCloseFile(gif, &error) == GIF_ERROR || !ok)
        throw ExportError(QString::fromUtf8(GifErrorString(error)));
    return bytes;
}

// TIFF frames into one file: RGB with LZW, or 8-bit grey for monochrome pages.
QByteArray tiffEncode(const std::vector<QImage> &frames)
{
    // libtiff writes to a path here, so the frames go to a temporary file that is read back whole.
    // QTemporaryDir deletes it when it goes out of scope.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ExportError(dir.errorString());
    const QString name = dir.filePath(QStringLiteral("export.tif"));
    TIFF *tif = TIFFOpen(QFile::encodeName(name).constData(), "w");
    if (!tif)
        throw ExportError(QStringLiteral("TIFF"));
    bool ok = true;
    for (size_t f = 0; ok && f < frames.size(); ++f) {
        // Grayscale8 frames come from the monochrome option and are written as they are. Any other
        // frame is converted to RGB888, three bytes per pixel in the order PHOTOMETRIC_RGB
        // expects.
        const bool grey = frames[f].format() == QImage::Format_Grayscale8;
        const QImage image = grey ? frames[f] : frames[f].convertToFormat(QImage::Format_RGB888);
        // The tags are set again for every frame, because each directory is described on its own.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // TIFFDefaultStripSize with 0 lets libtiff choose the number of rows per strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // 96 × 1.5 records the 144 dots per inch the pages were rendered at.
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(96 * kScale));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(96 * kScale));
        // Frames are marked as pages only when there are several. PAGENUMBER holds the zero-based
        // frame index and the total count.
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, frames.size() > 1 ? FILETYPE_PAGE : 0);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(f), uint16_t(frames.size()));
        for (int y = 0; ok && y < image.height(); ++y)
            ok = TIFFWriteScanline(tif, const_cast<uchar *>(image.constScanLine(y)), uint32_t(y), 0) >= 0;
        // TIFFWriteDirectory finishes the current frame, so the next pass of the loop writes a new
        // one.
        ok = ok && TIFFWriteDirectory(tif);
    }
    // The file is closed before it is read back, so everything written is in it.
    TIFFClose(tif);
    if (!ok)
        throw ExportError(QStringLiteral("TIFF"));
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw ExportError(file.errorString());
    return file.readAll();
}

} // namespace

QStringList image(ExportFormat format, const PreparedReport &report, const ExportOptions &options, const QString &path,
                  const ChartDrawer *charts)
{
    // At least one page, so an empty report still yields one file: a 1×1 white image.
    const int pages = std::max(1, report.pageCount());
    auto pageImage = [&](int p) {
        if (report.pageCount() == 0) {
            QImage blank(1, 1, QImage::Format_RGB32);
            blank.fill(Qt::white);
            return blank;
        }
        return renderPage(report, p, options, charts);
    };
    // Wraps each encoder's error with the output path, so the message names the file that failed.
    auto encode = [&](const QImage &img) -> QByteArray {
        try {
            switch (format) {
            case ExportFormat::BMP: return qtEncode(img, "BMP", -1);
            // JPEG uses quality 90 unless a positive quality is set.
            case ExportFormat::JPEG: return qtEncode(img, "JPG", options.jpegQuality > 0 ? options.jpegQuality : 90);
            case ExportFormat::GIF: return gifEncode(img);
            // Every other format reaching here, that is TIFF without multi-image, is written as a
            // one-frame TIFF per page.
            default: return tiffEncode({img});
            }
        } catch (const ExportError &e) {
            throw ExportError(exportutil::writeErrorText(path, e.message()));
        }
    };
    // Multi-image TIFF renders every page first and holds all of the images in memory, then writes
    // a single file.
    if (format == ExportFormat::TIFF && options.multiImage) {
        std::vector<QImage> frames;
        for (int p = 0; p < pages; ++p)
            frames.push_back(pageImage(p));
        QByteArray bytes;
        try {
            bytes = tiffEncode(frames);
        } catch (const ExportError &e) {
            throw ExportError(exportutil::writeErrorText(path, e.message()));
        }
        exportutil::writeFile(path, bytes);
        return {path};
    }
    QStringList files;
    // Each page is rendered and encoded only when its turn comes, so only one page image is held
    // at a time.
    for (int p = 0; p < pages; ++p) {
        const QString file = exportutil::pagedPath(path, p);
        exportutil::writeFile(file, encode(pageImage(p)));
        files << file;
    }
    return files;
}

} // namespace ovl::report::writers

namespace ovl::report::exportutil {
// Makes the GIF encoder from the anonymous namespace available to other export code.
QByteArray encodeGif(const QImage &image) { return writers::gifEncode(image); }
} // namespace ovl::report::exportutil
