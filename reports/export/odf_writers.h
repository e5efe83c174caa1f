#pragma once
// What the ODF writers share: the package frame around content.xml, and the pictures
// of the grid.
#include "reports/export/report_grid.h"
#include "reports/export/zip_package.h"

#include <vector>

namespace ovl::report {
class ChartDrawer;
struct ExportOptions;
}

namespace ovl::report::odf {

struct Picture
{
    QString path;   // in the package, "Pictures/..."
    QByteArray bytes;
    QString mime;
};

// Adds mimetype (first, stored), the manifest, meta.xml, the given content.xml and the
// pictures.
void package(ZipPackage &zip, const QString &mimeType, const QString &creator, const QString &title,
             const QString &content, const std::vector<Picture> &pictures = {}, const QString &styles = {});

// A draw:frame showing the picture or chart of `picture` at its size; the encoded
// picture is added to `pictures`. `attributes` go on the frame (an anchor, say).
// `scale` shrinks the frame (not the picture) to fit a narrower space.
QString frame(const PreparedReport &report, const GridPicture &picture, const ChartDrawer *charts,
              const ExportOptions &options, std::vector<Picture> &pictures, const QString &attributes,
              double scale = 1.0);

inline const char *kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\"";

} // namespace ovl::report::odf
