/*
 * Shared helpers for the report writers: link and formula guards for exported text, file writing
 * through OutFile, XML escaping, and picture encoding. OutFile is opened by its constructor,
 * filled with write(), and checked by commit(), which is the only step that reports a failed
 * write; writeFile runs those three in order. itemPicture paints one picture or chart item into an
 * image and passes it to encodePicture, which chooses the format and falls back to PNG.
 */
#include "reports/export/export_util.h"

#include "reports/engine/page_painter.h"

#include "texts/texts.h"

#include <QBuffer>
#include <QPainter>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QUrl>

namespace ovl::report {

// Returns a fully encoded URL only for http or https with a host, or for mailto. Any other scheme,
// or a string that fails strict parsing, gives empty; for example "javascript:x" gives empty.
QString safeLinkUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    const QString scheme = parsed.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return parsed.host().isEmpty() ? QString() : parsed.toString(QUrl::FullyEncoded);
    if (scheme == u"mailto")
        return parsed.toString(QUrl::FullyEncoded);
    return {};
}

// Puts an apostrophe before text that starts with =, +, -, @, tab or carriage return. A signed
// number is kept as it is: "-12.5" passes unchanged, but "-1e5" still gets the apostrophe because
// it contains an exponent.
QString guardFormula(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QChar c = text.front();
    if (c != u'=' && c != u'+' && c != u'-' && c != u'@' && c != u'\t' && c != u'\r')
        return text;
    if (c == u'-' || c == u'+') {
        bool number = false;
        text.mid(1).toDouble(&number);
        if (number && !text.contains(u'e', Qt::CaseInsensitive))
            return text;
    }
    return QStringLiteral("'") + text;
}

namespace exportutil {

// The path uses the platform's separators, then a newline, then the reason.
QString writeErrorText(const QString &path, const QString &reason)
{
    return QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), reason);
}

OutFile::OutFile(const QString &path) : m_file(path)
{
    if (!m_file.open())
        throw ExportError(writeErrorText(path, m_file.errorString()));
}

void OutFile::write(const QByteArray &bytes)
{
    // A failed write is remembered by the file; commit() then reports it.
    m_file.write(bytes);
}

void OutFile::commit()
{
    if (!m_file.commit())
        throw ExportError(writeErrorText(m_file.fileName(), m_file.errorString()));
}

// If opening, writing or committing throws ExportError, that exception leaves this function.
void writeFile(const QString &path, const QByteArray &bytes)
{
    OutFile out(path);
    out.write(bytes);
    out.commit();
}

// Drops characters below 0x20 other than tab, newline and carriage return, and also drops U+FFFE
// and U+FFFF. The five markup characters become entities, so "a<b" becomes "a&lt;b".
QString xmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD)
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray encodePicture(const QImage &image, int pictureType, QString *mime, QString *extension)
{
    const char *format = "PNG";
    QString m = QStringLiteral("image/png"), ext = QStringLiteral("png");
    // Any type other than BMP, JPG or GIF keeps the PNG defaults.
    switch (PictureType(pictureType)) {
    case PictureType::BMP: format = "BMP"; m = QStringLiteral("image/bmp"); ext = QStringLiteral("bmp"); break;
    case PictureType::JPG: format = "JPG"; m = QStringLiteral("image/jpeg"); ext = QStringLiteral("jpg"); break;
    case PictureType::GIF: format = "GIF"; m = QStringLiteral("image/gif"); ext = QStringLiteral("gif"); break;
    default: break;
    }
    QByteArray bytes;
    // GIF goes to encodeGif instead of QImageWriter, and its mime type and extension are set
    // first.
    if (PictureType(pictureType) == PictureType::GIF) {
        if (mime)
            *mime = m;
        if (extension)
            *extension = ext;
        return encodeGif(image);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // If the chosen writer fails, the buffer is cleared and rewound and the image is saved as PNG.
    // The mime type and extension are reset to PNG so they match the bytes.
    if (!writer.write(image)) {
        bytes.clear();
        buffer.seek(0);
        image.save(&buffer, "PNG");
        m = QStringLiteral("image/png");
        ext = QStringLiteral("png");
    }
    if (mime)
        *mime = m;
    if (extension)
        *extension = ext;
    return bytes;
}

QByteArray itemPicture(const PreparedReport &report, const PreparedItem &item, const ChartDrawer *charts,
                       int pictureType, QString *mime, QString *extension)
{
    if (item.kind != ItemKind::Picture && item.kind != ItemKind::Chart)
        return {};
    constexpr double scale = 2.0;
    // The image is twice the item's size and at least one pixel per side: a 100×40 item gives
    // 200×80 pixels.
    QImage image(std::max(1, qRound(item.w * scale)), std::max(1, qRound(item.h * scale)), QImage::Format_ARGB32_Premultiplied);
    // A white ground: JPEG and BMP hold no transparency, and charts expect paper.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.scale(scale, scale);
        // Scaling and then translating maps the item's top-left page corner to the image's origin.
        painter.translate(-item.x, -item.y);
        drawItem(painter, report, item, charts);
    }
    // Twice 96 dots per inch, so readers that size pictures by their resolution show
    // them at the item's size.
    image.setDotsPerMeterX(qRound(96 * scale / 0.0254));
    image.setDotsPerMeterY(qRound(96 * scale / 0.0254));
    // Converting to RGB32 drops the alpha channel before encoding.
    return encodePicture(image.convertToFormat(QImage::Format_RGB32), pictureType, mime, extension);
}

} // namespace exportutil
} // namespace ovl::report

namespace ovl::report::exportutil {
// Page 0 keeps the chosen path. Other pages add page + 1 to the base name: "out/a.b.html" becomes
// "out/a.b_3.html" for page 2.
QString pagedPath(const QString &path, int page)
{
    if (page == 0)
        return path;
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(page + 1).arg(info.suffix()));
}
} // namespace ovl::report::exportutil
