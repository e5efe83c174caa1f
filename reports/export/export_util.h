#pragma once
// Helpers the writers share: the file they write, escaping, pictures.
#include "reports/engine/prepared_report.h"
#include "reports/export/report_export.h"

#include <QByteArray>
#include "platform/io/atomic_file.h"

namespace ovl::report::exportutil {

// Writes bytes to a file atomically; throws ExportError.
void writeFile(const QString &path, const QByteArray &bytes);

// A file written atomically: commit() throws ExportError when anything failed.
class OutFile
{
public:
    explicit OutFile(const QString &path);
    QIODevice &device() { return m_file; }
    void write(const QByteArray &bytes);
    void commit();

private:
    AtomicFile m_file;
};

QString writeErrorText(const QString &path, const QString &reason);

// XML text and attribute escaping (also drops characters XML 1.0 forbids).
QString xmlEscape(const QString &text);

// Whether an item belongs in the export under the data-only option.
inline bool keepItem(const PreparedItem &item, bool dataOnly)
{
    return !dataOnly || (item.band != BandKind::PageHeader && item.band != BandKind::PageFooter);
}

// Encodes an image in a PictureType (EMF and WMF, which no library here writes, as
// PNG); returns the bytes and sets `mime` and `extension`.
QByteArray encodePicture(const QImage &image, int pictureType, QString *mime, QString *extension);
// A GIF through giflib (Qt writes none); image_writer.cpp.
QByteArray encodeGif(const QImage &image);

// A picture or chart item as it is drawn on its page, encoded like encodePicture, at
// twice the page's resolution so that it stays sharp when zoomed or printed. Empty for
// other items.
QByteArray itemPicture(const PreparedReport &report, const PreparedItem &item, const ChartDrawer *charts,
                       int pictureType, QString *mime, QString *extension);

// Report units (1/96 inch) to points and back.
constexpr double kPointsPerUnit = 72.0 / 96.0;

} // namespace ovl::report::exportutil

namespace ovl::report::exportutil {
// The file of page `page` (from 0) of a one-file-per-page export: the chosen name for
// the first page, "name_2.ext" and so on for the others.
QString pagedPath(const QString &path, int page);
} // namespace ovl::report::exportutil
