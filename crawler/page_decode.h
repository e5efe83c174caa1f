#pragma once
// How the crawl reads a page's text, for other readers of live pages.
#include <QByteArray>
#include <QString>

namespace ovl {

// The charset parameter of a Content-Type header; empty when it names none.
QString PageCharsetOf(const QString &contentType);
// A page as text: the header's charset, else a byte-order mark, else the META
// declaration, else UTF-8 when valid, else Windows-1252.
QString DecodePageBody(const QByteArray &body, const QString &headerCharset);

} // namespace ovl
