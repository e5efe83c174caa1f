/*
 * Loads the info-panel layout from a tab-separated resource once, serves its groups and rows, and
 * describes a stored site icon for the icon panel. tables() parses the resource on first use into
 * a static that lives for the whole program. The vectors it hands out, and the pointers
 * infoPanelGroup returns into them, therefore stay valid. describeSiteIcon fills a SiteIconInfo
 * whose value() answers the =type, =width, =height and =colors sources of the icon rows.
 */
#include "views/info_panels.h"

#include "views/view_texts.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTextStream>

namespace ovl {
namespace {

struct Tables
{
    std::vector<InfoPanelGroup> groups;
    std::vector<InfoPanelRow> rows;
};

const Tables &tables()
{
    // A function-local static, so the resource is read on the first call only; if it cannot be
    // opened the tables stay empty and every lookup finds nothing.
    static const Tables t = [] {
        Tables out;
        QFile f(QStringLiteral(":/views/info_panels.tsv"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return out;
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList c = line.split(QLatin1Char('\t'));
            // A group line needs exactly four tab-separated fields (kind, name, text id, colon
            // mark) and a row line needs eight. Lines of another kind or field count are dropped
            // without notice. Only ":" sets the colon flag, and "-" in a row's group field stands
            // for no group.
            if (c[0] == QLatin1String("group") && c.size() == 4)
                out.groups.push_back({c[1], c[2], c[3] == QLatin1String(":")});
            else if (c[0] == QLatin1String("row") && c.size() == 8)
                out.rows.push_back({c[1], c[2] == QLatin1String("-") ? QString() : c[2], c[3], c[4],
                                    c[5] == QLatin1String(":"), c[6], c[7]});
        }
        return out;
    }();
    return t;
}

QString withColon(const QString &textId, bool colon)
{
    // The colon is added after the lookup, so one text id serves captions with and without it.
    QString text = textByName(textId);
    if (colon)
        text += QLatin1Char(':');
    return text;
}

} // namespace

QString InfoPanelGroup::caption() const { return withColon(textId, colon); }
QString InfoPanelRow::caption() const { return withColon(textId, colon); }

const std::vector<InfoPanelRow> &infoPanelRows() { return tables().rows; }

// Copies the matching rows in table order; an unknown panel gives an empty list.
std::vector<InfoPanelRow> infoPanelRows(const QString &panel)
{
    std::vector<InfoPanelRow> out;
    for (const InfoPanelRow &r : tables().rows)
        if (r.panel == panel)
            out.push_back(r);
    return out;
}

const InfoPanelGroup *infoPanelGroup(const QString &name)
{
    for (const InfoPanelGroup &g : tables().groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

QString panelValue(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }

QString SiteIconInfo::value(const QString &source) const
{
    if (source == QLatin1String("=type"))
        return type;
    if (source == QLatin1String("=width"))
        return width;
    if (source == QLatin1String("=height"))
        return height;
    if (source == QLatin1String("=colors"))
        return colors;
    // Any other source, such as a table column, is not answered here and gives "-".
    return QStringLiteral("-");
}

QString fileNameExtension(const QString &fileName)
{
    // A point counts only after the last / or \: "icon.png" gives ".png", "a.b/icon" gives ""
    // because the point lies before the separator, and "icon." gives ".".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return dot > sep ? fileName.mid(dot) : QString();
}

QString pixelFormatText(const QImage &image)
{
    const char *id = nullptr;
    switch (image.format()) {
    case QImage::Format_Invalid:
        return {};
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        id = "txtGrayScaleBlackWhite";
        break;
    case QImage::Format_Indexed8:
        id = "txtColorPalette";
        break;
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        id = "txtGrayScale256Levels";
        break;
    case QImage::Format_Grayscale16:
        id = "txtGrayScale65536Levels";
        break;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        id = "txtRGB48Bit16BitPerChannel";
        break;
    default:
        // Eight bits per colour channel; an alpha channel is kept beside the colours.
        id = "txtRGB24Bit8BitPerChannel";
        break;
    }
    return textByName(QLatin1String(id));
}

SiteIconInfo describeSiteIcon(const QByteArray &data, const QString &fileName)
{
    SiteIconInfo info;
    // Without a file name there is no icon: every value stays "-" and error stays empty.
    if (fileName.isEmpty())
        return info;
    if (data.isEmpty()) {
        info.error = textByName(QStringLiteral("txtThereIsNoDataToDisplayForThisAnalysisCat"));
        return info;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The size from the header is checked before decoding, so an oversized picture is refused
    // without being decoded; a 5000 x 300 picture gives "5000 x 300 > 4096 x 4096". When the
    // header gives no size, the check is repeated on the decoded image below.
    if (size.isValid() && (size.width() > kMaxIconEdge || size.height() > kMaxIconEdge)) {
        info.error = QStringLiteral("%1 x %2 > %3 x %3").arg(size.width()).arg(size.height()).arg(kMaxIconEdge);
        return info;
    }
    QImage image;
    // A failed decode leaves every value at "-" and reports the reader's own reason.
    if (!reader.read(&image) || image.isNull()) {
        info.error = reader.errorString();
        return info;
    }
    if (image.width() > kMaxIconEdge || image.height() > kMaxIconEdge) {
        info.error = QStringLiteral("%1 x %2 > %3 x %3").arg(image.width()).arg(image.height()).arg(kMaxIconEdge);
        return info;
    }
    info.image = image;
    // A file name without an extension shows "-" as its type.
    info.type = panelValue(fileNameExtension(fileName));
    info.width = QString::number(image.width());
    info.height = QString::number(image.height());
    info.colors = pixelFormatText(image);
    return info;
}

} // namespace ovl
