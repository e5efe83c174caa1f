#pragma once
// What the ODF writers share: the package frame around content.xml.
#include "reports/export/zip_package.h"

namespace ovl::report::odf {

// Adds mimetype (first, stored), the manifest, meta.xml and the given content.xml.
void package(ZipPackage &zip, const QString &mimeType, const QString &creator, const QString &title,
             const QString &content);

inline const char *kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.2\"";

} // namespace ovl::report::odf
